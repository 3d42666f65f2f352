"""What the benches share: timing one run, timing cases with their runs
interleaved, and printing figures beside their targets."""
import os
import statistics
import subprocess
import sys
import time


def run(cmd, stdin=None):
    """Wall seconds and peak memory (KiB) of one run; stops the bench if it fails."""
    with open(stdin, "rb") if stdin else open(os.devnull, "rb") as i, open(os.devnull, "wb") as o:
        t = time.perf_counter()
        p = subprocess.Popen(cmd, stdin=i, stdout=o)
        _, status, usage = os.wait4(p.pid, 0)
        wall = time.perf_counter() - t
    if status != 0:
        sys.exit(f"failed: {' '.join(cmd)}")
    return wall, usage.ru_maxrss


def measure(cases, runs):
    """Median wall seconds and largest peak memory of each case, runs interleaved.
    A case is a command, or (command, file for its standard input)."""
    walls = {k: [] for k in cases}
    peaks = {k: 0 for k in cases}
    for _ in range(runs):
        for k, case in cases.items():
            cmd, stdin = case if isinstance(case, tuple) else (case, None)
            w, m = run(cmd, stdin)
            walls[k].append(w)
            peaks[k] = max(peaks[k], m)
    return {k: statistics.median(v) for k, v in walls.items()}, peaks


def print_rows(rows):
    """Rows of (what, figure, target), the figures in one column."""
    width = max(len(r[0]) for r in rows)
    for what, figure, target in rows:
        print(f"  {what:<{width}}  {figure}" + (f"  (target {target})" if target else ""))
