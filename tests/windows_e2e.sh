#!/usr/bin/env bash
# End-to-end checks of stagger.exe under Wine, one group per run:
#   windows_e2e.sh CASE
# with STAGGER_EXE, STAGGER_NATIVE, WINE, WINEPREFIX and OBJDUMP set; the
# suite also sets WINESERVER (its persistent server), STAGGER_PLAN_EXE,
# STAGGER_PLAN_NATIVE, OBJCOPY and STAGGER_VERSION.
set -u
exe=${STAGGER_EXE:?} native=${STAGGER_NATIVE:-} wine=${WINE:-wine} objdump=${OBJDUMP:-objdump}
native_plan=${STAGGER_PLAN_NATIVE:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=check.sh
. "$(dirname "$0")/check.sh"

now() { date +%s.%N; }

# A fault of Wine itself ends the case as such, not as a wrong output. From
# a command substitution, it ends that, and leaves its word in a file that
# wine_checked reads.
wine_failed() {
    echo "Wine failed: $*" | tee -a "$scratch/wine_failed" >&2
    exit 1
}
wine_checked() {
    [ ! -s "$scratch/wine_failed" ] || exit 1
}
[ -f "${WINEPREFIX:?}/system.reg" ] || wine_failed "no Wine prefix at $WINEPREFIX"
if [ -n "${WINESERVER:-}" ]; then
    # The suite's server runs until the suite ends: "wineserver -w" waits for it.
    timeout 0.2 "$WINESERVER" -w
    [ $? -eq 124 ] || wine_failed "the Wine server of $WINEPREFIX is not running"
fi
# Reads what Wine wrote on a run's standard error: its own faults (a dead
# server, a loader that cannot start) fail the case; a crash of the program
# is reported as one.
wine_errors() { # stderr-file
    local line
    [ -f "$1" ] || return 0
    line=$(grep -m 1 -E '^wine: Unhandled|^Unhandled exception' "$1") &&
        { echo "the program crashed under Wine: $line" | tee -a "$scratch/wine_failed" >&2; exit 1; }
    line=$(grep -m 1 -E '^wine( client error)?:|^wineserver:' "$1") && wine_failed "$line"
    return 0
}
# Runs a Windows program: wine_run OUT ERR PROGRAM ARGUMENTS...; sets status.
wine_run() {
    local out=$1 err=$2
    shift 2
    "$wine" "$@" >"$out" 2>"$err"
    status=$?
    wine_errors "$err"
}

# Starts the program in the background; its output goes to $scratch/NAME.
begin() { # name, arguments...
    local name=$1
    shift
    "$wine" "$exe" "$@" >"$scratch/$name" 2>"$scratch/$name.err" &
    eval "pid_$name=$!"
}

# Waits up to 20 s for NAME's first line, or until NAME has ended.
await_line() {
    local i pid
    eval "pid=\$pid_$1"
    for ((i = 0; i < 2000; i++)); do
        [ -f "$scratch/$1" ] && [ "$(wc -l <"$scratch/$1")" -ge 1 ] && return
        kill -0 "$pid" 2>/dev/null || return
        sleep 0.01
    done
}

# Prints the first line that NAME wrote, waiting up to 20 s for it, then stops it.
announcement() {
    local name=$1 pid
    eval "pid=\$pid_$name"
    await_line "$name"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    wine_errors "$scratch/$name.err"
    head -n 1 "$scratch/$name"
}

# Starts stagger.exe twice at once, with the arguments before and after --;
# sets a and b to the two announcements, and span to the first and last
# second in which they can have drawn. Without the native planner to say
# what each second draws, both must run in one second (ten tries at most).
pair() {
    local first=() second=() t0
    while [ "$1" != -- ]; do first+=("$1"); shift; done
    shift
    second=("$@")
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        t0=$(date +%s)
        begin first "${first[@]}"
        begin second "${second[@]}"
        a=$(announcement first) b=$(announcement second)
        wine_checked
        span="$t0 $(date +%s)"
        [ -x "$native_plan" ] || [ "$t0" == "$(date +%s)" ] && return
    done
}

# Checks that both announcements are the delay that NAME draws with bounds
# 1000 and 100000 in a second of span: by the native planner's draw for each
# of those seconds, so that a busy machine, which stretches Wine's start-up
# over several seconds, changes nothing; or, without the planner, that the
# two are the same.
check_draws() { # description, announcement, announcement, name
    local description=$1 x=${2%$'\r'} y=${3%$'\r'} name=$4 s planned=""
    if [ -x "$native_plan" ]; then
        # shellcheck disable=SC2086
        for ((s = ${span% *}; s <= ${span#* }; s++)); do
            planned+=" $(printf '%s\n' "$name" | "$native_plan" 1000 100000 --csv --at "$s" | sed -n '2s/.*,//p')"
        done
        for z in "$x" "$y"; do
            n=${z#sleep.. } verdict="not drawn"
            n=${n% sec.}
            [[ $z == "sleep.. $n sec." && " $planned " == *" $n "* ]] && verdict=drawn
            check "$description: $(printf %q "$z") is what $name draws in a second of $span (${planned# })" \
                drawn "$verdict"
        done
    else
        check "$description" "$x" "$y"
    fi
}

# Runs what follows as a machine named $host: a UTS namespace of its own
# with that host name, and a copy of the prefix whose Wine server starts
# there and so takes the name. Where no namespace can be made, the case ends
# (and fails in CI).
own_machine() { # host
    host=$1
    if [ "$(id -u)" = 0 ]; then own_uts=(unshare --uts); else own_uts=(unshare --user --map-root-user --uts); fi
    "${own_uts[@]}" true 2>/dev/null || { echo "cannot make a UTS namespace here"; [ "${CI:-}" != true ]; exit; }
    cp -a "$WINEPREFIX" "$scratch/prefix"
    trap 'WINEPREFIX="$scratch/prefix" wineserver -k 2>/dev/null; rm -rf "$scratch"' EXIT
}
in_namespace() { # command...: runs it as the machine named $host
    "${own_uts[@]}" sh -c 'hostname "$1" && shift && exec "$@"' sh "$host" env WINEPREFIX="$scratch/prefix" "$@"
}

case ${1:?} in
usage)
    wine_run "$scratch/out" "$scratch/err" "$exe"
    check "usage exits 1" 1 $status
    line=$(cat "$scratch/out")
    [[ $line =~ ^Usage:\ \ .*stagger\.exe\ min-sec\ max-sec$'\r'$ ]]
    check "usage line with the invoked name, ends in CRLF: $(printf %q "$line")" 0 $?
    check "usage is one line" 1 "$(wc -l <"$scratch/out")"
    ;;
announce)
    for bounds in "0 0" "1 1" "9 1 A" "x 0 A"; do
        # shellcheck disable=SC2086
        wine_run "$scratch/out" "$scratch/err" "$exe" $bounds
        check "stagger.exe $bounds exits 0" 0 $status
        case $bounds in
        "0 0" | "x 0 A") want='sleep.. 0 sec.\r\n' ;;
        *) want='sleep.. 1 sec.\r\n' ;;
        esac
        check "stagger.exe $bounds announces" "$(printf "$want" | od -An -c)" "$(od -An -c <"$scratch/out")"
    done
    ;;
wait)
    # A run lasts at least its wait. The wait itself is timed from the
    # announcement, which comes just before it, to the exit, leaving out
    # Wine's start-up; on a busy machine the quickest of three runs counts.
    quickest=
    for _ in 1 2 3; do
        t0=$(now)
        begin one 1 1
        await_line one
        t1=$(now)
        # shellcheck disable=SC2154 # set by begin
        wait "$pid_one"
        t2=$(now)
        wine_errors "$scratch/one.err"
        run=$(awk "BEGIN { print $t2 - $t0 }") waited=$(awk "BEGIN { print $t2 - $t1 }")
        echo "a one-second run took $run s, $waited s of it after the announcement"
        check "the one-second run lasts at least a second" 1 "$(awk "BEGIN { print ($run >= 1.0) }")"
        quickest=$(printf '%s\n' ${quickest:+"$quickest"} "$waited" | sort -g | head -n 1)
        [ "$(awk "BEGIN { print ($quickest < 1.5) }")" == 1 ] && break
    done
    check "and it ends about a second after the announcement (quickest: $quickest s)" 1 \
        "$(awk "BEGIN { print ($quickest < 1.5) }")"
    ;;
