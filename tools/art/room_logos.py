#!/usr/bin/python3
"""Draws the title image of each room bundle (data/rooms/<Room>.bundle/Contents/Resources/logo.png).

Usage: tools/art/room_logos.py
Deterministic: same code, same pixels. The logos live in the bundles, not in data/img, so they are
not listed in the image manifest.
"""

import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cairo  # noqa: E402

import canvas  # noqa: E402
import palette as pal  # noqa: E402
from canvas import Canvas, circle, fill_and_outline, gloss, rounded_rect, set_rgb, star, vertical_gradient  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ROOMS = os.path.join(ROOT, "data", "rooms")


def _rivet(ctx, x, y):
    circle(ctx, x, y, 3.2)
    fill_and_outline(ctx, vertical_gradient(y - 3, y + 3, [(0, pal.RIVET), (1, pal.BRASS_DARK)]), 1.0)


def _lettering(ctx, text, cx, baseline, size):
    """Bold lettering with a dark outline and a soft drop shadow, centred on cx."""
    ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(size)
    ext = ctx.text_extents(text)
    x = cx - ext.x_advance / 2.0
    ctx.move_to(x + 2, baseline + 2)
    ctx.text_path(text)
    set_rgb(ctx, pal.INK, 0.35)
    ctx.fill()
    ctx.move_to(x, baseline)
    ctx.text_path(text)
    ctx.set_source(vertical_gradient(baseline - size * 0.8, baseline, [(0, pal.CREAM), (1, pal.SAND)]))
    ctx.fill_preserve()
    set_rgb(ctx, pal.INK, 0.95)
    ctx.set_line_width(2.2)
    ctx.stroke()


def _cannon_emblem(ctx, cx, cy):
    """A little cannon firing a star: what the room teaches."""
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(-math.pi / 5)
    rounded_rect(ctx, -16, -7, 30, 14, 5)
    fill_and_outline(ctx, vertical_gradient(-7, 7, [(0, pal.METAL_LIGHT), (1, pal.METAL_DARK)]), 1.6)
    rounded_rect(ctx, 12, -9, 6, 18, 2)
    fill_and_outline(ctx, pal.METAL_DEEP, 1.2)
    ctx.restore()
    circle(ctx, cx - 4, cy + 9, 7)
    fill_and_outline(ctx, vertical_gradient(cy + 2, cy + 16, [(0, pal.WOOD_LIGHT), (1, pal.WOOD_DARK)]), 1.4)
    star(ctx, cx + 20, cy - 18, 7, 3)
    fill_and_outline(ctx, pal.GOLD, 1.2)


def tutorial_logo():
    c = Canvas(256, 64)
    ctx = c.ctx
    rounded_rect(ctx, 2, 4, 252, 56, 12)
    fill_and_outline(ctx, vertical_gradient(4, 60, [(0, pal.BRASS), (0.6, pal.GOLD_DARK), (1, pal.BRASS_DARK)]), 2.4)
    rounded_rect(ctx, 8, 10, 240, 44, 8)
    fill_and_outline(ctx, vertical_gradient(10, 54, [(0, pal.TEAL), (1, pal.TEAL_DARK)]), 1.4)
    gloss(ctx, 20, 11, 200, 16, 0.25)
    for x, y in ((14, 32), (242, 32)):
        _rivet(ctx, x, y)
    _cannon_emblem(ctx, 44, 34)
    _lettering(ctx, "TUTORIAL", 150, 44, 28)
    return c


def save_logo(c, room):
    path = os.path.join(ROOMS, room + ".bundle", "Contents", "Resources", "logo.png")
    px = canvas._straight_rgba(c)
    canvas._bleed(px, c.width, c.height)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(canvas._png_bytes(px, c.width, c.height))


def main():
    save_logo(tutorial_logo(), "Tutorial")


if __name__ == "__main__":
    main()
