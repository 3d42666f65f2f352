#!/usr/bin/env bash
# End-to-end checks of stagger.exe under Wine, one group per run:
#   windows_e2e.sh CASE
# with STAGGER_EXE, STAGGER_NATIVE, WINE, WINEPREFIX and OBJDUMP set.
set -u
exe=${STAGGER_EXE:?} native=${STAGGER_NATIVE:-} wine=${WINE:-wine} objdump=${OBJDUMP:-objdump}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=check.sh
. "$(dirname "$0")/check.sh"

now() { date +%s.%N; }

# Starts the program in the background; its output goes to $scratch/NAME.
begin() { # name, arguments...
    local name=$1
    shift
    "$wine" "$exe" "$@" >"$scratch/$name" 2>/dev/null &
    eval "pid_$name=$!"
}

# Prints the first line that NAME wrote, waiting up to 20 s for it, then stops it.
announcement() {
    local name=$1 pid i
    eval "pid=\$pid_$name"
    for ((i = 0; i < 200; i++)); do
        [ "$(wc -l <"$scratch/$name")" -ge 1 ] && break
        sleep 0.1
    done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    head -n 1 "$scratch/$name"
}

# Starts stagger.exe twice at once, with the arguments before and after --,
# until both run within one second (ten tries at most); sets a and b to the
# two announcements.
same_second_pair() {
    local first=() second=() t0
    while [ "$1" != -- ]; do first+=("$1"); shift; done
    shift
    second=("$@")
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        t0=$(date +%s)
        begin first "${first[@]}"
        begin second "${second[@]}"
        a=$(announcement first) b=$(announcement second)
        [ "$t0" == "$(date +%s)" ] && return
    done
}

case ${1:?} in
usage)
    "$wine" "$exe" >"$scratch/out"
    check "usage exits 1" 1 $?
    line=$(cat "$scratch/out")
    [[ $line =~ ^Usage:\ \ .*stagger\.exe\ min-sec\ max-sec$'\r'$ ]]
    check "usage line with the invoked name, ends in CRLF: $(printf %q "$line")" 0 $?
    check "usage is one line" 1 "$(wc -l <"$scratch/out")"
    ;;
announce)
    for bounds in "0 0" "1 1" "9 1 A" "x 0 A"; do
        # shellcheck disable=SC2086
        "$wine" "$exe" $bounds >"$scratch/out"
        check "stagger.exe $bounds exits 0" 0 $?
        case $bounds in
        "0 0" | "x 0 A") want='sleep.. 0 sec.\r\n' ;;
        *) want='sleep.. 1 sec.\r\n' ;;
        esac
        check "stagger.exe $bounds announces" "$(printf "$want" | od -An -c)" "$(od -An -c <"$scratch/out")"
    done
    ;;
wait)
    # The run can be no shorter than its wait; Wine's own start-up, measured
    # on the quickest of three runs without a wait, is what it may add.
    "$wine" "$exe" 0 0 >/dev/null
    zero=$(for _ in 1 2 3; do
        t0=$(now); "$wine" "$exe" 0 0 >/dev/null; t1=$(now)
        awk "BEGIN { print $t1 - $t0 }"
    done | sort -g | head -n 1)
    t0=$(now); "$wine" "$exe" 1 1 >/dev/null; t1=$(now)
    one=$(awk "BEGIN { print $t1 - $t0 }")
    echo "a one-second run took $one s, a run without a wait $zero s"
    check "the one-second run lasts at least a second" 1 "$(awk "BEGIN { print ($one >= 1.0) }")"
    check "and not much more than a second beyond Wine's start-up" 1 "$(awk "BEGIN { print ($one - $zero < 1.6) }")"
    ;;
name_cut)
    # Wide bounds, so that a different weight would show; the waits are cut short.
    same_second_pair 1000 100000 ABCDEFGHIJKLMNOPQRST -- 1000 100000 ABCDEFGHIJKLMNO
    [[ $a == "sleep.. "* ]]
    check "a long name is announced: $(printf %q "$a")" 0 $?
    check "only the first 15 characters of the name count" "$b" "$a"
    ;;
machine_name)
    name=$("$wine" cmd /c echo %COMPUTERNAME% | tr -d '\r\n')
    echo "Windows sees the machine name $name"
    same_second_pair 1000 100000 -- 1000 100000 "$name"
    [[ $a == "sleep.. "* ]]
    check "the machine's own name draws: $(printf %q "$a")" 0 $?
    check "without a name argument, the machine's name is used" "$b" "$a"
    ;;
same_draw)
    [ -x "$native" ] || { echo "no native build at $native"; exit 1; }
    for attempt in 1 2 3 4 5 6 7 8 9 10; do
        t0=$(date +%s)
        begin win 1000 100000 WS-0042
        a=$(announcement win)
        b=$(timeout 0.5 "$native" 1000 100000 WS-0042)
        [ "$t0" == "$(date +%s)" ] && break
    done
    check "Windows and Linux draw the same delay in the same second" "$b" "${a%$'\r'}"
    ;;
