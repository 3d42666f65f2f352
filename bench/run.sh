#!/usr/bin/env bash
# Start-up cost, memory and wait precision of the built command, each printed
# next to a reference measured in the same run. Figures only: nothing here
# passes or fails on a number.
#
#   bash bench/run.sh [path/to/stagger]     (default: build/release/stagger)
#   RUNS=21 WAITS=10 bash bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
stagger=${1:-build/release/stagger}
runs=${RUNS:-31}
waits=${WAITS:-10}
[ -x "$stagger" ] || { echo "no $stagger: run 'cmake --workflow --preset release' first" >&2; exit 1; }
for tool in valgrind /usr/bin/time python3 ldd; do
    command -v "$tool" >/dev/null || { echo "bench needs $tool" >&2; exit 1; }
done
true_bin=/bin/true
sleep_bin=$(command -v sleep)

echo "== linking"
libs=$(ldd "$stagger")
echo "$libs" | sed 's/^/  /'
if echo "$libs" | grep -q 'libstdc++'; then echo "  loads libstdc++: yes"; else echo "  loads libstdc++: no"; fi
if echo "$libs" | grep -q 'libc\.so'; then echo "  dynamically linked against the C library: yes"; else echo "  dynamically linked against the C library: no"; fi

echo "== instructions (valgrind callgrind, whole process)"
instructions() {
    local out
    out=$(mktemp)
    valgrind --tool=callgrind --callgrind-out-file="$out" "$@" 2>&1 >/dev/null | sed -n 's/.*Collected : //p'
    rm -f "$out"
}
i_true=$(instructions "$true_bin")
i_sleep=$(instructions "$sleep_bin" 0)
i_stagger=$(instructions "$stagger" 0 0)
printf '  %-22s %10s\n' "/bin/true" "$i_true" "sleep 0" "$i_sleep" "stagger 0 0" "$i_stagger"
python3 - "$i_stagger" "$i_true" <<'PY'
import sys
s, t = map(int, sys.argv[1:])
print(f"  stagger 0 0 / true: {s / t:.3f}  (target at most 1.10)")
PY

echo "== peak memory (GNU time %M, KiB, median of $runs runs)"
peak() {
    local i
    for ((i = 0; i < runs; i++)); do
        /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1
    done | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
m_true=$(peak "$true_bin")
m_sleep=$(peak "$sleep_bin" 0)
m_stagger=$(peak "$stagger" 0 0)
printf '  %-22s %10s\n' "/bin/true" "$m_true" "sleep 0" "$m_sleep" "stagger 0 0" "$m_stagger"
python3 - "$m_stagger" "$m_sleep" "$m_true" <<'PY'
import sys
s, sl, t = map(int, sys.argv[1:])
print(f"  stagger 0 0 / sleep 0: {s / sl:.3f}  (target at most 1.00)")
print(f"  stagger 0 0 / true:    {s / t:.3f}")
PY

echo "== oversleep of a one-second wait (median of $waits side-by-side runs, ms)"
python3 - "$stagger" "$sleep_bin" "$waits" <<'PY'
import statistics, subprocess, sys, time
stagger, sleep, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
def over(cmd):
    t = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, check=True)
    return (time.perf_counter() - t - 1.0) * 1000
s, g = [], []
for _ in range(n):
    s.append(over([stagger, "1", "1"]))
    g.append(over([sleep, "1"]))
ms, mg = statistics.median(s), statistics.median(g)
print(f"  sleep 1:       {mg:7.3f}")
print(f"  stagger 1 1:   {ms:7.3f}")
print(f"  difference:    {ms - mg:7.3f}  (target at most +1.000)")
PY
