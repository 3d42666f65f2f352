#!/usr/bin/env bash
# Builds a package from a build tree, unpacks it into a scratch root and runs
# what it installed:
#   package_test.sh deb BUILD-DIR VERSION     (LINTIAN: lintian, if installed)
#   package_test.sh rpm BUILD-DIR VERSION     (installed with rpm into the root)
#   package_test.sh zip BUILD-DIR VERSION     (WINE and WINEPREFIX set)
#   package_test.sh msi BUILD-DIR VERSION     (WINE and WINEPREFIX set)
set -u
kind=${1:?} build=${2:?} version=${3:?}
licence=$(dirname "$0")/../LICENSE
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=check.sh
. "$(dirname "$0")/check.sh"

# The recipes each package carries as examples, as EXAMPLE:KEPT pairs: the
# example's path in the examples folder, the file's in contrib/.
contrib=$(dirname "$0")/../contrib
linux_examples="ansible/stagger.yml:ansible/stagger.yml cron/update-mirror:cron/update-mirror
    stagger-map.sh:stagger-map.sh stagger-slot.sh:stagger-slot.sh
    systemd/update-mirror.service:systemd/update-mirror.service systemd/update-mirror.timer:systemd/update-mirror.timer"
windows_examples="inventory-at-logon.xml:windows/inventory-at-logon.xml logon-logged.cmd:windows/logon-logged.cmd
    logon.cmd:windows/logon.cmd stagger-logged.ps1:windows/stagger-logged.ps1 stagger-map.cmd:stagger-map.cmd
    stagger-slot.cmd:stagger-slot.cmd"
# The examples' paths under PREFIX, in name order.
example_paths() { # prefix list
    local pair
    for pair in $2; do echo "$1${pair%%:*}"; done
}
# Whether each example in FOLDER is the file kept in contrib/, byte for byte.
examples_as_kept() { # folder list
    local pair
    for pair in $2; do
        cmp -s "$1/${pair%%:*}" "$contrib/${pair#*:}"
        check "the example ${pair%%:*} is contrib/${pair#*:} as it is kept" 0 $?
    done
}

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
    check "installed files" "usr/bin/stagger usr/bin/stagger-plan usr/share/bash-completion/completions/stagger-plan usr/share/doc/stagger/changelog.gz usr/share/doc/stagger/copyright $(example_paths usr/share/doc/stagger/examples/ "$linux_examples" | xargs) usr/share/man/man1/stagger-plan.1.gz usr/share/man/man1/stagger.1.gz" \
        "$(cd "$scratch/root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | xargs)"
    doc=$scratch/root/usr/share/doc/stagger
    examples_as_kept "$doc/examples" "$linux_examples"
    check "copyright file in the machine-readable format" \
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$(head -n 1 "$doc/copyright")"
    check "copyright file names the licence and its holder" "Copyright: $(sed -n 's/^Copyright (c) //p' "$licence")
