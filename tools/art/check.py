#!/usr/bin/python3
"""Checks data/img against what the game expects of its images; prints each
fault and exits non-zero when there is one. Run by tools/generate-all."""

import os
import struct
import sys
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
IMG = os.path.join(ROOT, "data", "img")

# Images the game itself asks for by name, with the exact size where the game depends on it.
REQUIRED = {
    "RD_Head": (14, 14), "RD_Torso": (8, 16), "RD_limb_Base": (4, 10), "RD_limb_Tip": (4, 8),
    "joint": None, "joint_base": None, "locked_body": None, "ghost_geom": None,
    "Cannon_Shoot": None, "CannonPoof_ss": None, "explosion": None, "FireWork_ss": None,
    "gravity_particle": None, "gravity_region": None, "Smoke_puff": None,
    "crosshair": None, "laser": None, "New_Hud": (144, 36), "Hud_RD": None, "Hud_Best": None,
    "Menu_btn": (64, 32), "Reset_icn": (32, 32),
    # The screens' shared pieces (img/UI): buttons and panels are laid out around these sizes.
    "UI/menu_bigbutton": (181, 58), "UI/menu_smallbutton": (116, 58), "UI/menu_tallbutton": (116, 83),
    "UI/options_bg": (532, 320), "UI/backbutton_bg": (44, 42), "UI/game_reset_border": None,
    "UI/switch_bg": (254, 69), "UI/switch_fg": (110, 37), "UI/switch_fg_highlighted": (110, 37),
    "UI/levelselect_scroller": None,
    # The level select: rows, gears and racks are cut to its list's geometry.
    "UI/levelselect_roomheader": (366, 205), "UI/levelselect_cellbg": (366, 54),
    "UI/levelselect_sectionfooter": (366, 105), "UI/levelselect_lockedroom": (366, 309),
    "UI/levelselect_totalscore": (366, 205), "UI/levelselect_cell_highlight2": (253, 108),
    "UI/header_button_bg": (106, 45), "UI/totalscore_button": (89, 61), "UI/chain": (41, 30),
    "UI/levelselect_gearbig": (230, 230), "UI/levelselect_gearsmall": (88, 88),
    "UI/levelselect_trackleft": (41, 64), "UI/levelselect_trackright": (71, 64),
    "UI/levelselect_defaultroomtitle": (256, 64),
    # The room score and new awards screens: the score window and the chain's pattern period.
    "UI/levelselect_roomscore_bg": (122, 44), "UI/next_button": (64, 58), "UI/chain_horizontal2": (40, 18),
    "UI/facebook_button_small": (46, 42), "UI/twitter_button_small": (46, 42), "UI/new_awards": (256, 55),
}
SHEETS = {"Cannon_Shoot", "CannonPoof_ss", "explosion", "FireWork_ss", "gravity_well", "portal_warp"}


def png_info(path):
    """(width, height, bit depth, colour type) from the IHDR chunk, checking the CRC."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG")
    body = data[16:29]
    if struct.unpack(">I", data[29:33])[0] != zlib.crc32(b"IHDR" + body) & 0xFFFFFFFF:
        raise ValueError("bad IHDR checksum")
    w, h, depth, colour = struct.unpack(">IIBB", body[:10])
    return w, h, depth, colour


def is_pot(n):
    return n > 0 and n & (n - 1) == 0


def tiled(name):
    return name.endswith("_tile") or name.startswith("bg_") or name in ("gravity_region", "gravity_stream")


def main():
    faults = []
    names = {}
    for folder, subfolders, files in os.walk(IMG):
        subfolders.sort()
        for f in sorted(files):
            rel = os.path.relpath(os.path.join(folder, f), IMG)
            if f.endswith(".png"):
                names[rel[:-4]] = os.path.join(IMG, rel)
            elif not f.endswith(".metadata.txt"):
                faults.append("%s: not an image or an animation description" % rel)
    for name, size in REQUIRED.items():
        if name not in names:
            faults.append("%s.png: missing" % name)
    for name, path in names.items():
        try:
            w, h, depth, colour = png_info(path)
        except (OSError, ValueError) as e:
            faults.append("%s.png: %s" % (name, e))
            continue
        if (depth, colour) != (8, 6):
            faults.append("%s.png: %d-bit colour type %d, want 8-bit RGBA" % (name, depth, colour))
        want = REQUIRED.get(name)
        if want and (w, h) != want:
            faults.append("%s.png: %d×%d, the game needs %d×%d" % (name, w, h) + want)
        if tiled(name) and not (is_pot(w) and is_pot(h)):
            faults.append("%s.png: repeats, so needs power-of-two sides, is %d×%d" % (name, w, h))
        meta = os.path.join(IMG, name + ".metadata.txt")
        if name in SHEETS and not os.path.exists(meta):
            faults.append("%s.png: sprite sheet without %s.metadata.txt" % (name, name))
        if os.path.exists(meta):
            keys = dict(line.split(None, 1) for line in open(meta) if line.strip())
            frames = int(keys.get("anim_framecount", "1"))
            cols = int(keys.get("anim_size_columns", str(frames)))
            rows = -(-frames // cols)
            if w % cols or h % rows:
                faults.append("%s.png: %d×%d does not split into %d columns and %d rows" % (name, w, h, cols, rows))
            unknown = set(keys) - {"anim_framecount", "anim_size_columns", "anim_framespeed", "anim_loops",
                                   "anim_smooth", "anim_order", "anim_delay_between_loops", "size"}
            if unknown:
                faults.append("%s.metadata.txt: keys the loader does not know: %s" % (name, ", ".join(sorted(unknown))))
    for f in faults:
        print("img check: " + f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
