"""Thin helpers over the sox and espeak-ng command lines.

Every effect file ends the same way: mono, 22050 Hz, 16-bit WAV, peak
normalised below full scale, with short fades so nothing clicks.
sox runs with -R so its noise and dither are repeatable.
"""

import os
import subprocess
import tempfile

RATE = "22050"
FORMAT = ["-r", RATE, "-c", "1", "-b", "16"]
_tmp = tempfile.mkdtemp(prefix="zd-sound-")
_count = [0]


def tmp(suffix=".wav"):
    _count[0] += 1
    return os.path.join(_tmp, "part%03d%s" % (_count[0], suffix))


def run(args):
    result = subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if "clipped" in result.stderr:
        print("warning: %s\n  %s" % (" ".join(args), result.stderr.strip()))


def synth(seconds, *spec, effects=()):
    """A new temporary file from `sox -n ... synth seconds <spec> <effects>`."""
    out = tmp()
    # synth writes at full scale; halving it leaves filters room to overshoot.
    run(["sox", "-R", "-n"] + FORMAT + [out, "synth", str(seconds)] + [str(s) for s in spec]
        + ["vol", "0.5"] + [str(e) for e in effects])
    return out


def process(src, *effects):
    out = tmp()
    run(["sox", "-R", src] + FORMAT + [out] + [str(e) for e in effects])
    return out


def process_to(src, dest, *effects):
    """Like process, into a named file."""
    run(["sox", "-R", src] + FORMAT + [dest] + [str(e) for e in effects])


def mix(*parts, effects=()):
    """Mixes (path, delay seconds, volume) parts, each delayed by padding."""
    padded = []
    for path, delay, volume in parts:
        p = process(path, "vol", volume, "pad", delay) if delay else process(path, "vol", volume)
        padded.append(p)
    out = tmp()
    effects = (["gain", "-3"] + [str(e) for e in effects]) if effects else []
    if len(padded) == 1:
        run(["sox", "-R", padded[0]] + FORMAT + [out] + effects)
    else:
        run(["sox", "-R", "-m"] + padded + FORMAT + [out] + effects)
    return out


def concat(*paths):
    out = tmp()
    run(["sox", "-R"] + list(paths) + FORMAT + [out])
    return out


def speak(text, voice="en-us", pitch=60, speed=170, amplitude=120):
    out = tmp()
    run(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", str(speed), "-a", str(amplitude), "-w", out, text])
    return out


def finish(src, dest, peak_db=-1.5, fade_in=0.003, fade_out=0.02):
    """Writes the final WAV: trimmed of silence, normalised, faded at both ends."""
    os.makedirs(os.path.dirname(dest), exist_ok=True)
    # Normalise before trimming so the silence threshold means the same for every sound.
    trimmed = process(src, "norm", "-1", "silence", "1", "0.002", "0.1%",
                      "reverse", "silence", "1", "0.01", "0.05%", "reverse")
    length = float(subprocess.run(["soxi", "-D", trimmed], check=True, capture_output=True, text=True).stdout)
    fade_out = min(fade_out, length / 3)
    run(["sox", "-R", trimmed] + FORMAT + [dest, "fade", "q", str(fade_in), str(length), str(fade_out),
                                         "norm", str(peak_db)])
