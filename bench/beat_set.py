#!/usr/bin/env python3
"""Music with exact beats for the beat benchmark and the beat tests.

Generates multi-instrument arrangements procedurally (drums in several styles
with fills and swing, bass, chords, melody; breaks without drums, quiet
intros; tempo steps, ramps and rubato; 3/4, 4/4, 6/8 and 5/4) as General MIDI
files, renders them with FluidSynth and the Debian GM sound font, and writes
next to each WAV the beats as "seconds bar-position" lines (position 1 is the
downbeat). The tempo map is written beat by beat into the MIDI file, so the
beat times are exact. An index.tsv lists name, category, metre, and the
tempo steps (time in seconds) of each track.

    beat_set.py OUT_DIR [--per-category N] [--seconds S] [--seed N]
                        [--categories a,b,...]

The same seed gives the same set. The set is not kept in the repository.
"""

import argparse
import os
import random
import struct
import subprocess
import sys

SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
PPQ = 480  # MIDI ticks per beat (a dotted quarter in 6/8)

# name: (beats per bar, subdivisions per beat, tempo range, drum style)
CATEGORIES = {
    "pop": (4, 2, (88, 132), "pop"),
    "rock": (4, 2, (108, 160), "rock"),
    "ballad": (4, 2, (60, 84), "ballad"),
    "fast": (4, 2, (165, 200), "fast"),
    "dance": (4, 2, (118, 130), "dance"),
    "shuffle": (4, 3, (88, 140), "shuffle"),
    "nodrums": (4, 2, (70, 130), None),
    "waltz": (3, 2, (96, 170), "waltz"),
    "compound": (2, 3, (62, 96), "compound"),
    "five": (5, 2, (100, 150), "five"),
    "step": (4, 2, (96, 132), "pop"),
    "ramp": (4, 2, (90, 128), "rock"),
    "rubato": (4, 2, (66, 100), None),
}
METRES = {4: "4/4", 3: "3/4", 5: "5/4"}

MAJOR = [0, 2, 4, 5, 7, 9, 11]
PROGRESSIONS = [[0, 4, 5, 3], [0, 5, 3, 4], [5, 3, 0, 4], [0, 3, 4, 4], [0, 3, 5, 4],
                [1, 4, 0, 0], [0, 0, 3, 4]]


def var_len(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


class Track:
    def __init__(self):
        self.events = []  # (tick, order, bytes)

    def note(self, tick, length, channel, key, velocity):
        key = max(0, min(127, key))
        velocity = max(1, min(127, int(velocity)))
        tick = max(0, int(tick))
        self.events.append((tick, 1, bytes([0x90 | channel, key, velocity])))
        self.events.append((tick + max(1, int(length)), 0, bytes([0x80 | channel, key, 0])))

    def raw(self, tick, data, order=0):
        self.events.append((max(0, int(tick)), order, data))

    def chunk(self):
        data = bytearray()
        now = 0
        for tick, _, event in sorted(self.events, key=lambda e: (e[0], e[1])):
            data += var_len(tick - now) + event
            now = tick
        data += var_len(0) + b"\xff\x2f\x00"
        return b"MTrk" + struct.pack(">I", len(data)) + bytes(data)


def write_midi(path, tracks):
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), PPQ))
        for t in tracks:
            f.write(t.chunk())


def beat_lengths(category, rng, count, bpm):
    """Seconds of each beat, and the beat indices where the tempo steps."""
    base = 60.0 / bpm
    steps = []
    if category == "step":
        at = count // 2 - (count // 2) % 4
        ratio = rng.choice([0.8, 1.25, 0.85, 1.18])
        lengths = [base if i < at else base / ratio for i in range(count)]
        steps.append(at)
    elif category == "ramp":
        ratio = rng.choice([1.25, 0.8])
        start, end = count // 4, 3 * count // 4
        lengths = []
        for i in range(count):
            k = min(1.0, max(0.0, (i - start) / float(end - start)))
            lengths.append(base / (1.0 + (ratio - 1.0) * k))
    elif category == "rubato":
        # A slow random walk of the tempo, pulled back to its mean, with a
        # slowing down at the end of each phrase.
        lengths, dev = [], 0.0
        for i in range(count):
            dev = 0.85 * dev + rng.gauss(0.0, 0.035)
            slow = 1.12 if i % 16 == 15 else (1.05 if i % 16 == 14 else 1.0)
            lengths.append(base * (1.0 + max(-0.15, min(0.15, dev))) * slow)
    else:
        lengths = [base] * count
    return lengths, steps