name_cut)
    # Wide bounds, so that a different weight would show; the waits are cut short.
    pair 1000 100000 ABCDEFGHIJKLMNOPQRST -- 1000 100000 ABCDEFGHIJKLMNO
    check_draws "only the first 15 characters of the name count" "$a" "$b" ABCDEFGHIJKLMNO
    ;;
machine_name)
    wine_run "$scratch/name" "$scratch/err" cmd /c echo %COMPUTERNAME%
    name=$(tr -d '\r\n' <"$scratch/name")
    echo "Windows sees the machine name $name"
    pair 1000 100000 -- 1000 100000 "$name"
    check_draws "without a name argument, the machine's name is used" "$a" "$b" "$name"
    ;;
same_draw)
    [ -x "$native" ] || { echo "no native build at $native"; exit 1; }
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        t0=$(date +%s)
        begin win 1000 100000 WS-0042
        a=$(announcement win)
        wine_checked
        b=$(timeout 1 "$native" 1000 100000 WS-0042)
        span="$t0 $(date +%s)"
        [ -x "$native_plan" ] || [ "$t0" == "$(date +%s)" ] && break
    done
    check_draws "Windows and Linux draw the same delay in the same second" "$a" "$b" WS-0042
    ;;
clock_2038)
    # Past 2038, on a wall clock moved to start at 2038-01-19T03:14:08Z, the
    # first second a signed 32-bit clock cannot count: stagger.exe draws what
    # the Linux command and the planner draw, and stagger-plan.exe starts its
    # plan at that second by default. A small library preloaded into Wine and
    # the native programs alike moves their clock.
    if [ ! -x "$native" ] || [ ! -x "$native_plan" ]; then
        echo "no native build at $native and $native_plan"
        exit 1
    fi
    shift=$((2147483648 - $(date +%s)))
    for lib in x86_64-linux-gnu:-m64 i386-linux-gnu:-m32; do
        mkdir -p "$scratch/clock/lib/${lib%%:*}"
        "${CC:-cc}" "${lib#*:}" -O2 -shared -fPIC -nostdlib -fno-stack-protector -DSHIFT="$shift" \
            "$(dirname "$0")/shifted_clock.c" -o "$scratch/clock/lib/${lib%%:*}/shifted_clock.so" ||
            { echo "cannot build the moved clock here"; [ "${CI:-}" != true ]; exit; }
    done
    # ld.so reads $LIB as each program's own library folder.
    in_2038() { LD_PRELOAD="$scratch/clock/\$LIB/shifted_clock.so" "$@"; }
    t0=$(in_2038 date +%s)
    check "the moved clock reads 2038-01-19T03:14:08Z or later: $(in_2038 date -u +%FT%TZ)" 1 \
        "$((t0 >= 2147483648 && t0 < 2147483648 + 60))"
    in_2038 "$wine" "$exe" 1000 100000 WS-0042 >"$scratch/win" 2>"$scratch/win.err" &
    # shellcheck disable=SC2034 # read by announcement
    pid_win=$!
    a=$(announcement win)
    wine_checked
    b=$(in_2038 timeout 1 "$native" 1000 100000 WS-0042)
    span="$t0 $(in_2038 date +%s)"
    check_draws "past 2038, Windows and Linux draw the same delay" "$a" "$b" WS-0042
    t0=$(in_2038 date +%s)
    in_2038 "$wine" "$STAGGER_PLAN_EXE" 0 9 --this-machine --csv >"$scratch/out" 2>"$scratch/err"
    status=$?
    wine_errors "$scratch/err"
    start=$(sed -n '2s/,.*//p' "$scratch/out")
    seconds=""
    for ((s = t0; s <= $(in_2038 date +%s); s++)); do seconds+=" $(date -u -d "@$s" +%FT%TZ)"; done
    check "stagger-plan.exe plans from now, past 2038 too: $start is one of$seconds" "0 1" \
        "$status $([[ -n $start && "$seconds " == *" $start "* ]] && echo 1)"
    ;;
imports)
    for program in "$exe" ${STAGGER_PLAN_EXE:+"$STAGGER_PLAN_EXE"}; do
        headers=$("$objdump" -p "$program")
        check "$(basename "$program") is a PE32 file for Intel 80386" 1 "$(grep -c 'file format pei-i386' <<<"$headers")"
        check "$(basename "$program") is a console program" 1 "$(grep -c 'Subsystem.*(Windows CUI)' <<<"$headers")"
        check "$(basename "$program") imports only system DLLs" "KERNEL32.dll msvcrt.dll" \
            "$(sed -n 's/.*DLL Name: //p' <<<"$headers" | sort | xargs)"
        # msvcrt's time() is _time32, which fails from 2038 on Windows.
        check "$(basename "$program") reads no 32-bit clock" "" \
            "$(grep -E '^\s+[0-9a-f]+\s+[0-9]+\s+(time|_time32)$' <<<"$headers" | xargs)"
    done
    ;;
