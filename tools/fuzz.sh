#!/usr/bin/env bash
# Builds the fuzz preset and runs each fuzz target for the given number of
# seconds (default 60) on a copy of the committed seed corpus, so that the
# corpus in the repository never grows by itself. A finding stops the run,
# leaves the input as crash-* (or leak-*, timeout-*) in the target's run folder
# and makes this script fail.
#   tools/fuzz.sh [seconds]
# PG_FUZZ_BUILD_DIR overrides the build folder (default build/fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=${PG_FUZZ_BUILD_DIR:-build/fuzz}
targets=(fuzz_validate_save fuzz_transform_save fuzz_data_area fuzz_editor_exe)

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
build=$(cd "$build" && pwd)

for target in "${targets[@]}"; do
    run="$build/fuzz-runs/$target"
    rm -rf "$run"
    mkdir -p "$run"
    cp -r "fuzz/corpus/$target" "$run/corpus"
    echo "== $target: ${seconds}s"
    # Inputs describe saves compactly (fuzz/save_description.h): 4 KiB is room
    # for the whole unit table and many patches, and twice the small editors
    # that seed fuzz_editor_exe.
    (cd "$run" && "$build/fuzz/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
        -print_final_stats=1 corpus >log.txt 2>&1) || {
        tail -n 40 "$run/log.txt"
        echo "$target: finding, see $run" >&2
        exit 1
    }
    grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec)' "$run/log.txt" | sed "s/^/  /"
done
