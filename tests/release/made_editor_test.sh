#!/usr/bin/env bash
# The release packages as players use them, with a copy of the game that is
# not the stand-in set (tools/make_standin_data.py --player). The Windows zip:
# its editor and pgsave.exe carry no game data and read no save without it;
# pgsave make-editor, natively and as pgsave.exe under wine, writes an editor
# that carries the player's files from it, from the development editor or
# from a made one; that editor, driven through Browse and an edit under wine,
# accepts the player's saves and refuels with the player's values; the
# downloaded editor is left unchanged; every kind of bad input ends in a clear
# error that writes nothing; the zip's own editor, started once under wine
# inside the game's folder, makes at its first start the editor make-editor
# makes. The Linux archive: a statically linked pgsave that runs and edits
# with --game-data; the native checks run with it.
#
#   tests/release/made_editor_test.sh <package.zip>
# The Linux archive is read from beside the zip. Needs the native and windows
# builds (build/native, build/windows).
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
zip=$(realpath "$1")
tarball=${zip%-windows.zip}-linux-x86_64.tar.gz
native=$root/build/native
windows=$root/build/windows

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
# path in $work becomes Z:\... . Every run is bounded. Their error output
# goes to the test's output, wine-run.sh's word of a second try with it.
wine_run() { (cd "$windows" && timeout 180 "$root/tools/wine-run.sh" "$@" </dev/null); }
winpath() { echo "Z:${1//\//\\}"; }

# The packages, as players unpack them.
(cd "$work" && cmake -E tar xf "$zip" && tar -xzf "$tarball") || exit 1
package=$(find "$work" -mindepth 1 -maxdepth 1 -name 'vorlitane-*' -type d ! -name '*linux*')
linux=$(find "$work" -mindepth 1 -maxdepth 1 -name 'vorlitane-*-linux-x86_64' -type d)
template=$package/vorlitane.exe
# Every file of a package, relative to its folder, in one line.
package_files() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' '); }
check "the zip holds the editor, pgsave.exe, the guide, the licence and the JSON schema, and nothing else" \
    test "$(package_files "$package")" = "LICENSE.txt README.txt docs/pgsave-json.md pgsave.exe vorlitane.exe "
for text in README.txt LICENSE.txt docs/pgsave-json.md; do
    check "every line of $text ends in CRLF" \
        test "$(grep -c $'\r$' "$package/$text")" -eq "$(wc -l <"$package/$text")"
done
check "the licence is the repository's" cmp -s <(tr -d '\r' <"$package/LICENSE.txt") LICENSE
check "the JSON schema is the repository's" cmp -s <(tr -d '\r' <"$package/docs/pgsave-json.md") docs/pgsave-json.md
check "the guide leads with the double-click" grep -q "^Double-click vorlitane.exe" "$package/README.txt"
template_digest=$(sha256sum <"$template")

# The Linux archive: one program that needs no library of the machine.
pgsave=$linux/pgsave
check "the Linux archive holds pgsave, its guide, the licence and the JSON schema, and nothing else" \
    test "$(package_files "$linux")" = "LICENSE README.txt docs/pgsave-json.md pgsave "
check "... and pgsave can be run" test -x "$pgsave"
check "the Linux archive's licence is the repository's" cmp -s "$linux/LICENSE" LICENSE
check "the Linux archive's JSON schema is the repository's" cmp -s "$linux/docs/pgsave-json.md" docs/pgsave-json.md
kind=$(file -b "$pgsave")
echo "  pgsave: $kind"
check "the Linux pgsave is an x86-64 program" contains "$kind" "x86-64"
check "the Linux pgsave is statically linked" contains "$kind" "statically linked"
version=$("$pgsave" --version)
check "the Linux pgsave runs and says it carries no game data" \
    contains "$version" "Game data built in: none; it reads no save until it is given the game's files"

