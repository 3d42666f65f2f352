#!/usr/bin/env bash
# The weight search that MAP's names come from, on fleets of alike names
# (WS-0001...), for the start seconds a run plans: one start second, a daily
# and an hourly job over a year, a whole day. For each: the peaks with the
# names as they are, with distinct weights drawn at random, and with the
# search's choice; the search's time on one core and on eight, their ratio,
# and whether both chose the same map. Figures only: nothing here passes or
# fails on a number. On a shared machine, RUNS=3 times each search three
# times and keeps the shortest, on one core and on eight alike.
#
#   bash bench/assign.sh            (THREADS=8 CASES="second daily hourly day" RUNS=1)
set -euo pipefail
cd "$(dirname "$0")/.."
threads=${THREADS:-8}
cases=${CASES:-"second daily hourly day"}
runs=${RUNS:-1}

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTAGGER_BENCH=ON >/dev/null
cmake --build build/bench >/dev/null
driver=build/bench/bench/assign_bench
last=$(($(nproc) - 1))
many=$((threads - 1 < last ? threads - 1 : last))

# The driver's output on these cpus and threads, from the run whose search took least.
fastest() {
    local cpus=$1 n=$2 out best="" best_time="" time
    for ((r = 0; r < runs; r++)); do
        out=$(taskset -c "$cpus" "$driver" "$min" "$max" "$start" "$window" "$step" "$n" <<<"$names")
        time=$(awk '$1 == "times" { print $3 }' <<<"$out")
        if [ -z "$best" ] || awk -v a="$time" -v b="$best_time" 'BEGIN { exit !(a < b) }'; then
            best=$out best_time=$time
        fi
    done
    printf '%s\n' "$best"
}

echo "cores: 1 (cpu 0) against $threads (cpus 0-$many) of $(nproc); load average at the start: $(cut -d" " -f1-3 /proc/loadavg); shortest of $runs"
for what in $cases; do
    case $what in
    second) start=1798772400 window=1 step=1 title="one start second, 2027-01-01T03:00:00Z" goal="well under a second" ;;
    daily) start=1798772400 window=31536000 step=86400 title="a daily job at 03:00Z over 2027" goal="at most 10 s" ;;
    hourly) start=1798761600 window=31536000 step=3600 title="an hourly job over 2027" goal="" ;;
    day) start=1700000000 window=86400 step=1 title="a whole day of start seconds" goal="at most 30 s on $threads cores for 10,000" ;;
    *) echo "no case $what" >&2; exit 2 ;;
    esac
    for fleet in "2000 4 30 90" "10000 5 30 300"; do
        read -r count digits min max <<<"$fleet"
        names=$(awk -v n="$count" -v d="$digits" 'BEGIN { for (i = 1; i <= n; i++) printf "WS-%0*d\n", d, i }')
        one=$(fastest 0 1)
        all=$(fastest "0-$many" "$threads")
        echo "== $title: WS-$(printf '%0*d' "$digits" 1)...WS-$count, bounds $min..$max (ideal $(((count + max - min) / (max - min + 1))))"
        printf '  %-32s %7s %5s %6s %6s %11s %9s\n' "" median p99 p99.9 worst "without 0" weights
        while read -r label median p99 p999 worst usual weights; do
            case $label in
            before) label="as named" ;;
            random) label="distinct weights at random" ;;
            after) label="with the search's names (MAP)" ;;
            times) continue ;;
            esac
            printf '  %-32s %7s %5s %6s %6s %11s %9s\n' "$label" "$median" "$p99" "$p999" "$worst" "$usual" "$weights"
        done <<<"$one"
        read -r _ plan t1 sum1 < <(grep '^times' <<<"$one")
        read -r _ _ tn sumn < <(grep '^times' <<<"$all")
        same=no
        [ "$sum1" = "$sumn" ] && same=yes
        awk -v p="$plan" -v a="$t1" -v b="$tn" -v n="$threads" -v same="$same" -v goal="$goal" 'BEGIN {
            # A search of milliseconds is mostly the threads starting: no ratio to speak of.
            ratio = a < 0.05 ? "none (too short to time)" : sprintf("%.2f (target at most 0.50)", b / a)
            printf "  search: %.3f s on 1 core, %.3f s on %d: ratio %s; same map: %s\n", a, b, n, ratio, same
            printf "  one plan of the chosen fleet: %.3f s; search / plan: %.1fx%s\n", p, (p > 0 ? a / p : 0), (goal == "" ? "" : "; time target " goal) }'
    done
done
