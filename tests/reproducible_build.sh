#!/usr/bin/env bash
# Builds the release artefacts twice, from two copies of the sources in
# different folders and at different times, and checks that they are the
# same bytes: the .deb, with "rpm" the .rpm, with "windows" the .zip and both
# .exe files, and with "msi" the .msi too.
#   reproducible_build.sh SOURCE-DIR [rpm] [windows [msi]]
set -u
source=${1:?}
shift
rpm="" windows="" msi=""
for kind; do
    case $kind in
    rpm) rpm=RPM ;;
    windows) windows=windows ;;
    msi) msi=External ;;
    *) echo "unknown artefact kind $kind" >&2; exit 2 ;;
    esac
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=check.sh
. "$(dirname "$0")/check.sh"

# The sources as they are, build folders and git data left out: a copy has no
# history, so both builds take the same fixed date unless SOURCE_DATE_EPOCH
# is set.
copy() { # folder
    mkdir -p "$1"
    tar -C "$source" --exclude=./build --exclude=./.git -cf - . | tar -C "$1" -xf -
}

# Configures, builds and packs one copy; its artefacts end up in OUT.
build() { # copy, out
    local src=$1 out=$2 log=$2.log
    mkdir -p "$out"
    {
        cmake -S "$src" -B "$src/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release &&
            cmake --build "$src/build/release" &&
            cpack -G "DEB${rpm:+;$rpm}" --config "$src/build/release/CPackConfig.cmake" -B "$src/build/release/packages" &&
            cp "$src"/build/release/packages/*.deb ${rpm:+"$src"/build/release/packages/*.rpm} "$out/"
    } >"$log.native" 2>&1 &
    local native=$!
    local win=0
    if [ -n "$windows" ]; then
        {
            cmake -S "$src" -B "$src/build/win32" -G Ninja -DCMAKE_BUILD_TYPE=Release \
                -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64-i686.cmake" &&
                cmake --build "$src/build/win32" &&
                cpack -G "ZIP${msi:+;$msi}" --config "$src/build/win32/CPackConfig.cmake" -B "$src/build/win32/packages" &&
                cp "$src"/build/win32/packages/*.zip ${msi:+"$src"/build/win32/packages/*.msi} "$src"/build/win32/*.exe "$out/"
        } >"$log.win32" 2>&1 || win=1
    fi
    wait "$native" || { cat "$log.native"; return 1; }
    [ "$win" -eq 0 ] || { cat "$log.win32"; return 1; }
}

copy "$scratch/one/stagger"
copy "$scratch/elsewhere/two/stagger-copy"
build "$scratch/one/stagger" "$scratch/out1" || exit 1
# The second build starts at least a second later, so that anything dated by
# the clock would differ.
sleep 1
build "$scratch/elsewhere/two/stagger-copy" "$scratch/out2" || exit 1

artefacts=$(cd "$scratch/out1" && ls)
check "both builds made the same artefacts" "$artefacts" "$(cd "$scratch/out2" && ls)"
want=1
[ -z "$rpm" ] || want=$((want + 1))
[ -z "$windows" ] || want=$((want + 3))
[ -z "$msi" ] || want=$((want + 1))
check "artefacts built" "$want" "$(wc -w <<<"$artefacts")"
for file in $artefacts; do
    one=$(sha256sum <"$scratch/out1/$file" | cut -d' ' -f1)
    two=$(sha256sum <"$scratch/out2/$file" | cut -d' ' -f1)
    echo "$one  $file (first build)"
    echo "$two  $file (second build)"
    check "$file is the same bytes in both builds" "$one" "$two"
    if [ "$one" != "$two" ]; then
        cmp "$scratch/out1/$file" "$scratch/out2/$file" | head -n 1
    fi
done
summary
