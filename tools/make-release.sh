#!/usr/bin/env bash
# Makes the package for Windows players: the editor without game data,
# pgsave.exe, and README.txt with Windows line breaks, zipped as
# build/release/vorlitane-<version>-windows.zip. Prints the zip's path.
# Installs missing Debian packages first when run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib/packages.sh
pg_ensure_packages cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64

# The package's programs carry no game data, whatever the last configure of
# this build folder chose.
cmake --preset release -DPG_GAME_DATA_DIR= -DPG_WITHOUT_GAME_DATA=ON >/dev/null
cmake --build --preset release --target vorlitane_editor pgsave >/dev/null

version=$(sed -n 's/^project([^ ]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name="vorlitane-$version"
stage=build/release/package/$name
rm -rf build/release/package
mkdir -p "$stage"
cp build/release/window/vorlitane.exe "$stage/vorlitane.exe"
cp build/release/cli/pgsave.exe "$stage/pgsave.exe"
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' tools/release/README.txt >"$stage/README.txt"

zip="build/release/$name-windows.zip"
rm -f "$zip"
(cd build/release/package && cmake -E tar cf "../$name-windows.zip" --format=zip "$name")
echo "$zip"