License: Expat" "$(grep -E '^(Copyright|License):' "$doc/copyright")"
    check "copyright file carries the licence's text" "$(sed '1,/^Copyright/d' "$licence" | sed '1d; s/^$/./; s/^/ /')" \
        "$(sed '1,/^License:/d' "$doc/copyright")"
    zcat "$doc/changelog.gz" >"$scratch/changelog"
    check "changelog is for this version" "$version" "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)"
    check "changelog is signed by the package's maintainer" "$(dpkg-deb -f "$deb" Maintainer)" \
        "$(dpkg-parsechangelog -l "$scratch/changelog" -S Maintainer)"
    if [ -n "${LINTIAN:-}" ]; then
        # Any error or warning fails; lintian's own notes (I:) and pedantic
        # remarks (P:) do not, but for those that say the programs are not
        # hardened or carry the compiler's note.
        "$LINTIAN" --pedantic -I --fail-on error,warning "$deb" >"$scratch/lintian" 2>&1
        status=$?
        cat "$scratch/lintian"
        check "lintian reports no error and no warning" "" "$(grep -E '^[EW]: ' "$scratch/lintian")"
        check "lintian finds the programs hardened, without a .comment section" "" \
            "$(grep -E ' (hardening-[a-z-]+|binary-has-unneeded-section) ' "$scratch/lintian")"
        check "lintian exits 0" 0 "$status"
    else
        echo "lintian is not installed: the package is not linted"
    fi
    if command -v ansible-playbook >/dev/null 2>&1 && [ "$(dpkg --print-architecture)" = amd64 ]; then
        # The Ansible play as it ships, in check mode, with this machine as
        # its host and this package beside it. A host has cron: the play
        # writes its line to /etc/cron.d, and never runs crontab, which the
        # cron module only looks for.
        play=$scratch/play
        mkdir -p "$play/bin" "$play/host"
        cp "$contrib/ansible/stagger.yml" "$deb" "$play/"
        printf '#!/bin/sh\necho "crontab: not to be run here" >&2\nexit 1\n' >"$play/bin/crontab"
        chmod +x "$play/bin/crontab"
        cron_before=$(ls /etc/cron.d 2>/dev/null)
        (cd "$play" && PATH=$play/bin:$PATH HOME=$play ANSIBLE_NOCOLOR=1 ANSIBLE_LOCAL_TEMP=$play/tmp \
            ansible-playbook --check -i localhost, -c local stagger.yml -e package_dir="$play/host" \
            -e ansible_become=false) >"$scratch/ansible" 2>&1
        status=$?
        check "ansible-playbook --check runs the play through: $(grep -m 1 'FAILED!' "$scratch/ansible")" \
            "0 failed=0" "$status $(grep -o 'failed=[0-9]*' "$scratch/ansible")"
        check "and changes nothing but the package's copy" "stagger.deb $cron_before" \
            "$(ls "$play/host") $(ls /etc/cron.d 2>/dev/null)"
    elif [ "${CI:-}" = true ]; then
        check "ansible-playbook is installed (ansible-core), to run the play in check mode" 1 0
    else
        echo "ansible-playbook is not installed: the play is not run in check mode"
    fi
    check "installed stagger runs" "sleep.. 0 sec." "$("$scratch/root/usr/bin/stagger" 0 0)"
    check "installed stagger-plan has the package's version" "stagger-plan $version" \
        "$("$scratch/root/usr/bin/stagger-plan" --version)"
    check "installed manual page renders" 1 \
        "$(env -u LD_PRELOAD MANWIDTH=80 man -l "$scratch/root/usr/share/man/man1/stagger.1.gz" 2>/dev/null | grep -c "^stagger $version")"
    if [ -f /usr/share/bash-completion/bash_completion ]; then
        # bash-completion finds the completion where the package put it, the
        # first time stagger-plan is completed.
        check "bash-completion loads the installed completion and completes --names" "argument linux windows" \
            "$(BASH_COMPLETION_USER_DIR=$scratch/root/usr/share/bash-completion bash --norc --noprofile -c '
                . /usr/share/bash-completion/bash_completion
                __load_completion stagger-plan || exit
                COMP_WORDS=(stagger-plan 30 90 --names "") COMP_CWORD=4
                _stagger_plan && echo "${COMPREPLY[*]}"')"
    else
        echo "bash-completion is not installed: its loading of the completion is not tried"
    fi
    ;;
