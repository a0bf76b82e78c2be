#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what clang-format makes of
# it (.clang-format); names the files and shows the first differences.
#   tools/check-format.sh          check
#   tools/check-format.sh --fix    reformat every file in place
set -euo pipefail
cd "$(dirname "$0")/.."

# Tracked and new files alike, never the build folders.
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | grep -v '^build/' | sort -u)

if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    echo "reformatted ${#files[@]} files"
    exit 0
fi

report=$(mktemp)
if clang-format --dry-run --Werror "${files[@]}" 2>"$report"; then
    rm -f "$report"
    echo "format: ${#files[@]} files clean"
    exit 0
fi
head -n 60 "$report"
echo "format: unformatted: $(grep -o '^[^:]*:[0-9]*:[0-9]*: error' "$report" | cut -d: -f1 | sort -u | tr '\n' ' ')" >&2
echo "run tools/check-format.sh --fix to reformat" >&2
rm -f "$report"
exit 1
