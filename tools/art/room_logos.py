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


# The metal rooms: each a plate of its own metal, its name and the emblem of its idea.
METAL_ROOMS = [
    # room id, plate colours (light, mid, dark), lettering, emblem
    ("Tin Room", (pal.METAL_LIGHT, pal.METAL, pal.METAL_DARK), "TIN", "crate"),
    ("Aluminum Room", (pal.ICE, pal.SKY, pal.SKY_DEEP), "ALUMINUM", "fan"),
    ("Brass Room", (pal.GOLD, pal.BRASS, pal.BRASS_DARK), "BRASS", "pendulum"),
    ("Nickel Room", (pal.METAL_LIGHT, pal.METAL, pal.METAL_DEEP), "NICKEL", "spring"),
    ("Zinc Room", (pal.CREAM, pal.METAL_LIGHT, pal.METAL_DARK), "ZINC", "gear"),
    ("Copper Room", (pal.SUIT_LIGHT, pal.COPPER, pal.COPPER_DARK), "COPPER", "bomb"),
    ("Silver Room", (pal.RIVET, pal.METAL_LIGHT, pal.METAL), "SILVER", "portal"),
    ("Iron Room", (pal.METAL, pal.METAL_DARK, pal.METAL_DEEP), "IRON", "well"),
    ("Steel Room", (pal.SKY, pal.METAL_DARK, pal.INK_SOFT), "STEEL", "anvil"),
    ("Mercury Room", (pal.RIVET, pal.SKY, pal.TEAL_DARK), "MERCURY", "drop"),
]


def _emblem(ctx, kind, cx, cy):
    """A small picture of what the room is about, drawn in the props' style."""
    if kind == "crate":
        rounded_rect(ctx, cx - 13, cy - 13, 26, 26, 3)
        fill_and_outline(ctx, vertical_gradient(cy - 13, cy + 13, [(0, pal.WOOD_LIGHT), (1, pal.WOOD_DARK)]), 1.6)
        ctx.move_to(cx - 11, cy - 11)
        ctx.line_to(cx + 11, cy + 11)
        set_rgb(ctx, pal.INK, 0.8)
        ctx.set_line_width(1.6)
        ctx.stroke()
    elif kind == "fan":
        for i in range(3):
            ctx.save()
            ctx.translate(cx, cy)
            ctx.rotate(i * 2 * math.pi / 3)
            ctx.move_to(0, 0)
            ctx.curve_to(6, -4, 15, -6, 15, 2)
            ctx.curve_to(10, 6, 4, 4, 0, 0)
            fill_and_outline(ctx, pal.METAL_LIGHT, 1.3)
            ctx.restore()
        circle(ctx, cx, cy, 3.5)
        fill_and_outline(ctx, pal.RED, 1.2)
    elif kind == "pendulum":
        ctx.move_to(cx, cy - 16)
        ctx.line_to(cx + 7, cy + 6)
        set_rgb(ctx, pal.INK, 0.9)
        ctx.set_line_width(2)
        ctx.stroke()
        circle(ctx, cx + 8, cy + 8, 7)
        fill_and_outline(ctx, vertical_gradient(cy, cy + 15, [(0, pal.METAL_LIGHT), (1, pal.METAL_DARK)]), 1.4)
        circle(ctx, cx, cy - 16, 2.5)
        fill_and_outline(ctx, pal.GOLD, 1.0)
    elif kind == "spring":
        ctx.move_to(cx - 10, cy + 14)
        for i in range(7):
            ctx.line_to(cx + (10 if i % 2 == 0 else -10), cy + 10 - i * 4)
        set_rgb(ctx, pal.INK, 0.9)
        ctx.set_line_width(2.4)
        ctx.stroke()
        rounded_rect(ctx, cx - 13, cy - 20, 26, 6, 2)
        fill_and_outline(ctx, pal.COPPER, 1.2)
    elif kind == "gear":
        teeth = 9
        ctx.new_path()
        for i in range(teeth * 2):
            a = i * math.pi / teeth
            r = 15 if i % 2 == 0 else 11
            ctx.line_to(cx + r * math.cos(a), cy + r * math.sin(a))
        ctx.close_path()
        fill_and_outline(ctx, vertical_gradient(cy - 15, cy + 15, [(0, pal.BRASS), (1, pal.BRASS_DARK)]), 1.4)
        circle(ctx, cx, cy, 4)
        fill_and_outline(ctx, pal.METAL_DEEP, 1.0)
    elif kind == "bomb":
        circle(ctx, cx, cy + 3, 12)
        fill_and_outline(ctx, vertical_gradient(cy - 9, cy + 15, [(0, pal.METAL_DARK), (1, pal.INK)]), 1.4)
        ctx.move_to(cx + 7, cy - 7)
        ctx.curve_to(cx + 10, cy - 14, cx + 14, cy - 12, cx + 15, cy - 17)
        set_rgb(ctx, pal.WOOD_DARK)
        ctx.set_line_width(2)
        ctx.stroke()
        star(ctx, cx + 16, cy - 18, 5, 2)
        fill_and_outline(ctx, pal.GOLD, 1.0)
    elif kind == "portal":
        for r, col in ((15, pal.TEAL_DARK), (11, pal.TEAL), (6, pal.SKY)):
            ctx.save()
            ctx.translate(cx, cy)
            ctx.scale(0.6, 1.0)
            circle(ctx, 0, 0, r)
            ctx.restore()
            fill_and_outline(ctx, col, 1.2)
    elif kind == "well":
        for i in range(3):
            ctx.arc(cx, cy, 14 - i * 4, i * 1.2, i * 1.2 + 4.2)
            set_rgb(ctx, (pal.GOLD, pal.SUIT, pal.RED)[i])
            ctx.set_line_width(2.6)
            ctx.stroke()
        circle(ctx, cx, cy, 3)
        fill_and_outline(ctx, pal.INK, 1.0)
    elif kind == "anvil":
        # The foundry: a forge hammer coming down on an anvil, sparks flying.
        ctx.move_to(cx + 14, cy - 3)
        ctx.line_to(cx - 11, cy - 3)
        ctx.curve_to(cx - 15, cy - 3, cx - 18, cy - 4, cx - 20, cy - 6)
        ctx.curve_to(cx - 18, cy + 1, cx - 14, cy + 3, cx - 10, cy + 3)
        ctx.line_to(cx - 6, cy + 4)
        ctx.line_to(cx - 5, cy + 9)
        ctx.line_to(cx - 12, cy + 15)
        ctx.line_to(cx + 15, cy + 15)
        ctx.line_to(cx + 8, cy + 9)
        ctx.line_to(cx + 9, cy + 4)
        ctx.line_to(cx + 14, cy + 3)
        ctx.close_path()
        fill_and_outline(ctx, vertical_gradient(cy - 3, cy + 15, [(0, pal.METAL_LIGHT), (1, pal.METAL_DARK)]), 1.5)
        rounded_rect(ctx, cx - 10, cy - 3, 23, 2.5, 1)
        set_rgb(ctx, pal.RIVET, 0.8)
        ctx.fill()
        ctx.save()
        ctx.translate(cx + 6, cy - 13)
        ctx.rotate(-0.35)
        rounded_rect(ctx, 2, -2.5, 17, 5, 2)
        fill_and_outline(ctx, vertical_gradient(-2.5, 2.5, [(0, pal.WOOD_LIGHT), (1, pal.WOOD_DARK)]), 1.2)
        rounded_rect(ctx, -7, -6, 10, 12, 2)
        fill_and_outline(ctx, vertical_gradient(-6, 6, [(0, pal.METAL_LIGHT), (1, pal.METAL_DARK)]), 1.4)
        ctx.restore()
        for x, y, r in ((cx - 9, cy - 12, 4.5), (cx - 16, cy - 7, 3.2)):
            star(ctx, x, y, r, r * 0.45)
            fill_and_outline(ctx, pal.FIRE_YELLOW, 1.0)
    else:  # drop
        ctx.move_to(cx, cy - 16)
        ctx.curve_to(cx + 4, cy - 6, cx + 12, cy, cx + 12, cy + 6)
        ctx.arc(cx, cy + 6, 12, 0, math.pi)
        ctx.curve_to(cx - 12, cy, cx - 4, cy - 6, cx, cy - 16)
        fill_and_outline(ctx, vertical_gradient(cy - 16, cy + 18, [(0, pal.RIVET), (1, pal.METAL_DARK)]), 1.4)
        gloss(ctx, cx - 8, cy - 2, 8, 10, 0.5)