resources)
    # What Explorer's Details tab shows, from the version resource, and the
    # manifest that tells Windows how to start the program.
    version=${STAGGER_VERSION:?}
    copyright=$(grep '^Copyright (c) ' "$(dirname "$0")/../LICENSE")
    hex() { od -An -v -tx1 | tr -d ' \n'; }
    utf16() { printf %s "$1" | iconv -f UTF-8 -t UTF-16LE | hex; }
    le32() { printf '%08x' "$1" | sed -E 's/(..)(..)(..)(..)/\4\3\2\1/'; }
    IFS=. read -r major minor patch <<<"$version"
    for program in "$exe" ${STAGGER_PLAN_EXE:+"$STAGGER_PLAN_EXE"}; do
        base=$(basename "$program" .exe)
        headers=$("$objdump" -p "$program")
        # Type 16 (RT_VERSION) and type 24 (RT_MANIFEST), each resource 1.
        check "$base.exe has a version resource and a manifest" "0x000010 0x000018" \
            "$(sed -n 's/^[0-9a-f]\{3\}   Entry: ID: \(0x[0-9a-f]*\),.*/\1/p' <<<"$headers" | xargs)"
        "${OBJCOPY:?}" -O binary -j .rsrc "$program" "$scratch/rsrc"
        rsrc=$(hex <"$scratch/rsrc")
        # VS_FIXEDFILEINFO: its signature and version, then the file's version.
        fixed=bd04effe00000100$(le32 $((major << 16 | minor)))$(le32 $((patch << 16)))
        [[ $rsrc == *"$fixed"* ]]
        check "$base.exe: file version $major.$minor.$patch.0 in the fixed part" 0 $?
        # Each string: its key in UTF-16, the key's NUL, padding to 4 bytes, the value, its NUL.
        for pair in "FileVersion=$version" "ProductVersion=$version" "ProductName=stagger" \
            "OriginalFilename=$base.exe" "LegalCopyright=$copyright"; do
            key=${pair%%=*} value=${pair#*=}
            [[ $rsrc =~ $(utf16 "$key")0000(0000)?$(utf16 "$value")0000 ]]
            check "$base.exe: $key is $value (UTF-16)" 0 $?
        done
        [[ $rsrc =~ $(utf16 FileDescription)0000(0000)?(([2-7][0-9a-f]00)+)0000 ]]
        # Printable ASCII, one UTF-16 unit a character.
        description=$(printf '%b' "$(sed -E 's/(..)00/\\x\1/g' <<<"${BASH_REMATCH[2]}")")
        check "$base.exe has a FileDescription: $description" 1 "$([ ${#description} -ge 10 ] && echo 1)"
        manifest=$(tr -d '\0' <"$scratch/rsrc" | sed -n '/<assembly/,/<\/assembly>/p')
        check "$base.exe's manifest asks to run as the invoker" 1 \
            "$(grep -c '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' <<<"$manifest")"
        check "$base.exe's manifest names Windows Vista, 7, 8, 8.1 and 10/11" \
            "{e2011457-1546-43c5-a5fe-008deee3d3f0} {35138b9a-5d96-4fbd-8e2d-a2440225f93a} {4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38} {1f676c76-80e1-4239-95bb-83d0f6d0da78} {8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}" \
            "$(grep -o 'supportedOS Id="[^"]*"' <<<"$manifest" | sed 's/.*Id="//; s/"$//' | xargs)"
    done
    ;;
logon_script)
    # A logon script as Windows' cmd.exe runs it, with stagger.exe beside it.
    mkdir "$scratch/logon"
    cp "$exe" "$scratch/logon/stagger.exe"
    printf '%s\r\n' '@echo off' 'stagger.exe 9 1 A > log.txt' 'echo %ERRORLEVEL%' 'type log.txt' \
        'stagger.exe' 'echo %ERRORLEVEL%' >"$scratch/logon/logon.cmd"
    cd "$scratch/logon" || exit 1
    wine_run "$scratch/out" "$scratch/err" cmd /c logon.cmd
    cd - >/dev/null || exit 1
    check "the script's output, CRLF lines: status 0, the announcement, the usage line, status 1" \
        "$(printf '0\r\nsleep.. 1 sec.\r\nUsage:  stagger.exe min-sec max-sec\r\n1\r\n' | od -An -c)" \
        "$(od -An -c <"$scratch/out")"
    check "nothing on standard error" "" "$(cat "$scratch/err")"
    ;;
plan)
    # A list saved on Windows, read from a file and from standard input.
    printf 'WS-0042\r\nA\r\n' >"$scratch/names.txt"
    want=$(printf 'name,weight,delay\r\nWS-0042,1069,38\r\nA,0,30\r\n' | od -An -c)
    wine_run "$scratch/out" "$scratch/err" "$STAGGER_PLAN_EXE" 30 90 --csv --at 2023-11-14T22:13:20Z \
        "$(winepath -w "$scratch/names.txt" 2>/dev/null)"
    check "stagger-plan.exe reads a names file" 0 $status
    check "stagger-plan.exe plans the worked example, CRLF lines" "$want" "$(od -An -c <"$scratch/out")"
    wine_run "$scratch/out" "$scratch/err" "$STAGGER_PLAN_EXE" 30 90 --csv --at 1700000000 <"$scratch/names.txt"
    check "stagger-plan.exe reads standard input" "$want" "$(od -An -c <"$scratch/out")"
    # Options begin with a dash: /? is the help, and a name that begins with
    # a slash is a file (here a Unix path, which Wine finds on its drive Z:).
    wine_run "$scratch/out" "$scratch/err" "$STAGGER_PLAN_EXE" /?
    check "stagger-plan.exe /? prints the help" "0 1" "$status $(grep -c '^Usage: ' "$scratch/out")"
    wine_run "$scratch/out" "$scratch/err" "$STAGGER_PLAN_EXE" 30 90 --csv --at 1700000000 "$scratch/names.txt"
    check "a names file written /dir/names.txt is read: $(tr -d '\r' <"$scratch/err")" "$want" \
        "$(od -An -c <"$scratch/out")"
    # A reader that stops early, as more does at q: the plan is cut short
    # and says so in the words of the Linux build.
    "$wine" "$STAGGER_PLAN_EXE" 0 9 --this-machine --at 0 --window 1000000 --csv 2>"$scratch/err" | head -c 1 >/dev/null
    status=${PIPESTATUS[0]}
    wine_errors "$scratch/err"
    check "a pipe closed by its reader is a broken pipe" \
        "2 stagger-plan: cannot write standard output: Broken pipe" "$status $(tr -d '\r' <"$scratch/err")"
    wine_run /dev/null "$scratch/err" "$STAGGER_PLAN_EXE" 30 90 --window 0 </dev/null
    check "stagger-plan.exe rejects a bad window with status 2" 2 $status
    mkdir "$scratch/folder"
    wine_run /dev/null "$scratch/err" "$STAGGER_PLAN_EXE" 30 90 "$(winepath -w "$scratch/folder" 2>/dev/null)"
    check "a folder as the names file is refused as one" "2 Is a directory" \
        "$status $(tr -d '\r' <"$scratch/err" | sed 's/.*: //')"
    # A CSV export as Windows PowerShell writes it: UTF-16 with its mark. The
    # byte 0x1A in it (the first of U+011A) must not end the list, as it
    # would in a text-mode read.
    { printf '\xff\xfe'; printf '"Name","Enabled"\r\n"WS-0042","True"\r\n"\xc4\x9a-PC","True"\r\n' | iconv -f UTF-8 -t UTF-16LE; } >"$scratch/export.csv"
    want=$(printf 'name,weight,delay\r\nWS-0042,1069,38\r\n\xc4\x9a-PC,496,80\r\n' | od -An -c)
    "$wine" "$STAGGER_PLAN_EXE" 30 90 --csv --at 1700000000 --column name <"$scratch/export.csv" >"$scratch/out"
    check "stagger-plan.exe reads a UTF-16 CSV export on standard input, whole" "$want" "$(od -An -c <"$scratch/out")"
    ;;
