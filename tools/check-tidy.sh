#!/usr/bin/env bash
# clang-tidy with the project's .clang-tidy over every C++ source the project
# builds, in two passes; fails on any finding.
#   native:  every source of the native build (its compile_commands.json):
#            the core, the portable halves of both Windows front ends and of
#            what they share, pgsave, the tests, the benchmarks, the timers;
#   windows: the sources only the Windows build compiles (the Win32 sides of
#            the file system, the front ends, the entry point, the GUI tests
#            and their helpers), from the windows build's compile commands,
#            parsed by clang for x86_64-w64-mingw32 with the MinGW-w64 headers.
#            Every one of them parses; a file that stops parsing fails the run.
# Headers are checked where a checked source includes them, system and
# generated headers never.
#   tools/check-tidy.sh
# PG_TIDY_BUILD_DIR and PG_TIDY_WINDOWS_BUILD_DIR override the build folders
# (default build/native and build/windows); each is configured here when it
# has no compile_commands.json yet (configuring builds nothing).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

native=${PG_TIDY_BUILD_DIR:-build/native}
windows=${PG_TIDY_WINDOWS_BUILD_DIR:-build/windows}
for preset in native windows; do
    build=$native
    [ "$preset" = windows ] && build=$windows
    if [ ! -f "$build/compile_commands.json" ]; then
        cmake --preset "$preset" -B "$build" >/dev/null
    fi
done

# The project's own sources in a compile database, one per line, sorted.
sources() {
    python3 - "$1" "$root" <<'EOF'
import json, sys
database, root = sys.argv[1], sys.argv[2] + "/"
files = {entry["file"] for entry in json.load(open(database))}
for name in sorted(files):
    if name.startswith(root) and not name.startswith(root + "build"):
        print(name[len(root):])
EOF
}
mapfile -t nativeFiles < <(sources "$native/compile_commands.json")
mapfile -t windowsFiles < <(comm -13 <(printf '%s\n' "${nativeFiles[@]}") <(sources "$windows/compile_commands.json"))

# Only the project's own headers; the build folders hold generated ones.
headers="^$root/(app|base|benchmarks|cli|edit|exe|first_run|fuzz|gui|platform|report|savegame|tests|tools|window)/"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
tidy() {
    local build=$1
    shift
    printf '%s\n' "$@" | xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet --header-filter="$headers" \
        "${extra[@]}" >>"$log" 2>&1
}
failed=0
extra=()
tidy "$native" "${nativeFiles[@]}" || failed=1
# clang finds the MinGW-w64 C headers by itself but not the C++ library's:
# those the cross compiler of the windows build reports.
compiler=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))[0]["command"].split()[0])' \
    "$windows/compile_commands.json")
extra=(--extra-arg=--target=x86_64-w64-mingw32)
while read -r folder; do
    extra+=("--extra-arg=-isystem$folder")
done < <(echo | "$compiler" -xc++ -E -v - 2>&1 | sed -n 's|^ \(/.*/c++[^ ]*\)$|\1|p')
tidy "$windows" "${windowsFiles[@]}" || failed=1

if [ "$failed" = 0 ]; then
    echo "tidy: ${#nativeFiles[@]} files natively, ${#windowsFiles[@]} Win32 files clean"
    exit 0
fi
grep -E 'warning:|error:' -A 3 "$log" | head -n 120
echo "tidy: findings above" >&2
exit 1
