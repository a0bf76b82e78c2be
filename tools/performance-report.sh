#!/usr/bin/env bash
# Measures and writes docs/performance.md in one go, every section of it: the
# benchmark program of the native build (an edit in memory beside the same
# edit on disk; validation and edits beside a copy, editFile beside the bare
# disk work, in wall-clock and CPU time); the release editor's size and
# imported DLLs; the start to a shown window under wine of the editor a player
# runs (made by pgsave make-editor from the download) beside the floor of its
# window (tools/perf/minimal_window.cpp: the same window and twelve themed
# controls without the editor's own work), with the working sets and DLLs at
# that moment and the editor's own start-up work phase by phase; the first
# run's search for the game, natively and under wine; and the units window on
# a full save.
#   tools/performance-report.sh
#   tools/performance-report.sh --no-startup   everything but the wine timing,
#       whose section is carried over from the current report with its date
#   tools/performance-report.sh --loaded       on a busy machine: the report
#       is written, every section and target marked as measured under load
# Timings are only worth keeping from a quiet machine: when the load average
# over the last minute is above 1.5 as it starts, the script measures nothing
# and writes nothing, unless --loaded.
# PG_NATIVE_BUILD_DIR and PG_RELEASE_BUILD_DIR override build/native and
# build/release; PG_STARTUP_RUNS (default 21) sets the timed starts per
# program, PG_BENCHMARK_REPETITIONS (default 9) the benchmark's repetitions.
#
# A new section: a measure_<what> function below that measures, adds the
# options that hand its figures to tools/perf/performance_report.py to
# report_args (or a --note saying why it could not), and is called at the
# end; the Python side gets a section function for those options.
set -euo pipefail
cd "$(dirname "$0")/.."

native=${PG_NATIVE_BUILD_DIR:-build/native}
release=${PG_RELEASE_BUILD_DIR:-build/release}
windows=${PG_WINDOWS_BUILD_DIR:-build/windows}
runs=${PG_STARTUP_RUNS:-21}
repetitions=${PG_BENCHMARK_REPETITIONS:-9}
phase_runs=11
jobs=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
report_args=(--repetitions "$repetitions" --cores "$jobs")
# What was found by hand about the units window stays in the new report.
if [ -f docs/performance.md ]; then
    cp docs/performance.md "$work/earlier-report.md"
    report_args+=(--earlier-report "$work/earlier-report.md")
fi
startup=yes
loaded=no
for option in "$@"; do
    case $option in
    --no-startup)
        startup=no
        cp docs/performance.md "$work/earlier.md"
        report_args+=(--earlier-startup "$work/earlier.md")
        ;;
    --loaded) loaded=yes ;;
    *)
        echo "usage: tools/performance-report.sh [--no-startup] [--loaded]" >&2
        exit 2
        ;;
    esac
done

# Other programs' turns on the cores land in every wall-clock figure.
load=$(cut -d' ' -f1 /proc/loadavg)
if awk -v load="$load" 'BEGIN { exit !(load > 1.5) }'; then
    if [ "$loaded" = no ]; then
        echo "tools/performance-report.sh: the load average over the last minute is $load (above 1.5): the" \
            "figures would measure the other work on this machine. Run it again when the machine is quiet, or" \
            "with --loaded to write a report marked as measured under load." >&2
        exit 1
    fi
    report_args+=(--loaded "$load")
fi

# A copy of the game's files as a player has them (not the stand-in set the
# development build carries): the game folder of the made editors and of the
# first run's search.
game="$work/cd"
python3 tools/make_standin_data.py --player "$game/DAT" >/dev/null

# Both builds first, and the start-up timing before the benchmarks, so that
# neither the compilers nor the benchmark program load the machine while the
# starts are timed (the load average of the report would show them too).
# The release preset as the download is built: without game data.
native_built=()
release_built=()
build() {
    echo "== building ($native, $release)"
    cmake --preset native -B "$native" >/dev/null
    local target
    for target in vorlitane_benchmarks game_search_timer pgsave; do
        if cmake --build "$native" -j "$jobs" --target "$target"; then
            native_built+=("$target")
        fi
    done
    cmake --preset release -B "$release" -DPG_WITHOUT_GAME_DATA=ON >/dev/null
    local targets=(vorlitane_editor game_search_timer)
    if [ "$startup" = yes ]; then
        targets+=(minimal_window window_timer startup_phases)
    fi
    if cmake --build "$release" -j "$jobs" --target "${targets[@]}"; then
        release_built=("${targets[@]}")
    fi
}

built() {
    local wanted=$1 target
    shift
    for target in "$@"; do
        [ "$target" = "$wanted" ] && return 0
    done
    return 1
}

# The editors a player's pgsave make-editor makes from the release programs,
# inside the release folder so that wine uses that folder's prefix.
made="$release/performance-report"
make_editors() {
    rm -rf "$made" && mkdir -p "$made"
    local program
    for program in app/vorlitane.exe tools/perf/startup_phases.exe; do
        [ -f "$release/$program" ] || continue
        "$native/cli/pgsave" make-editor "$game" "$made/$(basename "$program")" --from "$release/$program" \
            >/dev/null || return 1
    done
}

