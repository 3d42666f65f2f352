#!/usr/bin/env bash
# The server's load against the plain plans it grows from, all measured in
# the same run (medians of wall times, runs interleaved):
#   - --spread 1800 against a plain plan of the same 1800 start seconds,
#     for 2,000 names alike (WS-0001...) and 10,000 random names;
#   - --starts with 1,000,000 rows over a day against a plain plan of the
#     day, 10,000 names, and its peak memory against 100,000 rows;
#   - --duration against the same plan without it: a day of start seconds,
#     and a daily job over a year.
# Figures only: nothing here passes or fails on a number; each target is
# printed beside its figure.
#
#   bash bench/load.sh
#   RUNS=9 bash bench/load.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/build.sh
. bench/build.sh
floor=build/bench/bench/plan_floor
"$floor" names 10000 2 >"$work/10k.txt"
awk 'BEGIN { for (i = 1; i <= 2000; i++) printf "WS-%04d\n", i }' >"$work/ws.txt"
python3 - "$work" build/bench/stagger-plan "${RUNS:-5}" <<'PY'
import os, random, sys

sys.path.insert(0, "bench")
from measure import measure, print_rows

work, plan, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
at = 1798443900  # 2026-12-28T07:45:00Z
names = {n: f"{work}/{n}.txt" for n in ("ws", "10k")}
fleet = [line.strip() for line in open(names["10k"])]
# Starts over a day, heaviest in the morning, as logons come; a few
# machines the list lacks.
rng = random.Random(7)
for rows in (100_000, 1_000_000):
    with open(f"{work}/starts-{rows}.csv", "w") as f:
        f.write("machine,time\n")
        for _ in range(rows):
            second = min(86399, max(0, int(rng.gauss(8 * 3600, 2 * 3600))))
            f.write(f"{rng.choice(fleet)},{at - 7 * 3600 - 2700 + second}\n")

day_start = at - 7 * 3600 - 2700  # midnight
base = lambda n: [plan, "30", "90", names[n]]
cases = {}
for n in ("ws", "10k"):
    cases[("spread", n)] = base(n) + ["--at", str(at), "--spread", "1800"]
    cases[("window", n)] = base(n) + ["--at", str(at), "--window", "1800"]
for rows in (100_000, 1_000_000):
    cases[("starts", rows)] = base("10k") + ["--at", str(day_start), "--window", "86400",
                                             "--starts", f"{work}/starts-{rows}.csv"]
cases[("day", "10k")] = base("10k") + ["--at", str(day_start), "--window", "86400"]
cases[("day", "10k", "duration")] = cases[("day", "10k")] + ["--duration", "30"]
cases[("daily", "10k")] = base("10k") + ["--at", str(day_start), "--window", "31536000", "--every", "86400"]
cases[("daily", "10k", "duration")] = cases[("daily", "10k")] + ["--duration", "30"]
cases[("spread", "ws", "duration")] = cases[("spread", "ws")] + ["--duration", "30"]
print(f"cores here: {len(os.sched_getaffinity(0))}; medians of {runs} runs")
wall, peak = measure(cases, runs)
rows_out = []
def row(what, figure, target=""):
    rows_out.append((what, figure, target))
ratio = lambda a, b: f"{wall[a] / wall[b]:.2f}x ({wall[a]:.3f} s / {wall[b]:.3f} s)"
row("--spread 1800 against --window 1800, 2,000 WS- names", ratio(("spread", "ws"), ("window", "ws")), "at most 2x")
row("--spread 1800 against --window 1800, 10,000 names", ratio(("spread", "10k"), ("window", "10k")), "at most 2x")
row("--starts, 1,000,000 rows over a day, against --window 86400, 10,000 names",
    ratio(("starts", 1_000_000), ("day", "10k")), "at most 2x")
row("--starts peak memory, 1,000,000 rows against 100,000",
    f"{peak[('starts', 1_000_000)] / 1024:.1f} MiB against {peak[('starts', 100_000)] / 1024:.1f} MiB",
    "no growth with the rows")
row("--duration 30 against none, a day, 10,000 names", ratio(("day", "10k", "duration"), ("day", "10k")), "at most 1.2x")
row("--duration 30 against none, a daily job over a year, 10,000 names",
    ratio(("daily", "10k", "duration"), ("daily", "10k")), "at most 1.2x")
row("--duration 30 against none, --spread 1800, 2,000 WS- names",
    ratio(("spread", "ws", "duration"), ("spread", "ws")), "at most 1.2x")
print_rows(rows_out)
PY