def make_track(category, index, seed, seconds):
    rng = random.Random("%s-%d-%d" % (category, index, seed))
    per_bar, subdivisions, (low, high), style = CATEGORIES[category]
    bpm = rng.uniform(low, high)
    count = int(seconds * bpm / 60.0)
    count -= count % per_bar
    lengths, steps = beat_lengths(category, rng, count, bpm)
    bars = count // per_bar

    conductor, drums, bass, chords, melody = Track(), Track(), Track(), Track(), Track()
    for i, length in enumerate(lengths):
        micro = int(round(length * 1e6))
        conductor.raw(i * PPQ, b"\xff\x51\x03" + micro.to_bytes(3, "big"))
    numerator = 6 if category == "compound" else per_bar
    denominator = 3 if category == "compound" else 2
    conductor.raw(0, bytes([0xFF, 0x58, 4, numerator, denominator, 24, 8]))

    rock = style in ("rock", "fast")
    soft = category in ("ballad", "rubato", "nodrums")
    programs = {
        "bass": rng.choice([33, 34, 38] if not soft else [32, 33]),
        "chords": rng.choice([29, 30] if rock else ([0, 48, 4, 88] if soft else [0, 4, 16, 24, 26])),
        "melody": rng.choice([73, 65, 56, 11, 80, 40] if not soft else [73, 40, 71, 11, 0]),
    }
    for channel, track, key in ((0, bass, "bass"), (1, chords, "chords"), (2, melody, "melody")):
        track.raw(0, bytes([0xC0 | channel, programs[key]]))
        track.raw(0, bytes([0xB0 | channel, 7, 100]))
    if category == "nodrums" or category == "rubato":
        chords.raw(0, bytes([0xC3, rng.choice([48, 49, 89])]))  # a soft pad under the piano

    key_root = 36 + rng.randrange(12)
    progression = rng.choice(PROGRESSIONS)
    sub = PPQ // subdivisions
    swing = style == "shuffle"
    intro = 2 if rng.random() < 0.6 else 0
    break_start = rng.choice([None, 8, 12]) if style and bars > 16 else None

    def jitter():
        return rng.randint(-6, 6)

    def chord_of(bar):
        hold = 2 if soft and category != "rubato" else 1
        degree = progression[(bar // hold) % len(progression)]
        root = key_root + MAJOR[degree]
        third = key_root + MAJOR[(degree + 2) % 7] + (12 if degree + 2 >= 7 else 0)
        fifth = key_root + MAJOR[(degree + 4) % 7] + (12 if degree + 4 >= 7 else 0)
        return root, third, fifth

    scale = [key_root + 24 + MAJOR[d % 7] + 12 * (d // 7) for d in range(10)]
    melody_pos = rng.randrange(3, 7)
    for bar in range(bars):
        start = bar * per_bar * PPQ
        quiet = bar < intro
        level = 0.45 if quiet else 1.0
        root, third, fifth = chord_of(bar)
        in_break = break_start is not None and break_start <= bar < break_start + 4
        drums_on = style is not None and not quiet and not in_break
        fill = drums_on and (bar % 8 == 7 or (bar % 4 == 3 and rng.random() < 0.3))

        # Chords: sustained on soft tracks (arpeggiated piano), rhythmic elsewhere.
        if soft:
            for note in (root + 12, third + 12, fifth + 12):
                chords.note(start + jitter(), per_bar * PPQ - 20, 3 if category != "ballad" else 1,
                            note + 12, 55 * level)
            for b in range(per_bar):
                for s in range(2):
                    note = [root, fifth, third + 12, fifth][(b * 2 + s) % 4] + 12
                    chords.note(start + b * PPQ + s * PPQ // 2 + jitter(), PPQ // 2, 1, note,
                                rng.randint(50, 72) * level)
        elif rock:
            for b in range(per_bar):
                for s in range(2):
                    for note in (root + 12, fifth + 12, root + 24):
                        chords.note(start + b * PPQ + s * PPQ // 2, PPQ // 2 - 30, 1, note,
                                    (88 if s == 0 else 70) * level)
        elif style in ("waltz",):
            for b in range(1, per_bar):
                for note in (third + 12, fifth + 12, root + 24):
                    chords.note(start + b * PPQ + jitter(), PPQ - 60, 1, note, 62 * level)
        else:
            pattern = rng.choice([[0], [0, 2], [0, 1.5, 3]]) if per_bar == 4 else [0]
            for at in pattern:
                for note in (root + 12, third + 12, fifth + 12):
                    chords.note(start + int(at * PPQ) + jitter(), int(1.5 * PPQ), 1, note,
                                65 * level)

        # Bass: the root on the downbeat, more notes by style.
        bass_beats = [0, 2] if per_bar == 4 else ([0, 3] if per_bar == 5 else [0])
        if rock:
            bass_beats = [b + h for b in range(per_bar) for h in (0, 0.5)]
        elif style == "dance":
            bass_beats = [b + 0.5 for b in range(per_bar)]
        if category == "compound":
            bass_beats = [0, 1]
        for at in bass_beats:
            note = root if at in (0, 0.5) or rng.random() < 0.6 else fifth
            bass.note(start + int(at * PPQ) + jitter(), int(0.45 * PPQ), 0, note,
                      (100 if at == 0 else 82) * level)

        # Melody: a wandering line of longer notes, now and then silent.
        if not quiet and rng.random() < 0.8:
            t = 0.0
            while t < per_bar:
                length = rng.choice([0.5, 1.0, 1.0, 1.5, 2.0])
                melody_pos = max(0, min(9, melody_pos + rng.choice([-2, -1, -1, 0, 1, 1, 2])))
                if rng.random() < 0.85:
                    melody.note(start + int(t * PPQ) + jitter(), int(length * PPQ) - 20, 2,
                                scale[melody_pos], rng.randint(60, 85))
                t += length

        if not drums_on:
            continue
        hits = drum_bar(style, per_bar, subdivisions, sub, swing, fill, rng)
        if bar == 0 or (break_start is not None and bar == break_start + 4) or bar == intro:
            hits.append((0, 49, 100))
        for at, key, velocity in hits:
            drums.note(start + at + jitter(), PPQ // 4, 9, key, velocity * (0.75 if soft else 1.0))

    # The beats and the bar positions.
    beats, now = [], 0.0
    for i, length in enumerate(lengths):
        beats.append((now, i % per_bar + 1))
        now += length
    step_times = [beats[i][0] for i in steps]
    metre = "6/8" if category == "compound" else METRES[per_bar]
    tracks = [conductor, drums, bass, chords, melody]
    return tracks, beats, metre, step_times, now


def drum_bar(style, per_bar, subdivisions, sub, swing, fill, rng):
    """(tick in the bar, GM drum key, velocity) of one bar."""
    KICK, SNARE, HAT, OPEN, RIDE, STICK = 36, 38, 42, 46, 51, 37
    hits = []
    for b in range(per_bar):
        at = b * PPQ
        if style in ("pop", "rock", "fast"):
            if b % 2 == 0:
                hits.append((at, KICK, 105))
            else:
                hits.append((at, SNARE, 100))
            if style == "rock" and b % 2 == 1 and rng.random() < 0.5:
                hits.append((at + PPQ // 2, KICK, 90))
            if style == "pop" and b == 2 and rng.random() < 0.4:
                hits.append((at + PPQ // 2, KICK, 85))
            for s in range(1 if style == "fast" else 2):
                hits.append((at + s * PPQ // 2, HAT, 80 if s == 0 else 62))
        elif style == "ballad":
            if b == 0:
                hits.append((at, KICK, 85))
            if b == 2:
                hits.append((at, STICK, 80))
            if b == 3 and rng.random() < 0.3:
                hits.append((at + PPQ // 2, KICK, 70))
            for s in range(2):
                hits.append((at + s * PPQ // 2, HAT, 55 if s == 0 else 42))
        elif style == "dance":
            hits.append((at, KICK, 110))
            if b % 2 == 1:
                hits.append((at, 39, 90))  # hand clap
            hits.append((at + PPQ // 2, OPEN, 75))
            for s in (1, 3):
                hits.append((at + s * PPQ // 4, HAT, 50))
        elif style == "shuffle":
            hits.append((at, KICK if b % 2 == 0 else SNARE, 100))
            hits.append((at, RIDE, 78))
            hits.append((at + 2 * sub, RIDE, 60))  # the swung eighth
        elif style == "waltz":
            hits.append((at, KICK if b == 0 else HAT, 100 if b == 0 else 70))
            if b > 0:
                hits.append((at, SNARE, 55))
        elif style == "compound":
            hits.append((at, KICK if b == 0 else SNARE, 100 if b == 0 else 92))
            for s in range(3):
                hits.append((at + s * sub, HAT, 78 if s == 0 else 56))
        elif style == "five":
            if b in (0, 3):
                hits.append((at, KICK, 105))
            if b in (2, 4):
                hits.append((at, SNARE, 98))
            for s in range(2):
                hits.append((at + s * PPQ // 2, HAT, 78 if s == 0 else 58))
    if fill:
        # Sixteenths on the snare and toms over the bar's last beat (or two).
        length = 2 if rng.random() < 0.4 and per_bar >= 4 else 1
        first = (per_bar - length) * PPQ
        hits = [h for h in hits if h[0] < first]
        step = PPQ // (2 * subdivisions) if subdivisions == 2 else sub
        toms = [SNARE, SNARE, 50, 48, 47, 45, 43, 41]
        t, n = first, 0
        while t < per_bar * PPQ:
            hits.append((t, toms[min(len(toms) - 1, n)], 85 + rng.randint(-8, 8)))
            if t % PPQ == 0:
                hits.append((t, KICK, 90))
            t += step
            n += 1
    return hits


def render(midi, wav):
    subprocess.run(["fluidsynth", "-ni", "-q", "-g", "0.7", "-r", "44100", "-F", wav, SOUND_FONT,
                    midi], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--per-category", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=40.0)
    parser.add_argument("--seed", type=int, default=31)
    parser.add_argument("--categories", default=",".join(CATEGORIES))
    args = parser.parse_args()
    if not os.path.isfile(SOUND_FONT):
        sys.exit("no sound font at %s (install fluid-soundfont-gm)" % SOUND_FONT)
    os.makedirs(args.out, exist_ok=True)
    rows = []
    for category in args.categories.split(","):
        if category not in CATEGORIES:
            sys.exit("unknown category %s" % category)
        for i in range(args.per_category):
            name = "%s-%02d" % (category, i + 1)
            tracks, beats, metre, steps, _ = make_track(category, i, args.seed, args.seconds)
            midi = os.path.join(args.out, name + ".mid")
            write_midi(midi, tracks)
            render(midi, os.path.join(args.out, name + ".wav"))
            with open(os.path.join(args.out, name + ".beats"), "w") as f:
                for at, position in beats:
                    f.write("%.6f %d\n" % (at, position))
            rows.append("%s\t%s\t%s\t%s" % (name, category, metre,
                                            ",".join("%.6f" % s for s in steps)))
    with open(os.path.join(args.out, "index.tsv"), "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
