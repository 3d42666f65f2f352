#!/usr/bin/env bash
# stagger-plan on a fleet of 10,000 names over a full day of start seconds,
# against the plain loop that draws every name at every second, measured in
# the same run; a year against a day; the --max-load table; and peak memory
# for a huge line and a huge list. Figures only: nothing here passes or fails
# on a number.
#
#   bash bench/plan.sh            (MIN=30 MAX=90 WINDOW=86400 NAMES=10000)
set -euo pipefail
cd "$(dirname "$0")/.."
min=${MIN:-30} max=${MAX:-90} window=${WINDOW:-86400} count=${NAMES:-10000}
start=1700000000

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTAGGER_BENCH=ON >/dev/null
cmake --build build/bench >/dev/null
plan=build/bench/stagger-plan naive=build/bench/bench/plan_naive

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Two fleets: one named the way fleets are (site, role and number), whose names
# share weights a lot, and one of random names, which share far fewer.
python3 - "$count" "$work" <<'PY'
import random, sys
count, work = int(sys.argv[1]), sys.argv[2]
sites = ["ams", "ber", "cph", "dub", "edi", "fra", "gva", "hel", "ist", "lis", "lon", "lux", "mad",
         "mil", "mun", "osl", "par", "prg", "rom", "sof", "sto", "tal", "vie", "war", "zrh"]
roles = ["ws", "pc", "lab", "srv", "kiosk", "pos"]
with open(f"{work}/named.txt", "w") as f:
    for i in range(count):
        print(f"{sites[i % 25]}-{roles[i // 25 % 6]}{i * 7919 % 1000:03d}", file=f)
rng = random.Random(42)
with open(f"{work}/random.txt", "w") as f:
    for i in range(count):
        print("".join(rng.choice("abcdefghijklmnopqrstuvwxyz0123456789-") for _ in range(rng.randint(6, 15))), file=f)
PY

seconds_of() { # command... : wall seconds of one run
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >/dev/null
    t1=$(date +%s.%N)
    awk "BEGIN { printf \"%.3f\", $t1 - $t0 }"
}

echo "cores here: $(nproc)"
for fleet in named random; do
    names=$work/$fleet.txt
    echo "== $count $fleet names, bounds $min..$max, $window start seconds ($((count * window)) name-seconds)"
    "$plan" "$min" "$max" "$names" --at "$start" | sed -n 's/^distinct weights: */  distinct weights: /p'
    t_all=$(seconds_of "$plan" "$min" "$max" "$names" --at "$start" --window "$window")
    t_one=$(seconds_of taskset -c 0 "$plan" "$min" "$max" "$names" --at "$start" --window "$window")
    t_naive=$(seconds_of taskset -c 0 "$naive" "$min" "$max" "$start" "$window" <"$names")
    printf '  %-28s %9s s\n' "plain loop, one core" "$t_naive" "stagger-plan, one core" "$t_one" \
        "stagger-plan, all cores" "$t_all"
    awk "BEGIN { printf \"  speed-up on one core:   %.1fx  (target at least 10x)\n  speed-up on all cores:  %.1fx\n\", $t_naive / $t_one, $t_naive / $t_all }"
done

echo "== a year against a day (random names, all cores)"
t_day=$(seconds_of "$plan" "$min" "$max" "$work/random.txt" --at "$start" --window 86400)
t_year=$(seconds_of "$plan" "$min" "$max" "$work/random.txt" --at "$start" --window 31536000)
printf '  %-28s %9s s\n' "--window 86400" "$t_day" "--window 31536000" "$t_year"
awk "BEGIN { printf \"  year / day:             %.2fx  (target at most 3x)\n\", $t_year / $t_day }"

echo "== a daily job over a year against a day of start seconds (random names, all cores)"
t_daily=$(seconds_of "$plan" "$min" "$max" "$work/random.txt" --at "$start" --window 31536000 --every 86400)
printf '  %-28s %9s s\n' "--window 31536000 --every 86400" "$t_daily"
awk "BEGIN { printf \"  daily year / day:       %.2fx  (target at most 1x)\n\", $t_daily / $t_day }"

echo "== --assign for $count alike names over a day (one core)"
awk -v n="$count" 'BEGIN { for (i = 1; i <= n; i++) printf "WS-%05d\n", i }' >"$work/alike.txt"
t_assign=$(seconds_of taskset -c 0 "$plan" 30 300 "$work/alike.txt" --at "$start" --assign "$work/alike-map.csv")
t_plan=$(seconds_of taskset -c 0 "$plan" 30 300 "$work/alike.txt" --at "$start" --window 86400)
printf '  %-28s %9s s\n' "--assign (30..300)" "$t_assign" "--window 86400 (30..300)" "$t_plan"
awk "BEGIN { printf \"  assign / one day's plan: %.1fx  (target: within 30 s)\n\", $t_assign / $t_plan }"

echo "== the --max-load table over a day (random names, all cores)"
rows=$("$plan" "$min" "$max" "$work/random.txt" --at "$start" --max-load 10 --csv | tail -n +2 | wc -l)
t_load=$(seconds_of "$plan" "$min" "$max" "$work/random.txt" --at "$start" --max-load 10)
printf '  %-28s %9s s  (%s upper bounds)\n' "--max-load 10" "$t_load" "$rows"

echo "== peak memory against the window's length (GNU time %M, KiB; random names)"
for w in 3600 86400 864000 31536000; do
    kib=$(/usr/bin/time -f %M "$plan" "$min" "$max" "$work/random.txt" --at "$start" --window "$w" 2>&1 >/dev/null | tail -n 1)
    printf '  --window %-8s %8s KiB\n' "$w" "$kib"
done

echo "== peak memory of huge input (GNU time %M, KiB)"
big=${BIG_MB:-300}
head -c "$((big << 20))" /dev/zero | tr '\0' x >"$work/one-line.txt"
echo >>"$work/one-line.txt"
kib=$(/usr/bin/time -f %M "$plan" "$min" "$max" "$work/one-line.txt" --at "$start" 2>&1 >/dev/null | tail -n 1)
printf '  %-28s %8s KiB\n' "one line of $big MB" "$kib"
rm -f "$work/one-line.txt"
many=${MANY:-10000000}
awk -v n="$many" 'BEGIN { for (i = 0; i < n; i++) printf "host-%07d\n", i }' >"$work/many.txt"
for w in 1 86400; do
    out=$( { /usr/bin/time -f "%M %e" "$plan" "$min" "$max" "$work/many.txt" --at "$start" --window "$w" >/dev/null; } 2>&1 | tail -n 1)
    printf '  %-28s %8s KiB in %s s\n' "$many names, --window $w" "${out% *}" "${out#* }"
done
