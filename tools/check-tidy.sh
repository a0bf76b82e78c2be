#!/usr/bin/env bash
# clang-tidy with the project's .clang-tidy over the portable core and the
# shared texts, using the compile commands of the native build; fails on any finding.
#   tools/check-tidy.sh
# PG_TIDY_BUILD_DIR overrides the build folder (default build/native); it is
# configured here when it has no compile_commands.json yet.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${PG_TIDY_BUILD_DIR:-build/native}
if [ ! -f "$build/compile_commands.json" ]; then
    cmake --preset native -B "$build" >/dev/null
fi

# The core as it builds on Linux; the Win32 files need the Windows headers
# and are left to the compilers' warnings.
files=(base/*.cpp platform/posix_file_system.cpp platform/temporary_name.cpp edit/*.cpp report/*.cpp exe/*.cpp)
for file in savegame/*.cpp; do
    [[ $file == *_win32.cpp ]] || files+=("$file")
done

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet >"$log" 2>&1; then
    echo "tidy: ${#files[@]} files clean"
    exit 0
fi
grep -E 'warning:|error:' -A 3 "$log" | head -n 80
echo "tidy: findings above" >&2
exit 1