plan_console)
    # Only a console is a terminal: NUL is a character device, and from it
    # the list is empty, as from /dev/null, which Wine also shows as one.
    cd "$scratch" || exit 1
    cp "$STAGGER_PLAN_EXE" .
    plan_exe=$(basename "$STAGGER_PLAN_EXE")
    wine_run "$scratch/out" "$scratch/err" cmd /c "$plan_exe 30 90 < NUL"
    check "stagger-plan.exe < NUL reads an empty list" "2 stagger-plan: no names to plan" \
        "$status $(tr -d '\r' <"$scratch/err")"
    wine_run "$scratch/out" "$scratch/err" "$plan_exe" 30 90 </dev/null
    check "stagger-plan.exe < /dev/null reads an empty list" "2 stagger-plan: no names to plan" \
        "$status $(tr -d '\r' <"$scratch/err")"
    # On a terminal Wine gives the program a console, which it draws with
    # escape sequences, a space as a cursor move: they are left out.
    command -v script >/dev/null || { echo "script (package bsdutils) is missing"; exit 1; }
    script -qec "$(printf '%q ' "$wine" "$plan_exe" 30 90)" /dev/null </dev/null >"$scratch/console" 2>&1
    status=$?
    wine_errors "$scratch/console"
    said=$(sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$scratch/console" | tr -d ' \r\n')
    check "on a console it says standard input is a terminal: $said" \
        "2 stagger-plan:noNAMES-FILEgiven,andstandardinputisaterminal:giveafileorpipethenamesin" \
        "$status $said"
    ;;
plan_svg)
    # The chart file: never the list of names, never a read-only file, devices
    # written in place, a whole file or none, whatever runs at once.
    cd "$scratch" || exit 1
    plan_exe=$(basename "$STAGGER_PLAN_EXE")
    cp "$STAGGER_PLAN_EXE" .
    printf 'WS-0042\r\nA\r\n' >names.txt
    cp names.txt names.before
    "$wine" "$plan_exe" 30 90 names.txt --svg names.txt >out 2>err
    check "--svg naming the names file fails with status 2" 2 $?
    check "and says why" "stagger-plan: cannot write names.txt: it is the names file; choose another file" "$(tr -d '\r' <err)"
    cmp -s names.txt names.before
    check "and leaves the list as it was" 0 $?
    "$wine" cmd /c "$plan_exe 30 90 --svg names.txt < names.txt" >out 2>err
    check "--svg naming the list on standard input fails with status 2" 2 $?
    cmp -s names.txt names.before
    check "and leaves the list as it was" 0 $?
    echo old >read-only.svg
    "$wine" cmd /c attrib +r read-only.svg
    "$wine" "$plan_exe" 30 90 names.txt --svg read-only.svg >out 2>err
    check "a read-only chart file is refused with status 2" 2 $?
    check "and the message says so" "stagger-plan: cannot write read-only.svg: it is read-only; make it writable or choose another file" "$(tr -d '\r' <err)"
    check "and it is left as it was" old "$(cat read-only.svg)"
    [[ $("$wine" cmd /c attrib read-only.svg) =~ ^A\ +R ]]
    check "and still read-only" 0 $?
    "$wine" "$plan_exe" 30 90 names.txt --svg NUL >out 2>err
    check "--svg NUL succeeds" 0 $?
    check "with nothing on standard error" "" "$(cat err)"
    check "and the summary after it" 1 "$(grep -c '^names planned: *2' out)"
    # A chart in the file standard output goes to: the chart, then the summary,
    # as on Linux; never a summary lost behind a status of 0. Redirected by
    # cmd, as on Windows: Wine cannot tell which file a Unix shell opened.
    "$wine" cmd /c "$plan_exe 30 90 names.txt --svg report.txt > report.txt" 2>err
    status=$?
    check "--svg naming the file standard output writes: the chart, then the summary" "0 1 1" \
        "$status $(grep -c '</svg>' report.txt) $(grep -c '^names planned: *2' report.txt)"
    # Started from a Unix shell, Wine cannot say which file a standard handle
    # is, but knows its file number.
    "$wine" "$plan_exe" 30 90 names.txt --svg report.txt >report.txt 2>err
    status=$?
    check "--svg naming the file a Unix shell sends standard output to: the chart, then the summary" "0 1 1" \
        "$status $(grep -c '</svg>' report.txt) $(grep -c '^names planned: *2' report.txt)"
    "$wine" "$plan_exe" 30 90 --svg names.txt <names.txt >out 2>err
    check "--svg naming the list a Unix shell sends to standard input fails with status 2" 2 $?
    check "and says why" "stagger-plan: cannot write names.txt: it is standard input, the list of names; choose another file" "$(tr -d '\r' <err)"
    cmp -s names.txt names.before
    check "and leaves the list as it was" 0 $?
    # A hidden chart stays hidden.
    echo old >hidden.svg
    "$wine" cmd /c attrib +h hidden.svg
    "$wine" "$plan_exe" 30 90 names.txt --svg hidden.svg >out 2>err
    check "a hidden chart is written" "0 1" "$? $(grep -c '</svg>' hidden.svg)"
    [[ $("$wine" cmd /c attrib hidden.svg) =~ ^A\ +H ]]
    check "and still hidden" 0 $?
    # A link is followed and stays. Wine cannot make a Windows symbolic link
    # (mklink does nothing): a Unix one stands for it.
    echo old >target.svg
    ln -s target.svg link.svg
    "$wine" "$plan_exe" 30 90 names.txt --svg link.svg >out 2>err
    check "a chart through a symbolic link is written" "0 1" "$? $(grep -c '</svg>' target.svg)"
    [ -L link.svg ]
    check "and the link stays" 0 $?
    rm -f link.svg target.svg
    # A chart another program holds open, sharing it with nobody.
    echo old >held.svg
    mkfifo hold.in
    "$wine" "$HOLD_FILE_EXE" held.svg <hold.in >hold.out 2>hold.err &
    holder=$!
    exec 9>hold.in
    for _ in $(seq 100); do grep -q held hold.out 2>/dev/null && break; sleep 0.1; done
    check "the holder holds the chart" held "$(tr -d '\r' <hold.out)"
    "$wine" "$plan_exe" 30 90 names.txt --svg held.svg >out 2>err
    check "a chart another program holds is refused with status 2" 2 $?
    check "and the message says it is in use" "stagger-plan: cannot write held.svg: it is open in another program; close it there or choose another file" "$(tr -d '\r' <err)"
    check "and it is left as it was" old "$(cat held.svg)"
    exec 9>&-
    wait "$holder"
    rm -f held.svg hidden.svg hold.in hold.out hold.err
    for i in 1 2 3 4; do
        "$wine" "$plan_exe" 30 90 names.txt --at 1700000000 --svg chart.svg >"out$i" 2>"err$i" &
    done
    status=0
    for i in 1 2 3 4; do wait -n || status=$?; done
    check "runs writing the same chart at once all succeed" "0 " "$status $(cat err1 err2 err3 err4)"
    check "and leave one whole chart" 1 "$(tail -c 7 chart.svg | grep -c '</svg>')"
    check "and no temporary file" "chart.svg read-only.svg" "$(echo *.svg*)"
    ;;
options_as_bounds)
    # No options: /? and its kin are bounds that are not numbers, the default 10.
    for option in "/?" --help -h; do
        begin opt "$option"
        line=$(announcement opt)
        [[ $line =~ ^sleep\.\.\ ([0-9]|10)\ sec\.$'\r'$ ]]
        check "stagger.exe $option announces a delay of 0 to 10 s: $(printf %q "$line")" 0 $?
    done
    "$wine" "$exe" "/?" 0 A >/dev/null
    check "stagger.exe /? 0 A waits its 0 s and exits 0" 0 $?
    ;;
long_computer_name)
    # A computer name of more than 15 characters, set in the registry, is one
    # that GetComputerNameA refuses: stagger.exe then draws with the empty
    # name, and stagger-plan.exe --this-machine says so and plans that. Wine
    # reads the name from the registry, and sets it again from the host name
    # when its server starts: a copy of the prefix, with a server of its own.
    cp -a "$WINEPREFIX" "$scratch/prefix"
    export WINEPREFIX="$scratch/prefix"
    trap 'wineserver -k 2>/dev/null; rm -rf "$scratch"' EXIT
    wineserver -p </dev/null >/dev/null 2>&1 || wine_failed "the server of a copy of the prefix did not start"
    wine_run "$scratch/out" "$scratch/err" reg add 'HKLM\System\CurrentControlSet\Control\ComputerName\ActiveComputerName' \
        /v ComputerName /t REG_SZ /d ACCOUNTING-WS-0042-LONG /f
    check "the registry takes a computer name of 23 characters" 0 "$status"
    wine_run "$scratch/out" "$scratch/err" "$STAGGER_PLAN_EXE" 1000 100000 --this-machine --csv
    check "stagger-plan.exe --this-machine says the name cannot be read" \
        "0 stagger-plan: cannot read this machine's name, so stagger draws with the empty name, as planned here" \
        "$status $(tr -d '\r' <"$scratch/err")"
    row=$(sed -n '2p' "$scratch/out" | tr -d '\r')
    check "and plans the empty name, which weighs 0: $row" ",,0" "$(cut -d, -f1,2,3 <<<"${row#*Z}")"
    # Its wait, of some twenty minutes, is cut short.
    begin unnamed 1000 100000
    a=$(announcement unnamed)
    wine_checked
    check "stagger.exe draws with the empty name, as planned" "sleep.. ${row##*,} sec." "${a%$'\r'}"
    ;;
names_windows)
    # A machine whose host name is a DNS name draws from its computer name:
    # stagger-plan's windows model must give the same delay. The host name is
    # set in a namespace of its own, with a copy of the prefix whose Wine
    # server starts there and so takes that name. Wine makes the computer
    # name from the host name as the resolver gives it back, so the names are
    # under .invalid, which no name server resolves, and /etc/hosts is the
    # suite's own, in a mount namespace: then one that resolves the host name
    # to another name shows what Wine does with it.
    host=ws-0042-accounting.corp.invalid
    if [ "$(id -u)" = 0 ]; then own_ns=(unshare --uts --mount); else own_ns=(unshare --user --map-root-user --uts --mount); fi
    "${own_ns[@]}" true 2>/dev/null || { echo "cannot make UTS and mount namespaces here"; [ "${CI:-}" != true ]; exit; }
    cp -a "$WINEPREFIX" "$scratch/prefix"
    in_namespace() { # hosts-file command...: runs it as the machine named $host, with that /etc/hosts
        local hosts=$1
        shift
        # shellcheck disable=SC2016 # expanded by that sh
        "${own_ns[@]}" sh -c 'mount --bind "$1" /etc/hosts && hostname "$2" && shift 2 && exec "$@"' sh \
            "$hosts" "$host" env WINEPREFIX="$scratch/prefix" "$@"
    }
    drawn_as_planned() { # hosts-file computer-name listed-name description
        local computer t0 a row
        computer=$(in_namespace "$1" "$wine" cmd /c echo %COMPUTERNAME% | tr -d '\r\n')
        echo "Wine's computer name for $host, with the hosts file $(basename "$1"): $computer"
        check "the computer name: $4" "$2" "$computer"
        printf '%s\r\n' "$3" >"$scratch/names.txt"
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            t0=$(date +%s)
            in_namespace "$1" "$wine" "$exe" 0 600 >"$scratch/announced" 2>/dev/null &
            # shellcheck disable=SC2034 # read by announcement
            pid_announced=$!
            a=$(announcement announced)
            [ "$t0" == "$(date +%s)" ] && break
        done
        row=$("$wine" "$STAGGER_PLAN_EXE" 0 600 --names windows --csv --at "$t0" "$(winepath -w "$scratch/names.txt" 2>/dev/null)" | tail -n 1 | tr -d "\r")
        echo "stagger.exe said ${a%$'\r'}; the plan's row for $3 is $row"
        check "the plan names the computer name" "$2" "${row%%,*}"
        check "stagger.exe 0 600 waits what --names windows plans" "sleep.. ${row##*,} sec." "${a%$'\r'}"
        WINEPREFIX="$scratch/prefix" wineserver -k 2>/dev/null
        WINEPREFIX="$scratch/prefix" wineserver -w 2>/dev/null
    }
    printf '127.0.0.1 localhost\n' >"$scratch/hosts"
    drawn_as_planned "$scratch/hosts" WS-0042-ACCOUNT "$host" "upper case, cut at the dot, then at 15"
    printf '127.0.0.1 localhost\n192.0.2.17 lab-pc-17.corp.invalid %s\n' "$host" >"$scratch/hosts-alias"
    drawn_as_planned "$scratch/hosts-alias" LAB-PC-17 lab-pc-17.corp.invalid \
        "from the name the host name resolves to, not the host name"
    ;;
