#!/usr/bin/python3
"""Writes the rooms section of data/MANIFEST.md: every file of every room bundle in data/rooms.

Usage: tools/rooms_manifest.py OUT
Levels and bundle attributes are written by hand; the logos are drawn by art/room_logos.py. A level's
row says what it teaches, from the "teaches=" line of its header.
"""

import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ROOMS = os.path.join(ROOT, "data", "rooms")


def purpose(path):
    name = os.path.basename(path)
    if name == "Info.plist":
        return "room attributes: id, priority, leaderboard, par score, unlock rule"
    if name == "metadata.plist":
        return "order of the room's levels"
    if name == "Localizable.strings":
        return "English names of the room and its levels"
    if name == "logo.png":
        return "room title image (drawn by art/room_logos.py)"
    if name.endswith(".lvl"):
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.startswith("-- teaches="):
                    return "level: " + line[len("-- teaches="):].strip().replace("|", "/")
        return "level"
    return ""


def main():
    rows = []
    for bundle in sorted(os.listdir(ROOMS)):
        for folder, _, files in sorted(os.walk(os.path.join(ROOMS, bundle))):
            for name in sorted(files):
                path = os.path.join(folder, name)
                rows.append("| %s | %s |" % (os.path.relpath(path, os.path.join(ROOT, "data")), purpose(path)))
    with open(sys.argv[1], "w", encoding="utf-8") as out:
        out.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