measure_exe() {
    local editor="$release/app/vorlitane.exe"
    report_args+=(--exe "$editor")
    [ -f "$made/vorlitane.exe" ] && report_args+=(--made-exe "$made/vorlitane.exe")
    x86_64-w64-mingw32-objdump -p "$editor" | sed -n 's/^[[:space:]]*DLL Name: //p' >"$work/dlls.txt"
    report_args+=(--dlls "$work/dlls.txt")
}

windows_path() { echo "Z:$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" | tr / '\\'; }

measure_startup() {
    echo "== start-up timing under wine ($release)"
    # Each run a fresh process: the first-time costs are the ones a start pays.
    phases() {
        local _
        for _ in $(seq "$phase_runs"); do
            (cd "$release" && "$OLDPWD/tools/wine-run.sh" "performance-report/startup_phases.exe") || return 1
        done
    }
    report_args+=(--load-before "$(cut -d' ' -f1-3 /proc/loadavg)")
    # From inside the release folder, so that wine uses that folder's prefix.
    # The timer's errors go into the report too: a failed start is named there.
    if (cd "$release" && "$OLDPWD/tools/wine-run.sh" tools/perf/window_timer.exe "$runs" \
        "$(windows_path performance-report/vorlitane.exe)" Vorlitane_PanzerGeneral_Editor_Class \
        "$(windows_path tools/perf/minimal_window.exe)" Vorlitane_Minimal_Window_Class) \
        >"$work/startup.txt" 2>"$work/startup-errors.txt" && phases >"$work/phases.txt"; then
        report_args+=(--startup "$work/startup.txt" --phases "$work/phases.txt")
        report_args+=(--load-after "$(cut -d' ' -f1-3 /proc/loadavg)")
        cat "$work/startup-errors.txt" >&2
    else
        cat "$work/startup-errors.txt" >&2
        local why
        why=$(grep -m 1 . "$work/startup-errors.txt" || echo "see the output of tools/performance-report.sh")
        report_args+=(--note "The start-up timing failed under wine: $why")
    fi
}

# The first run's search: natively for an editor unpacked into a folder in
# the game's folder, and under wine from a downloads folder, with the game on
# a drive that wine marks as a CD, in a copy of the release prefix (file by
# file links: the drives change only there).
measure_search() {
    echo "== the first run's search"
    mkdir -p "$work/PANZER/editor" && cp -r "$game/DAT" "$work/PANZER/DAT"
    if built game_search_timer "${native_built[@]}" && "$native/tools/perf/game_search_timer" \
        "$work/PANZER/editor/vorlitane.exe" "$runs" >"$work/search-native.txt"; then
        report_args+=(--search-native "$work/search-native.txt")
    fi
    if built game_search_timer "${release_built[@]}"; then
        (cd "$release" && "$OLDPWD/tools/wine-run.sh" cmd /c exit </dev/null >/dev/null 2>&1) || true
        cp -al "$release/wine-prefix" "$work/prefix"
        ln -sfn "$game" "$work/prefix/dosdevices/d:"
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
}

# The repetitions of all benchmarks in random order: on a shared machine a
# busy spell then spreads over every benchmark instead of falling on one.
measure_benchmarks() {
    echo "== benchmarks ($native)"
    if built vorlitane_benchmarks "${native_built[@]}" && "$native/benchmarks/vorlitane_benchmarks" \
        --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
        --benchmark_report_aggregates_only=true --benchmark_out="$work/benchmarks.json" \
        --benchmark_out_format=json; then
        report_args+=(--benchmarks "$work/benchmarks.json")
    fi
}

# The units window on a full save, which needs the tests' game data: the
# release preset leaves it out.
measure_units() {
    echo "== the units window under wine ($windows)"
    cmake --preset windows -B "$windows" >/dev/null
    if cmake --build "$windows" -j "$jobs" --target units_window_timer; then
        report_args+=(--load-units "$(cut -d' ' -f1-3 /proc/loadavg)")
        if (cd "$windows" && "$OLDPWD/tools/wine-run.sh" tools/perf/units_window_timer.exe "$runs" </dev/null) \
            >"$work/units.txt"; then
            report_args+=(--units "$work/units.txt")
        fi
    fi
}

build
if built vorlitane_editor "${release_built[@]}"; then
    if built pgsave "${native_built[@]}" && make_editors; then
        measure_exe
        if [ "$startup" = yes ]; then
            measure_startup
        fi
    else
        measure_exe
        report_args+=(--note "pgsave make-editor could not make the editors from the release programs.")
    fi
else
    report_args+=(--note "The release preset did not build the editor, the floor program or the timer.")
fi
measure_search
measure_units
measure_benchmarks

python3 tools/perf/performance_report.py "${report_args[@]}" >docs/performance.md
echo "== wrote docs/performance.md"
sed -n '/^## Targets/,$p' docs/performance.md
