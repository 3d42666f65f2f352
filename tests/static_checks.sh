#!/usr/bin/env bash
# The project's static checks, one a run:
#   static_checks.sh format|tidy|cppcheck SOURCE-DIR BUILD-DIR
# tidy reads BUILD-DIR/compile_commands.json.
set -euo pipefail
check=${1:?} source=${2:?} build=${3:?}
cd "$source"
mapfile -t sources < <(git ls-files 'src/*.cpp' 'src/*.h' 'bench/*.cpp' 'tests/*.cpp' 'tests/*.h' 2>/dev/null ||
    ls src/*.cpp src/*.h bench/*.cpp tests/*.cpp tests/*.h)

case $check in
format)
    clang-format --dry-run --Werror "${sources[@]}"
    echo "${#sources[@]} files formatted"
    ;;
tidy)
    # The program's own sources that this build compiles; the tests lean on
    # GoogleTest's macros, which the checks were not chosen for.
    status=0
    for f in src/*.cpp bench/*.cpp; do
        grep -q "\"file\": \"$source/$f\"" "$build/compile_commands.json" || continue
        out=$(clang-tidy -p "$build" --quiet "$f" 2>&1) || status=1
        grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' <<<"$out" || true
        echo "clang-tidy: $f"
    done
    exit $status
    ;;
cppcheck)
    # useStlAlgorithm is advice on style, not a fault.
    cppcheck --enable=warning,style,performance,portability --suppress=useStlAlgorithm \
        --error-exitcode=1 --inline-suppr --std=c++20 --quiet -I src src bench
    echo "cppcheck: clean"
    ;;
*)
    echo "unknown check $check" >&2
    exit 2
    ;;
esac
