#!/usr/bin/env bash
# The searches of --max-load and --capacity against one window of the same
# fleet and seconds, measured in the same run (medians of wall times): each
# asked for a goal that the second range tried meets, so that the search
# stops there, and, with --csv, for the whole table.
#   bash bench/ranges.sh
#   RUNS=7 bash bench/ranges.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/build.sh
. bench/build.sh
build/bench/bench/plan_floor names 10000 2 >"$work/10k.txt"
python3 - "$work/10k.txt" build/bench/stagger-plan "${RUNS:-5}" <<'PY'
import subprocess, sys

sys.path.insert(0, "bench")
from measure import measure

names, plan, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
base = [plan, "30", "90", names, "--at", "1700000000", "--window", "86400"]

def table(extra):
    """The whole table, as rows of numbers."""
    out = subprocess.run(base + extra + ["--csv"], check=True, capture_output=True, text=True).stdout
    return [list(map(int, line.split(","))) for line in out.splitlines()[1:]]

loads = table(["--max-load", "1"])
jobs = table(["--duration", "30", "--capacity", "1"])
# The second row's 99th percentiles: the first that meets them, the second row or the first.
load_goal, jobs_goal = str(loads[1][2]), str(jobs[1][5])
answered = lambda rows, column, goal: next(i for i, r in enumerate(rows) if r[column] <= int(goal)) + 1
cases = {
    "one window": base,
    "one window, --duration 30": base + ["--duration", "30"],
    "--max-load, answered": base + ["--max-load", load_goal],
    "--capacity, answered": base + ["--duration", "30", "--capacity", jobs_goal],
    "--max-load, the whole table (--csv)": base + ["--max-load", load_goal, "--csv"],
}
w, _ = measure(cases, runs)
one = w["one window"]
print(f"10,000 names, a day of start seconds, 30..90; medians of {runs} runs")
print(f"  one window: {one:.3f} s")
print(f"  --max-load {load_goal}, answered in row {answered(loads, 2, load_goal)}: "
      f"{w['--max-load, answered'] / one:.2f}x one window  (target at most 3x)")
print(f"  --capacity {jobs_goal} --duration 30, answered in row {answered(jobs, 5, jobs_goal)}: "
      f"{w['--capacity, answered'] / one:.2f}x one window, "
      f"{w['--capacity, answered'] / w['one window, --duration 30']:.2f}x one window with --duration 30  (target at most 3x)")
print(f"  --max-load, the whole table of {len(loads)} rows: {w['--max-load, the whole table (--csv)'] / one:.2f}x one window")
PY
