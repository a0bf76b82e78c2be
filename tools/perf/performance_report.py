#!/usr/bin/env python3
"""Writes docs/performance.md from the measurements of tools/performance-report.sh.

Inputs (all but the first may be missing; the report then says what was not measured):
  --benchmarks FILE  JSON output of the benchmark program (repetitions with aggregates)
  --exe FILE         the release editor as downloaded
  --made-exe FILE    the editor pgsave make-editor made from it
  --dlls FILE        its imported DLLs, one per line
  --startup FILE     window_timer output (0 editor, 1 the floor: its window and controls alone):
                     "median_us <index> <median> <min> <max>", "memory <index> <peak working set> <working set>",
                     "modules <index> <count> <name> ..."
  --phases FILE      the lines of several startup_phases runs: "phase <name> <us>", "loaded_by_controls <name> ..."
  --cores N, --load-before "A B C", --load-after "A B C"  the machine and its load averages around the timing
  --earlier-report FILE   an earlier docs/performance.md whose hand-measured findings on the units window
                          are carried over as they are
  --earlier-startup FILE  an earlier docs/performance.md whose start-up section is carried over, marked with
                     its date, when --startup is not given
  --search-native FILE, --search-wine FILE  game_search_timer output, natively and under wine
  --repetitions N    how often each benchmark ran
  --note TEXT        why something was not measured (repeatable)
  --loaded LOAD      the run started at this load average (above 1.5): every section and target is marked
  --units FILE       units_window_timer output: "<name> <us> cpu <us>" or "<name> <median> <min> <max> cpu <us>"
  --load-units "A B C"  the load averages before the units window's timing
"""
import argparse
import datetime
import json
import os
import re
import sys

# DLLs that every Windows installation carries in System32.
WINDOWS_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "comdlg32.dll", "comctl32.dll", "advapi32.dll", "shell32.dll",
    "ole32.dll", "oleaut32.dll", "msvcrt.dll", "ucrtbase.dll", "ntdll.dll", "shlwapi.dll", "uxtheme.dll",
    "version.dll", "ws2_32.dll", "bcrypt.dll", "crypt32.dll", "imm32.dll", "winmm.dll",
}
SIZES = ("24202", "200000")
ONE_MIB = 1024 * 1024
UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def is_windows_dll(name):
    lower = name.lower()
    return lower in WINDOWS_DLLS or lower.startswith("api-ms-win-")


class measure:
    """One benchmark's medians over its repetitions: wall-clock and CPU time in ns, page faults per iteration,
    and the coefficient of variation of the wall-clock time (None when not reported)."""

    def __init__(self, real, cv=None, cpu=None, faults=None):
        self.real, self.cv, self.cpu, self.faults = real, cv, cpu, faults

    # The wall-clock median and its spread, as the tables read them.
    def __getitem__(self, index):
        return (self.real, self.cv)[index]


def load_medians(path):
    """run name -> measure."""
    with open(path) as f:
        data = json.load(f)
    medians, cvs = {}, {}
    for entry in data["benchmarks"]:
        name = entry.get("run_name", entry["name"])
        aggregate = entry.get("aggregate_name")
        unit = UNIT_NS[entry.get("time_unit", "ns")]
        if aggregate == "median":
            medians[name] = measure(entry["real_time"] * unit, cpu=entry["cpu_time"] * unit,
                                    faults=entry.get("faults"))
        elif aggregate == "cv":
            cvs[name] = entry["real_time"]
    for name, value in medians.items():
        value.cv = cvs.get(name)
    return medians, data.get("context", {})


def find(medians, prefix, size):
    for name, value in medians.items():
        if name == f"{prefix}/{size}" or name.startswith(f"{prefix}/{size}/"):
            return value
    return None


STARTUP_HEADING = "## Start to a shown window, under wine"
CARRIED_OVER = "> Not measured in this run: carried over from the report of "


def earlier_startup(path):
    """The start-up section of an earlier report, its lines after the heading, marked with the date it was
    measured; None when that report has none."""
    with open(path) as f:
        lines = f.read().split("\n")
    if STARTUP_HEADING not in lines:
        return None
    start = lines.index(STARTUP_HEADING) + 1
    end = next((i for i in range(start, len(lines)) if lines[i].startswith("## ")), len(lines))
    section = lines[start:end]
    while section and not section[0]:
        section.pop(0)
    if section and section[0].startswith(CARRIED_OVER):
        return section  # already marked with the run that measured it
    made = next((re.search(r" on (.+? UTC);", line) for line in lines if line.startswith("Made by")), None)
    date = made.group(1) if made else "an unknown date"
    return [f"{CARRIED_OVER}{date}.", ""] + section


