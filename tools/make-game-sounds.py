#!/usr/bin/env python3
"""Writes the game's own sound, and the music manager's four mode pictures: the effects the game plays (Ogg Vorbis, with the effect list audio.json and the
resource-list lines that load them), the front-end menu track (Ogg Opus) and two small albums of in-game tracks
(Ogg Vorbis) with their album.json files.

Every piece is synthesised here from sine voices with simple envelopes (a chord progression over a bass line and a
plucked arpeggio), written as 16-bit wave files and encoded with Debian's encoders (oggenc from vorbis-tools, opusenc
from opus-tools, installed by tools/install-deps.sh). Run from the repository root:
tools/make-game-sounds.py data/base
"""
import importlib.util
import json
import math
import os
import random
import re
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050


def note(semitones_from_a4):
    return 440.0 * 2 ** (semitones_from_a4 / 12.0)


def render(bpm, bars, chords, seconds_limit, brightness):
    """A loopable piece: a pad of each chord, a bass note on each beat and an arpeggio of eighths."""
    beat = 60.0 / bpm
    total = min(bars * 4 * beat, seconds_limit)
    samples = [0.0] * int(total * RATE)

    def add_voice(start, length, freq, gain, attack=0.01, decay=None):
        first = int(start * RATE)
        count = int(length * RATE)
        for i in range(count):
            j = first + i
            if j >= len(samples):
                break
            t = i / RATE
            env = min(1.0, t / attack) if attack > 0 else 1.0
            if decay:
                env *= math.exp(-t / decay)
            else:
                env *= min(1.0, (length - t) / 0.05)
            phase = 2 * math.pi * freq * t
            samples[j] += gain * env * (math.sin(phase) + brightness * math.sin(2 * phase) / 2)

    for bar in range(bars):
        chord = chords[bar % len(chords)]
        bar_start = bar * 4 * beat
        if bar_start >= total:
            break
        for tone in chord:
            add_voice(bar_start, 4 * beat, note(tone - 12), 0.06, attack=0.3)
        for b in range(4):
            add_voice(bar_start + b * beat, beat * 0.9, note(chord[0] - 24), 0.18, decay=beat * 0.6)
        for e in range(8):
            add_voice(bar_start + e * beat / 2, beat / 2, note(chord[e % len(chord)] + (12 if e >= 4 else 0)), 0.1,
                      decay=beat * 0.25)
    peak = max(1e-6, max(abs(s) for s in samples))
    return [s / peak * 0.7 for s in samples]


def write_wave(path, samples, rate=RATE):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


def encode(samples, target, rate=RATE):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        source = os.path.join(scratch, "piece.wav")
        write_wave(source, samples, rate)
        if target.endswith(".opus"):
            subprocess.run(["opusenc", "--quiet", "--bitrate", "16", source, target], check=True)
        else:
            subprocess.run(["oggenc", "--quiet", "-q", "-1" if "/audio/" in target else "0", "-o", target, source],
                           check=True)


# Chords as semitones from A4 (0 = A).
MINOR = [[0, 3, 7], [-4, 0, 3], [-7, -3, 0], [-2, 2, 5]]
MAJOR = [[3, 7, 10], [-2, 2, 5], [-4, 0, 3], [-9, -5, -2]]
MARCH = [[-5, -1, 2], [-7, -3, 0], [-10, -5, -2], [-12, -8, -5]]

ALBUMS = [
    ("vexmoor-ost", {
        "title": "Vexmoor OST", "author": "The Vexmoor composers", "date": "2026",
        "description": "Music written for Vexmoor: slow pads over a walking bass.",
        "tracks": [
            ("moorland.ogg", "Moorland", 84, MINOR, ["campaign", "challenge", "skirmish", "multiplayer"]),
            ("ironworks.ogg", "Ironworks", 112, MARCH, ["campaign", "challenge", "skirmish", "multiplayer"]),
        ]}),
    ("vexmoor-extras", {
        "title": "Vexmoor Extras", "author": "The Vexmoor composers", "date": "2026",
        "description": "A lighter piece for skirmishes and multiplayer games.",
        "tracks": [
            ("daybreak.ogg", "Daybreak", 96, MAJOR, ["campaign", "challenge", "skirmish", "multiplayer"]),
        ]}),
]


