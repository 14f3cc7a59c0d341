#!/usr/bin/python3
"""Draws every image of the game into data/img (run by hand; output committed).

Usage: tools/art/generate.py [--manifest FILE]
Deterministic: same code, same pixels.
"""

import os
import sys

sys.dont_write_bytecode = True

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import award_icons  # noqa: E402
import backgrounds  # noqa: E402
import canvas  # noqa: E402
import debug_marks  # noqa: E402
import effects  # noqa: E402
import hud  # noqa: E402
import level_select  # noqa: E402
import machines  # noqa: E402
import menu_backdrop  # noqa: E402
import menu_screens  # noqa: E402
import plus_intro  # noqa: E402
import plus_kit  # noqa: E402
import posting_dialogs  # noqa: E402
import props  # noqa: E402
import room_backgrounds_a  # noqa: E402
import ragdoll  # noqa: E402
import room_backgrounds_b  # noqa: E402
import room_backgrounds_c  # noqa: E402
import score_screens  # noqa: E402
import screen_kit  # noqa: E402

FAMILIES = [ragdoll, effects, hud, debug_marks, props, machines, backgrounds, screen_kit, menu_backdrop, award_icons, plus_kit, posting_dialogs,
            level_select, menu_screens, plus_intro, room_backgrounds_a, room_backgrounds_b,
            room_backgrounds_c, score_screens]

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "data", "img")


def main(argv):
    for family in FAMILIES:
        family.generate(OUT)
    if "--manifest" in argv:
        with open(argv[argv.index("--manifest") + 1], "w") as f:
            for name, size, purpose in canvas.MANIFEST:
                f.write("| %s | %s | %s |\n" % (os.path.normpath("img/" + name), size, purpose))


if __name__ == "__main__":
    main(sys.argv[1:])