UNITS_FINDINGS_HEADING = "### Where the opening's time goes"


def earlier_findings(path):
    """The hand-measured findings under the units window's section of an earlier report, heading included, for
    carrying over as they are; None when that report has none."""
    with open(path) as f:
        lines = f.read().split("\n")
    if UNITS_FINDINGS_HEADING not in lines:
        return None
    start = lines.index(UNITS_FINDINGS_HEADING)
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith(("## ", "### "))), len(lines))
    section = lines[start:end]
    while section and not section[-1]:
        section.pop()
    return section


STARTUP_LIMIT = 1.15
PROGRAMS = {0: "editor", 1: "floor: the editor's window and twelve controls alone"}
PHASES = [
    ("data_check", "Check of the built-in data (first `loadEquipment`: area found, directory checked, SHA-256 of "
                   "the 21252-byte equipment database compared)"),
    ("sha256", "of which the SHA-256 alone"),
    ("bare_window", "Register a class, create a window without controls"),
    ("first_controls", "The twelve controls, first time"),
    ("more_controls", "The same twelve controls again"),
    ("show", "`ShowWindow` + `UpdateWindow`"),
]


def median(values):
    values = sorted(values)
    middle = len(values) // 2
    return values[middle] if len(values) % 2 else (values[middle - 1] + values[middle]) / 2


def read_startup(path):
    """window_timer output: times, memory and modules by program index."""
    seen = {"times": {}, "memory": {}, "modules": {}}
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 5 and parts[0] == "median_us":
                seen["times"][int(parts[1])] = [float(x) for x in parts[2:]]
            elif len(parts) == 4 and parts[0] == "memory":
                seen["memory"][int(parts[1])] = [float(x) for x in parts[2:]]
            elif len(parts) >= 3 and parts[0] == "modules":
                # The program's own .exe differs by name only.
                seen["modules"][int(parts[1])] = [name for name in parts[3:] if not name.endswith(".exe")]
    return seen


def read_phases(path):
    """Median of each phase over the runs, the runs counted, and the DLLs the first controls loaded."""
    times, loaded, runs = {}, set(), 0
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3 and parts[0] == "phase":
                times.setdefault(parts[1], []).append(float(parts[2]))
                runs += parts[1] == "data_check"
            elif parts and parts[0] == "loaded_by_controls":
                loaded.update(name.lower() for name in parts[1:])
    return {name: median(values) for name, values in times.items()}, runs, sorted(loaded)


SEARCH_HEADING = "## The first run's search for the game"
SEARCH_LIMIT_MS = 1000.0
UNITS_HEADING = "## The units window on a full save"
UNITS_LIMIT_MS = 50
UNITS_RATIO = 1.2


def read_search(path):
    """The output of tools/perf/game_search_timer: drives, places, found, times."""
    found = {"drives": [], "places": [], "found": [], "times": None}
    timing = re.compile(r"first search: ([\d.]+) ms; then, over (\d+) runs: median ([\d.]+) ms, "
                        r"fastest ([\d.]+) ms, slowest ([\d.]+) ms")
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line.startswith("drive "):
                found["drives"].append(line[len("drive "):])
            elif line.startswith("place: "):
                found["places"].append(line[len("place: "):])
            elif line.startswith("found: "):
                found["found"].append(line[len("found: "):])
            elif m := timing.search(line):
                found["times"] = {"first": float(m.group(1)), "runs": int(m.group(2)), "median": float(m.group(3)),
                                  "fastest": float(m.group(4)), "slowest": float(m.group(5))}
    return found if found["times"] else None


UNITS_LINE = re.compile(r"^([A-Za-z][\w -]*?):? +([\d.]+)(?: +([\d.]+) +([\d.]+))? +cpu:? +([\d.]+)\s*$")


