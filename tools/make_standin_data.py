#!/usr/bin/env python3
"""Writes the stand-in game data set: PANZEQUP.EQP and scenarios/GAME001.SCN
to GAME038.SCN.

The game's own files cannot ship with this project. The stand-in set has
their shape (sizes, record layout, valid limits) so that the editor can be
built, tried and tested without them; its names say plainly that it is not the
game's data. Every byte that the editor does not read is pseudo-random from a
fixed generator, never left zero, so that code reading a wrong byte gets a
wrong value in tests.

The output is deterministic: the same script always writes the same bytes (a
test regenerates the set and compares it with the committed data/ folder).

With --player it writes a second set instead, as a player's copy of the game
holds its files: flat, in lower case (panzequp.eqp, game001.scn), with other
names, limits, fuel and ammunition than the stand-in set, so that tests can
tell which set an editor carries.

Usage: make_standin_data.py [output-folder]   (default: data/ beside tools/)
       make_standin_data.py --player output-folder
"""

import os
import sys

EQUIPMENT_FILE_SIZE = 21252
EQUIPMENT_COUNT = 425
RECORD_SIZE = 50
NAME_SIZE = 20
FUEL_BYTE = 37
AMMUNITION_BYTE = 38

SCENARIO_COUNT = 38
SMALLEST_SCENARIO = 447
LARGEST_SCENARIO = 3485


class xorshift32:
    """A tiny generator whose output can never change with the Python version."""

    def __init__(self, seed):
        self.state = (seed & 0xFFFFFFFF) or 0x9E3779B9

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x

    def byte(self):
        return self.next() >> 24

    def between(self, low, high):
        """An integer from low to high, both included."""
        return low + self.next() % (high - low + 1)

    def fill(self, length):
        return bytearray(self.byte() for _ in range(length))


# Kinds of equipment: (name word, number of types, fuel range, ammunition range).
# A fuel range of (0, 0) is a type without fuel of its own: foot soldiers,
# towed guns, fixed positions. Trucks and carriers are the transports; like
# the game's they carry no ammunition.
EQUIPMENT_KINDS = [
    ("Infantry", 50, (0, 0), (4, 10)),
    ("AT Gun", 24, (0, 0), (5, 10)),
    ("Gun", 24, (0, 0), (5, 12)),
    ("Flak", 16, (0, 0), (6, 12)),
    ("Bunker", 10, (0, 0), (8, 15)),
    ("Tank", 100, (30, 80), (5, 14)),
    ("Recon", 36, (40, 90), (4, 9)),
    ("SP Gun", 36, (30, 70), (5, 12)),
    ("Truck", 24, (40, 70), (0, 0)),
    ("Carrier", 16, (40, 60), (0, 0)),
    ("Fighter", 36, (40, 100), (6, 12)),
    ("Bomber", 30, (50, 120), (5, 10)),
    ("Ship", 22, (80, 150), (10, 20)),
]


# The player's set: other seeds, another name on every type.
PLAYER_SALT = 0x504C4159


def equipment_database(salt=0, label="Standin"):
    rng = xorshift32(0x50414E5A ^ salt)
    kinds = []
    for kind, count, fuel, ammunition in EQUIPMENT_KINDS:
        kinds += [(kind, fuel, ammunition)] * count
    assert len(kinds) == EQUIPMENT_COUNT - 1
    # Mix the kinds over the type numbers (Fisher-Yates), as the game's own
    # list mixes them by nation.
    for i in range(len(kinds) - 1, 0, -1):
        j = rng.next() % (i + 1)
        kinds[i], kinds[j] = kinds[j], kinds[i]

    data = bytearray(EQUIPMENT_COUNT.to_bytes(2, "little"))
    data += bytes(RECORD_SIZE)  # type 0 is no equipment type: all zero
    numbers = {}
    for kind, fuel, ammunition in kinds:
        numbers[kind] = numbers.get(kind, 0) + 1
        name = "%s %s %02d" % (label, kind, numbers[kind])
        assert len(name) < NAME_SIZE
        record = rng.fill(RECORD_SIZE)
        record[0:NAME_SIZE] = name.encode("ascii").ljust(NAME_SIZE, b"\0")
        record[FUEL_BYTE] = rng.between(*fuel)
        record[AMMUNITION_BYTE] = rng.between(*ammunition)
        data += record
    assert len(data) == EQUIPMENT_FILE_SIZE
    return bytes(data)


# Limits that tests of the editor rely on finding in the built-in set:
# scenario number -> (primarySlots, secondarySlots, byte 20, turnLimit, size).
# None keeps the pseudo-random choice.
SPECIAL_SCENARIOS = {
    1: (None, None, None, None, SMALLEST_SCENARIO),
    3: (None, 0, None, None, None),
    5: (None, None, 180, None, None),
    10: (80, None, None, None, None),
    11: (None, 92, None, None, None),
    20: (None, 0, None, 1, None),
    30: (None, None, 120, 99, None),
    38: (80, 92, 255, 99, LARGEST_SCENARIO),
}


def scenario_definition(number, salt=0):
    rng = xorshift32((0x5343454E + number * 7919) ^ salt)
    limits = [
        rng.between(8, 40),   # byte 18: primary slots
        rng.between(0, 20),   # byte 19: secondary slots
        rng.byte(),           # byte 20: never tested
        rng.between(8, 30),   # byte 21: turn limit
        rng.between(SMALLEST_SCENARIO, LARGEST_SCENARIO),
    ]
    for index, value in enumerate(SPECIAL_SCENARIOS.get(number, ()) if salt == 0 else ()):
        if value is not None:
            limits[index] = value
    definition = rng.fill(limits[4])
    definition[18:22] = bytes(limits[:4])
    assert 1 <= definition[18] <= 80 and definition[19] <= 92 and 1 <= definition[21] <= 99
    return bytes(definition)


def write(path, content):
    with open(path, "wb") as file:
        file.write(content)


def main(arguments):
    if arguments[:1] == ["--player"]:
        if len(arguments) != 2:
            sys.exit(__doc__)
        os.makedirs(arguments[1], exist_ok=True)
        write(os.path.join(arguments[1], "panzequp.eqp"), equipment_database(PLAYER_SALT, "Player"))
        for number in range(1, SCENARIO_COUNT + 1):
            write(os.path.join(arguments[1], "game%03d.scn" % number), scenario_definition(number, PLAYER_SALT))
        return
    if len(arguments) > 1:
        sys.exit(__doc__)
    here = os.path.dirname(os.path.abspath(__file__))
    folder = arguments[0] if arguments else os.path.join(here, os.pardir, "data")
    os.makedirs(os.path.join(folder, "scenarios"), exist_ok=True)
    write(os.path.join(folder, "PANZEQUP.EQP"), equipment_database())
    for number in range(1, SCENARIO_COUNT + 1):
        write(os.path.join(folder, "scenarios", "GAME%03d.SCN" % number), scenario_definition(number))


if __name__ == "__main__":
    main(sys.argv[1:])
