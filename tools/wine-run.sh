#!/usr/bin/env bash
# Runs a Windows program under wine, headless, in a wine prefix of its own
# inside the build tree (set up on first use). Used by ctest as the
# cross-compiling emulator and by the run scripts.
#   WINEPREFIX   defaults to <build folder>/wine-prefix: the nearest folder
#                upwards holding a CMakeCache.txt (ctest runs each test in its
#                own sub-folder), else the current folder
#   PG_WINE_DISPLAY=x11  keeps wine's X11 driver (for a real or Xvfb display)
set -euo pipefail

export LANG=C.UTF-8 LC_ALL=C.UTF-8   # without it wine rejects non-ASCII paths
# winemenubuilder would write menu entries and file associations into $HOME.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

build_folder() {
    local folder=$PWD
    while [ "$folder" != / ]; do
        [ -f "$folder/CMakeCache.txt" ] && { echo "$folder"; return; }
        folder=$(dirname "$folder")
    done
    echo "$PWD"
}
export WINEPREFIX="${WINEPREFIX:-$(build_folder)/wine-prefix}"
driver=null
[ "${PG_WINE_DISPLAY:-}" = x11 ] && driver=x11

setup_prefix() {
    mkdir -p "$WINEPREFIX"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.pg-ready-$driver" ]; then
            # wine's helpers inherit stdout; keep them off any pipe of ours.
            wineboot -i </dev/null >"$WINEPREFIX/setup.log" 2>&1 || true
            wineserver -w </dev/null >>"$WINEPREFIX/setup.log" 2>&1 || true
            mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
            cp -n /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
            if [ "$driver" = null ]; then
                wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >>"$WINEPREFIX/setup.log" 2>&1
            else
                wine reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f </dev/null >>"$WINEPREFIX/setup.log" 2>&1 || true
            fi
            # a running server keeps the old display driver
            wineserver -k </dev/null >/dev/null 2>&1 || true
            wineserver -w </dev/null >/dev/null 2>&1 || true
            rm -f "$WINEPREFIX"/.pg-ready-*
            touch "$WINEPREFIX/.pg-ready-$driver"
        fi
    ) 9>"$WINEPREFIX/.pg-setup.lock"
}

setup_prefix

# Now and then wine loses its server as a program starts ("wine client
# error:0: recvmsg: Connection reset by peer", "a wine server seems to be
# running, but I cannot connect to it"). The program then runs once more,
# but only when it had not begun: it failed, printed nothing, and its error
# output (its children's too) holds nothing but those lines. A program that
# printed anything ran, and its failure stands. The retry says so, after the
# first try's error output, so the test's log shows both tries; its standard
# output is that of the last try alone.
output=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT
server_lost='^(wine client error:|wine: a wine server seems to be running)'
for attempt in 1 2; do
    status=0
    wine "$@" >"$output" 2>"$errors" || status=$?
    cat "$output"
    cat "$errors" >&2
    if [ "$status" -ne 0 ] && [ "$attempt" -eq 1 ] && [ ! -s "$output" ] &&
        grep -qE "$server_lost" "$errors" && ! grep -qvE "$server_lost" "$errors"; then
        echo "wine-run.sh: wine lost its server before $1 began (status $status); running it once more" >&2
        continue
    fi
    exit "$status"
done
