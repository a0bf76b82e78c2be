# Sourced by run-editor.sh and make-screenshot.sh: builds the Windows editor,
# makes the sample save, and shows the editor under wine, on the display there
# is or on a private Xvfb one, with a screenshot.
# Expects to run from the repository's top folder.

pg_root=$PWD

pg_editor_packages=(
    cmake ninja-build libgtest-dev nlohmann-json3-dev g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine wine64 fonts-wine xvfb xauth imagemagick
)

# pg_build_editor BUILD: the editor and its two helper programs, windows preset.
pg_build_editor() {
    local build=$1
    cmake --preset windows -B "$build" >/dev/null
    cmake --build "$build" --target vorlitane_editor make_sample_save select_sample
}

# pg_make_sample BUILD: a fresh BUILD/sample/GAME.SV1 (the folder is the
# build's own; nothing outside it is touched). Prints the save's path.
pg_make_sample() {
    local build=$1
    rm -rf "$build/sample"
    mkdir -p "$build/sample"
    (cd "$build" && "$pg_root/tools/wine-run.sh" tests/window/make_sample_save.exe 'sample\GAME.SV1' >/dev/null </dev/null)
    echo "$build/sample/GAME.SV1"
}

pg_xvfb_pid=""

# pg_start_xvfb WIDTHxHEIGHT: a private X display; sets DISPLAY.
pg_start_xvfb() {
    local size=$1 number=90
    while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do
        number=$((number + 1))
    done
    Xvfb ":$number" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 </dev/null &
    pg_xvfb_pid=$!
    export DISPLAY=":$number"
    local waited=0
    until [ -e "/tmp/.X11-unix/X$number" ]; do
        sleep 0.1
        waited=$((waited + 1))
        if [ $waited -gt 100 ]; then
            echo "Xvfb did not start" >&2
            return 1
        fi
    done
}

pg_stop_xvfb() {
    [ -n "$pg_xvfb_pid" ] && kill "$pg_xvfb_pid" 2>/dev/null
    pg_xvfb_pid=""
}

# pg_wine_x11 BUILD PREFIX-NAME COMMAND...: wine with the X11 driver in a
# prefix of its own (the tests' prefix keeps the null driver).
pg_wine_x11() {
    local build=$1 prefix=$2
    shift 2
    (cd "$build" && PG_WINE_DISPLAY=x11 WINEPREFIX="$PWD/$prefix" "$pg_root/tools/wine-run.sh" "$@")
}

# pg_screenshot_editor BUILD OUTPUT.png: shows the editor with the sample save
# selected on a private Xvfb display, inside wine's virtual desktop so that
# the title bar is drawn, and takes a picture of it. The desktop has the
# window's size, so the picture is the window. The save is a copy of the
# sample on the prefix's drive C:, under a path such as a player would have.
pg_screenshot_editor() {
    local build=$1 output=$2
    local prefix=wine-prefix-desktop desktop=488x322
    pg_start_xvfb "$desktop" || return 1
    # Every program of this prefix runs in one virtual desktop that fills
    # the display.
    pg_wine_x11 "$build" "$prefix" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f \
        >/dev/null 2>&1 </dev/null
    pg_wine_x11 "$build" "$prefix" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$desktop" /f \
        >/dev/null 2>&1 </dev/null
    local saves="$build/$prefix/drive_c/Games/Panzer General/SAVE"
    rm -rf "$saves"
    mkdir -p "$saves"
    cp "$build/sample/GAME.SV1" "$saves/"

    pg_wine_x11 "$build" "$prefix" 'app\vorlitane.exe' >/dev/null 2>&1 </dev/null &
    local editor=$!
    local status=0
    pg_wine_x11 "$build" "$prefix" 'tests\window\select_sample.exe' 'C:\Games\Panzer General\SAVE\GAME.SV1' \
        </dev/null || status=$?
    if [ $status -eq 0 ]; then
        sleep 1  # let the window paint
        import -window root "$output"
    fi
    (cd "$build" && WINEPREFIX="$PWD/$prefix" wineserver -k >/dev/null 2>&1 </dev/null) || true
    wait "$editor" 2>/dev/null || true
    pg_stop_xvfb
    return $status
}