# A player's copy of the game, and saves made from it; a save of the stand-in
# set for the stand-in folder.
python3 tools/make_standin_data.py --player "$work/PANZER/DAT" || exit 1
mkdir -p "$work/PANZER/EXE" "$work/saves"
"$native/tests/window/make_sample_save" "$work/saves/GAME.SV1" "$work/PANZER" >/dev/null || exit 1
cp "$work/saves/GAME.SV1" "$work/saves/ORIGINAL.SV1"
"$native/tests/window/make_sample_save" "$work/saves/STANDIN.SV1" "$root/data" >/dev/null || exit 1

# pgsave without game data refuses every save until it is given the game's files.
no_data="pgsave: this pgsave carries no game data; give --game-data FOLDER with your game's folder, its CD or its DAT folder"
info=$("$pgsave" info "$work/saves/GAME.SV1" 2>&1)
status=$?
check "the Linux pgsave without --game-data refuses a save with exit status 2" test "$status" -eq 2
check "... with one line that names --game-data" test "$(head -n 1 <<<"$info")" = "$no_data"
check "... and one that says where it looked beside the save" \
    test "$(tail -n +2 <<<"$info")" = "pgsave: $work/saves/GAME.SV1: no game files beside it: looked in $work/saves, $work and $(dirname "$work"), and in the DAT folder of each (any letter case)"
info=$("$pgsave" --game-data "$root/data" info "$work/saves/STANDIN.SV1" 2>&1)
check "the Linux pgsave --game-data reads a save with the stand-in data folder" contains "$info" "Scenario 1, turn 4/"
edited=$("$pgsave" --game-data "$root/data" heal-10 "$work/saves/STANDIN.SV1" 2>&1)
check "the Linux pgsave --game-data edits it" \
    test "$edited" = "$work/saves/STANDIN.SV1: Units restored to strength 10 (4 units). Original backup: STANDIN.SV1.bak"
info=$("$pgsave" --game-data "$work/PANZER" info "$work/saves/GAME.SV1" 2>&1)
check "the Linux pgsave --game-data reads the player's save" contains "$info" "Scenario 1, turn 4/"
# Its error output, but for wine's own lines of a second try.
info=$(wine_run "$(winpath "$package/pgsave.exe")" info "$(winpath "$work/saves/GAME.SV1")" 2>&1 >/dev/null)
status=$?
info=$(tr -d '\r' <<<"$info" | grep -v '^wine')
check "pgsave.exe without --game-data refuses the save under wine with exit status 2" test "$status" -eq 2
check "... and the same first line" test "$(head -n 1 <<<"$info")" = "$no_data"
check "... and says where it looked" contains "$info" "no game files beside it: looked in"
info=$(wine_run "$(winpath "$package/pgsave.exe")" --game-data "$(winpath "$work/PANZER")" info \
    "$(winpath "$work/saves/GAME.SV1")")
check "pgsave.exe --game-data reads the player's save under wine" contains "$info" "Scenario 1, turn 4/"
version=$("$pgsave" --version --from "$template")
check "--version --from says the downloaded editor carries no game data" \
    contains "$version" "Game data in $template: none; it reads no save until it is given the game's files"

# make-editor, natively from the downloaded editor, and as pgsave.exe with the
# editor beside it: the same bytes, and the line that says what was made.
made="$work/made/Panzer General Save Editor.exe"
mkdir -p "$work/made"
equipment_digest=$(sha256sum <"$work/PANZER/DAT/panzequp.eqp" | cut -d' ' -f1)
said=$("$pgsave" make-editor "$work/PANZER" "$made" --from "$template" 2>&1)
status=$?
check "make-editor ends with exit status 0" test "$status" -eq 0
check "... and says what it made" test "$said" = "$made: editor made with the game files of $work/PANZER/DAT, \
the game's own files (PANZEQUP.EQP SHA-256 $equipment_digest)"
check "... and the editor is there" test -f "$made"
said=$(wine_run "$(winpath "$package/pgsave.exe")" make-editor "$(winpath "$work/PANZER")" \
    "$(winpath "$work/made/windows.exe")")
