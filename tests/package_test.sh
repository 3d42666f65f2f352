#!/usr/bin/env bash
# Builds a package from a build tree, unpacks it into a scratch root and runs
# what it installed:
#   package_test.sh deb BUILD-DIR VERSION
#   package_test.sh zip BUILD-DIR VERSION     (WINE and WINEPREFIX set)
set -u
kind=${1:?} build=${2:?} version=${3:?}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=check.sh
. "$(dirname "$0")/check.sh"

case $kind in
deb)
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
        { cat "$scratch/cpack.log"; exit 1; }
    deb=$(ls "$scratch"/out/*.deb)
    check "package file name" "stagger_${version}_$(dpkg --print-architecture).deb" "$(basename "$deb")"
    check "package name" stagger "$(dpkg-deb -f "$deb" Package)"
    check "package version" "$version" "$(dpkg-deb -f "$deb" Version)"
    check "package architecture" "$(dpkg --print-architecture)" "$(dpkg-deb -f "$deb" Architecture)"
    check "package summary" "wait a pseudo-random delay drawn from the machine name and the clock" \
        "$(dpkg-deb -f "$deb" Description | head -n 1)"
    # Only the libraries the programs link against.
    check "package dependencies" "libc6 libgcc-s1 libstdc++6" \
        "$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/ *(.*//; s/^ *//' | sort | xargs)"
    dpkg -x "$deb" "$scratch/root"
    check "installed files" "usr/bin/stagger usr/bin/stagger-plan usr/share/man/man1/stagger-plan.1.gz usr/share/man/man1/stagger.1.gz" \
        "$(cd "$scratch/root" && find . -type f | sed 's|^\./||' | sort | xargs)"
    check "installed stagger runs" "sleep.. 0 sec." "$("$scratch/root/usr/bin/stagger" 0 0)"
    check "installed stagger-plan has the package's version" "stagger-plan $version" \
        "$("$scratch/root/usr/bin/stagger-plan" --version)"
    check "installed manual page renders" 1 \
        "$(MANWIDTH=80 man -l "$scratch/root/usr/share/man/man1/stagger.1.gz" 2>/dev/null | grep -c "^stagger $version")"
    ;;
zip)
    cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
        { cat "$scratch/cpack.log"; exit 1; }
    zip=$(ls "$scratch"/out/*.zip)
    check "zip file name" "stagger-$version-win32.zip" "$(basename "$zip")"
    mkdir "$scratch/root"
    (cd "$scratch/root" && cmake -E tar xf "$zip")
    top=$scratch/root/stagger-$version-win32
    check "zip contents" "README.txt stagger-plan.exe stagger.exe" "$(cd "$top" && find . -type f | sed 's|^\./||' | sort | xargs)"
    check "README.txt has CRLF line ends only" 0 "$(grep -c -v $'\r$' "$top/README.txt")"
    check "README.txt names the version" 1 "$(grep -c "^stagger $version for Windows" "$top/README.txt")"
    check "unpacked stagger.exe runs" "sleep.. 0 sec."$'\r' "$("${WINE:-wine}" "$top/stagger.exe" 0 0)"
    check "unpacked stagger-plan.exe has the package's version" "stagger-plan $version"$'\r' \
        "$("${WINE:-wine}" "$top/stagger-plan.exe" --version)"
    ;;
*)
    echo "unknown package kind $kind" >&2
    exit 2
    ;;
esac
summary
