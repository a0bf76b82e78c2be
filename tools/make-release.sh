#!/usr/bin/env bash
# Makes the packages for players, every program without game data:
#   build/release/vorlitane-<version>-windows.zip: vorlitane.exe (the editor
#     that makes the player's editor at its first start), pgsave.exe, and
#     with Windows line breaks README.txt, LICENSE.txt and
#     docs/pgsave-json.md (which pgsave --help names);
#   build/release/vorlitane-<version>-linux-x86_64.tar.gz: pgsave, statically
#     linked so that it runs on any x86_64 Linux, README.txt, LICENSE and
#     docs/pgsave-json.md.
# Prints the zip's path; the archive lies beside it. Installs missing Debian
# packages first when run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib/packages.sh
pg_ensure_packages cmake ninja-build g++ g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 file

# Without game data, whatever the last configure of these build folders chose.
cmake --preset release -DPG_GAME_DATA_DIR= -DPG_WITHOUT_GAME_DATA=ON >/dev/null
cmake --build --preset release --target vorlitane_editor pgsave >/dev/null
cmake --preset release-linux -DPG_GAME_DATA_DIR= -DPG_WITHOUT_GAME_DATA=ON >/dev/null
cmake --build --preset release-linux >/dev/null
linux_pgsave=build/release-linux/cli/pgsave
if ! file "$linux_pgsave" | grep -q 'statically linked'; then
    echo "make-release: $linux_pgsave is not statically linked: $(file -b "$linux_pgsave")" >&2
    exit 1
fi

version=$(sed -n 's/^project([^ ]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name="vorlitane-$version"
rm -rf build/release/package
stage=build/release/package/$name
mkdir -p "$stage"
cp build/release/app/vorlitane.exe "$stage/vorlitane.exe"
cp build/release/cli/pgsave.exe "$stage/pgsave.exe"
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' tools/release/README.txt >"$stage/README.txt"
# Notepad opens a .txt with a double-click; a file without extension it does not.
sed -e 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
mkdir -p "$stage/docs"
sed -e 's/$/\r/' docs/pgsave-json.md >"$stage/docs/pgsave-json.md"

zip="build/release/$name-windows.zip"
rm -f "$zip"
(cd build/release/package && cmake -E tar cf "../$name-windows.zip" --format=zip "$name")

linux_name="$name-linux-x86_64"
linux_stage=build/release/package/$linux_name
mkdir -p "$linux_stage"
cp "$linux_pgsave" "$linux_stage/pgsave"
sed -e "s/@VERSION@/$version/g" tools/release/README-linux.txt >"$linux_stage/README.txt"
cp LICENSE "$linux_stage/LICENSE"
mkdir -p "$linux_stage/docs"
cp docs/pgsave-json.md "$linux_stage/docs/pgsave-json.md"
tarball="build/release/$linux_name.tar.gz"
rm -f "$tarball"
(cd build/release/package && tar -czf "../$linux_name.tar.gz" --owner=0 --group=0 "$linux_name")

echo "$zip"
