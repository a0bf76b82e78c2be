#!/usr/bin/env bash
# Measures and writes docs/performance.md in one go: the benchmark program of
# the native build (an edit in memory beside the same edit on disk; validation
# and edits beside a copy, editFile beside the bare disk work), the release
# editor's size and imported DLLs, and its time to a shown window under wine
# beside a minimal Win32 program and beside the editor built without its
# manifest, with the working sets and DLLs at that moment and the editor's own
# start-up work phase by phase; and the first run's search for the game,
# natively and under wine.
#   tools/performance-report.sh
#   tools/performance-report.sh --no-startup   everything but the wine timing,
#       whose section is carried over from the current report with its date
# PG_NATIVE_BUILD_DIR and PG_RELEASE_BUILD_DIR override build/native and
# build/release; PG_STARTUP_RUNS (default 21) sets the timed starts per program.
set -euo pipefail
cd "$(dirname "$0")/.."

native=${PG_NATIVE_BUILD_DIR:-build/native}
release=${PG_RELEASE_BUILD_DIR:-build/release}
windows=${PG_WINDOWS_BUILD_DIR:-build/windows}
runs=${PG_STARTUP_RUNS:-21}
phase_runs=11
repetitions=5
jobs=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
report_args=(--repetitions "$repetitions")
startup=yes
if [ "${1:-}" = "--no-startup" ]; then
    startup=no
    cp docs/performance.md "$work/earlier.md"
    report_args+=(--earlier-startup "$work/earlier.md")
elif [ $# -gt 0 ]; then
    echo "usage: tools/performance-report.sh [--no-startup]" >&2
    exit 2
fi

# Both builds first, and the start-up timing before the benchmarks, so that
# neither the compilers nor the benchmark program load the machine while the
# starts are timed (the load average of the report would show them too).
echo "== building ($native, $release)"
cmake --preset native -B "$native" >/dev/null
benchmarks_built=no
if cmake --build "$native" -j "$jobs" --target vorlitane_benchmarks; then
    benchmarks_built=yes
fi
cmake --build "$native" -j "$jobs" --target game_search_timer || true

# With the stand-in set: an editor that carries game data shows its window at
# start, as a made one does; the downloaded one carries none (the area is
# reserved in both, so the size is the same).
cmake --preset release -B "$release" -DPG_WITHOUT_GAME_DATA=OFF >/dev/null
targets=(vorlitane_editor game_search_timer)
if [ "$startup" = yes ]; then
    targets+=(minimal_window window_timer editor_without_manifest startup_phases)
fi
if cmake --build "$release" -j "$jobs" --target "${targets[@]}"; then
    editor="$release/window/vorlitane.exe"
    report_args+=(--exe "$editor")
    x86_64-w64-mingw32-objdump -p "$editor" | sed -n 's/^[[:space:]]*DLL Name: //p' >"$work/dlls.txt"
    report_args+=(--dlls "$work/dlls.txt")

    if [ "$startup" = yes ]; then
        echo "== start-up timing under wine ($release)"
        windows_path() { echo "Z:$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" | tr / '\\'; }
        # Each run a fresh process: the first-time costs are the ones a start pays.
        phases() {
            for _ in $(seq "$phase_runs"); do
                (cd "$release" && "$OLDPWD/tools/wine-run.sh" tools/perf/startup_phases.exe) || return 1
            done
        }
        report_args+=(--cores "$(nproc)" --load-before "$(cut -d' ' -f1-3 /proc/loadavg)")
        # From inside the release folder, so that wine uses that folder's prefix.
        if (cd "$release" && "$OLDPWD/tools/wine-run.sh" tools/perf/window_timer.exe "$runs" \
            "$(windows_path window/vorlitane.exe)" Vorlitane_PanzerGeneral_Editor_Class \
            "$(windows_path tools/perf/minimal_window.exe)" Vorlitane_Minimal_Window_Class \
            "$(windows_path tools/perf/editor_without_manifest.exe)" Vorlitane_PanzerGeneral_Editor_Class) \
            >"$work/startup.txt" && phases >"$work/phases.txt"; then
            report_args+=(--startup "$work/startup.txt" --phases "$work/phases.txt")
            report_args+=(--load-after "$(cut -d' ' -f1-3 /proc/loadavg)")
        else
            report_args+=(--note "The start-up timing failed under wine; see the output of tools/performance-report.sh.")
        fi
    fi
else
    report_args+=(--note "The release preset did not build the editor, the minimal program or the timer.")
fi

# The first run's search: natively for an editor unpacked into a folder in
# the game's folder, and under wine from a downloads folder, with the game on
# a drive that wine marks as a CD, in a copy of the release prefix (file by
# file links: the drives change only there).
echo "== the first run's search"
python3 tools/make_standin_data.py --player "$work/cd/DAT" >/dev/null
mkdir -p "$work/PANZER/editor" && cp -r "$work/cd/DAT" "$work/PANZER/DAT"
if [ -x "$native/tools/perf/game_search_timer" ] && "$native/tools/perf/game_search_timer" \
    "$work/PANZER/editor/vorlitane.exe" "$runs" >"$work/search-native.txt"; then
    report_args+=(--search-native "$work/search-native.txt")
fi
if [ -f "$release/tools/perf/game_search_timer.exe" ]; then
    (cd "$release" && "$OLDPWD/tools/wine-run.sh" cmd /c exit </dev/null >/dev/null 2>&1) || true
    cp -al "$release/wine-prefix" "$work/prefix"
    ln -sfn "$work/cd" "$work/prefix/dosdevices/d:"
    mkdir -p "$work/prefix/drive_c/users/Public/Downloads/vorlitane"
    if (export WINEPREFIX=$work/prefix && cd "$release" &&
        "$OLDPWD/tools/wine-run.sh" reg add 'HKLM\Software\Wine\Drives' /v 'd:' /d cdrom /f </dev/null >/dev/null 2>&1 &&
        wineserver -k </dev/null >/dev/null 2>&1; wineserver -w </dev/null >/dev/null 2>&1
        "$OLDPWD/tools/wine-run.sh" tools/perf/game_search_timer.exe \
            'C:\users\Public\Downloads\vorlitane\vorlitane.exe' "$runs" </dev/null 2>/dev/null) \
        >"$work/search-wine.txt"; then
        report_args+=(--search-wine "$work/search-wine.txt")
    fi
    WINEPREFIX=$work/prefix wineserver -k </dev/null >/dev/null 2>&1 || true
fi

echo "== the units window under wine ($windows)"
# Its full save needs the tests' game data, which the release preset leaves out.
cmake --preset windows -B "$windows" >/dev/null
if cmake --build "$windows" -j "$jobs" --target units_window_timer; then
    report_args+=(--load-units "$(cut -d' ' -f1-3 /proc/loadavg)")
    if (cd "$windows" && "$OLDPWD/tools/wine-run.sh" tools/perf/units_window_timer.exe "$runs" </dev/null) \
        >"$work/units.txt"; then
        report_args+=(--units "$work/units.txt")
    fi
fi

echo "== benchmarks ($native)"
if [ "$benchmarks_built" = yes ] && "$native/benchmarks/vorlitane_benchmarks" --benchmark_repetitions="$repetitions" \
    --benchmark_report_aggregates_only=true --benchmark_out="$work/benchmarks.json" \
    --benchmark_out_format=json; then
    report_args+=(--benchmarks "$work/benchmarks.json")
fi

python3 tools/perf/performance_report.py "${report_args[@]}" >docs/performance.md
echo "== wrote docs/performance.md"
sed -n '/^## Targets/,$p' docs/performance.md