def read_units(path):
    """The output of tools/perf/units_window_timer, in microseconds, in its order: name -> {"median" (or the one
    time), "fastest", "slowest" (None for a single time), "cpu"}. Any line "<name> <us> cpu <us>" or
    "<name> <median> <fastest> <slowest> cpu <us>" is a figure, its name words joined by "_", so that a new measure
    of the timer shows up without a change here."""
    found = {}
    ratio = None
    with open(path) as f:
        for line in f:
            words = line.split()
            if len(words) >= 4 and words[0] == "ratio" and words[2] == "cpu":
                ratio = {"wall": float(words[1]), "cpu": float(words[3])}
                continue
            # "mean <us> call <us>" after the CPU time is for reading by hand.
            figure = re.sub(r" +mean +[\d.]+ +call +[\d.]+\s*$", "", line.strip())
            if m := UNITS_LINE.match(figure):
                found["_".join(re.split(r"[\s_-]+", m.group(1).lower()))] = {"median": float(m.group(2)),
                                     "fastest": float(m.group(3)) if m.group(3) else None,
                                     "slowest": float(m.group(4)) if m.group(4) else None,
                                     "cpu": float(m.group(5))}
    return (found, ratio) if found else None


# What the timer's words mean; a name made of other words is shown as it is. Its "empty" list holds one unit:
# a save without units is no save the window opens.
UNITS_WORDS = {"first": "first", "open": "opening", "opening": "opening", "refresh": "refresh after a write",
               "empty": "on a one-unit list", "full": "on 172 units"}


def units_label(name):
    words = name.split("_")
    label = " ".join(UNITS_WORDS.get(word, word) for word in words)
    if "open" in words and "first" not in words:
        label = label.replace("opening", "opening again", 1)
    return label


def units_judged(name):
    """The figures the 50 ms targets judge: every later opening and refresh, the first opening (which binds
    comctl32 and registers the class once per process) and an empty list's aside."""
    words = name.split("_")
    return "first" not in words and "empty" not in words and ("open" in words or "refresh" in words)


def write_units(out, targets, units, ratio, args):
    out.append("`tools/perf/units_window_timer.exe` (windows preset, the editor's manifest) starts the editor's main "
               "window in its own process and opens the units window on a save whose 172 slots all hold current "
               "units (game data from the tests' support, with 80 core and 92 auxiliary slots), timing with "
               "`QueryPerformanceCounter` from the call until the thread's queue is empty, the list drawn: the "
               "first opening (comctl32 bound, the class registered), each later opening of the closed window, "
               "and the list read again after an edit of the save (the edit itself not counted). \"CPU\" is the "
               "thread's own time (`GetThreadTimes`, 10 ms steps under wine), which other programs' turns on a "
               "loaded machine leave out. Each figure the timer prints is a row below; all are absolute times of this "
               "machine.")
    out.append("")
    if args.load_units:
        out.append(f"Load average (1, 5, 15 min) before the run: {args.load_units}; {args.cores or '?'} cores.")
        out.append("")
    out.append("| What | Median | Fastest | Slowest | CPU (median) |")
    out.append("|---|---|---|---|---|")
    for name, t in units.items():
        spread = (f"{t['fastest'] / 1000:.1f} ms | {t['slowest'] / 1000:.1f} ms" if t["fastest"] is not None
                  else " | ")
        out.append(f"| {units_label(name)} | {t['median'] / 1000:.1f} ms | {spread} | {t['cpu'] / 1000:.0f} ms |")
    out.append("")
    judged = [(name, t) for name, t in units.items() if units_judged(name)]
    over = [units_label(name) for name, t in judged if t["median"] / 1000 >= UNITS_LIMIT_MS]
    if judged:
        worst = max(t["median"] for _, t in judged) / 1000
        out.append(f"The slowest median of an opening or a refresh is **{worst:.1f} ms**, "
                   + (f"within the {UNITS_LIMIT_MS} ms target." if not over else
                      f"over the {UNITS_LIMIT_MS} ms target ({', '.join(over)}).")
                   + " The thread's own CPU time beside it says how much of the wall-clock time was the window's "
                   "own work.")
    for name, t in judged:
        targets.append((f"units window: {units_label(name)} under {UNITS_LIMIT_MS} ms (median, absolute)",
                        f"{t['median'] / 1000:.1f} ms", t["median"] / 1000 < UNITS_LIMIT_MS))
    if not judged:
        targets.append((f"units window: opening and refresh under {UNITS_LIMIT_MS} ms (median, absolute)",
                        "not measured", False))
    if ratio:
        out.append("")
        out.append(f"The full list against the one-unit list, opened in turn in the same run: {ratio['wall']:.2f} "
                   f"by the median wall time, {ratio['cpu']:.2f} by the mean CPU time.")
        targets.append((f"units window: opening on 172 units within {UNITS_RATIO} x the one-unit list (median, "
                        "ratio)", f"{ratio['wall']:.2f}", ratio["wall"] <= UNITS_RATIO))