status=$?
check "pgsave.exe make-editor ends with exit status 0" test "$status" -eq 0
check "... and says what it made" contains "$said" "windows.exe: editor made with the game files of "
check "pgsave.exe makes the same editor from the one beside it" cmp -s "$made" "$work/made/windows.exe"
check "the downloaded editor is unchanged" test "$(sha256sum <"$template")" = "$template_digest"
check "no temporary file is left" test -z "$(find "$work" -name '.vorlitane-*')"
version=$("$pgsave" --version --from "$made")
check "--version --from names the player's equipment database" contains "$version" "SHA-256 $equipment_digest"
# Version information holds its texts in UTF-16.
description() { python3 -c 'import sys; d=open(sys.argv[1],"rb").read(); print(all(t.encode("utf-16-le")+b"\0\0" in d for t in sys.argv[2:]) and "yes" or "no")' "$@"; }
check "the downloaded editor says it carries no game data" \
    test "$(description "$template" "Panzer General Save Editor (no game data)")" = yes
check "the made editor says it is the editor" test "$(description "$made" "Panzer General Save Editor")" = yes
check "... and not that it carries no game data" \
    test "$(description "$made" "Panzer General Save Editor (no game data)")" = no

# The zip's own editor, unpacked into a folder inside the game's: its first
# start finds the game above itself, makes the player's editor beside itself
# and starts it; that editor is the one make-editor made.
unpacked=$work/PANZER/EDITOR
mkdir -p "$unpacked" && cp "$template" "$unpacked/vorlitane.exe"
shown=$(wine_run tests/first_run/drive_first_run.exe "$(winpath "$unpacked/vorlitane.exe")" yes ok | tr -d '\r')
status=$?
echo "$shown" | sed 's/^/  first run: /'
check "the zip's editor runs its first run to the end (exit status $status)" test "$status" -eq 0
check "... offers the game's folder above it" \
    contains "$shown" "box: Found the game's files in $(winpath "$work/PANZER/DAT"). Make your editor from them?"
check "... and starts the editor it made" contains "$shown" "editor window: Panzer General Save Editor - Vorlitane"
check "the first run made the editor make-editor makes" cmp -s "$unpacked/Panzer General Save Editor.exe" "$made"
check "... and left the zip's editor as it was" cmp -s "$unpacked/vorlitane.exe" "$template"
rm -rf "$unpacked"

# A made editor made again with other files, and one made from the stand-in
# data folder, which says so.
cp -r "$work/PANZER" "$work/OTHER"
python3 -c 'import sys; d=bytearray(open(sys.argv[1],"rb").read()); d[2+50*7+37]^=1; open(sys.argv[1],"wb").write(d)' \
    "$work/OTHER/DAT/panzequp.eqp"
"$pgsave" make-editor "$work/OTHER" "$work/made/remade.exe" --from "$made" >/dev/null
status=$?
other_digest=$(sha256sum <"$work/OTHER/DAT/panzequp.eqp" | cut -d' ' -f1)
check "make-editor makes a made editor again with other files" test "$status" -eq 0
check "... which carries them" contains "$("$pgsave" --version --from "$work/made/remade.exe")" "SHA-256 $other_digest"
"$pgsave" make-editor "$root/data" "$work/made/standin.exe" --from "$template" >/dev/null
check "an editor made from the stand-in data folder says it carries stand-in data" \
    contains "$("$pgsave" --version --from "$work/made/standin.exe")" "the stand-in data set, which cannot edit real saves"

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
shown=$(wine_run tests/window/drive_editor.exe "$(winpath "$work/made/standin.exe")" "$(winpath "$work/saves/ORIGINAL.SV1")")
check "an editor made from the stand-in set refuses the same save" contains "$shown" "box: Could not read this save file:"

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
before=$(cd "$work" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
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
after=$(cd "$work" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
check "no bad input wrote or changed a file" test "$before" = "$after"

echo
if [ "$failures" -ne 0 ]; then
    echo "release test: $failures check(s) failed"
    exit 1
fi
echo "release test: all checks passed"
