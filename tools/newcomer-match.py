#!/usr/bin/env python3
"""Plays headless duels of the scripted newcomer (data/mp/tests/newcomer.js) against VexBot and prints who won.

The scripts played are this tree's own (newcomer.js and vexbot.js), whichever build plays them. Each game has its own
seed: the game draws its seed from the clock at start, so a game runs on a fake clock that
starts at the seed's own moment. Games end by the rules: the last team standing, or at the time limit the team with
the stronger forces.

Usage: tools/newcomer-match.py <vexmoor binary> [--levels Easy,Medium] [--seeds 1-10] [--minutes 30] [--jobs 2]
"""
import argparse
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def settings(level):
    return json.dumps({
        "locked": {},
        "challenge": {"map": "Duel", "maxPlayers": 2, "scavengers": 0, "alliances": 0, "powerLevel": 1, "bases": 2,
                      "name": "newcomer"},
        "player_0": {"team": 0, "position": 0, "name": "Newcomer"},
        "player_1": {"team": 1, "position": 1, "ai": "vexbot.js", "difficulty": level},
        "scripts": {"extra": "newcomer.js"},
    })


def short(kinds):
    """A player's losses in a few words: tanks, trucks and each kind of building."""
    tanks = sum(n for k, n in kinds.items() if k.startswith("tank "))
    words = []
    if tanks:
        words.append("%d tanks" % tanks)
    if kinds.get("truck"):
        words.append("%d trucks" % kinds["truck"])
    words += ["%d %s" % (n, k) for k, n in sorted(kinds.items()) if not k.startswith("tank ") and k != "truck"]
    return ", ".join(words) or "nothing"


def play(binary, level, seed, minutes, wall):
    work = tempfile.mkdtemp(prefix="vx-newcomer-")
    try:
        data = os.path.join(work, "data")
        os.makedirs(os.path.join(data, "mp", "tests"))
        with open(os.path.join(data, "mp", "tests", "newcomer-match.json"), "w") as f:
            f.write(settings(level))
        os.makedirs(os.path.join(work, "config"))
        # The scripts measured are those of this tree, whichever build plays them.
        os.makedirs(os.path.join(data, "mp", "multiplay", "skirmish"))
        for script in ("mp/tests/newcomer.js", "mp/multiplay/skirmish/vexbot.js"):
            shutil.copy(os.path.join(ROOT, "data", script), os.path.join(data, script))
        clock = "@2026-01-01 00:00:%02d" % (seed % 60) if seed < 60 else "@2026-01-01 00:%02d:00" % (seed % 60)
        cmd = ["timeout", "-s", "KILL", str(wall), "faketime", "-f", clock + " i0.001", binary,
               "--configdir=" + os.path.join(work, "config"), "--datadir=" + data, "--headless", "--nosound",
               "--autogame", "--skirmish=newcomer-match.json", "--gametimelimit=%d" % minutes]
        done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
        out = done.stdout
    finally:
        shutil.rmtree(work, ignore_errors=True)
    over = re.findall(r"Game over \(([^)]*)\): (team (\d+) wins|no winner)", out)
    # The engine's last table of the game state tells when the game stood last.
    times = re.findall(r"Game State \[gameTime: (\d+)\]", out)
    end = int(times[-1]) if times else -1
    # Its rows: player, name, extracted power, kills, structures (factories/labs), units alive, power.
    rows = re.findall(r"^ *(\d+) \| *[^|]*\| *\d+ \| *\d+ \| *(\d+) \([^)]*\) \| *(\d+) \|", out.split("Game State")[-1],
                      re.M)
    forces = {p: "%s units, %s buildings" % (units, structs) for p, structs, units in rows}
    lost = {}
    for p, kind in re.findall(r"newcomer saw lost (\d+) (.*) at \d+", out):
        lost.setdefault(p, {})
        lost[p][kind] = lost[p].get(kind, 0) + 1
    first = re.search(r"newcomer saw lost 0 .* at (\d+)", out)
    if not over:
        winner, how = "none", "no end (%s)" % ("wall-clock limit" if done.returncode in (-9, 137) else
                                          "exit code %d" % done.returncode)
    else:
        how, _, team = over[-1]
        winner = "newcomer" if team == "0" else ("VexBot" if team == "1" else "none")
    errors = [l for l in out.splitlines() if "Assert in" in l or "Uncaught exception" in l]
    return {"seed": seed, "level": level, "winner": winner, "how": how, "end": end,
            "firstLoss": int(first.group(1)) if first else -1, "newcomerLost": short(lost.get("0", {})),
            "vexbotLost": short(lost.get("1", {})), "errors": errors[:3],
            "forces": "%s / %s" % (forces.get("0", "?"), forces.get("1", "?"))}


def clock(ms):
    return "%d:%02d" % (ms // 60000, ms // 1000 % 60) if ms >= 0 else "-"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary")
    parser.add_argument("--levels", default="Easy,Medium")
    parser.add_argument("--seeds", default="1-10")
    parser.add_argument("--minutes", type=int, default=30)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--wall", type=int, default=600, help="wall-clock limit of one game, in seconds")
    args = parser.parse_args()
    first, _, last = args.seeds.partition("-")
    seeds = range(int(first), int(last or first) + 1)
    games = [(level, seed) for level in args.levels.split(",") for seed in seeds]
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda g: play(os.path.abspath(args.binary), g[0], g[1], args.minutes, args.wall),
                                games))
    print("| seed | level | winner | how | game time | newcomer's first loss | newcomer lost | VexBot lost | "
          "at the end: newcomer / VexBot |")
    print("|---|---|---|---|---|---|---|---|---|")
    for r in results:
        print("| %d | %s | %s | %s | %s | %s | %s | %s | %s |" % (r["seed"], r["level"], r["winner"], r["how"],
                                                                  clock(r["end"]), clock(r["firstLoss"]),
                                                                  r["newcomerLost"], r["vexbotLost"], r["forces"]))
    failed = False
    for level in args.levels.split(","):
        won = sum(1 for r in results if r["level"] == level and r["winner"] == "newcomer")
        played = sum(1 for r in results if r["level"] == level)
        print("%s: the newcomer won %d of %d" % (level, won, played))
    for r in results:
        for e in r["errors"]:
            failed = True
            print("seed %d %s: %s" % (r["seed"], r["level"], e), file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
