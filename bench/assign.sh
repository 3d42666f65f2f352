#!/usr/bin/env bash
# The weight search that MAP's names come from, on two fleets of alike names
# over a day of start seconds, on one core: the peaks with the names as they
# are, with distinct weights drawn at random over every assignable weight,
# and with the search's choice; and the search's time, next to the time of
# one plan of the chosen fleet over the same day (the reference measured in
# the same run). Figures only: nothing here passes or fails on a number.
#
#   bash bench/assign.sh
set -euo pipefail
cd "$(dirname "$0")/.."
start=${START:-1700000000} window=${WINDOW:-86400}

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTAGGER_BENCH=ON >/dev/null
cmake --build build/bench >/dev/null
driver=build/bench/bench/assign_bench

echo "cores used: 1 of $(nproc); $window start seconds from $start"
printf '  %-34s %7s %5s %6s %6s %11s %9s\n' "" median p99 p99.9 worst "without 0" weights
for fleet in "2000 4 30 90" "10000 5 30 300"; do
    read -r count digits min max <<<"$fleet"
    out=$(awk -v n="$count" -v d="$digits" 'BEGIN { for (i = 1; i <= n; i++) printf "WS-%0*d\n", d, i }' |
        taskset -c 0 "$driver" "$min" "$max" "$start" "$window")
    echo "== WS-$(printf '%0*d' "$digits" 1)...WS-$count, bounds $min..$max (ideal $(((count + max - min) / (max - min + 1))))"
    while read -r label median p99 p999 worst usual weights; do
        case $label in
        before) label="as named" ;;
        random) label="distinct weights at random" ;;
        after) label="with the search's names (MAP)" ;;
        times) plan=$median search=$p99; continue ;;
        esac
        printf '  %-34s %7s %5s %6s %6s %11s %9s\n' "$label" "$median" "$p99" "$p999" "$worst" "$usual" "$weights"
    done <<<"$out"
    awk -v p="$plan" -v s="$search" 'BEGIN {
        printf "  search: %.2f s on one core (target at most 30 s for 10,000 machines), %.1fx one plan of its fleet over the window (%.2f s)\n", s, s / p, p }'
done