def section_units(out, targets, args):
    out.append(UNITS_HEADING)
    out.append("")
    units = read_units(args.units) if args.units and os.path.exists(args.units) else None
    if units:
        write_units(out, targets, *units, args)
    else:
        out.append("Not measured: the units window's timer could not be built or run.")
        targets.append((f"units window: opening and refresh under {UNITS_LIMIT_MS} ms (median, absolute)",
                        "not measured", False))
    # What was found by hand about where the opening's time goes stays in the new report.
    if args.earlier_report and os.path.exists(args.earlier_report) and (
            findings := earlier_findings(args.earlier_report)):
        out.append("")
        out.extend(findings)


def write_search(out, targets, searches):
    out.append("`tools/perf/game_search_timer` runs the search of the editor's first run "
               "(`findGameFolders`, first_run/game_search.h) on the machine's own drives, as the editor at the "
               "given path would, and times it with `std::chrono::steady_clock`: the first search with the file "
               "system's caches as they were, then the median, fastest and slowest of the following runs.")
    out.append("")
    out.append("| Where | Drives | Places searched | Found | First search | Median | Fastest | Slowest |")
    out.append("|---|---|---|---|---|---|---|---|")
    slowest = 0.0
    for name, search in searches:
        t = search["times"]
        slowest = max(slowest, t["first"], t["slowest"])
        out.append(f"| {name} | {'; '.join(search['drives'])} | {len(search['places'])} | "
                   f"{', '.join(search['found']) or 'nothing'} | {t['first']:.1f} ms | {t['median']:.1f} ms | "
                   f"{t['fastest']:.1f} ms | {t['slowest']:.1f} ms |")
    out.append("")
    out.append(f"The slowest search took **{slowest:.0f} ms**, an absolute time of this machine: "
               + (f"{slowest / SEARCH_LIMIT_MS * 100:.0f}% of the one-second target."
                  if slowest < SEARCH_LIMIT_MS else
                  f"{slowest / SEARCH_LIMIT_MS:.1f} times the one-second target.")
               + " The search stays shallow (a few named folders per drive, never a walk through a disk), so its "
               "cost does not grow with what else the disks hold; under wine drive Z: is the whole Linux tree and "
               "costs one listing of `/`.")
    targets.append((f"first run's search under {SEARCH_LIMIT_MS / 1000:.0f} s (slowest run, absolute)",
                    f"{slowest:.0f} ms", slowest < SEARCH_LIMIT_MS))


def mib(size):
    return f"{size / ONE_MIB:.1f} MiB"