code_page)
    # A NAME argument reaches stagger.exe in the ANSI code page, 1252 in
    # Wine's English locale (which a UTF-8 locale of the shell gives):
    # J\u00FCrgen is J\xFCrgen there, and --code-page 1252 plans it.
    export LC_ALL=C.UTF-8
    name=$(printf 'J\xc3\xbcrgen')
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        t0=$(date +%s)
        begin jurgen 1000 100000 "$name"
        a=$(announcement jurgen)
        wine_checked
        t1=$(date +%s)
        [ "$t0" == "$t1" ] && break
    done
    a=${a%$'\r'} planned="" utf8=""
    for ((s = t0; s <= t1; s++)); do
        planned+=" $(printf '%s\n' "$name" | "$native_plan" 1000 100000 --code-page 1252 --csv --at "$s" | sed -n '2s/.*,//p')"
        utf8+=" $(printf '%s\n' "$name" | "$native_plan" 1000 100000 --csv --at "$s" | sed -n '2s/.*,//p')"
    done
    echo "stagger.exe said $a; --code-page 1252 plans${planned}, the UTF-8 bytes would draw${utf8}"
    n=${a#sleep.. } && n=${n% sec.}
    [[ " $planned " == *" $n "* ]]
    check "stagger.exe 1000 100000 $name draws what --code-page 1252 plans" 0 $?
    # The Windows planner converts as the Linux one does, and says the same.
    printf '%s\n' "$name" m$'\xc3\xbc'ller-pc $'\xce\xa9'mega caf$'\xc3\xa9'.corp $'\xc5\x82\xc3\xb3'd$'\xc5\xba' 'WS-0042$' \
        $'\xd0\xbc\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0' 'J?rgen' $'\xc4\xb1\xc4\x9fd\xc4\xb1r' >"$scratch/names.txt"
    for options in "--code-page 1252" "--names windows" "--names windows --code-page 1250" \
        "--names linux --code-page 1251" "--names windows --code-page 1251" "--names windows --code-page 1254"; do
        # shellcheck disable=SC2086
        "$native_plan" 30 90 --csv --at 1700000000 $options <"$scratch/names.txt" >"$scratch/linux.out" 2>"$scratch/linux.err"
        # shellcheck disable=SC2086
        wine_run "$scratch/win.out" "$scratch/win.err" "$STAGGER_PLAN_EXE" 30 90 --csv --at 1700000000 $options <"$scratch/names.txt"
        check "stagger-plan.exe $options: the rows of stagger-plan" "$(cat "$scratch/linux.out")" "$(tr -d '\r' <"$scratch/win.out")"
        check "stagger-plan.exe $options: the messages of stagger-plan" "$(cat "$scratch/linux.err")" "$(tr -d '\r' <"$scratch/win.err")"
    done
    # Where iconv and Windows convert otherwise, both planners weigh what
    # Windows writes, in each code page: a name a character, with a private-use
    # one of each code page that has them.
    for c in \
        $'\u00C3' $'\u00CC' $'\u00D2' $'\u00D5' $'\u00DD' $'\u00E3' $'\u0106' $'\u0128' $'\u0139' $'\u0143' \
        $'\u0154' $'\u015A' $'\u0168' $'\u0179' $'\u01D7' $'\u01F4' $'\u01F8' $'\u01FA' $'\u0340' $'\u0341' \
        $'\u0385' $'\u1E04' $'\u1E3E' $'\u1EA0' $'\u1EA4' $'\u1EBF' $'\u1EEF' $'\u1EF9' $'\u1FED' $'\u1FEE' \
        $'\u05BA' $'\uFB1D' $'\uFB1F' $'\uFB2A' $'\uFB2C' $'\uFB36' $'\uFB4E' $'\u00A2' $'\u00A3' $'\u00A5' \
        $'\u00AC' $'\u2014' $'\u2016' $'\u203E' $'\u2212' $'\u301C' $'\uFF5E' $'\u2550' $'\u255E' $'\u2561' \
        $'\u256A' $'\uE000' $'\uF8F9' $'\uF88D' $'\uF8FC' $'\uF8C1' $'\uF8F5'; do
        printf 'n%s\n' "$c"
    done >"$scratch/differ.txt"
    for code_page in 1250 1251 1252 1253 1254 1255 1256 1257 1258 874 932 936 949 950; do
        "$native_plan" 30 90 --csv --at 1700000000 --code-page $code_page <"$scratch/differ.txt" >"$scratch/linux.out" 2>"$scratch/linux.err"
        wine_run "$scratch/win.out" "$scratch/win.err" "$STAGGER_PLAN_EXE" 30 90 --csv --at 1700000000 --code-page $code_page <"$scratch/differ.txt"
        check "code page $code_page, where iconv differs: the rows of both planners" "$(cat "$scratch/linux.out")" "$(tr -d '\r' <"$scratch/win.out")"
        check "code page $code_page, where iconv differs: the messages of both planners" "$(cat "$scratch/linux.err")" "$(tr -d '\r' <"$scratch/win.err")"
    done
    # A NAME argument that 1252 lacks a letter of arrives as its best fit, as
    # the planner says: stagger.exe draws with Omega-pc.
    name=$'\xce\xa9mega-pc'
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        t0=$(date +%s)
        begin omega 1000 100000 "$name"
        a=$(announcement omega)
        wine_checked
        t1=$(date +%s)
        [ "$t0" == "$t1" ] && break
    done
    a=${a%$'\r'} planned=""
    for ((s = t0; s <= t1; s++)); do
        planned+=" $(printf 'Omega-pc\n' | "$native_plan" 1000 100000 --code-page 1252 --csv --at "$s" | sed -n '2s/.*,//p')"
    done
    n=${a#sleep.. } && n=${n% sec.}
    [[ " $planned " == *" $n "* ]]
    check "stagger.exe 1000 100000 $name draws what Omega-pc plans (said $a, Omega-pc plans$planned)" 0 $?
    printf '%s\n' "$name" | "$native_plan" 1000 100000 --code-page 1252 --csv --at "$t0" >/dev/null 2>"$scratch/err"
    [[ $(cat "$scratch/err") == *'as a NAME argument on Windows it arrives as "Omega-pc" (best fit)'* ]]
    check "and the planner says that it arrives as Omega-pc" 0 $?
    # Half of a surrogate pair in an argument, which only a program can pass,
    # is refused rather than read as U+FFFD; a whole pair is a character.
    "$wine" "$WIDE_COMMAND_EXE" "$STAGGER_PLAN_EXE" 30 90 --csv --at 1700000000 --column 'Name\uD800' \
        <"$scratch/names.txt" >"$scratch/out" 2>"$scratch/err"
    status=$?
    wine_errors "$scratch/err"
    check "an argument with a lone surrogate: status 2" 2 "$status"
    check "and a message that says so" \
        "stagger-plan: argument 7 holds U+D800, half of a UTF-16 surrogate pair without its other half, which is no character" \
        "$(tr -d '\r' <"$scratch/err")"
    printf 'WS-0042\r\n' >"$scratch/"$'\xf0\x9f\x98\x80'".txt"
    "$wine" "$WIDE_COMMAND_EXE" "$STAGGER_PLAN_EXE" 30 90 --csv --at 1700000000 \
        "$(winepath -w "$scratch" 2>/dev/null)\\\\uD83D\uDE00.txt" >"$scratch/out" 2>"$scratch/err"
    status=$?
    wine_errors "$scratch/err"
    check "a whole surrogate pair names its file" "0 WS-0042,1069,38" "$status $(tr -d '\r' <"$scratch/out" | tail -n 1)"
    ;;
computer_name)
    # A computer name that is not ASCII: Windows keeps it in its code page,
    # in upper case (M\xDCLLER-PC in 1252), which the plan follows; Wine makes
    # each byte of such a character an _, as the planner's warning says.
    host=m$'\xc3\xbc'ller-pc
    if [ "$(id -u)" = 0 ]; then own_uts=(unshare --uts); else own_uts=(unshare --user --map-root-user --uts); fi
    "${own_uts[@]}" true 2>/dev/null || { echo "cannot make a UTS namespace here"; [ "${CI:-}" != true ]; exit; }
    cp -a "$WINEPREFIX" "$scratch/prefix"
    as_host() { # command...: runs it on a machine named $host
        "${own_uts[@]}" sh -c 'printf %s "$1" >/proc/sys/kernel/hostname && shift && exec "$@"' sh "$host" \
            env WINEPREFIX="$scratch/prefix" LC_ALL=C.UTF-8 "$@"
    }
    computer=$(as_host "$wine" cmd /c echo %COMPUTERNAME% | tr -d '\r\n')
    echo "Wine's computer name for $host: $computer"
    check "Wine's computer name: each byte of the u with diaeresis an _" M__LLER-PC "$computer"
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        t0=$(date +%s)
        as_host "$wine" "$exe" 0 600 >"$scratch/announced" 2>/dev/null &
        pid_announced=$!
        a=$(announcement announced)
        [ "$t0" == "$(date +%s)" ] && break
    done
    row=$(printf 'M__LLER-PC\n' | "$native_plan" 0 600 --names windows --csv --at "$t0" | tail -n 1)
    check "stagger.exe 0 600 under Wine draws what M__LLER-PC plans" "sleep.. ${row##*,} sec." "${a%$'\r'}"
    printf '%s\r\n' "$host" >"$scratch/names.txt"
    LC_ALL=C.UTF-8 wine_run "$scratch/out" "$scratch/err" "$STAGGER_PLAN_EXE" 0 600 --names windows --csv --at "$t0" \
        "$(winepath -w "$scratch/names.txt" 2>/dev/null)"
    check "the plan names the computer as Windows has it, in UTF-8" M$'\xc3\x9c'LLER-PC "$(tail -n 1 "$scratch/out" | cut -d, -f1)"
    [[ $(tr -d '\r' <"$scratch/err") == *"Windows may map otherwise than planned (Wine makes each byte an _)"* ]]
    check "and warns that Windows, and Wine, may have it otherwise" 0 $?
    WINEPREFIX="$scratch/prefix" wineserver -k 2>/dev/null
    ;;
windows_exports)
    # What PowerShell writes: Export-Csv -UseCulture with semicolons, and
    # Select-Object Name | Out-File's table in UTF-16.
    printf '#TYPE Selected.Microsoft.ActiveDirectory.Management.ADComputer\r\n"Name";"SamAccountName"\r\n"WS-0042";"WS-0042$"\r\n' \
        >"$scratch/culture.csv"
    want=$(printf 'name,weight,delay\r\nWS-0042,1069,38\r\n' | od -An -c)
    wine_run "$scratch/out" "$scratch/err" "$STAGGER_PLAN_EXE" 30 90 --csv --at 1700000000 --names windows \
        --column SamAccountName <"$scratch/culture.csv"
    check "a semicolon-separated export, its account names without their \$" "$want" "$(od -An -c <"$scratch/out")"
    { printf '\xff\xfe'; printf '\r\nName\r\n----\r\nWS-0042\r\n\r\n\r\n' | iconv -f UTF-8 -t UTF-16LE; } >"$scratch/table.txt"
    wine_run "$scratch/out" "$scratch/err" "$STAGGER_PLAN_EXE" 30 90 --csv --at 1700000000 <"$scratch/table.txt"
    check "Out-File's table, its heading skipped" "$want" "$(od -An -c <"$scratch/out")"
    ;;