rpm)
    cpack -G RPM --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
        { cat "$scratch/cpack.log"; exit 1; }
    rpm=$(ls "$scratch"/out/*.rpm)
    arch=$(uname -m)
    rpm -qip "$rpm"
    check "package file name" "stagger-$version-1.$arch.rpm" "$(basename "$rpm")"
    query() { rpm -qp --qf "$1" "$rpm"; }
    check "package name, version, release and architecture" "stagger $version 1 $arch" \
        "$(query '%{NAME} %{VERSION} %{RELEASE} %{ARCH}')"
    check "package licence" MIT "$(query '%{LICENSE}')"
    check "package summary" "Wait a pseudo-random delay drawn from the machine name and the clock" "$(query '%{SUMMARY}')"
    check "package description: the programs, no address" "stagger picks 0" \
        "$(query '%{DESCRIPTION}' | head -n 1 | cut -d ' ' -f 1-2) $(query '%{DESCRIPTION}' | grep -c -E '://|www\.|@')"
    check "package is not relocatable" "(none)" "$(query '%{PREFIXES}')"
    check "package names its packager and its home page" "stagger maintainers <*@*> https://*" \
        "$(query '%{PACKAGER}' | sed 's/<.*@.*>/<*@*>/') $(query '%{URL}' | sed 's|^https://.*|https://*|')"
    check "package changelog is for this version" "$version-1" "$(query '%{CHANGELOGNAME}' | sed 's/.* - //')"
    # The folders of the system's own packages are not this one's.
    examples=/usr/share/doc/stagger/examples
    check "package files" \
        "$({ printf '%s\n' /usr/bin/stagger /usr/bin/stagger-plan /usr/share/bash-completion/completions/stagger-plan \
            /usr/share/doc/stagger /usr/share/doc/stagger/changelog.gz /usr/share/doc/stagger/copyright \
            /usr/share/man/man1/stagger-plan.1.gz /usr/share/man/man1/stagger.1.gz \
            $examples $examples/ansible $examples/cron $examples/systemd
            example_paths $examples/ "$linux_examples"; } | LC_ALL=C sort | xargs)" \
        "$(rpm -qlp "$rpm" | LC_ALL=C sort | xargs)"
    check "the copyright file is the licence; the manual pages, the changelog and the examples documentation" \
        "$({ printf '%s\n' d:changelog.gz dl:copyright d:stagger-plan.1.gz d:stagger.1.gz
            example_paths d: "$linux_examples" | sed 's|:.*/|:|'; } | sort -t: -k2 | xargs)" \
        "$(rpm -qp --qf '[%{FILEFLAGS:fflags}:%{FILENAMES}\n]' "$rpm" | grep -E '^[a-z]+:' | sed 's|:.*/|:|' | sort -t: -k2 | xargs)"
    if [ -n "${RPMLINT:-}" ]; then
        # Any error or warning fails but for those that only this machine's
        # rpmlint makes: the package is not signed here, and Debian's rpmlint
        # wants manual pages in bzip2 (rpmbuild's own choice is gzip) and
        # knows no licence names.
        "$RPMLINT" "$rpm" >"$scratch/rpmlint" 2>&1
        cat "$scratch/rpmlint"
        check "rpmlint reports no other error or warning" "" \
            "$(grep -E '^[^ ]+: [EW]: ' "$scratch/rpmlint" |
                grep -v -E ': (no-signature|no-manual-page-for-binary|manpage-not-compressed bz2|invalid-license MIT)( |$)')"
    else
        echo "rpmlint is not installed: the package is not linted"
    fi
    # What the programs link against, with the newest C library symbol
    # version they take: the oldest C library they run on (README).
    requires=$(rpm -qp --requires "$rpm")
    check "package requires the libraries the programs link against" "libc.so.6 libgcc_s.so.1 libstdc++.so.6" \
        "$(grep -o '^lib[^(]*' <<<"$requires" | sort -u | xargs)"
    check "the newest C library symbols it requires are GLIBC_2.34" 2.34 \
        "$(grep -o 'GLIBC_[0-9.]*' <<<"$requires" | sed 's/GLIBC_//' | sort -V | tail -n 1)"
    check "the newest C++ library symbols it requires are GLIBCXX_3.4.29 (GCC 11)" 3.4.29 \
        "$(grep -o 'GLIBCXX_[0-9.]*' <<<"$requires" | sed 's/GLIBCXX_//' | sort -V | tail -n 1)"
    # Installed, checked and removed by rpm in a root of its own; the
    # libraries are this machine's, so their dependencies are not asked for.
    root=$scratch/root
    as_rpm() { HOME=$scratch rpm --root "$root" --dbpath /var/lib/rpm "$@" 2> >(grep -v -e Alien -e 'what you are doing' >&2); }
    as_rpm --initdb
    as_rpm -i --nodeps "$rpm"
    check "rpm installs the package" 0 $?
    check "rpm verifies the installed files" "" "$(as_rpm -V --nodeps stagger)"
    check "installed stagger runs" "sleep.. 0 sec." "$("$root/usr/bin/stagger" 0 0)"
    check "installed stagger-plan has the package's version" "stagger-plan $version" "$("$root/usr/bin/stagger-plan" --version)"
    examples_as_kept "$root$examples" "$linux_examples"
    as_rpm -e --nodeps stagger
    check "rpm removes the package" 0 $?
    check "and leaves none of its files" "" "$(cd "$root" && find usr -type f)"
    ;;
