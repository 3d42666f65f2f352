#!/usr/bin/env bash
# --suggest against a plan of every second of the same year, both measured in
# the same run (interleaved runs, medians of wall times), for 10,000 names:
#   - a daily job, every minute of the day a candidate, over a year;
#   - the same with each start up to 1 s late (cron), and in local time;
#   - every second of the day a candidate (--suggest-step 1).
# Also how many clock mixes the candidates' start seconds share, and as many
# for the year of seconds. Figures only: nothing here passes or fails on a
# number; each target is printed beside its figure.
#
#   bash bench/suggest.sh
#   RUNS=7 bash bench/suggest.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/build.sh
. bench/build.sh
# Random names of 6 to 15 of a-z 0-9 -, as a fleet's names share few weights.
build/bench/bench/plan_floor names 10000 2 >"$work/10k.txt"
python3 - "$work/10k.txt" build/bench/stagger-plan "${RUNS:-5}" <<'PY'
import sys

sys.path.insert(0, "bench")
from measure import measure

names, plan, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
year = ["--at", "2027-01-01T00:00:00Z"]
cases = {
    "year": [plan, "30", "90", names] + year + ["--window", "31536000"],
    "suggest": [plan, "30", "90", names] + year + ["--every", "86400", "--suggest"],
    "jitter": [plan, "30", "90", names] + year + ["--every", "86400", "--suggest", "--start-jitter", "1"],
    "local": [plan, "30", "90", names, "--at", "2027-01-01T00:00:00", "--time-zone", "Europe/Berlin",
              "--every", "86400", "--suggest"],
    "seconds": [plan, "30", "90", names] + year + ["--every", "86400", "--suggest", "--suggest-step", "1"],
}

wall, _ = measure(cases, runs)

# The clock mixes of the candidates' start seconds: the day number XOR the second of the day.
first = 1798761600 // 86400
minute_mixes = {(first + d) ^ s for d in range(365) for s in range(0, 86400, 60)}
year_mixes = {(first + d) ^ s for d in range(365) for s in range(86400)}
print(f"medians of {runs} runs; 10,000 names, 30..90, 2027")
print(f"  clock mixes: every minute of a year of days {len(minute_mixes):,}, every second of the year "
      f"{len(year_mixes):,} (target at most {2 ** 17:,})")
base = wall["year"]
print(f"  plan of every second of the year (--window 31536000): {base:.3f} s")
for k, what in (("suggest", "--suggest, every minute of the day, a year of days"),
                ("jitter", "the same, --start-jitter 1"),
                ("local", "the same in Europe/Berlin"),
                ("seconds", "--suggest-step 1, every second of the day")):
    target = "  (target at most 2x)" if k == "suggest" else ""
    print(f"  {what}: {wall[k] / base:.2f}x ({wall[k]:.3f} s){target}")
PY
