#!/usr/bin/python3
"""Checks the sounds and music against what the game asks for; prints each
fault and exits non-zero when there is one. Run by tools/generate-all."""

import fnmatch
import os
import struct
import sys
import wave

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DATA = os.path.join(ROOT, "data")
PRELOAD = "sound_to_preload/snd"

# (folder, name or name pattern) the game plays; each must match at least one file.
REQUIRED = [(PRELOAD, p) for p in (
    "collision_ragdoll_environment_00.wav", "collision_environment_environment_01.wav",
    "collision_environment_environment_03.wav", "collision_environment_environment_04.wav",
    "collision_environment_environment_07.wav", "collision_environment_environment_08.wav",
    "collision_environment_environment_metal_01.wav", "collision_environment_environment_metal_02.wav",
    "collision_environment_environment_metal_03.wav", "Ragdoll_VO_Canon_Fire_*", "cannon_small_01*",
    "cannon_medium_01*", "cannon_large_01*", "explosion_large*", "use_gravity_well*", "portal_warp_05*",
    "spring_*", "steam_short*", "suck_in_cannon*", "complete_level*", "ragdolls_cheer_10*",
    "ragdolls_cheer_11*", "ragdolls_cheer_12*")] + [("snd", p) for p in (
        "click_button.wav", "enter_options_&_level_screen.wav", "exit_options_&_level_screen.wav",
        "enter_about_screen.wav", "exit_about_screen.wav", "enter_main_screen.wav", "gears_set_b_6.wav",
        "one_liners_ragdoll_*", "ragdoll_poked_*")] + [("music", p) for p in (
            "zd2-main-theme.mp3", "zd2_level_1_loop.mp3", "zd2_level_2_loop.mp3", "zd2_level_3_loop.mp3",
            "zd2_level_4_loop-1.mp3", "zd2-main-theme-ragdolls_sing_along.mp3")]


def check_wav(path):
    faults = []
    with wave.open(path) as w:
        if (w.getnchannels(), w.getsampwidth(), w.getframerate()) != (1, 2, 22050):
            faults.append("%d channels, %d bytes, %d Hz; want mono 16-bit 22050 Hz"
                          % (w.getnchannels(), w.getsampwidth(), w.getframerate()))
        n = w.getnframes()
        samples = struct.unpack("<%dh" % n, w.readframes(n))
    if n == 0:
        return faults + ["empty"]
    peak = max(abs(s) for s in samples)
    if peak >= 32700:
        faults.append("clips (peak %d)" % peak)
    if peak < 3000:
        faults.append("nearly silent (peak %d)" % peak)
    if n / 22050.0 > 2.5:
        faults.append("%.1f s long, effects stay short" % (n / 22050.0))
    return faults


def main():
    faults = []
    for folder, pattern in REQUIRED:
        d = os.path.join(DATA, folder)
        if not any(fnmatch.fnmatchcase(f, pattern) for f in (os.listdir(d) if os.path.isdir(d) else [])):
            faults.append("%s/%s: no such file" % (folder, pattern))
    for folder in (PRELOAD, "snd"):
        for f in sorted(os.listdir(os.path.join(DATA, folder))):
            try:
                faults += ["%s/%s: %s" % (folder, f, m) for m in check_wav(os.path.join(DATA, folder, f))]
            except (wave.Error, EOFError, struct.error) as e:
                faults.append("%s/%s: unreadable (%s)" % (folder, f, e))
    for f in sorted(os.listdir(os.path.join(DATA, "music"))):
        with open(os.path.join(DATA, "music", f), "rb") as mp3:
            head = mp3.read(4)
        if not (head[:3] == b"ID3" or (head[0] == 0xFF and head[1] & 0xE0 == 0xE0)):
            faults.append("music/%s: not an MP3" % f)
    for f in faults:
        print("sound check: " + f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
