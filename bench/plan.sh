#!/usr/bin/env bash
# stagger-plan against the plainest programs that do its work, all measured
# in the same run, and with BASELINE set, another build of stagger-plan
# measured beside it (interleaved runs, medians of wall times):
#   - 10 million names, one start second: peak memory, and time against a
#     plain read that weighs each line and counts the names of each weight;
#   - a year of start seconds against a day, for 1,000 and 10,000 names;
#   - a daily job over a year against a day, 1,000 names;
#   - --assign for 10,000 alike names against a day's plan of them;
#   - the --max-load table over a day against the day's plan, 10,000 names;
#   - a day on one core, 10,000 names, against a plain loop over every
#     (name, second) and against the floor: a loop over every (weight, mix)
#     that the compiler makes vector code of, for the baseline x86-64.
# Figures only: nothing here passes or fails on a number; each target is
# printed beside its figure.
#
#   bash bench/plan.sh
#   BASELINE=/path/to/an/older/stagger-plan RUNS=7 bash bench/plan.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/build.sh
. bench/build.sh
floor=build/bench/bench/plan_floor
# Random names of 6 to 15 of a-z 0-9 -, as a fleet's names share few weights.
"$floor" names 1000 1 >"$work/1k.txt"
"$floor" names 10000 2 >"$work/10k.txt"
"$floor" names 1000000 3 >"$work/1m.txt"
"$floor" names "${MANY:-10000000}" 4 >"$work/10m.txt"
# Names alike, as fleets are named, for --assign.
awk 'BEGIN { for (i = 1; i <= 10000; i++) printf "WS-%05d\n", i }' >"$work/alike.txt"
python3 - "$work" build/bench/stagger-plan "${BASELINE:-}" "${RUNS:-5}" <<'PY'
import os, sys

sys.path.insert(0, "bench")
from measure import measure, print_rows

work, plan, baseline, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
naive, floor = "build/bench/bench/plan_naive", "build/bench/bench/plan_floor"
at = ["--at", "1700000000"]
core = str(max(os.sched_getaffinity(0)))  # one core, the same for every one-core run
one_core = ["taskset", "-c", core]

programs = {"this build": plan}
if baseline:
    programs["baseline"] = baseline
names = lambda n: f"{work}/{n}.txt"
cases = {("read", "floor"): ([floor, "read"], names("10m"))}
for who, p in programs.items():
    cases[(who, "10m")] = ([p, "30", "90", names("10m")] + at, None)
    cases[(who, "1m")] = ([p, "30", "90", names("1m")] + at, None)
    for n in ("1k", "10k"):
        cases[(who, "day", n)] = ([p, "30", "90", names(n)] + at + ["--window", "86400"], None)
        cases[(who, "year", n)] = ([p, "30", "90", names(n)] + at + ["--window", "31536000"], None)
    cases[(who, "daily")] = ([p, "30", "90", names("1k")] + at + ["--window", "31536000", "--every", "86400"], None)
    cases[(who, "assign")] = (one_core + [p, "30", "300", names("alike")] + at + ["--assign", f"{work}/alike-map.csv"], None)
    cases[(who, "alike day")] = (one_core + [p, "30", "300", names("alike")] + at + ["--window", "86400"], None)
    cases[(who, "max-load")] = ([p, "30", "90", names("10k")] + at + ["--max-load", "10"], None)
    cases[(who, "one core")] = (one_core + [p, "30", "90", names("10k")] + at + ["--window", "86400"], None)
cases[("naive", "one core")] = (one_core + [naive, "30", "90", "1700000000", "86400"], names("10k"))
cases[("floor", "one core")] = (one_core + [floor, "day", "30", "90", "1700000000", "86400"], names("10k"))
print(f"cores here: {len(os.sched_getaffinity(0))}; one-core runs on core {core}; medians of {runs} runs")
wall, peak = measure(cases, runs)

mib = lambda kib: kib / 1024
rows = []
def row(what, figure, target=""):
    rows.append((what, figure, target))
many = sum(1 for _ in open(names("10m")))
for who in programs:
    row(f"{who}: {many:,} names, one second, peak memory",
        f"{mib(peak[(who, '10m')]):.1f} MiB, {(peak[(who, '10m')] - peak[(who, '1m')]) / 1024 / (many / 1e6 - 1):.2f} MiB per million names",
        "at most 40 MiB" if many == 10_000_000 else "")
    row(f"{who}: {many:,} names, one second, time",
        f"{wall[(who, '10m')]:.2f} s, {wall[(who, '10m')] / wall[('read', 'floor')]:.1f}x the plain read ({wall[('read', 'floor')]:.2f} s)",
        "at most 5x")
    for n in ("1k", "10k"):
        row(f"{who}: a year against a day, {n} names",
            f"{wall[(who, 'year', n)] / wall[(who, 'day', n)]:.2f}x ({wall[(who, 'year', n)]:.3f} s / {wall[(who, 'day', n)]:.3f} s)",
            "at most 1.5x" if n == "1k" else "")
    row(f"{who}: a daily job over a year against a day, 1k names",
        f"{wall[(who, 'daily')] / wall[(who, 'day', '1k')]:.2f}x ({wall[(who, 'daily')]:.3f} s)", "at most 1x")
    row(f"{who}: --assign, 10,000 alike names, one core, against a day's plan of them",
        f"{wall[(who, 'assign')] / wall[(who, 'alike day')]:.1f}x ({wall[(who, 'assign')]:.2f} s)", "within 30 s")
    row(f"{who}: --max-load 10 against one window, 10k names",
        f"{wall[(who, 'max-load')] / wall[(who, 'day', '10k')]:.1f}x ({wall[(who, 'max-load')]:.3f} s)", "at most 10x")
    t = wall[(who, "one core")]
    row(f"{who}: one core, a day, 10k names",
        f"{t:.3f} s: {t / wall[('naive', 'one core')]:.2f}x the plain loop, {t / wall[('floor', 'one core')]:.2f}x the floor",
        "at most 0.7x the floor")
row("plain loop over every (name, second), one core", f"{wall[('naive', 'one core')]:.3f} s")
row("floor: vector loop over every (weight, mix), one core", f"{wall[('floor', 'one core')]:.3f} s")
print_rows(rows)
PY