def write_startup(out, targets, startup, args):
    times, memory, modules = startup["times"], startup["memory"], startup["modules"]
    out.append("The editor timed is the one a player runs: made by `pgsave make-editor` from the release "
               "preset's `vorlitane.exe`, the download, which carries no game data, with a generated copy of the "
               "game's files (`tools/make_standin_data.py --player`) as the game folder. The phase timer below is "
               "made from the same preset and files the same way.")
    out.append("")
    out.append("`window_timer.exe` (`tools/perf/`) starts each program with `CreateProcessW` and polls "
               "`FindWindowW` for a visible window of its class, timing with `QueryPerformanceCounter`; it "
               "alternates the programs run by run, after one untimed run of each: the editor and its floor "
               "(`tools/perf/minimal_window.cpp`: a window of the editor's style and size holding the "
               "editor's twelve controls, made by the editor's own `createControls`, with the editor's manifest, "
               "so the same themed common controls; built by the same preset; no game data checked, no commands). "
               "The floor is what any program pays to show that window; the editor's time over it is the editor's "
               "own work. "
               "Once the shown window's program waits for input (`WaitForInputIdle`), it reads the process's "
               "working set and its peak (`GetProcessMemoryInfo`) and, in the untimed run, the DLLs it has loaded "
               "(`EnumProcessModulesEx`). Wine runs headless (null display "
               "driver), so this compares the programs' own start-up work, not drawing on a real screen.")
    out.append("")
    if args.load_before or args.load_after:
        load = [f"{value} {when}" for value, when in ((args.load_before, "before"), (args.load_after, "after"))
                if value]
        cores = args.cores or 0
        first = float(args.load_before.split()[0]) if args.load_before else 0.0
        busy = cores and first >= 0.5 * cores
        out.append(f"Load average (1, 5, 15 minutes) {' and '.join(load)} the timing, on {cores or '?'} cores"
                   + (": the machine was busy with other work, so single times scatter widely; the medians of "
                      "alternating runs are what to compare." if busy else "."))
        out.append("")
    out.append("| Program | Median | Fastest | Slowest | Peak working set | Working set |")
    out.append("|---|---|---|---|---|---|")
    for index, name in PROGRAMS.items():
        if index not in times:
            continue
        median_us, fastest, slowest = times[index]
        peak, current = memory.get(index, [0, 0])
        out.append(f"| {name} | {median_us / 1000:.0f} ms | {fastest / 1000:.0f} ms | {slowest / 1000:.0f} ms | "
                   f"{mib(peak) if peak else 'not measured'} | {mib(current) if current else 'not measured'} |")
    out.append("")
    editor, floor = times[0][0], times[1][0]
    ratio = editor / floor
    out.append(f"Ratio of the medians, editor to its floor: **{ratio:.2f}** (target: at most {STARTUP_LIMIT}); "
               f"the editor's own work adds {(editor - floor) / 1000:.0f} ms to the floor's median "
               f"{floor / 1000:.0f} ms." if editor >= floor else
               f"Ratio of the medians, editor to its floor: **{ratio:.2f}** (target: at most {STARTUP_LIMIT}): "
               "the editor's own work is lost in the scatter of the starts.")
    targets.append((f"start to a shown window: at most {STARTUP_LIMIT} × the floor (ratio)", f"{ratio:.2f}",
                    ratio <= STARTUP_LIMIT))
    if 0 in modules and 1 in modules:
        out.append("")
        out.append(f"DLLs loaded once the window is shown: floor {len(modules[1])}, editor {len(modules[0])}.")
        out.append("")
        extra = sorted(set(modules[0]) - set(modules[1]))
        out.append("- The editor's beyond the floor's: " + (", ".join(extra) if extra else "none") + ".")
        fewer = sorted(set(modules[1]) - set(modules[0]))
        if fewer:
            out.append("- The floor's beyond the editor's: " + ", ".join(fewer) + ".")
    if args.phases and os.path.exists(args.phases):
        phases, runs, loaded = read_phases(args.phases)
        out.append("")
        out.append("The editor's own work before the window shows, phase by phase (`tools/perf/startup_phases.cpp`: "
                   "the editor's code and manifest with the game's files in its data area, a fresh process each "
                   f"run; medians of {runs} runs):")
        out.append("")
        out.append("| Phase | Median |")
        out.append("|---|---|")
        for key, label in PHASES:
            if key in phases:
                out.append(f"| {label} | {phases[key] / 1000:.2f} ms |")
        out.append("")
        out.append("DLLs that the first controls loaded: " + (", ".join(loaded) if loaded else "none") + ".")
        if "first_controls" in phases and "more_controls" in phases:
            out.append("")
            out.append("The bare window, the controls and the show are what the floor pays too. The first twelve "
                       "controls cost "
                       f"{(phases['first_controls'] - phases['more_controls']) / 1000:.0f} ms more than the same "
                       "twelve again: the one-time loading and set-up of the common controls.")
        if "data_check" in phases:
            out.append("")
            out.append(f"The data check takes {phases['data_check'] / editor * 100:.1f}% of the editor's median start"
                       + (f", the SHA-256 in it {phases['sha256'] / editor * 100:.2f}%" if "sha256" in phases else "")
                       + ".")


def fmt_percent(ratio):
    return f"{ratio * 100:.2f}%" if ratio >= 0.001 else f"{ratio * 100:.3f}%"


def fmt_time(ns):
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.2f} µs"
    return f"{ns:.0f} ns"


EDIT_LIMIT = 1.1


