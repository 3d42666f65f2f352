# Sourced by the benches, from the source folder: builds the release programs
# and the bench drivers in build/bench, and gives a scratch folder, $work,
# removed at exit.
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTAGGER_BENCH=ON >/dev/null
cmake --build build/bench >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