console)
    # On a console (Wine makes one of a terminal), names read right whatever
    # the console's code page; into a file they are UTF-8.
    export LC_ALL=C.UTF-8
    command -v script >/dev/null || { echo "no script(1) to give Wine a terminal"; [ "${CI:-}" != true ]; exit; }
    printf 'm\xc3\xbcller-pc\r\n' >"$scratch/names.txt"
    names=$(winepath -w "$scratch/names.txt" 2>/dev/null)
    plan_line="$(printf %q "$wine") $(printf %q "$STAGGER_PLAN_EXE") 0 9 --names windows --at 1700000000"
    TERM=dumb script -qec "$plan_line $(printf %q "$names")" /dev/null >"$scratch/console" 2>&1
    # The console's cursor moves stand for blanks.
    shown=$(sed 's/\x1b\[[0-9]*C/ /g; s/\x1b\[[?0-9;]*[a-zA-Z]//g' "$scratch/console" | tr -d '\r')
    check "the summary on a console shows the name as such" 1 "$(grep -c 'the first is "M'$'\xc3\x9c''LLER-PC"' <<<"$shown")"
    wine_run "$scratch/out" "$scratch/err" "$STAGGER_PLAN_EXE" 0 9 --names windows --csv --at 1700000000 "$names"
    check "into a file: UTF-8, CR LF" "$(printf 'name,weight,delay\r\nM\xc3\x9cLLER-PC,2396,1\r\n' | od -An -c)" \
        "$(od -An -c <"$scratch/out")"
    TERM=dumb script -qec "$plan_line --csv $(printf %q "$names")" /dev/null >"$scratch/console" 2>&1
    shown=$(sed 's/\x1b\[[0-9]*C/ /g; s/\x1b\[[?0-9;]*[a-zA-Z]//g' "$scratch/console" | tr -d '\r')
    # The console wraps the long line at its width.
    [[ $(tr -d '\n' <<<"$shown") == *'the first is "M'$'\xc3\x9c''LLER-PC"'* ]]
    check "a warning on a console's standard error too" 0 $?
    check "and the rows" 1 "$(grep -c '^M'$'\xc3\x9c''LLER-PC,2396,1$' <<<"$shown")"
    ;;