def section_edit(out, targets, args):
    out.append("## An edit in memory beside the same edit on disk")
    out.append("")
    if not (args.benchmarks and os.path.exists(args.benchmarks)):
        out.append("Not measured: the benchmark program did not run.")
        targets.append(("benchmarks", "not measured", False))
        return
    medians, context = load_medians(args.benchmarks)
    out.append("From the benchmark program (`benchmarks/`, native build), each benchmark repeated "
               f"{args.repetitions} times, the repetitions of all benchmarks in random order so that a busy "
               "spell of the machine does not fall on one of them alone; medians of wall-clock time. The saves "
               "have all 172 unit slots current and occupied, the largest unit table there is, so validation and "
               "edits do their most work; 24202 bytes is the smallest accepted save, 200000 a large one. Both "
               "measures alternate the same two edits, heal to 10 and heal to the experience maximum, each of "
               "which changes every unit.")
    load = context.get("load_avg")
    out.append("")
    out.append(f"Machine: {context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz"
               + (f", load average {', '.join(f'{x:.2f}' for x in load)} at the start" if load else "") + ".")
    out.append("")
    out.append("What a player waits for is the edit on disk: `editFile` end to end reads the save, validates "
               "and edits it in memory (`transformSave`), writes the backup the first time, and replaces the "
               "save through a flushed temporary file. The in-memory part should be lost in that.")
    out.append("")
    out.append("| Save size | In memory: `transformSave` | On disk: `editFile` | Share | Target |")
    out.append("|---|---|---|---|---|")
    for size in SIZES:
        memory = find(medians, "transformSave", size)
        disk = find(medians, "editFile", size)
        target = f"`transformSave` below 1% of `editFile`, {size} bytes"
        if memory is None or disk is None:
            out.append(f"| {size} | not measured | not measured | | below 1% |")
            targets.append((target, "not measured", False))
            continue
        share = memory[0] / disk[0]
        spread = f" (cv {disk[1] * 100:.0f}%)" if disk[1] is not None else ""
        out.append(f"| {size} | {fmt_time(memory[0])} | {fmt_time(disk[0])}{spread} | **{fmt_percent(share)}** | "
                   "below 1% |")
        targets.append((target, fmt_percent(share), share < 0.01))
    out.append("")

    out.append("### Beside their baselines")
    out.append("")
    in_memory = [m[0] for m in (find(medians, n, size) for n in ("validateSave", "transformSave") for size in SIZES)
                 if m is not None]
    on_disk = [m[0] for m in (find(medians, "editFile", size) for size in SIZES) if m is not None]
    comparison = ""
    if in_memory and on_disk:
        share = max(in_memory) / min(on_disk)
        comparison = (f" The in-memory ratios are information only: the slowest in-memory measure, "
                      f"{fmt_time(max(in_memory))}, is {fmt_percent(share)} of the fastest edit on disk, "
                      f"{fmt_time(min(on_disk))}"
                      + (", nothing a player notices." if share < 0.01 else "."))
    out.append("Each measure beside the least work it cannot avoid." + comparison)
    out.append("")
    out.append("| Measure | Save size | Time | Baseline | Baseline time | Ratio | Target |")
    out.append("|---|---|---|---|---|---|---|")
    rows = [
        ("`validateSave`", "validateSave", "plain copy of the save", "copySave", None),
        ("`transformSave` (heal)", "transformSave", "plain copy of the save", "copySave", None),
        ("`editFile` (heal, real files)", "editFile", BARE_REPLACEMENT, "writeFlushRename", EDIT_LIMIT),
    ]
    for label, name, baseline_label, baseline, limit in rows:
        target_text = "none" if limit is None else f"at most {limit}"
        for size in SIZES:
            measured = find(medians, name, size)
            base = find(medians, baseline, size)
            target = f"{label}, {size} bytes: {target_text} × {baseline_label}"
            if measured is None or base is None:
                out.append(f"| {label} | {size} | not measured | {baseline_label} | | | {target_text} |")
                if limit is not None:
                    targets.append((target, "not measured", False))
                continue
            ratio = measured[0] / base[0]
            noise = ""
            if measured[1] is not None and base[1] is not None and name == "editFile":
                noise = f" (spread: cv {measured[1] * 100:.0f}% and {base[1] * 100:.0f}%)"
            out.append(f"| {label} | {size} | {fmt_time(measured[0])} | {baseline_label} | "
                       f"{fmt_time(base[0])} | **{ratio:.2f}**{noise} | {target_text} |")
            if limit is not None:
                targets.append((target, f"{ratio:.2f}", ratio <= limit))
    out.append("")
    out.append("How to read the in-memory ratios: a copy is one streaming `memcpy`, while validation visits "
               "all 172 records, 98 bytes apart, and builds a 172-entry unit list, and `transformSave` is "
               "validation plus a copy plus the edit of every record. On the smallest save that fixed work "
               "weighs as much as the copy or more; on a large save the copy dominates. Saves with fewer "
               "units cost proportionally less.")
    out.append("")
    out.append("The disk figures are dominated by the two flushes to stable storage (file and folder), "
               "whose time varies with the disk and with whatever else writes to it; the spread (coefficient "
               "of variation, cv, over the repetitions) shows how far to trust them. The baseline flushes the "
               "folder after its rename, as `editFile` does.")
    out.append("")
    write_edit_cpu(out, medians)


