#!/usr/bin/env python3
"""Makes one game data folder per case of the configure check, from the
stand-in set: flat folders with lower-case names, as the game's DOS folder has
them, each with one fault (or, for the accepted cases, with boundary values).

Usage: make_game_data_cases.py <data folder> <output folder>
"""

import os
import shutil
import sys


def standin_files(data):
    files = {"panzequp.eqp": open(os.path.join(data, "PANZEQUP.EQP"), "rb").read()}
    for number in range(1, 39):
        name = "GAME%03d.SCN" % number
        files[name.lower()] = open(os.path.join(data, "scenarios", name), "rb").read()
    return files


def with_limits(definition, primary, secondary, byte20, turns):
    return definition[:18] + bytes([primary, secondary, byte20, turns]) + definition[22:]


def write_folder(folder, files):
    os.makedirs(folder)
    for name, content in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as file:
            file.write(content)


def main(data, output):
    shutil.rmtree(output, ignore_errors=True)
    os.makedirs(output)
    base = standin_files(data)

    def case(name, changes):
        """Writes the folder `name`: the stand-in files with `changes` (None removes a file)."""
        files = dict(base)
        for file_name, content in changes.items():
            if content is None:
                del files[file_name]
            else:
                files[file_name] = content
        write_folder(os.path.join(output, name), files)

    game = base["game007.scn"]
    # Accepted: the smallest definition, the outermost limits, any byte 20.
    case("boundaries", {
        "game002.scn": game[:34],
        "game003.scn": with_limits(game, 80, 92, 255, 99),
        "game004.scn": with_limits(game, 1, 0, 0, 1),
    })
    # Accepted: mixed letter case, scenario definitions in a subfolder as in data/.
    mixed = {}
    for name, content in base.items():
        mixed[name.capitalize() if name.endswith(".eqp") else "SCENARIOS/" + name.capitalize()] = content
    write_folder(os.path.join(output, "scenarios_subfolder"), mixed)

    case("missing_scenario", {"game017.scn": None})
    case("missing_equipment", {"panzequp.eqp": None})
    case("equipment_short", {"panzequp.eqp": base["panzequp.eqp"][:-1]})
    case("equipment_long", {"panzequp.eqp": base["panzequp.eqp"] + b"\x01"})
    case("scenario_short", {"game005.scn": base["game005.scn"][:33]})
    case("primary_zero", {"game007.scn": with_limits(game, 0, 5, 7, 12)})
    case("primary_81", {"game007.scn": with_limits(game, 81, 5, 7, 12)})
    case("secondary_93", {"game007.scn": with_limits(game, 10, 93, 7, 12)})
    case("turns_zero", {"game007.scn": with_limits(game, 10, 5, 7, 0)})
    case("turns_100", {"game007.scn": with_limits(game, 10, 5, 7, 100)})
    case("two_cases_of_one_name", {"GAME001.SCN": base["game001.scn"]})
    with open(os.path.join(output, "a_file"), "wb") as file:
        file.write(b"not a folder")

    # A game's folder or a CD's root: the files in its DAT folder, beside
    # other folders and files of the game.
    def beside_others(name, dat, files):
        write_folder(os.path.join(output, name, dat), files)
        write_folder(os.path.join(output, name, "EXE"), {"panzer.exe": b"MZ"})
        with open(os.path.join(output, name, "readme.txt"), "wb") as file:
            file.write(b"not the game data")

    beside_others("game_folder", "DAT", base)
    beside_others("lower_case_dat", "dat", base)
    dat_short = dict(base)
    dat_short["game005.scn"] = base["game005.scn"][:33]
    beside_others("dat_scenario_short", "DAT", dat_short)
    dat_without_equipment = dict(base)
    del dat_without_equipment["panzequp.eqp"]
    beside_others("dat_missing_equipment", "DAT", dat_without_equipment)
    beside_others("two_dat_folders", "DAT", base)
    write_folder(os.path.join(output, "two_dat_folders", "dat"), base)
    write_folder(os.path.join(output, "neither_files_nor_dat", "EXE"), {"panzer.exe": b"MZ"})


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
