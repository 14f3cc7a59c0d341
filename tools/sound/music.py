"""The music tracks: short loops composed by a small seeded sequencer in plain
Python (bass, chords, a tune, light drums), rendered at 22050 Hz mono and
encoded to MP3 with lame. Each track is a whole number of bars and every note
that rings past the loop's end is folded back onto its start, so the loop
joins without a seam.
"""

import math
import os
import random
import struct
import subprocess
import tempfile
import wave

RATE = 22050
MAJOR = [0, 2, 4, 5, 7, 9, 11]
MINOR = [0, 2, 3, 5, 7, 8, 10]


def freq(midi):
    return 440.0 * 2 ** ((midi - 69) / 12.0)


class Loop:
    """A mono sample buffer that wraps: whatever is added past the end lands at the start."""

    def __init__(self, seconds):
        self.n = int(round(seconds * RATE))
        self.buf = [0.0] * self.n

    def add(self, start_seconds, samples, gain):
        i0 = int(round(start_seconds * RATE))
        n = self.n
        buf = self.buf
        for k, v in enumerate(samples):
            buf[(i0 + k) % n] += v * gain


def envelope(i, n, attack, release):
    if i < attack:
        return i / attack
    if i > n - release:
        return max(0.0, (n - i) / release)
    return 1.0


def tone(f, seconds, harmonics, decay=0.0, attack=0.005, release=0.05, vibrato=0.0):
    """Additive tone: harmonics is a list of (multiple, weight)."""
    n = int((seconds + release) * RATE)
    a, r = max(1, int(attack * RATE)), max(1, int(release * RATE))
    out = [0.0] * n
    phase = 0.0
    two_pi = 2 * math.pi
    for i in range(n):
        t = i / RATE
        ff = f * (1 + vibrato * math.sin(two_pi * 5.5 * t)) if vibrato else f
        phase += two_pi * ff / RATE
        s = 0.0
        for m, w in harmonics:
            s += w * math.sin(phase * m)
        amp = envelope(i, n, a, r)
        if decay:
            amp *= math.exp(-t * decay)
        out[i] = s * amp
    return out


def bass(f, seconds):
    return tone(f, seconds, [(1, 1.0), (2, 0.35), (3, 0.12)], decay=3.0, release=0.04)


def lead(f, seconds):
    return tone(f, seconds, [(1, 1.0), (3, 0.3), (5, 0.14), (7, 0.06)], decay=1.6, release=0.06, vibrato=0.004)


def bell(f, seconds):
    return tone(f, seconds, [(1, 1.0), (2, 0.5), (3.01, 0.25), (4.2, 0.1)], decay=4.0, release=0.3)


def pad(f, seconds):
    return tone(f, seconds, [(m, 0.6 / m) for m in range(1, 6)], attack=0.08, release=0.2)


def choir(f, seconds):
    """An 'ah' vowel: harmonics weighted around two formants, with vibrato."""
    harm = []
    for m in range(1, 14):
        h = f * m
        w = math.exp(-((h - 750) / 300.0) ** 2) + 0.6 * math.exp(-((h - 1150) / 350.0) ** 2) + 0.15 / m
        harm.append((m, w))
    return tone(f, seconds, harm, attack=0.06, release=0.15, vibrato=0.012)


def kick():
    n = int(0.22 * RATE)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        phase += 2 * math.pi * (45 + 110 * math.exp(-t * 30)) / RATE
        out.append(math.sin(phase) * math.exp(-t * 14))
    return out


def noise_hit(seconds, decay, rng, bright):
    n = int(seconds * RATE)
    out, prev = [], 0.0
    for i in range(n):
        v = rng.uniform(-1, 1)
        s = v - prev if bright else (v + prev) * 0.5
        prev = v
        out.append(s * math.exp(-i / RATE * decay))
    return out


def snare(rng):
    body = tone(190, 0.08, [(1, 1.0)], decay=25, release=0.02)
    hiss = noise_hit(0.16, 22, rng, False)
    return [h * 0.8 + (body[i] * 0.5 if i < len(body) else 0.0) for i, h in enumerate(hiss)]


def chord_notes(root, quality):
    third = 3 if quality == "m" else 4
    return [root, root + third, root + 7]


def melody(chords, key, scale, seed, steps_per_bar=8):
    """Seeded tune over the chords: chord tones on strong steps, neighbouring
    scale steps between, bars 5 to 7 echo 1 to 3, and the last bar comes home."""
    rng = random.Random(seed)
    rhythms = [[(0, 2), (2, 1), (3, 1), (4, 2), (6, 2)], [(0, 3), (3, 1), (4, 3), (7, 1)],
               [(0, 1), (1, 1), (2, 2), (4, 1), (5, 1), (6, 2)], [(0, 2), (2, 2), (4, 4)]]
    pitches = sorted({key + 12 * o + s for o in range(0, 3) for s in scale})
    low, high = key + 12 + 2, key + 24 + 7
    bars = []
    last = key + 19
    for b, (root, quality) in enumerate(chords):
        if 4 <= b < 7:
            bars.append(bars[b - 4])
            continue
        pattern = rhythms[3] if b == len(chords) - 1 else rhythms[rng.randrange(3)]
        tones = [n for n in pitches if (n - root) % 12 in [(x - root) % 12 for x in chord_notes(root, quality)]
                 and low <= n <= high]
        notes = []
        for k, (step, length) in enumerate(pattern):
            if b == len(chords) - 1 and k == len(pattern) - 1:
                pitch = min((n for n in pitches if (n - key) % 12 == 0 and low <= n <= high),
                            key=lambda n: abs(n - last))
            elif step % 4 == 0:
                pitch = min(tones, key=lambda n: abs(n - last) + rng.uniform(0, 4))
            else:
                i = pitches.index(min(pitches, key=lambda n: abs(n - last)))
                i += rng.choice([-2, -1, 1, 1, 2])
                pitch = max(low, min(high, pitches[max(0, min(len(pitches) - 1, i))]))
            notes.append((step, length, pitch))
            last = pitch
        bars.append(notes)
    return bars