zip)
    cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
        { cat "$scratch/cpack.log"; exit 1; }
    zip=$(ls "$scratch"/out/*.zip)
    check "zip file name" "stagger-$version-win32.zip" "$(basename "$zip")"
    mkdir "$scratch/root"
    (cd "$scratch/root" && cmake -E tar xf "$zip")
    top=$scratch/root/stagger-$version-win32
    check "zip contents" "LICENSE.txt README.txt $(example_paths examples/ "$windows_examples" | xargs) stagger-plan.exe stagger.exe" \
        "$(cd "$top" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | xargs)"
    examples_as_kept "$top/examples" "$windows_examples"
    for text in README.txt LICENSE.txt; do
        check "$text has CRLF line ends only" 0 "$(grep -c -v $'\r$' "$top/$text")"
    done
    check "LICENSE.txt is the licence" "$(cat "$licence")" "$(tr -d '\r' <"$top/LICENSE.txt")"
    check "README.txt names the version" 1 "$(grep -c "^stagger $version for Windows" "$top/README.txt")"
    for word in --assign $(example_paths 'examples\' "$windows_examples"); do
        check "README.txt mentions $word" 1 "$([ "$(grep -c -F -e "$word" "$top/README.txt")" -gt 0 ] && echo 1)"
    done
    check "unpacked stagger.exe runs" "sleep.. 0 sec."$'\r' "$("${WINE:-wine}" "$top/stagger.exe" 0 0)"
    check "unpacked stagger-plan.exe has the package's version" "stagger-plan $version"$'\r' \
        "$("${WINE:-wine}" "$top/stagger-plan.exe" --version)"
    ;;
msi)
    # Built as this version, and as the next one, to see it upgrade.
    IFS=. read -r major minor patch <<<"$version"
    next=$major.$minor.$((patch + 1))
    for v in "$version" "$next"; do
        cpack -G External --config "$build/CPackConfig.cmake" -B "$scratch/out-$v" -D CPACK_PACKAGE_VERSION="$v" \
            -D CPACK_PACKAGE_FILE_NAME="stagger-$v-win32" >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; exit 1; }
    done
    msi=$scratch/out-$version/stagger-$version-win32.msi newer=$scratch/out-$next/stagger-$next-win32.msi
    # And this version again with other files, as a rebuild with a fix has:
    # a README.txt with one more line. Its wixl starts more than a second
    # late, as on a busy machine: the package's dates must not move.
    printf '%s\n' 'file(APPEND ${CPACK_TEMPORARY_DIRECTORY}/README.txt "rebuilt\r\n")' >"$scratch/rebuild.cmake"
    pre_build=$(sed -n 's/^set(CPACK_PRE_BUILD_SCRIPTS "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
    wixl=$(sed -n 's/^set(CPACK_STAGGER_WIXL "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
    printf '#!/bin/sh\nsleep 1.2\nexec "%s" "$@"\n' "$wixl" >"$scratch/slow-wixl"
    chmod +x "$scratch/slow-wixl"
    cpack -G External --config "$build/CPackConfig.cmake" -B "$scratch/out-rebuilt" \
        -D CPACK_PRE_BUILD_SCRIPTS="$pre_build;$scratch/rebuild.cmake" \
        -D CPACK_STAGGER_WIXL="$scratch/slow-wixl" >"$scratch/cpack.log" 2>&1 ||
        { cat "$scratch/cpack.log"; exit 1; }
    rebuilt=$scratch/out-rebuilt/stagger-$version-win32.msi
    check "msi file name" "stagger-$version-win32.msi" "$(basename "$(ls "$scratch/out-$version"/*.msi)")"
    property() { # msi, name
        msiinfo export "$1" Property | tr -d '\r' | sed -n "s/^$2\t//p"
    }
    check "msi product and version" "stagger $version" "$(property "$msi" ProductName) $(property "$msi" ProductVersion)"
    check "msi upgrade code, the same for every version" "{A517503C-6E88-418F-BDD7-9903A2102EEE} {A517503C-6E88-418F-BDD7-9903A2102EEE}" \
        "$(property "$msi" UpgradeCode) $(property "$newer" UpgradeCode)"
    product=$(property "$msi" ProductCode) newer_product=$(property "$newer" ProductCode)
    rebuilt_product=$(property "$rebuilt" ProductCode)
    check "each version is its own product" 1 "$([ -n "$product" ] && [ "$product" != "$newer_product" ] && echo 1)"
    package_code() { msiinfo suminfo "$1" | sed -n 's/^Revision number (UUID): //p'; }
    check "a rebuild with other files is another product, in another package" "1 1" \
        "$([ "$rebuilt_product" != "$product" ] && echo 1) $([ "$(package_code "$rebuilt")" != "$(package_code "$msi")" ] && echo 1)"
    # The upgrade finds older versions and this one (513: the version given
    # the highest found, features kept); newer ones only refuse it.
    check "the upgrade finds this version and older ones, and newer ones to refuse" \
        "{A517503C-6E88-418F-BDD7-9903A2102EEE}  $version  513  WIX_UPGRADE_DETECTED|{A517503C-6E88-418F-BDD7-9903A2102EEE} $version   2  WIX_DOWNGRADE_DETECTED" \
        "$(msiinfo export "$msi" Upgrade | tr -d '\r' | tail -n +4 | sort | tr '\t' ' ' | paste -sd '|')"
    check "msi installs for all users" 1 "$(property "$msi" ALLUSERS)"
    check "msi summary names the version" "Subject: stagger $version" "$(msiinfo suminfo "$msi" | grep '^Subject:')"
    dates() { TZ=UTC msiinfo suminfo "$1" | grep -e '^Created:' -e '^Last saved:' | paste -sd '|'; }
    epoch=$(sed -n 's/^set(CPACK_STAGGER_SOURCE_DATE_EPOCH "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
    built=$(TZ=UTC LC_ALL=C date -d "@$epoch" '+%a %b %e %H:%M:%S %Y')
    check "msi dated with the build's date, however long wixl takes" \
        "Created: $built|Last saved: $built Created: $built|Last saved: $built" "$(dates "$msi") $(dates "$rebuilt")"

    wine=${WINE:-wine}
    # A 32-bit package goes to Program Files (x86) on 64-bit Windows.
    folder=$WINEPREFIX/drive_c/Program\ Files/stagger
    [ ! -d "$WINEPREFIX/drive_c/Program Files (x86)" ] || folder=$WINEPREFIX/drive_c/Program\ Files\ \(x86\)/stagger
    uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
    registered() { # product code: 1 while Windows lists it as installed
        "$wine" reg query "$uninstall_key\\$1" >/dev/null 2>&1 && echo 1 || echo 0
    }
    msiexec() { # arguments: runs msiexec quietly, and sets status
        "$wine" msiexec "$@" /qn >/dev/null 2>"$scratch/msiexec.err"
        status=$?
    }
    # A run cut short before may have left either version installed.
    msiexec /x "$product"
    msiexec /x "$rebuilt_product"
    msiexec /x "$newer_product"
    files() { (cd "$folder" 2>/dev/null && find . -type f | sed 's|^\./||' | LC_ALL=C sort | xargs); }
    packed="LICENSE.txt README.txt $(example_paths examples/ "$windows_examples" | xargs) stagger-plan.exe stagger.exe"

    msiexec /i "$(winepath -w "$msi" 2>/dev/null)"
    check "msiexec /i installs the package" 0 "$status"
    check "installed files in ${folder#"$WINEPREFIX/drive_c/"}" "$packed" "$(files)"
    staged=$scratch/out-$version/_CPack_Packages/win32/External/stagger-$version-win32
    for file in $packed; do
        cmp -s "$staged/$file" "$folder/$file"
        check "installed $file is the packed one" 0 $?
    done
    check "the product is registered" 1 "$(registered "$product")"
    check "installed stagger.exe runs" "sleep.. 0 sec."$'\r' "$("$wine" "$folder/stagger.exe" 0 0)"
    examples_as_kept "$folder/examples" "$windows_examples"
    # The logon script the package installed, as cmd runs it, with bounds
    # whose delay is 0 and a stand-in for its job.
    sed -e 's/" 0 240\r$/" 0 0\r/' -e 's/^net use .*\r$/echo the drive is mapped\r/' \
        "$folder/examples/logon.cmd" >"$scratch/logon.cmd"
    if [ "$(grep -c '" 0 0'$'\r''$' "$scratch/logon.cmd")" = 1 ]; then
        check "the recipes' logon script finds stagger.exe where the package put it" "sleep.. 0 sec.
the drive is mapped" "$("$wine" cmd /c "$(winepath -w "$scratch/logon.cmd" 2>/dev/null)" 2>&1 | tr -d '\r')"
    else
        check "the recipes' logon script waits 0 to 240 s, so that its wait can be made 0 here" 1 0
    fi
    # And the one that reads a map, without a map and away from stagger.exe.
    sed -e 's/"%STAGGER%" 30 90/"%STAGGER%" 0 0/g' "$folder/examples/stagger-map.cmd" >"$scratch/stagger-map.cmd"
    "$wine" cmd /c "$(winepath -w "$scratch/stagger-map.cmd" 2>/dev/null)" >"$scratch/map.out" 2>&1
    status=$?
    check "the map's logon script finds stagger.exe where the package put it" "sleep.. 0 sec. status 0" \
        "$(tr -d '\r' <"$scratch/map.out") status $status"

    # The rebuild replaces the files, and the first build then replaces the
    # rebuild's: neither is taken for the other.
    msiexec /i "$(winepath -w "$rebuilt" 2>/dev/null)"
    check "the rebuild with other files installs over it" 0 "$status"
    check "and replaces it and its files" "0 1 rebuilt" \
        "$(registered "$product") $(registered "$rebuilt_product") $(tail -n 1 "$folder/README.txt" | tr -d '\r')"
    msiexec /i "$(winepath -w "$msi" 2>/dev/null)"
    check "and the first build replaces the rebuild and its files again" "0 1 0" \
        "$status $(registered "$product") $(registered "$rebuilt_product")"
    cmp -s "$staged/README.txt" "$folder/README.txt"
    check "README.txt is the first build's again" 0 $?

    msiexec /i "$(winepath -w "$newer" 2>/dev/null)"
    check "the next version installs over it" 0 "$status"
    check "and replaces it" "0 1" "$(registered "$product") $(registered "$newer_product")"
    check "the files are still there" "$packed" "$(files)"
    msiexec /i "$(winepath -w "$msi" 2>/dev/null)"
    check "the older version refuses to replace the newer one (1603)" "$((1603 & 255)) 1" \
        "$status $(registered "$newer_product")"

    msiexec /x "$(winepath -w "$newer" 2>/dev/null)"
    check "msiexec /x removes the package" 0 "$status"
    check "and its files and folder" "absent" "$([ -e "$folder" ] && echo present || echo absent)"
    check "and it is no longer registered" 0 "$(registered "$newer_product")"
    ;;
*)
    echo "unknown package kind $kind" >&2
    exit 2
    ;;
esac
summary
