#!/usr/bin/env python3
"""Writes the zip map packages the map library's tests read: one made by the zip tool, the rest by zipfile."""
import os
import shutil
import struct
import subprocess
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))


def game_map(width, height):
    tiles = b"".join(struct.pack("<HH", (x + y) % 3, (x * 7 + y * 3) % 511)
                     for y in range(height) for x in range(width))
    return b"map " + struct.pack("<III", 40, width, height) + tiles + struct.pack("<II", 1, 1) + bytes([1, 0, 1, 3])


def ttypes():
    values = [0, 7, 8]
    return b"ttyp" + struct.pack("<II", 8, len(values)) + b"".join(struct.pack("<H", v) for v in values)


def level_json(name, players=2):
    return ('{"name": "%s", "type": "skirmish", "players": %d, "tileset": "arizona", '
            '"author": {"name": "Vexmoor tests"}, "spdx-license-id": "CC0-1.0"}' % (name, players)).encode()


STRUCTS = (b'{"version": 2, "structures": [{"name": "A0CommandCentre", "position": [384, 384], "player": 0},'
           b' {"name": "A0LightFactory", "position": [704, 320], "rotation": 16384, "player": 1}]}')
FEATURES = b'{"version": 2, "features": [{"name": "OilResource", "position": [192, 576]}]}'
GAM_JSON = (b'{"version": 7, "gameTime": 0, "GameType": 0, "ScrollMinX": 0, "ScrollMinY": 0,'
            b' "ScrollMaxX": 8, "ScrollMaxY": 6, "levelName": "Harbour"}')


def map_files(folder):
    return {
        folder + "game.map": game_map(8, 6),
        folder + "ttypes.ttp": ttypes(),
        folder + "struct.json": STRUCTS,
        folder + "feature.json": FEATURES,
    }


def zip_tool_package(path):
    """In-folder layout, packed with the zip command line tool."""
    work = tempfile.mkdtemp()
    try:
        files = map_files("multiplay/maps/Harbour/")
        files["multiplay/maps/Harbour/level.json"] = level_json("Harbour")
        files["multiplay/maps/Harbour/gam.json"] = GAM_JSON
        for name, data in files.items():
            full = os.path.join(work, name)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(data)
        if os.path.exists(path):
            os.remove(path)
        subprocess.run(["zip", "-q", "-X", "-r", path, "multiplay"], cwd=work, check=True)
    finally:
        shutil.rmtree(work)


def python_flat_package(path):
    """Flat layout with a bzip2 entry and names that would escape the archive."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("level.json", level_json("Flatland", 4))
        for name, data in map_files("").items():
            z.writestr(name, data)
        z.writestr(zipfile.ZipInfo("notes/"), b"")
        z.writestr("notes/readme.txt", b"hello")
        z.writestr("packed.bz2.txt", b"bzip2 data " * 20, compress_type=zipfile.ZIP_BZIP2)
        z.writestr("../evil.txt", b"escape")
        z.writestr("C:/evil.txt", b"drive")
        z.writestr("/abs.txt", b"absolute")


def python_lev_package(path):
    """Level-list layout: a root .addon.lev naming the map folder, with a big-endian .gam header beside it."""
    lev = (b"// Made with FlaME 1.0\n// Date: 2020/01/02\n// Author: Vexmoor tests\n// License: CC0\n"
           b"level    Cove-T1\nplayers  2\ntype     14\ndataset  MULTI_CAM_2\ngame     \"multiplay/maps/2c-Cove.gam\"\n"
           b"data     \"wrf/multi/skirmish2.wrf\"\n")
    gam = b"game" + struct.pack(">IIIiiII", 39, 1000, 3, 1, 2, 7, 5) + b"Cove".ljust(20, b"\0")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("2c-Cove.addon.lev", lev)
        z.writestr("multiplay/maps/2c-Cove.gam", gam)
        for name, data in map_files("multiplay/maps/2c-Cove/").items():
            z.writestr(name, data)


def python_windows_package(path):
    """Entries written with backslashes by a DOS-made archiver."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
        for name, data in [("maps\\x\\game.map", game_map(2, 2)), ("maps\\x\\notes.txt", b"n")]:
            info = zipfile.ZipInfo(name)
            info.create_system = 0
            z.writestr(info, data)


def python_mixed_separators(path):
    """First DOS entry already uses '/', so later backslashes are taken literally."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
        for name in ["maps/a.txt", "maps\\b.txt"]:
            info = zipfile.ZipInfo(name)
            info.create_system = 0
            z.writestr(info, b"x")


if __name__ == "__main__":
    zip_tool_package(os.path.join(HERE, "harbour-zip-tool.vx"))
    python_flat_package(os.path.join(HERE, "flatland-zipfile.vx"))
    python_lev_package(os.path.join(HERE, "cove-levlist.vx"))
    python_windows_package(os.path.join(HERE, "backslashes.zip"))
    python_mixed_separators(os.path.join(HERE, "mixed-separators.zip"))