BARE_REPLACEMENT = "write + flush + rename of a temporary file + folder flush"


def write_edit_cpu(out, medians):
    out.append("### The CPU time an edit adds")
    out.append("")
    out.append("The same runs' CPU time, which the flushes' waiting does not blur, and the page faults per edit "
               "(the benchmark's `faults` column): a fault is a page of memory the system maps and zeroes "
               "afresh.")
    out.append("")
    out.append("| Save size | `editFile` CPU | Baseline CPU | Difference | Page faults per edit: `editFile` / "
               "baseline |")
    out.append("|---|---|---|---|---|")
    for size in SIZES:
        edit = find(medians, "editFile", size)
        base = find(medians, "writeFlushRename", size)
        if edit is None or base is None or edit.cpu is None or base.cpu is None:
            out.append(f"| {size} | not measured | not measured | | |")
            continue
        faults = (f"{edit.faults:.0f} / {base.faults:.0f}" if edit.faults is not None and base.faults is not None
                  else "not measured")
        out.append(f"| {size} | {fmt_time(edit.cpu)} | {fmt_time(base.cpu)} | {fmt_time(edit.cpu - base.cpu)} | "
                   f"{faults} |")
    out.append("")
    out.append("Beyond the baseline's work an edit takes the folder lock, follows links, reads the save, "
               "validates and edits it, checks for a backup, and reads the save once more before the rename to "
               "compare it with what was read (a save the game rewrote meanwhile is not replaced). That second "
               "read compares chunk by chunk on the stack, without a copy of the save. The save as read and its "
               "edited copy, one save-sized buffer each, are kept for the next edit (edit/save_buffers.h): freed "
               "after every edit, glibc gave the memory back to the system and the next edit took fresh pages, "
               "about 65 page faults per edit of the 200000-byte save and most of what it added in CPU time.")


def section_exe(out, targets, args):
    out.append("## The release executable")
    out.append("")
    if not (args.exe and os.path.exists(args.exe)):
        out.append("Not measured: the release editor was not built.")
        targets.append(("release .exe under 1 MiB (absolute)", "not measured", False))
        targets.append(("no DLL beyond Windows' own", "not measured", False))
        return
    size = os.path.getsize(args.exe)
    out.append(f"`{os.path.basename(args.exe)}` as downloaded (release preset, MinSizeRel, static runtime, "
               f"stripped, no game data): **{size} bytes** ({size / 1024:.0f} KiB); target under 1 MiB "
               f"({ONE_MIB} bytes).")
    if args.made_exe and os.path.exists(args.made_exe):
        made = os.path.getsize(args.made_exe)
        out.append("")
        out.append(f"The editor that `pgsave make-editor` makes from it carries the game's files in the area the "
                   f"download reserves: {made} bytes" + (", the same size." if made == size else "."))
        size = max(size, made)
    targets.append(("release .exe under 1 MiB (absolute)", f"{size} bytes", size < ONE_MIB))
    out.append("")
    dlls = []
    if args.dlls and os.path.exists(args.dlls):
        with open(args.dlls) as f:
            dlls = [line.strip() for line in f if line.strip()]
    if not dlls:
        out.append("Imported DLLs: not measured.")
        targets.append(("no DLL beyond Windows' own", "not measured", False))
        return
    foreign = [d for d in dlls if not is_windows_dll(d)]
    out.append("Imported DLLs (`x86_64-w64-mingw32-objdump -p`):")
    out.append("")
    for dll in dlls:
        out.append(f"- {dll}" + ("" if is_windows_dll(dll) else " — **not part of Windows**"))
    targets.append(("no DLL beyond Windows' own", "none" if not foreign else ", ".join(foreign), not foreign))
    out.append("")
    imported = any(d.lower() == "comdlg32.dll" for d in dlls)
    out.append("The file dialog's comdlg32.dll is "
               + ("among them, though the editor means to bind it by name at the first Browse, so that it and the "
                  "libraries it pulls in load only when a save is chosen." if imported else
                  "not among them: the editor binds it by name at the first Browse, so that it and the libraries "
                  "it pulls in load only when a save is chosen."))
    targets.append(("comdlg32.dll not imported (bound at the first Browse)",
                    "imported" if imported else "not imported", not imported))


