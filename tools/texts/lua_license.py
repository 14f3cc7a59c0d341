#!/usr/bin/python3
"""Writes data/legal/lua_license.txt, the licence of the scripting language the game links and whose
string and table functions it carries adapted (Lua 5.1, under the MIT licence), for the about screen.
The text is taken from the library's Debian package, so it is the licence of the library we ship with:
its copyright line and permission notice, paragraphs unwrapped so that the screen wraps them to its width.

Usage: tools/texts/lua_license.py [--manifest FILE]
"""

import glob
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "data", "legal", "lua_license.txt")
SOURCES = sorted(glob.glob("/usr/share/doc/liblua5.1*/copyright"))


def license_text(copyright_file):
    """The paragraphs after the file's "License:" line, each on one line, under the library's name."""
    lines = copyright_file.splitlines()
    try:
        start = next(i for i, line in enumerate(lines) if line.strip() == "License:") + 1
    except StopIteration:
        raise SystemExit("lua_license.py: no License: section in the copyright file")
    paragraphs, current = [], []
    for line in lines[start:]:
        if line.strip():
            current.append(line.strip())
        elif current:
            paragraphs.append(" ".join(current))
            current = []
    if current:
        paragraphs.append(" ".join(current))
    if not paragraphs or not paragraphs[0].startswith("Copyright (C)") or \
            not any(p.startswith("Permission is hereby granted") for p in paragraphs):
        raise SystemExit("lua_license.py: no copyright line or permission notice in the copyright file")
    out = ["Lua 5.1", ""]
    for paragraph in paragraphs:
        out += [paragraph, ""]
    return "\n".join(out).rstrip("\n") + "\n"


def main(argv):
    if not SOURCES:
        raise SystemExit("lua_license.py: install the library's Debian package (liblua5.1-0) first")
    with open(SOURCES[0], encoding="utf-8") as f:
        text = license_text(f.read())
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w", encoding="utf-8") as f:
        f.write(text)
    if "--manifest" in argv:
        with open(argv[argv.index("--manifest") + 1], "a") as f:
            f.write("| legal/lua_license.txt | the scripting language's licence, shown by the about screen after the "
                    "physics engine's (from %s) |\n" % SOURCES[0])


if __name__ == "__main__":
    main(sys.argv[1:])