file_names)
    # A names file whose name is outside the ANSI code page is opened by that
    # name, not by a look-alike the code page has.
    export LC_ALL=C.UTF-8
    omega=$'\xce\xa9'
    printf 'WS-0042\r\n' >"$scratch/${omega}names.txt"
    printf 'A\r\n' >"$scratch/Onames.txt"
    cd "$scratch" || exit 1
    wine_run "$scratch/out" "$scratch/err" "$STAGGER_PLAN_EXE" 30 90 --csv --at 1700000000 "${omega}names.txt"
    check "stagger-plan.exe 30 90 ${omega}names.txt reads that file" \
        "$(printf 'name,weight,delay\r\nWS-0042,1069,38\r\n' | od -An -c)" "$(od -An -c <"$scratch/out")"
    wine_run "$scratch/out" "$scratch/err" "$STAGGER_PLAN_EXE" 30 90 "${omega}missing.txt"
    check "and names a missing one as it was given" "2 stagger-plan: cannot read ${omega}missing.txt: No such file or directory" \
        "$status $(tr -d '\r' <"$scratch/err")"
    wine_run "$scratch/out" "$scratch/err" "$STAGGER_PLAN_EXE" 30 "${omega}names.txt"
    check "and knows it for a file where MAX goes" 1 "$(grep -c "MAX '${omega}names.txt' is a file" "$scratch/err")"
    # A map and a chart of such a name are written by that name, and the
    # look-alike file stays as it was; the map is found again on the next run.
    for pair in "--assign map.csv ^WS-0042," "--svg chart.svg <svg"; do
        read -r option file mark <<<"$pair"
        printf 'precious\n' >"$scratch/O$file"
        for run in 1 2; do
            wine_run "$scratch/out" "$scratch/err" "$STAGGER_PLAN_EXE" 30 90 "${omega}names.txt" "$option" "$omega$file"
            check "$option $omega$file, run $run: status 0, nothing on standard error" "0 " \
                "$status $(tr -d '\r' <"$scratch/err")"
        done
        [ "$option" = --svg ] || check "--assign: the second run finds its map again" 1 "$(grep -c '1 kept' "$scratch/out")"
        check "$option $omega$file: written by that name" 1 "$(grep -c -e "$mark" "$scratch/$omega$file")"
        check "$option $omega$file: O$file untouched" precious "$(cat "$scratch/O$file")"
    done
    check "no file left half-written" "" "$(find "$scratch" -name '*.partial')"
    cd - >/dev/null || exit 1
    ;;