def compose(spec):
    bpm, chords, key, scale, seed = spec["bpm"], spec["chords"], spec["key"], spec["scale"], spec["seed"]
    beat = 60.0 / bpm
    step = beat / 2
    bar = beat * 4
    loop = Loop(bar * len(chords))
    rng = random.Random(seed + 1000)
    tune = melody(chords, key, scale, seed)
    voice = spec.get("voice", lead)
    for b, (root, quality) in enumerate(chords):
        t0 = b * bar
        for n in chord_notes(root, quality):
            loop.add(t0, pad(freq(n + 12 * spec.get("pad_octave", 0)), bar * 0.95), 0.07)
        for s, length in spec["bass"]:
            note = root - 12 + (7 if s in spec.get("fifths", ()) else 0)
            loop.add(t0 + s * step, bass(freq(note), length * step * 0.9), 0.32)
        for s, length, pitch in tune[b]:
            loop.add(t0 + s * step, voice(freq(pitch), length * step * 0.85), spec.get("lead_gain", 0.18))
            if spec.get("choir"):
                loop.add(t0 + s * step, choir(freq(pitch - 12), length * step * 0.9), 0.09)
        if spec.get("bells") and b % 2 == 1:
            for k, n in enumerate(chord_notes(root, quality)):
                loop.add(t0 + (4 + k) * step, bell(freq(n + 24), 0.4), 0.05)
        for s in range(8):
            if s in spec["kicks"]:
                loop.add(t0 + s * step, kick(), 0.5)
            if s in spec["snares"]:
                loop.add(t0 + s * step, snare(rng), 0.22)
            loop.add(t0 + s * step, noise_hit(0.05, 70, rng, True), 0.06 if s % 2 else 0.1)
    return loop


def write_mp3(loop, path, title):
    peak = max(1e-9, max(abs(v) for v in loop.buf))
    scale = 0.89 / peak
    frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v * scale)) * 32767)) for v in loop.buf)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "loop.wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(frames)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run(["lame", "--quiet", "-m", "m", "-b", "48", "--tt", title, wav, path], check=True)


def C(n):
    return 48 + n  # MIDI note of C3 plus semitones


STRAIGHT = {"bass": [(0, 2), (3, 1), (4, 2), (6, 2)], "fifths": (4,), "kicks": (0, 4), "snares": (2, 6)}
TRACKS = [
    ("zd2-main-theme.mp3", "the main theme: menus, and the first room", dict(
        STRAIGHT, bpm=120, key=C(0), scale=MAJOR, seed=1,
        chords=[(C(0), ""), (C(9), "m"), (C(5), ""), (C(7), "")] * 2, bells=True)),
    ("zd2_level_1_loop.mp3", "level music of the second room", dict(
        STRAIGHT, bpm=108, key=C(5), scale=MAJOR, seed=2, voice=bell, lead_gain=0.22,
        chords=[(C(5), ""), (C(2), "m"), (C(10), ""), (C(0), "")] * 2, kicks=(0, 5), snares=(4,))),
    ("zd2_level_2_loop.mp3", "level music of the third room", dict(
        STRAIGHT, bpm=126, key=C(9), scale=MINOR, seed=3,
        chords=[(C(9), "m"), (C(5), ""), (C(0), ""), (C(7), "")] * 2, kicks=(0, 3, 4))),
    ("zd2_level_3_loop.mp3", "level music of the fifth room", dict(
        STRAIGHT, bpm=100, key=C(2), scale=MAJOR, seed=4, bells=True,
        bass=[(0, 1), (1, 1), (2, 1), (3, 1), (4, 1), (5, 1), (6, 1), (7, 1)], fifths=(2, 6),
        chords=[(C(2), ""), (C(11), "m"), (C(7), ""), (C(9), "")] * 2)),
    ("zd2_level_4_loop-1.mp3", "level music of the sixth room", dict(
        STRAIGHT, bpm=134, key=C(4), scale=MINOR, seed=5,
        chords=[(C(4), "m"), (C(0), ""), (C(2), ""), (C(11), "")] * 2, kicks=(0, 2, 4, 6), snares=(2, 6))),
    ("zd2-main-theme-ragdolls_sing_along.mp3", "the main theme sung by the ragdolls, for the credits", dict(
        STRAIGHT, bpm=120, key=C(0), scale=MAJOR, seed=1, choir=True, lead_gain=0.1,
        chords=[(C(0), ""), (C(9), "m"), (C(5), ""), (C(7), "")] * 2, bells=True)),
]


def generate(data_dir, manifest):
    for name, purpose, spec in TRACKS:
        write_mp3(compose(spec), os.path.join(data_dir, "music", name), name[:-4])
        manifest.append(("music/" + name, purpose + " (loops)"))
