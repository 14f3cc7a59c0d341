#!/usr/bin/python3
"""Makes every sound and music track of the game into data/ (run by hand;
output committed): effects with sox, voices with espeak-ng, music with lame.

Usage: tools/sound/generate.py [--manifest FILE] [effects|voices|music ...]
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import effects  # noqa: E402
import music  # noqa: E402
import voices  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DATA = os.path.join(ROOT, "data")
FAMILIES = {"effects": effects, "voices": voices, "music": music}


def main(argv):
    manifest_path = None
    if "--manifest" in argv:
        i = argv.index("--manifest")
        manifest_path = argv[i + 1]
        argv = argv[:i] + argv[i + 2:]
    chosen = argv or list(FAMILIES)
    manifest = []
    for name in chosen:
        FAMILIES[name].generate(DATA, manifest)
    if manifest_path:
        with open(manifest_path, "w") as f:
            for path, purpose in manifest:
                f.write("| %s | %s |\n" % (path, purpose))


if __name__ == "__main__":
    main(sys.argv[1:])