imports)
    for program in "$exe" ${STAGGER_PLAN_EXE:+"$STAGGER_PLAN_EXE"}; do
        headers=$("$objdump" -p "$program")
        check "$(basename "$program") is a PE32 file for Intel 80386" 1 "$(grep -c 'file format pei-i386' <<<"$headers")"
        check "$(basename "$program") is a console program" 1 "$(grep -c 'Subsystem.*(Windows CUI)' <<<"$headers")"
        check "$(basename "$program") imports only system DLLs" "KERNEL32.dll msvcrt.dll" \
            "$(sed -n 's/.*DLL Name: //p' <<<"$headers" | sort | xargs)"
    done
    ;;
plan)
    # A list saved on Windows, read from a file and from standard input.
    printf 'WS-0042\r\nA\r\n' >"$scratch/names.txt"
    want=$(printf 'name,weight,delay\r\nWS-0042,1069,38\r\nA,0,30\r\n' | od -An -c)
    "$wine" "$STAGGER_PLAN_EXE" 30 90 --csv --at 2023-11-14T22:13:20Z "$(winepath -w "$scratch/names.txt" 2>/dev/null)" >"$scratch/out"
    check "stagger-plan.exe reads a names file" 0 $?
    check "stagger-plan.exe plans the worked example, CRLF lines" "$want" "$(od -An -c <"$scratch/out")"
    "$wine" "$STAGGER_PLAN_EXE" 30 90 --csv --at 1700000000 <"$scratch/names.txt" >"$scratch/out"
    check "stagger-plan.exe reads standard input" "$want" "$(od -An -c <"$scratch/out")"
    "$wine" "$STAGGER_PLAN_EXE" 30 90 --window 0 </dev/null >/dev/null 2>"$scratch/err"
    check "stagger-plan.exe rejects a bad window with status 2" 2 $?
    # A CSV export as Windows PowerShell writes it: UTF-16 with its mark. The
    # byte 0x1A in it (the first of U+011A) must not end the list, as it
    # would in a text-mode read.
    { printf '\xff\xfe'; printf '"Name","Enabled"\r\n"WS-0042","True"\r\n"\xc4\x9a-PC","True"\r\n' | iconv -f UTF-8 -t UTF-16LE; } >"$scratch/export.csv"
    want=$(printf 'name,weight,delay\r\nWS-0042,1069,38\r\n\xc4\x9a-PC,496,80\r\n' | od -An -c)
    "$wine" "$STAGGER_PLAN_EXE" 30 90 --csv --at 1700000000 --column name <"$scratch/export.csv" >"$scratch/out"
    check "stagger-plan.exe reads a UTF-16 CSV export on standard input, whole" "$want" "$(od -An -c <"$scratch/out")"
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
    check "and says why" "stagger-plan: cannot write names.txt: it is the names file; give the chart another name" "$(tr -d '\r' <err)"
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
    check "and the message says so" "stagger-plan: cannot write read-only.svg: it is read-only; clear its read-only attribute or give the chart another name" "$(tr -d '\r' <err)"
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
names_windows)
    # A machine whose host name is a DNS name draws from its computer name:
    # stagger-plan's windows model must give the same delay. The host name is
    # set in a namespace of its own, with a copy of the prefix whose Wine
    # server starts there and so takes that name.
    host=ws-0042-accounting.corp.example
    if [ "$(id -u)" = 0 ]; then own_uts=(unshare --uts); else own_uts=(unshare --user --map-root-user --uts); fi
    "${own_uts[@]}" true 2>/dev/null || { echo "cannot make a UTS namespace here"; [ "${CI:-}" != true ]; exit; }
    cp -a "$WINEPREFIX" "$scratch/prefix"
    printf '%s\r\n' "$host" >"$scratch/names.txt"
    in_namespace() { # command...: runs it as the machine named $host
        "${own_uts[@]}" sh -c 'hostname "$1" && shift && exec "$@"' sh "$host" env WINEPREFIX="$scratch/prefix" "$@"
    }
    computer=$(in_namespace "$wine" cmd /c echo %COMPUTERNAME% | tr -d '\r\n')
    echo "Wine's computer name for $host: $computer"
    check "the computer name: upper case, cut at the dot, then at 15" WS-0042-ACCOUNT "$computer"
    for attempt in 1 2 3 4 5 6 7 8 9 10; do
        t0=$(date +%s)
        in_namespace "$wine" "$exe" 0 600 >"$scratch/announced" 2>/dev/null &
        pid_announced=$!
        a=$(announcement announced)
        [ "$t0" == "$(date +%s)" ] && break
    done
    row=$("$wine" "$STAGGER_PLAN_EXE" 0 600 --names windows --csv --at "$t0" "$(winepath -w "$scratch/names.txt" 2>/dev/null)" | tail -n 1 | tr -d "\r")
    echo "stagger.exe said ${a%$'\r'}; the plan's row is $row"
    check "the plan names the computer name" "WS-0042-ACCOUNT" "${row%%,*}"
    check "stagger.exe 0 600 waits what --names windows plans" "sleep.. ${row##*,} sec." "${a%$'\r'}"
    WINEPREFIX="$scratch/prefix" wineserver -k 2>/dev/null
    ;;
*)
    echo "unknown case $1" >&2
    exit 2
    ;;
esac
summary