def section_startup(out, targets, args):
    out.append(STARTUP_HEADING)
    out.append("")
    startup = read_startup(args.startup) if args.startup and os.path.exists(args.startup) else None
    if startup and all(i in startup["times"] for i in (0, 1)):
        write_startup(out, targets, startup, args)
    elif earlier := (args.earlier_startup and os.path.exists(args.earlier_startup)
                     and earlier_startup(args.earlier_startup)):
        out.extend(earlier)
        while out and not out[-1]:
            out.pop()
    else:
        out.append("Not measured: the release editor or the timer could not be built or run.")
        targets.append((f"start to a shown window: at most {STARTUP_LIMIT} × the floor (ratio)", "not measured",
                        False))


def section_search(out, targets, args):
    out.append(SEARCH_HEADING)
    out.append("")
    searches = []
    for name, path in (("native (Linux)", args.search_native), ("under wine", args.search_wine)):
        search = read_search(path) if path and os.path.exists(path) else None
        if search:
            searches.append((name, search))
    if searches:
        write_search(out, targets, searches)
    else:
        out.append("Not measured: the search timer could not be built or run.")
        targets.append((f"first run's search under {SEARCH_LIMIT_MS / 1000:.0f} s (slowest run, absolute)",
                        "not measured", False))


# The report's sections in order. A new one is a function (out, targets, args) that appends its lines, from
# its heading on, and its targets; its inputs are options of its own, which tools/performance-report.sh
# passes when it has measured them.
SECTIONS = [section_edit, section_exe, section_startup, section_search, section_units]


def loaded_mark(load):
    return (f"> **Measured under load** (load average {load} over the last minute, above 1.5): every figure here "
            "counts other programs' work too. Not a report to keep; run tools/performance-report.sh again on a "
            "quiet machine.")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--benchmarks")
    parser.add_argument("--exe")
    parser.add_argument("--made-exe")
    parser.add_argument("--dlls")
    parser.add_argument("--startup")
    parser.add_argument("--earlier-startup")
    parser.add_argument("--earlier-report")
    parser.add_argument("--phases")
    parser.add_argument("--cores", type=int)
    parser.add_argument("--load-before")
    parser.add_argument("--load-after")
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--note", action="append", default=[])
    parser.add_argument("--search-native")
    parser.add_argument("--search-wine")
    parser.add_argument("--units")
    parser.add_argument("--load-units")
    parser.add_argument("--loaded", help="the load average the run started at, when above 1.5")
    args = parser.parse_args()

    out = []
    targets = []  # (target, measured, met)
    out.append("# Performance")
    out.append("")
    out.append("Made by `tools/performance-report.sh` on "
               f"{datetime.datetime.now(datetime.timezone.utc).strftime('%Y-%m-%d %H:%M UTC')}; run it again to "
               "refresh this file: it measures and writes every section. Two kinds of figure: ratios to a baseline "
               "measured in the same run on the same machine (an edit beside the bare disk work, the editor's "
               "start beside its floor), which carry over between machines better than times would; and absolute "
               "figures (the executable's size, the first run's search, the units window), which hold for this "
               "machine at the load each section gives.")
    out.append("")
    if args.loaded is not None:
        out.append(loaded_mark(args.loaded))
        out.append("")
    for section in SECTIONS:
        first = len(out)
        section(out, targets, args)
        if args.loaded is not None:
            # Under the section's heading, before its first figure.
            out[first + 1:first + 1] = ["", loaded_mark(args.loaded)]
        out.append("")

    for note in args.note:
        out.append(f"> {note}")
        out.append("")

    out.append("## Targets")
    out.append("")
    out.append("| Target | Measured | Met |")
    out.append("|---|---|---|")
    for target, measured, met in targets:
        judged = "yes" if met else "**no**"
        if args.loaded is not None:
            judged = f"not judged (load {args.loaded}): {judged}"
        out.append(f"| {target} | {measured} | {judged} |")
    out.append("")
    sys.stdout.write("\n".join(out))


if __name__ == "__main__":
    main()