# Every name of the fixed id table of lib/sound/audio_id.cpp gets a sound: the sound library counts an id as valid
# only below the number of registered effects, so the list registers them all.
LOOPED = {"bldloop.ogg", "tread.ogg", "hovmove.ogg", "cyber-move.ogg", "vtol-move.ogg", "oilpump.ogg",
          "powerhum.ogg", "tflight.ogg", "thover.ogg"}


def effect_names(repo_root):
    with open(os.path.join(repo_root, "lib", "sound", "audio_id.cpp")) as source:
        names = re.findall(r'"([^"]+\.ogg)"', source.read())
    return names


def synth_effect(name):
    """A short tone, chirp or noise burst chosen by the kind of sound the name stands for."""
    rng = random.Random(name)
    out = []
    if "expl" in name or "bldfall" in name or "squish" in name:
        length, lowpass = 0.45, 0.08
        level = 0.0
        for i in range(int(length * RATE)):
            level += lowpass * (rng.uniform(-1, 1) - level)
            out.append(level * 6 * math.exp(-i / RATE / 0.12))
    elif name.startswith("richet"):
        for i in range(int(0.2 * RATE)):
            t = i / RATE
            out.append(0.6 * math.sin(2 * math.pi * (3000 - 9000 * t) * t) * math.exp(-t / 0.06))
    elif name in LOOPED or "steam" in name or "hov" in name or name.startswith("t"):
        base = rng.uniform(60, 140)
        for i in range(int(0.5 * RATE)):
            t = i / RATE
            out.append(0.3 * math.sin(2 * math.pi * base * t) + 0.15 * math.sin(2 * math.pi * base * 2.01 * t) +
                       0.08 * rng.uniform(-1, 1))
    elif name.startswith("scream") or name.startswith("laugh"):
        for i in range(int(0.4 * RATE)):
            t = i / RATE
            f = rng.uniform(500, 700) * (1 - t) + 300 * t
            out.append(0.4 * math.sin(2 * math.pi * f * t) * math.exp(-t / 0.2))
    else:
        # Interface beeps, digits and messages: two or three short notes.
        notes = [rng.choice([0, 3, 5, 7, 10, 12]) for _ in range(rng.choice([2, 3]))]
        for n in notes:
            f = 660 * 2 ** (n / 12)
            for i in range(int(0.08 * RATE)):
                t = i / RATE
                out.append(0.5 * math.sin(2 * math.pi * f * t) * min(1, t / 0.005) * min(1, (0.08 - t) / 0.01))
    peak = max(1e-6, max(abs(v) for v in out))
    return [v / peak * 0.8 for v in out]


