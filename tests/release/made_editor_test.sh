#!/usr/bin/env bash
# The release package as a player uses it, with a copy of the game that is not
# the stand-in set (tools/make_standin_data.py --player): pgsave make-editor,
# natively and as pgsave.exe under wine, writes an editor that carries the
# player's files; that editor, driven through Browse and an edit under wine,
# accepts the player's saves and refuels with the player's values; the
# released editor is left unchanged; every kind of bad input ends in a clear
# error that writes nothing.
#
#   tests/release/made_editor_test.sh <package.zip>
# Needs the native and windows builds (build/native, build/windows).
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
zip=$(realpath "$1")
native=$root/build/native
windows=$root/build/windows
pgsave=$native/cli/pgsave

work=$(mktemp -d /tmp/vorlitane-release.XXXXXX)
trap 'rm -rf "$work"' EXIT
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
# Windows programs under wine, headless, in the windows build's prefix; a
# path in $work becomes Z:\... . Every run is bounded.
wine_run() { (cd "$windows" && timeout 180 "$root/tools/wine-run.sh" "$@" </dev/null 2>/dev/null); }
winpath() { echo "Z:${1//\//\\}"; }

# The package, as a player unpacks it.
(cd "$work" && cmake -E tar xf "$zip") || exit 1
package=$(echo "$work"/vorlitane-*/)
package=${package%/}
template=$package/vorlitane.exe
check "the package holds the stand-in editor, pgsave.exe and the guide" \
    test -f "$template" -a -f "$package/pgsave.exe" -a -f "$package/README.txt"
check "every line of the guide ends in CRLF" \
    test "$(grep -c $'\r$' "$package/README.txt")" -eq "$(wc -l <"$package/README.txt")"
template_digest=$(sha256sum <"$template")

# A player's copy of the game, and saves made from it.
python3 tools/make_standin_data.py --player "$work/PANZER/DAT" || exit 1
mkdir -p "$work/PANZER/EXE" "$work/saves"
"$native/tests/window/make_sample_save" "$work/saves/GAME.SV1" "$work/PANZER" >/dev/null || exit 1
cp "$work/saves/GAME.SV1" "$work/saves/ORIGINAL.SV1"

info=$("$pgsave" info "$work/saves/GAME.SV1" 2>&1)
check "the stand-in pgsave refuses the player's save and names --game-data" contains "$info" "--game-data"
info=$("$pgsave" --game-data "$work/PANZER" info "$work/saves/GAME.SV1" 2>&1)
check "pgsave --game-data reads the player's save" contains "$info" "Scenario 1, turn 4/"
info=$(wine_run "$(winpath "$package/pgsave.exe")" --game-data "$(winpath "$work/PANZER")" info \
    "$(winpath "$work/saves/GAME.SV1")")
check "pgsave.exe --game-data reads the player's save under wine" contains "$info" "Scenario 1, turn 4/"

# make-editor, natively from the released editor, and as pgsave.exe with the
# editor beside it: the same bytes.
made=$work/made/vorlitane.exe
mkdir -p "$work/made"
"$pgsave" make-editor "$work/PANZER" "$made" --from "$template" >/dev/null
check "make-editor writes the editor natively" test -f "$made"
wine_run "$(winpath "$package/pgsave.exe")" make-editor "$(winpath "$work/PANZER")" \
    "$(winpath "$work/made/windows.exe")" >/dev/null
check "pgsave.exe makes the same editor from the one beside it" cmp -s "$made" "$work/made/windows.exe"
check "the released editor is unchanged" test "$(sha256sum <"$template")" = "$template_digest"
check "no temporary file is left" test -z "$(find "$work" -name '.vorlitane-*')"
version=$("$pgsave" --version --from "$made")
equipment_digest=$(sha256sum <"$work/PANZER/DAT/panzequp.eqp" | cut -d' ' -f1)
check "--version --from names the player's equipment database" contains "$version" "SHA-256 $equipment_digest"
version=$("$pgsave" --version --from "$template")
check "--version --from says the released editor carries stand-in data" contains "$version" "stand-in data set"

