#!/usr/bin/python3
"""Draws the title image of the credits bundle (data/GameOver.bundle/Contents/Resources/logo.png),
which the credits' pause menu shows.

Usage: tools/art/credits_logo.py
Deterministic: same code, same pixels. Like the room logos, it lives in its bundle, not in data/img.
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
OUT = os.path.join(ROOT, "data", "GameOver.bundle", "Contents", "Resources", "logo.png")


def _lettering(ctx, text, cx, baseline, size):
    """Bold cream lettering with a dark outline and a soft drop shadow, centred on cx."""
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


def _film_reel(ctx, cx, cy, r):
    """A little film reel: the credits come after the end movie."""
    circle(ctx, cx, cy, r)
    fill_and_outline(ctx, vertical_gradient(cy - r, cy + r, [(0, pal.METAL_LIGHT), (1, pal.METAL_DARK)]), 1.6)
    for k in range(5):
        a = k * 2 * math.pi / 5 - math.pi / 2
        circle(ctx, cx + math.cos(a) * r * 0.55, cy + math.sin(a) * r * 0.55, r * 0.22)
        fill_and_outline(ctx, pal.PURPLE_DARK, 1.0)
    circle(ctx, cx, cy, r * 0.16)
    fill_and_outline(ctx, pal.RIVET, 1.0)


def credits_logo():
    c = Canvas(256, 64)
    ctx = c.ctx
    rounded_rect(ctx, 2, 4, 252, 56, 12)
    fill_and_outline(ctx, vertical_gradient(4, 60, [(0, pal.BRASS), (0.6, pal.GOLD_DARK), (1, pal.BRASS_DARK)]), 2.4)
    rounded_rect(ctx, 8, 10, 240, 44, 8)
    fill_and_outline(ctx, vertical_gradient(10, 54, [(0, pal.PURPLE), (1, pal.PURPLE_DARK)]), 1.4)
    gloss(ctx, 20, 11, 200, 16, 0.25)
    _film_reel(ctx, 40, 32, 15)
    _lettering(ctx, "CREDITS", 148, 44, 28)
    for x, y, r in ((222, 20, 6), (232, 40, 4), (64, 18, 4)):
        star(ctx, x, y, r, r * 0.42)
        fill_and_outline(ctx, pal.GOLD, 1.0)
    return c


def main():
    c = credits_logo()
    px = canvas._straight_rgba(c)
    canvas._bleed(px, c.width, c.height)
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "wb") as f:
        f.write(canvas._png_bytes(px, c.width, c.height))


if __name__ == "__main__":
    main()