def metal_room_logo(colours, text, emblem, scale=1):
    light, mid, dark = colours
    c = Canvas(256 * scale, 64 * scale)
    ctx = c.ctx
    ctx.scale(scale, scale)
    rounded_rect(ctx, 2, 4, 252, 56, 12)
    fill_and_outline(ctx, vertical_gradient(4, 60, [(0, light), (0.55, mid), (1, dark)]), 2.4)
    rounded_rect(ctx, 8, 10, 240, 44, 8)
    fill_and_outline(ctx, vertical_gradient(10, 54, [(0, mid), (1, dark)]), 1.4)
    gloss(ctx, 20, 11, 200, 16, 0.3)
    for x, y in ((14, 32), (242, 32)):
        _rivet(ctx, x, y)
    _emblem(ctx, emblem, 44, 33)
    _lettering(ctx, text, 150, 44, 28 if len(text) < 8 else 24)
    return c


def default_logo(scale=1):
    """The title of a room that brings no logo of its own (img/UI/levelselect_defaultroomtitle.png):
    a plain steel plate with a gear and the word ROOM, the size and style of the rooms' own."""
    return metal_room_logo((pal.METAL_LIGHT, pal.METAL, pal.METAL_DARK), "ROOM", "gear", scale)


def save_logo(c, room):
    path = os.path.join(ROOMS, room + ".bundle", "Contents", "Resources", "logo.png")
    px = canvas._straight_rgba(c)
    canvas._bleed(px, c.width, c.height)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(canvas._png_bytes(px, c.width, c.height))


def main():
    save_logo(tutorial_logo(), "Tutorial")
    for room, colours, text, emblem in METAL_ROOMS:
        if os.path.isdir(os.path.join(ROOMS, room + ".bundle")):
            save_logo(metal_room_logo(colours, text, emblem), room)


if __name__ == "__main__":
    main()
