#!/usr/bin/env bash
# tools/wine-run.sh's second try, with a stand-in for wine that plays one
# scripted try per run: it runs the program once more only when wine lost
# its server before the program began, says so, and keeps the first try's
# error output; any try that printed something stands as it ended.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The stand-in: wine runs $work/tries/<n> for its n-th start; wineboot and
# wineserver do nothing. The prefix counts as set up.
mkdir -p "$work/bin" "$work/prefix"
touch "$work/prefix/.pg-ready-null"
cat >"$work/bin/wine" <<'STUB'
#!/usr/bin/env bash
n=$(($(cat "$STUB_WORK/count" 2>/dev/null || echo 0) + 1))
echo "$n" >"$STUB_WORK/count"
exec bash "$STUB_WORK/tries/$n"
STUB
printf '#!/bin/sh\nexit 0\n' >"$work/bin/wineboot"
cp "$work/bin/wineboot" "$work/bin/wineserver"
chmod +x "$work/bin/"*

lost='echo "wine client error:0: recvmsg: Connection reset by peer" >&2; exit 1'
refused='echo "wine: a wine server seems to be running, but I cannot connect to it." >&2; exit 1'
ran='echo "[  PASSED  ] 3 tests."; exit 0'

failures=0
# case NAME STATUS TRIES OUTPUT ERRORS TRY...: the run of wine-run.sh whose
# wine plays the TRYs ends with STATUS after TRIES starts, prints exactly
# OUTPUT, and its error output holds the lines of ERRORS (a regular
# expression each) in that order and, when TRIES is 1, no word of a second try.
case_() {
    local name=$1 status=$2 tries=$3 output=$4 errors=$5
    shift 5
    rm -rf "$work/tries" "$work/count"
    mkdir -p "$work/tries"
    local n=1
    for try in "$@"; do
        echo "$try" >"$work/tries/$n"
        n=$((n + 1))
    done
    local out err actual
    out=$(cd "$work" && STUB_WORK=$work PATH="$work/bin:$PATH" WINEPREFIX="$work/prefix" \
        "$root/tools/wine-run.sh" program.exe 2>"$work/err")
    actual=$?
    err=$(cat "$work/err")
    local wrong=()
    [ "$actual" -eq "$status" ] || wrong+=("status $actual, not $status")
    [ "$(cat "$work/count")" -eq "$tries" ] || wrong+=("$(cat "$work/count") starts, not $tries")
    [ "$out" = "$output" ] || wrong+=("output [$out], not [$output]")
    local after=0 at
    while IFS= read -r line; do
        [ -n "$line" ] || continue
        at=$(tail -n +$((after + 1)) <<<"$err" | grep -nE -m1 -- "$line" | cut -d: -f1)
        if [ -z "$at" ]; then
            wrong+=("no error line like [$line] after line $after of [$err]")
        else
            after=$((after + at))
        fi
    done <<<"$errors"
    if [ "$tries" -eq 1 ] && grep -q "once more" <<<"$err"; then
        wrong+=("a second try was announced: [$err]")
    fi
    if [ ${#wrong[@]} -eq 0 ]; then
        echo "ok: $name"
    else
        echo "FAILED: $name: ${wrong[*]}"
        failures=$((failures + 1))
    fi
}

retried="^wine-run.sh: wine lost its server before program.exe began \(status 1\); running it once more$"
case_ "a program that ran is not run again" 0 1 "[  PASSED  ] 3 tests." "" "$ran"
case_ "a failure of the program's own is passed on" 3 1 "" "^program.exe: no save$" \
    'echo "program.exe: no save" >&2; exit 3'
case_ "the server lost at the start: run once more, said after the first try's lines" 0 2 \
    "[  PASSED  ] 3 tests." "^wine client error:0: recvmsg: Connection reset by peer$
$retried" "$lost" "$ran"
case_ "no connection to a running server: run once more" 0 2 "[  PASSED  ] 3 tests." \
    "^wine: a wine server seems to be running
$retried" "$refused" "$ran"
case_ "a program that printed a failure before the server was lost is not run again" 1 1 \
    "[  FAILED  ] firstRun.cancel" "^wine client error:" \
    'echo "[  FAILED  ] firstRun.cancel"; echo "wine client error:0: recvmsg: Connection reset by peer" >&2; exit 1'
case_ "an error line of the program (or a child) beside the server's: not run again" 1 1 "" \
    "^drive_first_run: nothing to answer with ok$
^wine client error:" \
    'echo "drive_first_run: nothing to answer with ok" >&2; echo "wine client error:0: recvmsg: Connection reset by peer" >&2; exit 1'
case_ "lost twice: the second failure stands, with both tries' lines" 1 2 "" \
    "^wine client error:0: recvmsg
$retried
^wine: a wine server seems to be running" "$lost" "$refused"
case_ "a crash that printed nothing at all is not run again" 5 1 "" "" 'exit 5'
case_ "a success with only the server's lines on stderr is not run again" 0 1 "" "^wine client error:" \
    'echo "wine client error:0: recvmsg: Connection reset by peer" >&2; exit 0'

if [ "$failures" -ne 0 ]; then
    echo "wine-run.sh: $failures case(s) failed"
    exit 1
fi
echo "wine-run.sh: all cases passed"