def write_effects(data, repo_root):
    names = effect_names(repo_root)
    for name in names:
        # Effects are synthesised at the full rate and kept at half of it: small files for short sounds.
        encode(synth_effect(name)[::2], os.path.join(data, "audio", name), RATE // 2)
    groups = {"effects": {"data": [{"fileName": n, "loop": n in LOOPED, "volume": 100, "range": 1800}
                                   for n in names]}}
    with open(os.path.join(data, "audio", "audio.json"), "w") as out:
        json.dump(groups, out, indent=4)
        out.write("\n")
    # The same block loads them for a game (audio.vrf, a data set of every level) and ends the front end's list.
    marker = "// The game's own effect sounds (written by tools/make-game-sounds.py).\n"
    block = marker + 'directory "audio"\n' + "".join('file WAV "%s"\n' % n for n in names) + \
        'file AUDIOCFG "audio.json"\n'
    with open(os.path.join(data, "vrf", "audio.vrf"), "w") as out:
        out.write(block)
    frontend = os.path.join(data, "vrf", "frontend.vrf")
    with open(frontend) as source:
        text = source.read()
    text = text.split(marker)[0]
    with open(frontend, "w") as out:
        out.write(text + block)


# The music manager's column pictures, one per game music mode: 16 x 16 glyphs drawn in light grey.
MODE_PICTURES = {
    "image_music_campaign.png": ["..XXXXXXXXX.....", "..X.......XX....", "..X.XXXXX.X.X...", "..X.......XXXX..",
                                 "..X.XXXXXXX..X..", "..X..........X..", "..X.XXXXXXXX.X..", "..X..........X..",
                                 "..X.XXXXXXXX.X..", "..X..........X..", "..X.XXXXXX...X..", "..X..........X..",
                                 "..XXXXXXXXXXXX..", "................", "................", "................"],
    "image_music_challenges.png": ["................", "..XXXXXXXXXXXX..", ".XXXXXXXXXXXXXX.", ".X.XXXXXXXXXX.X.",
                                   ".X.XXXXXXXXXX.X.", "..XXXXXXXXXXXX..", "...XXXXXXXXXX...", "....XXXXXXXX....",
                                   "......XXXX......", ".......XX.......", ".......XX.......", "......XXXX......",
                                   "....XXXXXXXX....", "....XXXXXXXX....", "................", "................"],
    "image_music_skirmish.png": ["X..............X", ".X............X.", "..X..........X..", "...X........X...",
                                 "....X......X....", ".....X....X.....", "......X..X......", ".......XX.......",
                                 ".......XX.......", "......X..X......", ".....X....X.....", "..XXX......XXX..",
                                 "..XX........XX..", ".X.X........X.X.", "X..............X", "................"],
    "image_music_multiplayer.png": ["................", "...XXX....XXX...", "..XXXXX..XXXXX..", "..XXXXX..XXXXX..",
                                    "...XXX....XXX...", "................", ".XXXXXXXXXXXXXX.", "XXXXXXXXXXXXXXXX",
                                    "XXXXXXXXXXXXXXXX", "XXXXXXXXXXXXXXXX", "................", "................",
                                    "................", "................", "................", "................"],
}


def write_mode_pictures(data):
    spec = importlib.util.spec_from_file_location(
        "gameart", os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-game-art.py"))
    gameart = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(gameart)
    folder = os.path.join(data, "images", "frontend")
    os.makedirs(folder, exist_ok=True)
    for name, rows in MODE_PICTURES.items():
        def pixel(x, y, rows=rows):
            return (220, 220, 230, 255) if rows[y][x] == "X" else (0, 0, 0, 0)
        with open(os.path.join(folder, name), "wb") as out:
            out.write(gameart.png(16, 16, pixel))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-game-sounds.py DATA_DIR")
    data = sys.argv[1]
    write_mode_pictures(data)
    write_effects(data, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    encode(render(80, 6, MINOR, 18.0, 0.2), os.path.join(data, "music", "menu.opus"))
    for folder, album in ALBUMS:
        tracks = []
        for filename, title, bpm, chords, modes in album["tracks"]:
            encode(render(bpm, 8, chords, 20.0, 0.4), os.path.join(data, "music", "albums", folder, filename))
            tracks.append({"filename": filename, "title": title, "author": album["author"], "base_volume": 100,
                           "bpm": bpm, "default_music_modes": modes})
        doc = {key: album[key] for key in ("title", "author", "date", "description")}
        doc["album_cover_filename"] = ""
        doc["tracks"] = tracks
        with open(os.path.join(data, "music", "albums", folder, "album.json"), "w") as out:
            json.dump(doc, out, indent=4)
            out.write("\n")


if __name__ == "__main__":
    main()
