#!/usr/bin/env bash
# The first run of the editor without game data, driven under wine as a
# player meets it, one scenario per run, each in a wine prefix of its own
# (drive letters are changed):
#   cd         the game on a drive that wine marks as a CD: found, made,
#              started; the second start opens the made editor at once, and
#              an edit through it writes what pgsave --game-data writes
#   panzer     the game in C:\PANZER
#   picked     nothing found: a bad folder, then the right one, in the picker
#   readonly   the editor's folder takes no new file: the Save dialog, first
#              cancelled (one box, nothing written), then answered
#   cancel     cancel in the folder picker, with nothing found and after No:
#              one box, nothing written
#   zip        started from a folder in the user's temporary folder, as from
#              inside a zip in Explorer: a box says why, the Save dialog
#              proposes Documents, nothing is written in the temporary folder
#   upgrade    the made editor beside is of an older release: No starts it
#              as it is, Yes makes it again from the files it carries
#
#   first_run_wine_test.sh <scenario> <windows build folder>
# Exit status 0: passed, 1: failed, 77: skipped, when this machine cannot
# make a folder refuse new files (the reason is printed).
set -uo pipefail
scenario=$1
windows=$(realpath "$2")
root=$(cd "$(dirname "$0")/../.." && pwd)

work=$windows/tests/first_run/work-$scenario
rm -rf "$work"
mkdir -p "$work"
cleanup() {
    [ -n "${locked:-}" ] && chmod u+w "$locked"
    WINEPREFIX=$work/prefix wineserver -k </dev/null >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() {  # check DESCRIPTION COMMAND...: passes when the command succeeds
    local description=$1
    shift
    if "$@"; then
        echo "ok: $description"
    else
        echo "FAILED: $description"
        failures=$((failures + 1))
    fi
}
contains() { grep -qF -- "$2" <<<"$1"; }
winpath() { echo "Z:${1//\//\\}"; }

# A prefix of its own: the build's, set up once, linked file by file (wine
# replaces its registry files whole, so the build's stays as it is).
base=$windows/wine-prefix
(cd "$windows" && "$root/tools/wine-run.sh" cmd /c exit </dev/null >/dev/null 2>&1)
# Tests running meanwhile make and remove files in the build prefix's Temp
# folder: one gone while it is copied is no loss, so only what wine needs is
# checked.
cp -al "$base" "$work/prefix" 2>/dev/null
[ -d "$work/prefix/drive_c/windows" ] || { echo "cannot copy the wine prefix $base" >&2; exit 1; }
# Files wine writes in place stay the build's own: shared, they let this
# prefix's wine disturb the build's server ("cannot connect to it").
for file in wineserver .update-timestamp system.reg user.reg userdef.reg; do
    [ -f "$base/$file" ] && { cp --remove-destination -p "$base/$file" "$work/prefix/$file" || exit 1; }
done
export WINEPREFIX=$work/prefix
# Console lines from wine end in CRLF. wine-run.sh's own lines (a second try)
# and the programs' error output go to the test's output. The programs run
# as the player: as_player holds what that takes (see the readonly scenario).
as_player=()
wine_run() {
    (cd "$work" && timeout 150 "${as_player[@]}" "$root/tools/wine-run.sh" "$@" </dev/null) | tr -d "\r"
}
pgsave() { wine_run "$(winpath "$windows/cli/pgsave.exe")" "$@"; }
# drive LABEL EDITOR STEP...: drive_first_run's lines, shown under LABEL and
# left in $shown; its exit status counts: every step used, nothing left open,
# the program ended.
drive() {
    local label=$1
    shift
    shown=$(wine_run "$(winpath "$windows/tests/first_run/drive_first_run.exe")" "$@")
    local status=$?
    echo "$shown" | sed "s/^/  $label: /"
    check "$label: the driver used every step and the program ended (exit status $status)" test "$status" -eq 0
}

# The download, and a player's copy of the game that is not the stand-in set.
download=$work/download
mkdir -p "$download"
cp "$windows/no-game-data/app/vorlitane.exe" "$download/vorlitane.exe" || exit 1
editor=$download/vorlitane.exe
made=$download/Panzer\ General\ Save\ Editor.exe
editor_digest=$(sha256sum <"$editor")
python3 "$root/tools/make_standin_data.py" --player "$work/copy/DAT" >/dev/null || exit 1
equipment_digest=$(sha256sum <"$work/copy/DAT/panzequp.eqp" | cut -d' ' -f1)

made_from_the_copy() {
    check "the made editor lies beside the downloaded one" test -f "$made"
    check "it carries the player's files" \
        contains "$(pgsave --version --from "$(winpath "$made")")" "SHA-256 $equipment_digest"
    check "the downloaded editor is unchanged" test "$(sha256sum <"$editor")" = "$editor_digest"
    check "no temporary file is left" test -z "$(find "$work" -path "$work/prefix" -prune -o -name '.vorlitane-*' -print)"
}
made_box="box: Your editor is made: $(winpath "$made")."
# Every name and file under $work but the prefix's, for "nothing was written".
snapshot() {
    find "$work" -path "$work/prefix" -prune -o -print | sort
    find "$work" -path "$work/prefix" -prune -o -type f -print0 | sort -z | xargs -0 sha256sum
}

case $scenario in
cd)
    mkdir -p "$work/cd" && cp -r "$work/copy/DAT" "$work/cd/DAT"
    ln -sfn "$work/cd" "$WINEPREFIX/dosdevices/d:"
    # Wine reports the letter as a CD only while its mount manager runs; on a
    # loaded machine it may start late and D: counts as a fixed disk, found
    # all the same. The order with the CD first is tested over the fake file
    # system (first_run_test).
    wine_run reg add 'HKLM\Software\Wine\Drives' /v 'd:' /d cdrom /f >/dev/null
    wineserver -k </dev/null >/dev/null 2>&1
    drive "first run" "$(winpath "$editor")" yes ok
    check "the CD is offered by name" contains "$shown" "box: Found the game's files in D:\\DAT. Make your editor from them?"
    check "the box names the made editor" contains "$shown" "$made_box"
    check "the first run ends and the made editor shows its window" \
        contains "$shown" $'ended\neditor window: Panzer General Save Editor - Vorlitane'
    made_from_the_copy

    drive "second start" "$(winpath "$editor")"
    check "the second start opens the made editor with no box" \
        test "$shown" = $'ended\neditor window: Panzer General Save Editor - Vorlitane'

    # An edit through the made editor writes what pgsave --game-data writes.
    mkdir -p "$work/saves"
    wine_run "$(winpath "$windows/tests/window/make_sample_save.exe")" "$(winpath "$work/saves/GAME.SV1")" \
        "$(winpath "$work/copy")" >/dev/null
    cp "$work/saves/GAME.SV1" "$work/saves/CHECK.SV1"
    shown=$(wine_run "$(winpath "$windows/tests/window/drive_editor.exe")" "$(winpath "$made")" \
        "$(winpath "$work/saves/GAME.SV1")" 214)
    status=$?
    echo "$shown" | sed 's/^/  made editor: /'
    check "the made editor was driven to its end (exit status $status)" test "$status" -eq 0
    check "the made editor refuels the player's save" contains "$shown" "box: Units refuelled and rearmed ("
    pgsave --game-data "$(winpath "$work/copy")" refuel "$(winpath "$work/saves/CHECK.SV1")" >/dev/null
    check "the made editor wrote what pgsave --game-data writes" cmp "$work/saves/GAME.SV1" "$work/saves/CHECK.SV1"
    ;;
