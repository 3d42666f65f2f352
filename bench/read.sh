#!/usr/bin/env bash
# Reading a long list: stagger-plan planning 10 million names (one start
# second, so the list's reading is nearly all of it) against the plain read
# of the same file, a loop that finds each line with memchr and weighs it
# (plan_floor read), measured in the same run: interleaved runs, medians of
# wall times, and peak memory. Figures only: nothing here passes or fails on
# a number; the target is printed beside its figure.
#
#   bash bench/read.sh
#   MANY=1000000 RUNS=9 bash bench/read.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/build.sh
. bench/build.sh
floor=build/bench/bench/plan_floor
# Random names of 6 to 15 of a-z 0-9 -, and the same list with a no-break
# space after every hundredth name, a line the reader takes the slower way.
"$floor" names "${MANY:-10000000}" 4 >"$work/names.txt"
awk 'NR % 100 == 0 { print $0 "\xc2\xa0"; next } { print }' "$work/names.txt" >"$work/mixed.txt"
python3 - "$work" build/bench/stagger-plan "$floor" "${RUNS:-5}" <<'PY'
import sys

sys.path.insert(0, "bench")
from measure import measure

work, plan, floor, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
at = ["--at", "1700000000"]

cases = {
    "floor": ([floor, "read"], f"{work}/names.txt"),
    "plain": ([plan, "30", "90", f"{work}/names.txt"] + at, None),
    "mixed": ([plan, "30", "90", f"{work}/mixed.txt"] + at, None),
}
wall, peaks = measure(cases, runs)
many = sum(1 for _ in open(f"{work}/names.txt"))
print(f"== reading {many:,} names ({runs} runs, medians)")
print(f"  plain read (memchr, weigh each line): {wall['floor']:.2f} s")
print(f"  stagger-plan, plain names:            {wall['plain']:.2f} s, "
      f"{wall['plain'] / wall['floor']:.2f}x the plain read (target: at most 3x)")
print(f"  stagger-plan, 1 in 100 not ASCII:     {wall['mixed']:.2f} s, "
      f"{wall['mixed'] / wall['floor']:.2f}x the plain read")
print(f"  peak memory: {peaks['plain'] / 1024:.1f} MiB, {peaks['mixed'] / 1024:.1f} MiB "
      f"(target: about 25 MiB)")
PY