map_lookup)
    # The logon script contrib/stagger-map.cmd, with bounds 0 1, as cmd.exe
    # runs it on a computer of a name the test gives: in MAP it runs
    # stagger.exe with the row's name, out of MAP (or without one) with none.
    # Wine's findstr.exe is a stub that finds nothing, so the script reads
    # MAP with cmd's own for /f. Each run starts where, for the two seconds
    # it may draw in, the right delay differs from the wrong ones (the
    # computer's own name's, an empty name's, another row's), as the native
    # planner draws them.
    [ -x "$native_plan" ] || { echo "no native planner at $native_plan"; exit 1; }
    own_machine ws-map-test-042
    computer=$(in_namespace "$wine" cmd /c echo %COMPUTERNAME% | tr -d '\r\n')
    check "the computer name" WS-MAP-TEST-042 "$computer"
    mkdir "$scratch/logon"
    cp "$exe" "$scratch/logon/stagger.exe"
    sed 's/"%STAGGER%" 30 90/"%STAGGER%" 0 1/g' "$(dirname "$0")/../contrib/stagger-map.cmd" >"$scratch/logon/stagger-map.cmd"
    check "the script runs stagger.exe 30 90, with and without a NAME" 2 \
        "$(grep -o '"%STAGGER%" 30 90' "$(dirname "$0")/../contrib/stagger-map.cmd" | wc -l)"
    # "second name delay" for names a row may give and the computer's own.
    for a in a b c d e f g h i j k l m n o p; do for b in a b c d e f g h; do echo "s$a$b"; done; done >"$scratch/pool"
    echo "$computer" >>"$scratch/pool"
    # The first second from the next but one on that begins two in which the
    # computer's own name draws d, and a name of the pool that draws e in
    # both: "second name". The pool's names share a few weights only, and
    # there are runs of seconds in which all of them draw the same: the
    # seconds are planned 40 at a time, ten minutes ahead at most.
    plan_seconds() { # d e
        local now t end found=""
        now=$(date +%s) t=$now
        : >"$scratch/delays"
        while [ -z "$found" ] && [ "$t" -lt $((now + 600)) ]; do
            for ((end = t + 40; t < end; t++)); do
                "$native_plan" 0 1 "$scratch/pool" --csv --at "$t" | tail -n +2 | sed "s/^\([^,]*\),[^,]*,/$t \1 /"
            done >>"$scratch/delays"
            found=$(awk -v d="$1" -v e="$2" -v c="$computer" -v from="$((now + 2))" -v to="$((t - 1))" '
                { delay[$1, $2] = $3; names[$2] = 1 }
                END {
                    for (s = from; s < to; s++) {
                        if (delay[s, c] != d || delay[s + 1, c] != d) continue
                        for (n in names) if (n != c && delay[s, n] == e && delay[s + 1, n] == e) {
                            print s, n; exit
                        }
                    }
                }' "$scratch/delays")
        done
        echo "$found"
    }
    # With jobs, the map has a job column and a row of weight 0 (which draws
    # 0) for the computer in another job, or in none: job looks up the job
    # backup, jobless the rows of no job.
    map_case() { # description row-machine lf|crlf|none plain|job|jobless
        local description=$1 row=$2 ends=$3 layout=${4:-plain} planned="" s="" name="" t0=0 t1=-1 want job=""
        [ "$layout" = job ] && job=backup
        for attempt in 1 2 3 4 5; do
            # In the computer's row, a name that draws 1 where the computer's
            # own name and an empty one draw 0; otherwise the computer's name
            # draws 1 where an empty one and every row's draw 0.
            if [ "$row" = "$computer" ]; then planned=$(plan_seconds 0 1); else planned=$(plan_seconds 1 0); fi
            [ -n "$planned" ] || break
            s=${planned% *} name=${planned#* }
            rm -f "$scratch/logon/stagger-map.csv"
            if [ "$ends" != none ] && [ "$layout" = job ]; then
                printf 'machine,job,name\nOTHER-PC,backup,s\n%s,,s\n%s,backup,%s\nLAST-PC,backup,s\n' "$row" "$row" "$name" >"$scratch/logon/stagger-map.csv"
            elif [ "$ends" != none ] && [ "$layout" = jobless ]; then
                printf 'machine,job,name\nOTHER-PC,,s\n%s,backup,s\n%s,,%s\nLAST-PC,,s\n' "$row" "$row" "$name" >"$scratch/logon/stagger-map.csv"
            elif [ "$ends" != none ]; then
                printf 'machine,name\nOTHER-PC,s\n%s,%s\nLAST-PC,s\n' "$row" "$name" >"$scratch/logon/stagger-map.csv"
            fi
            if [ "$ends" != none ]; then
                [ "$ends" = crlf ] && sed -i 's/$/\r/' "$scratch/logon/stagger-map.csv"
            fi
            sleep "$(awk -v s="$s" -v now="$(date +%s.%N)" 'BEGIN { w = s - now; print (w > 0 ? w : 0) }')"
            t0=$(date +%s)
            (cd "$scratch/logon" && in_namespace "$wine" cmd /c stagger-map.cmd $job) >"$scratch/out" 2>"$scratch/err" &
            pid_out=$!
            await_line out
            t1=$(date +%s)
            wait "$pid_out"
            wine_errors "$scratch/err"
            [ "$t0" -ge "$s" ] && [ "$t1" -le $((s + 1)) ] && break
            echo "attempt $attempt was to draw in $s..$((s + 1)) but ran in $t0..$t1: again"
            planned=""
        done
        check "$description: seconds found and run in, in which a wrong call shows" 1 "$([ -n "$planned" ] && echo 1)"
        if [ "$row" = "$computer" ]; then want=$name; else want=$computer; fi
        for ((t = t0; t <= t1; t++)); do
            check "$description: stagger.exe draws what the planner says $want draws in $t" \
                "$(printf 'sleep.. %s sec.\r\n' "$(awk -v t="$t" -v n="$want" '$1 == t && $2 == n { print $3 }' "$scratch/delays")" | od -An -c)" \
                "$(od -An -c <"$scratch/out")"
        done
    }
    map_case "a computer in MAP" "$computer" lf
    map_case "a computer in a MAP with CR LF line ends" "$computer" crlf
    map_case "a computer not in MAP" WS-OTHER-0001 lf
    map_case "a computer without a MAP" "" none
    map_case "a computer's row for the job backup" "$computer" lf job
    map_case "a computer's row for the job backup, CR LF" "$computer" crlf job
    map_case "a computer's row of no job in a map of jobs" "$computer" lf jobless
    map_case "a computer with rows of other computers only, for the job" WS-OTHER-0001 lf job
    # Called from another folder, it runs the stagger.exe beside it; without
    # one there, the one the .msi puts in Program Files; without either, it
    # fails, and a job that follows it does not run. So does the script that
    # reads a map of fixed delays, without its map.
    rm -f "$scratch/logon/stagger-map.csv"
    sed 's/"%STAGGER%" 30 90/"%STAGGER%" 0 1/g' "$(dirname "$0")/../contrib/stagger-slot.cmd" >"$scratch/logon/stagger-slot.cmd"
    check "the slot script runs stagger.exe 30 90 without a delay of its own" 1 \
        "$(grep -c '"%STAGGER%" 30 90' "$(dirname "$0")/../contrib/stagger-slot.cmd")"
    # Where the .msi puts it: Program Files (x86) on 64-bit Windows.
    installed="$scratch/prefix/drive_c/Program Files/stagger"
    [ ! -d "$scratch/prefix/drive_c/Program Files (x86)" ] || installed="$scratch/prefix/drive_c/Program Files (x86)/stagger"
    away() { # script: what its run printed and its status, from $scratch
        # Wine's cmd runs what follows && after a call whatever its status, so
        # the job here follows an errorlevel check, as && does on Windows.
        printf '%s\r\n' '@echo off' "call logon\\$1" 'if errorlevel 1 exit /b 1' 'echo job ran' >"$scratch/job.cmd"
        (cd "$scratch" && in_namespace "$wine" cmd /c job.cmd) >"$scratch/out" 2>"$scratch/err"
        status=$?
        wine_errors "$scratch/err"
        echo "$(tr -d '\r' <"$scratch/out" | sed 's/^sleep\.\. [01] sec\.$/sleep.. N sec./' | paste -sd ' ') status $status"
    }
    for script in stagger-map.cmd stagger-slot.cmd; do
        rm -rf "$installed"
        cp "$exe" "$scratch/logon/stagger.exe"
        check "$script from another folder, stagger.exe beside it" "sleep.. N sec. job ran status 0" "$(away "$script")"
        mkdir -p "$installed"
        mv "$scratch/logon/stagger.exe" "$installed/stagger.exe"
        check "$script from another folder, stagger.exe in ${installed#"$scratch/prefix/drive_c/"}" \
            "sleep.. N sec. job ran status 0" "$(away "$script")"
        rm -rf "$installed"
        result=$(away "$script")
        check "$script without stagger.exe: a failure ($result)" failure "$([ "${result##* status }" != 0 ] && echo failure)"
        check "$script without stagger.exe: no job" "" "$(grep -o 'job ran' <<<"$result")"
    done
    ;;
user_name)
    # The terminal-server lines as the READMEs ship them, run by cmd with a
    # user name that holds a space or an &, with bounds 0 1: stagger.exe
    # draws from the whole name, as the planner plans it. Each run starts
    # where, for the two seconds it may draw in, the whole name and the part
    # an unquoted line would pass draw differently.
    [ -x "$native_plan" ] || { echo "no native planner at $native_plan"; exit 1; }
    source_dir=$(dirname "$0")/..
    mkdir "$scratch/ts"
    cp "$exe" "$scratch/ts/stagger.exe"
    txt_line=$(sed -n 's/^    \(.*%USERNAME%.*\)$/\1/p' "$source_dir/cmake/windows-readme.txt")
    md_line=$(grep -o '`stagger\.exe 30 90 [^`]*%USERNAME%[^`]*`' "$source_dir/README.md" | head -n 1 | tr -d '`')
    check "README.txt's line" '"%STAGGER%" 0 240 "%USERNAME%"' "$txt_line"
    check "README.md's line" 'stagger.exe 30 90 "%USERNAME%"' "$md_line"
    # The first second from the next but one on that begins two in which
    # WHOLE draws one delay, and PART another.
    differing_seconds() { # whole part
        local now t
        now=$(date +%s)
        printf '%s\n%s\n' "$1" "$2" >"$scratch/users"
        for ((t = now; t < now + 64; t++)); do
            "$native_plan" 0 1 "$scratch/users" --csv --at "$t" | tail -n +2 | sed "s/^/$t,/"
        done >"$scratch/delays"
        awk -F, -v w="$1" -v p="$2" -v from="$((now + 2))" '
            { delay[$1, $2] = $4 }
            END {
                for (s = from; s < from + 60; s++)
                    if (delay[s, w] == delay[s + 1, w] && delay[s, p] == delay[s + 1, p] && delay[s, w] != delay[s, p]) {
                        print s; exit
                    }
            }' "$scratch/delays"
    }
    while IFS='|' read -r which line; do
        run=${line/ 0 240 / 0 1 }
        run=${run/ 30 90 / 0 1 }
        while IFS='|' read -r user part; do
            printf '%s\r\n' '@echo off' 'set "STAGGER=%~dp0stagger.exe"' "set \"USERNAME=$user\"" "$run" \
                >"$scratch/ts/session.cmd"
            s="" t0=0 t1=-1
            for attempt in 1 2 3 4 5; do
                s=$(differing_seconds "$user" "$part")
                [ -n "$s" ] || break
                sleep "$(awk -v s="$s" -v now="$(date +%s.%N)" 'BEGIN { w = s - now; print (w > 0 ? w : 0) }')"
                t0=$(date +%s)
                (cd "$scratch/ts" && "$wine" cmd /c session.cmd) >"$scratch/out" 2>"$scratch/err"
                t1=$(date +%s)
                wine_errors "$scratch/err"
                [ "$t0" -ge "$s" ] && [ "$t1" -le $((s + 1)) ] && break
                echo "attempt $attempt was to draw in $s..$((s + 1)) but ran in $t0..$t1: again"
                s=""
            done
            check "$which, $user: seconds found and run in, in which $part would show" 1 "$([ -n "$s" ] && echo 1)"
            for ((t = t0; t <= t1; t++)); do
                check "$which, $user: stagger.exe draws what the planner says $user draws in $t" \
                    "$(printf 'sleep.. %s sec.\r\n' "$(awk -F, -v t="$t" -v n="$user" '$1 == t && $2 == n { print $4 }' "$scratch/delays")" | od -An -c)" \
                    "$(od -An -c <"$scratch/out")"
            done
            check "$which, $user: nothing on standard error" "" "$(cat "$scratch/err")"
        done <<<'John Smith|John
R&D-user|R'
    done <<<"README.txt|$txt_line
README.md|$md_line"
    ;;
*)
    echo "unknown case $1" >&2
    exit 2
    ;;
esac
wine_checked
summary
