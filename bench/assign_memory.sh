#!/usr/bin/env bash
# Peak memory of --assign on a large fleet (1,000,000 machines WS-0000001...
# by default): a first run that writes the map, and a refresh that reads it
# back, each against the --csv plan of the same list measured in the same
# run (a row for each name, the planner's cheapest listing of every name);
# then the same for a map of slots (--slots). Also checks that each refresh
# rewrote its map as it was. Figures only:
# nothing here passes or fails on a number; the target is printed beside it.
#
#   bash bench/assign_memory.sh
#   MANY=100000 bash bench/assign_memory.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/build.sh
. bench/build.sh
many=${MANY:-1000000}
seq -f 'WS-%07g' 1 "$many" >"$work/names.txt"
python3 - "$work" build/bench/stagger-plan "$many" <<'PY'
import filecmp, os, shutil, subprocess, sys

work, plan, many = sys.argv[1], sys.argv[2], int(sys.argv[3])
names, table, slots = f"{work}/names.txt", f"{work}/map.csv", f"{work}/slots.csv"
base = [plan, "30", "90", names, "--at", "1700000000"]

def peak(extra):
    with open(os.devnull, "rb") as i, open(os.devnull, "wb") as o:
        p = subprocess.Popen(base + extra, stdin=i, stdout=o)
        _, status, usage = os.wait4(p.pid, 0)
    if status != 0:
        sys.exit(f"failed: {' '.join(base + extra)}")
    return usage.ru_maxrss / 1024

csv = peak(["--csv"])
first = peak(["--assign", table])
shutil.copy(table, f"{work}/first.csv")
refresh = peak(["--assign", table])
same = filecmp.cmp(table, f"{work}/first.csv", shallow=False)
slots_first = peak(["--assign", slots, "--slots"])
shutil.copy(slots, f"{work}/first.csv")
slots_refresh = peak(["--assign", slots, "--slots"])
same = same and filecmp.cmp(slots, f"{work}/first.csv", shallow=False)
print(f"== peak memory of --assign for {many:,} machines (maximum resident set size)")
print(f"  --csv plan of the same list:  {csv:7.1f} MiB (reference)")
print(f"  --assign, first run:          {first:7.1f} MiB, {first / csv:.1f}x the --csv plan")
print(f"  --assign, refresh of its map: {refresh:7.1f} MiB, {refresh / csv:.1f}x the --csv plan")
print(f"  --assign --slots, first run:  {slots_first:7.1f} MiB, {slots_first / csv:.1f}x the --csv plan")
print(f"  --slots, refresh of its map:  {slots_refresh:7.1f} MiB, {slots_refresh / csv:.1f}x the --csv plan")
print(f"  target: at most 128 MiB for 1,000,000 machines; each refresh kept its map as it was: "
      f"{'yes' if same else 'NO'}")
PY