# The made editor in use: Browse, refuel, the status line.
shown=$(wine_run tests/window/drive_editor.exe "$(winpath "$made")" "$(winpath "$work/saves/GAME.SV1")" 214)
echo "$shown" | sed 's/^/  made editor: /'
check "the made editor accepts the player's save" contains "$shown" "status: Ready: Scenario 1, turn 4/"
check "the made editor refuels and reports it" contains "$shown" "box: Units refuelled and rearmed ("
check "the made editor's status line shows the saved save" contains "$shown" "status: Saved: Scenario 1, turn 4/"
cp "$work/saves/ORIGINAL.SV1" "$work/saves/CHECK.SV1"
"$pgsave" --game-data "$work/PANZER" refuel "$work/saves/CHECK.SV1" >/dev/null
check "the made editor wrote the player's fuel and ammunition" cmp -s "$work/saves/GAME.SV1" "$work/saves/CHECK.SV1"
check "the made editor kept the original as the backup" cmp -s "$work/saves/GAME.SV1.bak" "$work/saves/ORIGINAL.SV1"
shown=$(wine_run tests/window/drive_editor.exe "$(winpath "$template")" "$(winpath "$work/saves/ORIGINAL.SV1")")
check "the released editor refuses the same save" contains "$shown" "box: Could not read this save file:"

# A made editor whose data area is damaged: the start-up box, no window.
python3 - "$made" "$work/made/damaged.exe" <<'PYTHON'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
# The last one: the first is the constant that the reading code compares with.
area = data.rfind(b"VORLITANE-DATA/1")
data[area + 20] = 200  # the file count
open(sys.argv[2], "wb").write(data)
PYTHON
shown=$(wine_run tests/window/drive_editor.exe "$(winpath "$work/made/damaged.exe")" "$(winpath "$work/saves/ORIGINAL.SV1")")
check "an editor with a damaged data area says so at start-up and shows no window" \
    contains "$shown" "box: Equipment data could not be loaded: game data area is damaged: its file count 200"
check "... and ends" contains "$shown" "ended without a window: yes"

# Bad input: a clear error naming the file, the exit status the README gives,
# nothing written.
cp -r "$work/PANZER" "$work/short" && head -c 33 "$work/PANZER/DAT/game005.scn" >"$work/short/DAT/game005.scn"
cp -r "$work/PANZER" "$work/twice" && cp "$work/PANZER/DAT/game001.scn" "$work/twice/DAT/GAME001.SCN"
cp -r "$work/PANZER" "$work/missing" && rm "$work/missing/DAT/game017.scn"
head -c 4000 "$template" >"$work/truncated.exe"
cp "$(type -P true)" "$work/foreign"  # a program, but no Windows one
before=$(cd "$work" && find . -type f | sort | xargs sha256sum)
expect_failure() {  # expect_failure STATUS TEXT ARGS...
    local status=$1 text=$2
    shift 2
    local err
    err=$("$pgsave" "$@" 2>&1 >/dev/null)
    local actual=$?
    check "pgsave $* ends with $status: $text" test "$actual" -eq "$status"
    check "... and says: $text" contains "$err" "$text"
}
expect_failure 2 "missing file GAME017.SCN in $work/missing/DAT" make-editor "$work/missing" "$work/out.exe" --from "$template"
expect_failure 2 "game005.scn: scenario definition is 33 bytes, shorter than 34" make-editor "$work/short" "$work/out.exe" --from "$template"
expect_failure 2 "more than one file named GAME001.SCN in different letter case" make-editor "$work/twice" "$work/out.exe" --from "$template"
expect_failure 2 "$work/nowhere does not exist" make-editor "$work/nowhere" "$work/out.exe" --from "$template"
expect_failure 1 "not a Windows program: no MZ header" make-editor "$work/PANZER" "$work/out.exe" --from "$work/PANZER/DAT/game001.scn"
expect_failure 1 "not a Windows program" make-editor "$work/PANZER" "$work/out.exe" --from "$work/truncated.exe"
expect_failure 1 "not a Windows program" make-editor "$work/PANZER" "$work/out.exe" --from "$work/foreign"
expect_failure 1 "not the Vorlitane editor" make-editor "$work/PANZER" "$work/out.exe" --from "$windows/tests/window/drive_editor.exe"
expect_failure 1 "game data area is damaged" make-editor "$work/PANZER" "$work/out.exe" --from "$work/made/damaged.exe"
expect_failure 1 "is the editor it would be made from" make-editor "$work/PANZER" "$template" --from "$template"
expect_failure 1 "is a folder" make-editor "$work/PANZER" "$work/made" --from "$template"
expect_failure 1 "cannot write the editor" make-editor "$work/PANZER" "$work/no/such/folder/out.exe" --from "$template"
after=$(cd "$work" && find . -type f | sort | xargs sha256sum)
check "no bad input wrote or changed a file" test "$before" = "$after"

echo
if [ "$failures" -ne 0 ]; then
    echo "release test: $failures check(s) failed"
    exit 1
fi
echo "release test: all checks passed"
