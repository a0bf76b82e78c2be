#!/usr/bin/env python3
"""Writes the stand-in game data set: PANZEQUP.EQP and scenarios/GAME001.SCN
to GAME038.SCN.

The game's own files cannot ship with this project. The stand-in set has
their shape (sizes, record layout, valid limits) so that the editor can be
built, tried and tested without them; its names say plainly that it is not the
game's data. Each equipment type has a class, a movement type, a price and
years as the game's types of its kind have them: several types per class,
towed guns beside self-propelled ones, trucks and carriers as land
transports, a few air and sea transports. Every byte that the editor does not read is pseudo-random from a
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
CLASS_BYTE = 20
MOVEMENT_BYTE = 35
FUEL_BYTE = 37
AMMUNITION_BYTE = 38
COST_BYTE = 41
FIRST_MONTH_BYTE = 46
FIRST_YEAR_BYTE = 47
LAST_YEAR_BYTE = 48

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
# KIND_CLASSES below gives each its classes.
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


# Classes of the game's database and movement types.
INFANTRY, TANK, RECON, ANTI_TANK, ARTILLERY, ANTI_AIRCRAFT, AIR_DEFENCE, FORTIFICATION = range(8)
FIGHTER, TACTICAL_BOMBER, LEVEL_BOMBER, SUBMARINE, DESTROYER, CAPITAL_SHIP, CARRIER = range(8, 15)
LAND_TRANSPORT, AIR_TRANSPORT, SEA_TRANSPORT = range(15, 18)
TRACKED, HALF_TRACKED, WHEELED, LEG, TOWED, AIR, NAVAL, ALL_TERRAIN = range(8)

# Each kind's types in turn, by their number within the kind: (how many,
# class, movement, cost range). The cost byte is the price in prestige / 12.
# Towed guns and self-propelled ones share a class, so that a change between
# them keeps or loses a transport; a few bombers and ships are the air and
# sea transports, which no unit takes as its own equipment.
KIND_CLASSES = {
    "Infantry": [(40, INFANTRY, LEG, (6, 16)), (10, INFANTRY, LEG, (14, 24))],
    "AT Gun": [(24, ANTI_TANK, TOWED, (8, 20))],
    "Gun": [(24, ARTILLERY, TOWED, (10, 26))],
    "Flak": [(10, ANTI_AIRCRAFT, TOWED, (8, 18)), (6, AIR_DEFENCE, TOWED, (12, 24))],
    "Bunker": [(10, FORTIFICATION, ALL_TERRAIN, (10, 30))],
    "Tank": [(80, TANK, TRACKED, (15, 60)), (20, TANK, HALF_TRACKED, (12, 30))],
    "Recon": [(18, RECON, WHEELED, (8, 20)), (18, RECON, HALF_TRACKED, (10, 24))],
    "SP Gun": [(12, ANTI_TANK, TRACKED, (16, 40)), (12, ARTILLERY, TRACKED, (18, 44)),
               (12, ANTI_AIRCRAFT, HALF_TRACKED, (12, 26))],
    "Truck": [(24, LAND_TRANSPORT, WHEELED, (3, 8))],
    "Carrier": [(16, LAND_TRANSPORT, HALF_TRACKED, (5, 12))],
    "Fighter": [(36, FIGHTER, AIR, (20, 50))],
    "Bomber": [(14, TACTICAL_BOMBER, AIR, (24, 56)), (12, LEVEL_BOMBER, AIR, (40, 80)),
               (4, AIR_TRANSPORT, AIR, (10, 20))],
    "Ship": [(5, SUBMARINE, NAVAL, (30, 60)), (5, DESTROYER, NAVAL, (30, 60)), (5, CAPITAL_SHIP, NAVAL, (80, 160)),
             (3, CARRIER, NAVAL, (100, 200)), (4, SEA_TRANSPORT, NAVAL, (8, 20))],
}


def class_of(kind, number):
    """The class, movement and cost range of the number-th type (from 1) of a kind."""
    for count, unit_class, movement, cost in KIND_CLASSES[kind]:
        if number <= count:
            return unit_class, movement, cost
        number -= count
    raise ValueError("%s %d: no class" % (kind, number))


def set_class_bytes(record, kind, number, rng):
    """Class, movement, price and years of a record, from a generator of
    their own so that every other byte stays as it was before these had
    values."""
    unit_class, movement, cost = class_of(kind, number)
    record[CLASS_BYTE] = unit_class
    record[MOVEMENT_BYTE] = movement
    record[COST_BYTE] = rng.between(*cost)
    record[FIRST_MONTH_BYTE] = rng.between(1, 12)
    record[FIRST_YEAR_BYTE] = rng.between(35, 44)
    record[LAST_YEAR_BYTE] = rng.between(record[FIRST_YEAR_BYTE] + 1, 47)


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
    class_rng = xorshift32(0x434C4153 ^ salt)
    for kind, fuel, ammunition in kinds:
        numbers[kind] = numbers.get(kind, 0) + 1
        name = "%s %s %02d" % (label, kind, numbers[kind])
        assert len(name) < NAME_SIZE
        record = rng.fill(RECORD_SIZE)
        record[0:NAME_SIZE] = name.encode("ascii").ljust(NAME_SIZE, b"\0")
        record[FUEL_BYTE] = rng.between(*fuel)
        record[AMMUNITION_BYTE] = rng.between(*ammunition)
        set_class_bytes(record, kind, numbers[kind], class_rng)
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
