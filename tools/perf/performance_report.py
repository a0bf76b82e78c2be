#!/usr/bin/env python3
"""Writes docs/performance.md from the measurements of tools/performance-report.sh.

Inputs (all but the first may be missing; the report then says what was not measured):
  --benchmarks FILE  JSON output of the benchmark program (repetitions with aggregates)
  --exe FILE         the release editor
  --dlls FILE        its imported DLLs, one per line
  --startup FILE     window_timer output: "median_us <index> <median> <min> <max>" (0 editor, 1 minimal program)
  --repetitions N    how often each benchmark ran
  --note TEXT        why something was not measured (repeatable)
"""
import argparse
import datetime
import json
import os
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


def load_medians(path):
    """run name -> (median real time in ns, coefficient of variation or None)."""
    with open(path) as f:
        data = json.load(f)
    medians, cvs = {}, {}
    for entry in data["benchmarks"]:
        name = entry.get("run_name", entry["name"])
        aggregate = entry.get("aggregate_name")
        if aggregate == "median":
            medians[name] = entry["real_time"] * UNIT_NS[entry.get("time_unit", "ns")]
        elif aggregate == "cv":
            cvs[name] = entry["real_time"]
    return {name: (value, cvs.get(name)) for name, value in medians.items()}, data.get("context", {})


def find(medians, prefix, size):
    for name, value in medians.items():
        if name == f"{prefix}/{size}" or name.startswith(f"{prefix}/{size}/"):
            return value
    return None


