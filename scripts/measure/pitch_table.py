#!/usr/bin/env python3
# Sings MIDI songs (or ABC tunes, converted with abc2midi) with `lyrena render`
# at the default settings and measures every note's sung pitch with Praat
# (pitch.praat: autocorrelation, median f0 over 30..80 % of the note). Prints
# per song the share of notes within 30 and 50 cents of the written pitch and
# the median absolute error; -v lists every note.
#
#   scripts/measure/pitch_table.py [-v] BUILD_DIR SONG.mid|SONG.abc ...   (needs praat)
#   LYRENA_RENDER_ARGS="--param 1:27=0.5" adds options to lyrena render.
#
# Work files go to BUILD_DIR/pitch-measure/. scripts/measure/songs/ holds the
# tunes the legato glide was measured with.
import math
import os
import shlex
import statistics
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SPAN = (0.3, 0.8)  # the measured middle of each note


def run(cmd):
    return subprocess.run(cmd, check=True, capture_output=True, text=True).stdout


def notes_of(path):
    """(start s, end s, key) of every note of a Standard MIDI File, at its first tempo."""
    data = open(path, "rb").read()
    _, tracks, division = struct.unpack(">HHH", data[8:14])
    pos, events = 14, []
    for _ in range(tracks):
        length = struct.unpack(">I", data[pos + 4:pos + 8])[0]
        pos, end, tick, status = pos + 8, pos + 8 + length, 0, 0
        while pos < end:
            delta = 0
            while True:
                b = data[pos]
                pos += 1
                delta = delta << 7 | (b & 0x7F)
                if b < 0x80:
                    break
            tick += delta
            if data[pos] & 0x80:
                status = data[pos]
                pos += 1
            if status == 0xFF:
                kind, n = data[pos], data[pos + 1]  # lengths below 128 in these files
                if kind == 0x51:
                    events.append((tick, "tempo", int.from_bytes(data[pos + 2:pos + 5], "big")))
                pos += 2 + n
            elif status in (0xF0, 0xF7):
                n = data[pos]
                pos += 1 + n
            else:
                kind = status & 0xF0
                if kind in (0x80, 0x90):
                    key, vel = data[pos], data[pos + 1]
                    events.append((tick, "on" if kind == 0x90 and vel > 0 else "off", key))
                pos += 1 if kind in (0xC0, 0xD0) else 2
    tempo = next((v for _, k, v in sorted(events) if k == "tempo"), 500000)
    seconds = tempo / 1e6 / division
    notes, open_ = [], {}
    for tick, kind, key in sorted(events, key=lambda e: (e[0], e[1] != "off")):
        if kind == "on":
            open_[key] = tick
        elif kind == "off" and key in open_:
            notes.append((open_.pop(key) * seconds, tick * seconds, key))
    notes.sort()
    first = notes[0][0]
    return [(a - first, b - first, k) for a, b, k in notes]


def measure(build, song, verbose):
    work = os.path.join(build, "pitch-measure")
    os.makedirs(work, exist_ok=True)
    stem = os.path.splitext(os.path.basename(song))[0]
    mid = song
    if song.endswith(".abc"):
        mid = os.path.join(work, stem + ".mid")
        run(["abc2midi", song, "-o", mid])
    wav, table = os.path.join(work, stem + ".wav"), os.path.join(work, stem + ".txt")
    extra = shlex.split(os.environ.get("LYRENA_RENDER_ARGS", ""))
    run([os.path.join(build, "lyrena"), "render", mid, "-o", wav] + extra)
    notes = notes_of(mid)
    with open(table, "w") as f:
        f.write("label start end\n")
        for i, (a, b, _) in enumerate(notes):
            f.write(f"{i} {a + SPAN[0] * (b - a):.4f} {a + SPAN[1] * (b - a):.4f}\n")
    low = min(440 * 2 ** ((k - 69) / 12) for _, _, k in notes)
    high = max(440 * 2 ** ((k - 69) / 12) for _, _, k in notes)
    out = run(["praat", "--run", os.path.join(HERE, "pitch.praat"), os.path.abspath(wav), os.path.abspath(table),
               str(max(50, 0.6 * low)), str(1.6 * high)])
    errors = []
    for line, (a, b, key) in zip(out.split("\n"), notes):
        f0 = float(line.split()[1])
        want = 440 * 2 ** ((key - 69) / 12)
        cents = 1200 * math.log2(f0 / want) if f0 > 0 else float("inf")
        errors.append(abs(cents))
        if verbose:
            print(f"  {a:7.3f}-{b:7.3f} s  key {key:3d}  {want:7.1f} Hz  sung {f0:7.1f} Hz  {cents:+8.1f} c")
    n = len(errors)
    within = lambda c: sum(e <= c for e in errors) / n
    print(f"{stem}: {n} notes, within 30 c {100 * within(30):.0f} %, within 50 c {100 * within(50):.0f} %, "
          f"median error {statistics.median(errors):.1f} c")


def main():
    args = sys.argv[1:]
    verbose = "-v" in args
    args = [a for a in args if a != "-v"]
    if len(args) < 2:
        sys.exit("usage: pitch_table.py [-v] BUILD_DIR SONG.mid|SONG.abc ...")
    for song in args[1:]:
        measure(args[0], song, verbose)


if __name__ == "__main__":
    main()