panzer)
    mkdir -p "$WINEPREFIX/drive_c/PANZER" && cp -r "$work/copy/DAT" "$WINEPREFIX/drive_c/PANZER/DAT"
    drive "first run" "$(winpath "$editor")" yes ok
    check "C:\\PANZER is offered" contains "$shown" "box: Found the game's files in C:\\PANZER\\DAT."
    check "the made editor starts" contains "$shown" "editor window: Panzer General Save Editor - Vorlitane"
    made_from_the_copy
    ;;
picked)
    mkdir -p "$work/notes" && echo "not the game" >"$work/notes/readme.txt"
    drive "first run" "$(winpath "$editor")" "folder:$(winpath "$work/notes")" ok "folder:$(winpath "$work/copy")" ok
    check "nothing found: the picker first" test "$(head -n 1 <<<"$shown")" = "folder picker"
    check "a bad folder shows its exact fault" \
        contains "$shown" "box: These are not the game's files:\\nno PANZEQUP.EQP and no DAT folder in $(winpath "$work/notes") (any letter case)"
    check "then the picker again, and the made editor starts" \
        contains "$shown" "editor window: Panzer General Save Editor - Vorlitane"
    made_from_the_copy
    ;;
readonly)
    # The editor's folder takes no new file: no write permission, which
    # binds root too once wine runs without the capability that overrides
    # it (it is the owner still, of the prefix and of every other folder).
    chmod a-w "$download"
    locked=$download
    if [ "$(id -u)" -eq 0 ]; then
        as_player=(setpriv --bounding-set=-dac_override,-dac_read_search)
    fi
    if ! "${as_player[@]}" true 2>/dev/null || "${as_player[@]}" touch "$download/probe" 2>/dev/null; then
        rm -f "$download/probe"
        echo "SKIPPED: cannot make $download refuse new files here: as root, setpriv cannot drop CAP_DAC_OVERRIDE"
        exit 77
    fi
    # The wine server opens the files: it must run as the player too.
    wineserver -k </dev/null >/dev/null 2>&1
    mkdir -p "$work/cd" && cp -r "$work/copy/DAT" "$work/cd/DAT"
    ln -sfn "$work/cd" "$WINEPREFIX/dosdevices/d:"
    mkdir -p "$work/saved"
    before=$(snapshot)
    drive "cancelled" "$(winpath "$editor")" yes save:cancel ok
    check "the Save dialog asks, proposing the editor's name" \
        contains "$shown" "save dialog: Panzer General Save Editor.exe"
    check "cancel in the Save dialog: the one box, naming the step" \
        contains "$shown" "box: Your editor was not made: no place to keep it was chosen."
    check "... and no editor window" test -z "$(grep 'editor window' <<<"$shown")"
    check "nothing was written" test "$before" = "$(snapshot)"

    saved=$work/saved/PG.exe
    drive "saved" "$(winpath "$editor")" yes "save:$(winpath "$saved")" ok
    check "the box names the chosen file" contains "$shown" "box: Your editor is made: $(winpath "$saved")."
    check "the made editor starts" contains "$shown" "editor window: Panzer General Save Editor - Vorlitane"
    check "nothing was written beside the downloaded editor" test "$(ls -A "$download")" = vorlitane.exe
    check "the made editor carries the player's files" \
        contains "$(pgsave --version --from "$(winpath "$saved")")" "SHA-256 $equipment_digest"
    ;;
