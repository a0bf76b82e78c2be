#!/usr/bin/env python3
"""Runs pgsave --json on a sample save and reads every line with Python's own
JSON parser: each line one object of the schema in docs/pgsave-json.md.

    check_pgsave_json.py PGSAVE MAKE_SAMPLE_SAVE
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

PGSAVE, MAKE_SAMPLE = sys.argv[1], sys.argv[2]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what, file=sys.stderr)


def run(args, status=0):
    """pgsave's output as objects, one per line, after checking the lines."""
    done = subprocess.run([PGSAVE] + args, capture_output=True)
    check(done.returncode == status, f"{args}: status {done.returncode}, wanted {status}: {done.stderr!r}")
    text = done.stdout.decode("utf-8")  # strict: the output must be UTF-8
    check(text.endswith("\n"), f"{args}: output ends in a newline")
    objects = []
    for line in text.splitlines():
        value = json.loads(line)
        check(isinstance(value, dict), f"{args}: {line} is an object")
        objects.append(value)
    return objects


def is_int(value):
    return isinstance(value, int) and not isinstance(value, bool)


def check_keys(value, keys, what):
    check(list(value.keys()) == keys, f"{what}: keys {list(value.keys())}, wanted {keys}")


def check_changes(report, path, written, backup, other_bytes=None):
    """other_bytes: the count that diff and restore give, None for the edits."""
    keys = ["save", "changes"] + ([] if other_bytes is None else ["otherBytes"]) + ["written", "backup"]
    check_keys(report, keys, "changes object")
    if other_bytes is not None:
        check(report["otherBytes"] == other_bytes, f"otherBytes is {other_bytes}")
    check(report["save"] == path, f"save {report['save']!r} is {path!r}")
    check(report["written"] is written, f"written is {written}")
    check(report["backup"] == backup, f"backup {report['backup']!r} is {backup!r}")
    for change in report["changes"]:
        check_keys(change, ["slot", "field", "old", "new"], "change")
        check(change["slot"] is None or is_int(change["slot"]), "slot is a number or null")
        check(isinstance(change["field"], str), "field is a string")
        check(is_int(change["old"]) and is_int(change["new"]) and change["old"] != change["new"], "old and new differ")
        check((change["slot"] is None) == (change["field"] in ("prestige", "turn")), "save-wide fields have no slot")
    return report["changes"]


def main():
    folder = tempfile.mkdtemp(prefix="pgsave-json-")
    try:
        save = os.path.join(folder, "GAME.SV1")
        subprocess.run([MAKE_SAMPLE, save], check=True, capture_output=True)
        original = open(save, "rb").read()

        [info] = run(["--json", "info", save])
        check_keys(info, ["save", "scenario", "turn", "turnLimit", "prestige", "activeUnits", "destroyedUnits",
                          "units"], "info")
        check(all(is_int(info[key]) for key in list(info)[1:7]), "info numbers are numbers")
        unit_keys = ["slot", "type", "name", "strength", "experience", "fuel", "ammo", "transport", "state"]
        for unit in info["units"]:
            check_keys(unit, unit_keys, "unit")
            check(unit["state"] == ("destroyed" if unit["strength"] == 0 else "active"), "state follows strength")
        check(sum(u["state"] == "active" for u in info["units"]) == info["activeUnits"], "active units counted")
        check(sum(u["state"] == "destroyed" for u in info["units"]) == info["destroyedUnits"], "destroyed counted")

        # A dry run lists, writes nothing; the real run lists the same and
        # writes; diff lists it again.
        [dry] = run(["--json", "--dry-run", "heal-10", save])
        listed = check_changes(dry, save, False, None)
        check(len(listed) > 0 and all(c["field"] == "strength" and c["new"] == 10 for c in listed), "heal-10 listed")
        check(open(save, "rb").read() == original and not os.path.exists(save + ".bak"), "a dry run writes nothing")
        [real] = run(["--json", "heal-10", save])
        check(check_changes(real, save, True, save + ".bak") == listed, "the run changes what the dry run listed")
        [diff] = run(["--json", "diff", save])
        check_keys(diff, ["save", "changes", "otherBytes", "written", "backup"], "diff")
        check(diff["changes"] == listed and diff["otherBytes"] == 0, "diff lists the same changes")

        slot = info["units"][0]["slot"]
        [assigned] = run(["--json", "set", save, "prestige=2000", f"{slot}.experience=500"])
        changes = check_changes(assigned, save, True, save + ".bak")
        check({"slot": None, "field": "prestige", "old": info["prestige"], "new": 2000} in changes, "prestige listed")
        [nothing] = run(["--json", "set", save, "prestige=2000"])
        check(check_changes(nothing, save, False, None) == [], "a value in place is no change")

        [back] = run(["--json", "--dry-run", "restore", save])
        check(check_changes(back, save, False, save + ".bak", 0) != [], "restore lists the way back")
        [back] = run(["--json", "restore", save])
        check_changes(back, save, True, save + ".bak", 0)
        check(open(save, "rb").read() == original, "restored")

        # A save that fails is an object too, and the others are done.
        missing = os.path.join(folder, "MISSING.SV1")
        failed, done = run(["--json", "refuel", missing, save], status=1)
        check_keys(failed, ["save", "error"], "error object")
        check(failed["save"] == missing and "cannot open saved game" in failed["error"], "the failure named")
        check_changes(done, save, True, save + ".bak")
        [refused] = run(["--json", "set", save, "1.strength=99"], status=1)
        check(refused["error"].startswith("1.strength=99: strength must be 1 to 15"), "a refused assignment")

        # A file name with a control byte, a quote and a byte that is no UTF-8.
        odd = os.path.join(os.fsencode(folder), b'GAME\x01"\xff\\.SV2')
        shutil.copyfile(save, odd)
        [odd_info] = run(["--json", "info", os.fsdecode(odd)])
        check(odd_info["save"] == odd.decode("utf-8", "replace"), f"odd name read back: {odd_info['save']!r}")
    finally:
        shutil.rmtree(folder)
    if failures:
        sys.exit(f"{len(failures)} checks failed")
    print("pgsave --json: every line parsed and checked")


main()