def fmt_time(ns):
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.2f} µs"
    return f"{ns:.0f} ns"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--benchmarks")
    parser.add_argument("--exe")
    parser.add_argument("--dlls")
    parser.add_argument("--startup")
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--note", action="append", default=[])
    args = parser.parse_args()

    out = []
    targets = []  # (target, measured, met)
    out.append("# Performance")
    out.append("")
    out.append("Made by `tools/performance-report.sh` on "
               f"{datetime.datetime.now(datetime.timezone.utc).strftime('%Y-%m-%d %H:%M UTC')}; run it again to "
               "refresh this file. Every figure is a ratio to a baseline measured in the same run on the same "
               "machine, so the figures carry over between machines better than times would.")
    out.append("")

    out.append("## Validation and edits beside a plain copy; editFile beside the bare disk work")
    out.append("")
    if args.benchmarks and os.path.exists(args.benchmarks):
        medians, context = load_medians(args.benchmarks)
        out.append("From the benchmark program (`benchmarks/`, native build), each benchmark repeated "
                   f"{args.repetitions} times; "
                   "medians of wall-clock time. The saves have all 172 unit slots current and occupied, the "
                   "largest unit list there is, so validation and edits do their most work; 24202 bytes is the "
                   "smallest accepted save, 200000 a large one.")
        load = context.get("load_avg")
        out.append("")
        out.append(f"Machine: {context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz"
                   + (f", load average {', '.join(f'{x:.2f}' for x in load)} at the start" if load else "") + ".")
        out.append("")
        out.append("| Measure | Save size | Time | Baseline | Baseline time | Ratio | Target |")
        out.append("|---|---|---|---|---|---|---|")
        rows = [
            ("`validateSave`", "validateSave", "plain copy of the save", "copySave", 1.0, "below 1"),
            ("`transformSave` (heal to 10)", "transformSave", "plain copy of the save", "copySave", 2.0,
             "at most 2"),
            ("`editFile` (heal, real files)", "editFile", "write + flush + rename of a temporary file",
             "writeFlushRename", 1.2, "at most 1.2"),
        ]
        for label, name, baseline_label, baseline, limit, target_text in rows:
            for size in SIZES:
                measured = find(medians, name, size)
                base = find(medians, baseline, size)
                if measured is None or base is None:
                    out.append(f"| {label} | {size} | not measured | {baseline_label} | | | {target_text} |")
                    targets.append((f"{label}, {size} bytes: {target_text} × {baseline_label}", "not measured",
                                    False))
                    continue
                ratio = measured[0] / base[0]
                met = ratio < limit if limit == 1.0 else ratio <= limit
                noise = ""
                if measured[1] is not None and base[1] is not None and name == "editFile":
                    noise = f" (spread: cv {measured[1] * 100:.0f}% and {base[1] * 100:.0f}%)"
                out.append(f"| {label} | {size} | {fmt_time(measured[0])} | {baseline_label} | "
                           f"{fmt_time(base[0])} | **{ratio:.2f}**{noise} | {target_text} |")
                targets.append((f"{label}, {size} bytes: {target_text} × {baseline_label}", f"{ratio:.2f}", met))
        out.append("")
        out.append("How to read the in-memory ratios: a copy is one streaming `memcpy`, while validation visits "
                   "all 172 records, 98 bytes apart, and builds a 172-entry unit list, and `transformSave` is "
                   "validation plus a copy plus the edit of every record. On the smallest save that fixed work "
                   "weighs as much as the copy or more; on a large save the copy dominates. Saves with fewer "
                   "units cost proportionally less.")
        out.append("")
        out.append("The disk figures are dominated by the two flushes to stable storage (file and folder), "
                   "whose time varies with the disk and with whatever else writes to it; the spread (coefficient "
                   "of variation over the repetitions) shows how far to trust their ratio.")
    else:
        out.append("Not measured: the benchmark program did not run.")
        targets.append(("benchmarks", "not measured", False))
    out.append("")

    out.append("## The release executable")
    out.append("")
    if args.exe and os.path.exists(args.exe):
        size = os.path.getsize(args.exe)
        met_size = size < ONE_MIB
        out.append(f"`{os.path.basename(args.exe)}` (release preset, MinSizeRel, static runtime, stripped): "
                   f"**{size} bytes** ({size / 1024:.0f} KiB); target under 1 MiB ({ONE_MIB} bytes).")
        targets.append(("release .exe under 1 MiB", f"{size} bytes", met_size))
        out.append("")
        dlls = []
        if args.dlls and os.path.exists(args.dlls):
            with open(args.dlls) as f:
                dlls = [line.strip() for line in f if line.strip()]
        if dlls:
            foreign = [d for d in dlls if not is_windows_dll(d)]
            out.append("Imported DLLs (`x86_64-w64-mingw32-objdump -p`):")
            out.append("")
            for dll in dlls:
                out.append(f"- {dll}" + ("" if is_windows_dll(dll) else " — **not part of Windows**"))
            targets.append(("no DLL beyond Windows' own", "none" if not foreign else ", ".join(foreign),
                            not foreign))
        else:
            out.append("Imported DLLs: not measured.")
            targets.append(("no DLL beyond Windows' own", "not measured", False))
    else:
        out.append("Not measured: the release editor was not built.")
        targets.append(("release .exe under 1 MiB", "not measured", False))
        targets.append(("no DLL beyond Windows' own", "not measured", False))
    out.append("")

    out.append("## Start to a shown window, under wine")
    out.append("")
    startup = {}
    if args.startup and os.path.exists(args.startup):
        with open(args.startup) as f:
            for line in f:
                parts = line.split()
                if len(parts) == 5 and parts[0] == "median_us":
                    startup[int(parts[1])] = [float(x) for x in parts[2:]]
    if 0 in startup and 1 in startup:
        editor, minimal = startup[0], startup[1]
        ratio = editor[0] / minimal[0]
        out.append("`window_timer.exe` (`tools/perf/`) starts each program with `CreateProcessW` and polls "
                   "`FindWindowW` for a visible window of its class, timing with `QueryPerformanceCounter`; it "
                   "alternates the editor and a minimal Win32 program (`tools/perf/minimal_window.cpp`: register "
                   "a class, create, show, message loop) built by the same release preset, after one untimed run "
                   "of each. Wine runs headless (null display driver), so this compares the programs' own start-up "
                   "work, not drawing on a real screen.")
        out.append("")
        out.append("| Program | Median | Fastest | Slowest |")
        out.append("|---|---|---|---|")
        out.append(f"| editor | {editor[0] / 1000:.0f} ms | {editor[1] / 1000:.0f} ms | {editor[2] / 1000:.0f} ms |")
        out.append(f"| minimal window | {minimal[0] / 1000:.0f} ms | {minimal[1] / 1000:.0f} ms | "
                   f"{minimal[2] / 1000:.0f} ms |")
        out.append("")
        out.append(f"Ratio of the medians, editor to minimal program: **{ratio:.2f}**.")
    else:
        out.append("Not measured: the release editor or the timer could not be built or run.")
    out.append("")

    for note in args.note:
        out.append(f"> {note}")
        out.append("")

    out.append("## Targets")
    out.append("")
    out.append("| Target | Measured | Met |")
    out.append("|---|---|---|")
    for target, measured, met in targets:
        out.append(f"| {target} | {measured} | {'yes' if met else '**no**'} |")
    out.append("")
    sys.stdout.write("\n".join(out))


if __name__ == "__main__":
    main()