cancel)
    cancelled="box: Your editor was not made: it needs the game's files"
    mkdir -p "$work/cd" && cp -r "$work/copy/DAT" "$work/cd/DAT"
    before=$(snapshot)
    drive "nothing found" "$(winpath "$editor")" folder:cancel ok
    all=$shown
    check "cancel in the picker, nothing found: the one box" contains "$shown" "$cancelled"
    ln -sfn "$work/cd" "$WINEPREFIX/dosdevices/d:"
    drive "after No" "$(winpath "$editor")" no folder:cancel ok
    all+=$'\n'$shown
    check "No, then cancel in the picker: the one box" contains "$shown" "$cancelled"
    check "... and the program ended" contains "$shown" "ended"
    check "nothing was written at any step" test "$before" = "$(snapshot)"
    check "no editor window appeared" test -z "$(grep 'editor window' <<<"$all")"
    ;;
zip)
    # The user's temporary folder, on drive C: of this prefix.
    temp_win=$(wine_run cmd /c echo %TEMP%)
    case $temp_win in C:\\*) ;; *) echo "the temporary folder is not on C: ($temp_win)" >&2; exit 1 ;; esac
    temp=$WINEPREFIX/drive_c/${temp_win:3}
    temp=${temp//\\//}
    [ -d "$temp" ] || { echo "no temporary folder at $temp" >&2; exit 1; }
    # Documents is made a folder of this test's: wine may link the user's to
    # the Linux home.
    documents=$work/documents
    mkdir -p "$documents"
    wine_run reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' /v Personal \
        /t REG_EXPAND_SZ /d "$(winpath "$documents")" /f >/dev/null
    unpacked=$temp/Temp1_vorlitane-windows.zip
    mkdir -p "$unpacked" && cp "$editor" "$unpacked/vorlitane.exe"
    mkdir -p "$work/cd" && cp -r "$work/copy/DAT" "$work/cd/DAT"
    ln -sfn "$work/cd" "$WINEPREFIX/dosdevices/d:"
    kept=$documents/Panzer\ General\ Save\ Editor.exe
    drive "first run" "$temp_win\\Temp1_vorlitane-windows.zip\\vorlitane.exe" yes ok save: ok
    check "a box says the editor must be kept elsewhere" \
        contains "$shown" "box: This program was started from a temporary folder"
    check "the Save dialog proposes the editor's name" contains "$shown" "save dialog: Panzer General Save Editor.exe"
    check "the editor is saved in Documents, where the dialog opened" test -f "$kept"
    check "the box names it there" \
        contains "$shown" "start it from there."
    check "the made editor starts" contains "$shown" "editor window: Panzer General Save Editor - Vorlitane"
    check "nothing was written in the temporary folder" test "$(ls -A "$unpacked")" = vorlitane.exe
    check "the made editor carries the player's files" \
        contains "$(pgsave --version --from "$(winpath "$kept")")" "SHA-256 $equipment_digest"
    ;;
upgrade)
    pgsave make-editor "$(winpath "$work/copy")" "$(winpath "$made")" --from "$(winpath "$editor")" >/dev/null
    [ -f "$made" ] || { echo "pgsave make-editor made no editor" >&2; exit 1; }
    cp "$made" "$work/fresh.exe"
    # The same editor as an older release made it: the fixed part of its
    # version information (after the key VS_VERSION_INFO; the signature's
    # bytes occur in the program's code too) says 0.9.0: major and minor,
    # then patch and build, after the signature and the structure version.
    python3 - "$made" <<'PY' || exit 1
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
key = "VS_VERSION_INFO".encode("utf-16-le")
at = data.find(struct.pack("<I", 0xFEEF04BD), data.find(key))
assert data.find(key) > 0 and at > 0, "no fixed version information"
data[at + 8:at + 16] = struct.pack("<II", 0x00000009, 0)
open(path, "wb").write(data)
PY
    cp "$made" "$work/older.exe"
    offer="box: Your editor $(winpath "$made") was made by version 0.9.0 of this program; this is version"
    drive "declined" "$(winpath "$editor")" no
    check "the older editor is offered to be made again" contains "$shown" "$offer"
    check "No starts it as it is" contains "$shown" "editor window: Panzer General Save Editor - Vorlitane"
    check "... unchanged" cmp "$made" "$work/older.exe"
    drive "accepted" "$(winpath "$editor")" yes ok
    check "Yes makes it again" contains "$shown" "$made_box"
    check "... and starts it" contains "$shown" "editor window: Panzer General Save Editor - Vorlitane"
    check "it is what make-editor makes from the same files" cmp "$made" "$work/fresh.exe"
    check "no temporary file is left" test -z "$(find "$download" -name '.vorlitane-*')"
    drive "next start" "$(winpath "$editor")"
    check "the next start asks nothing" test "$shown" = $'ended\neditor window: Panzer General Save Editor - Vorlitane'
    ;;
*)
    echo "unknown scenario $scenario"
    exit 2
    ;;
esac

if [ "$failures" -ne 0 ]; then
    echo "first run ($scenario): $failures check(s) failed"
    exit 1
fi
echo "first run ($scenario): all checks passed"
