#!/usr/bin/python3
"""Writes data/legal/ode_license.txt, the licence of the physics engine the game links (the Open
Dynamics Engine, under its BSD licence), for the about screen. The text is taken from the engine's
Debian package (its machine-readable copyright file), so it is the licence of the library we ship
with: the copyright holders of the engine's own files, then the BSD-3-Clause text, its paragraphs
unwrapped so that the screen wraps them to its width.

Usage: tools/texts/ode_license.py [--manifest FILE]
"""

import glob
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "data", "legal", "ode_license.txt")
SOURCES = sorted(glob.glob("/usr/share/doc/libode*/copyright"))


def stanzas(text):
    """The copyright file's paragraphs as lists of lines."""
    out, current = [], []
    for line in text.splitlines():
        if line.strip():
            current.append(line.rstrip())
        elif current:
            out.append(current)
            current = []
    if current:
        out.append(current)
    return out


def field(stanza, name):
    """A field's first-line value and its continuation lines."""
    for i, line in enumerate(stanza):
        if line.startswith(name + ":"):
            rest = [line[len(name) + 1:].strip()]
            for more in stanza[i + 1:]:
                if not more[:1].isspace():
                    break
                rest.append(more.strip())
            return rest
    return None


def unwrap(lines):
    """Continuation lines of a licence text: " ." separates paragraphs; lines of one paragraph join."""
    paragraphs, current = [], []
    for line in lines:
        if line == ".":
            paragraphs.append(" ".join(current))
            current = []
        else:
            current.append(line)
    if current:
        paragraphs.append(" ".join(current))
    return paragraphs


def license_text(copyright_file):
    parts = stanzas(copyright_file)
    holders = None
    bsd = None
    for stanza in parts:
        files = field(stanza, "Files")
        if files and files[0] == "*":
            holders = [h.rstrip(". ") for h in field(stanza, "Copyright") if h]
        lic = field(stanza, "License")
        if lic and lic[0] == "BSD-3-Clause" and len(lic) > 1:
            bsd = unwrap(lic[1:])
    if not holders or not bsd:
        raise SystemExit("ode_license.py: no engine copyright or BSD-3-Clause text in the copyright file")
    lines = ["Open Dynamics Engine", ""]
    lines += ["Copyright (c) %s" % h for h in holders]
    lines += ["All rights reserved.", ""]
    for paragraph in bsd:
        lines += [paragraph, ""]
    return "\n".join(lines).rstrip("\n") + "\n"


def main(argv):
    if not SOURCES:
        raise SystemExit("ode_license.py: install the engine's Debian package (libode8) first")
    with open(SOURCES[0], encoding="utf-8") as f:
        text = license_text(f.read())
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w", encoding="utf-8") as f:
        f.write(text)
    if "--manifest" in argv:
        with open(argv[argv.index("--manifest") + 1], "w") as f:
            f.write("| legal/ode_license.txt | the physics engine's licence, shown by the about screen (from %s) |\n"
                    % SOURCES[0])


if __name__ == "__main__":
    main(sys.argv[1:])
