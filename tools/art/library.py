#!/usr/bin/python3
"""Draws the game library's pictures (data/VantrelLibrary.bundle/img): the covers of our other games,
the placeholder cover, the watermark behind the row, the logo, the close buttons and the plate of the
detail buttons.

Usage: tools/art/library.py [--manifest FILE]
Deterministic: same code, same pixels. Like the room logos, these live in their bundle, not in data/img.
"""

import math
import os
import random
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cairo  # noqa: E402

import canvas  # noqa: E402
import palette as pal  # noqa: E402
from canvas import Canvas, circle, fill_and_outline, gloss, rounded_rect, set_rgb, star, vertical_gradient  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "data", "VantrelLibrary.bundle", "img")
COVER = 180
WRITTEN = []
SCALE = 1  # pixels per point of the pictures being drawn (1, then 2 for the "@2x" versions)


def make(width, height):
    """A canvas of width × height points at the current scale."""
    c = Canvas(int(round(width * SCALE)), int(round(height * SCALE)))
    c.ctx.scale(SCALE, SCALE)
    return c


def save(c, name, purpose):
    if SCALE == 2:
        name += "@2x"
        purpose += " (two pixels per point)"
    px = canvas._straight_rgba(c)
    canvas._bleed(px, c.width, c.height)
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name + ".png"), "wb") as f:
        f.write(canvas._png_bytes(px, c.width, c.height))
    WRITTEN.append(("VantrelLibrary.bundle/img/%s.png" % name, "%d×%d" % (c.width, c.height), purpose))


def lettering(ctx, text, cx, baseline, size, fill=pal.CREAM, ink=pal.INK, line=2.0):
    ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(size)
    ext = ctx.text_extents(text)
    x = cx - ext.x_advance / 2.0
    ctx.move_to(x + 1.5, baseline + 1.5)
    ctx.text_path(text)
    set_rgb(ctx, ink, 0.35)
    ctx.fill()
    ctx.move_to(x, baseline)
    ctx.text_path(text)
    set_rgb(ctx, fill)
    ctx.fill_preserve()
    set_rgb(ctx, ink, 0.95)
    ctx.set_line_width(line)
    ctx.stroke()
    ctx.move_to(x, baseline)
    ctx.text_path(text)
    set_rgb(ctx, fill)
    ctx.fill()


def cover_frame(c, title, band):
    """The title band at the bottom and a thin frame, the same on every cover."""
    ctx = c.ctx
    ctx.rectangle(0, COVER - 38, COVER, 38)
    ctx.set_source(vertical_gradient(COVER - 38, COVER, [(0, band), (1, pal.darker(band, 0.3))]))
    ctx.fill()
    set_rgb(ctx, pal.INK, 0.6)
    ctx.rectangle(0, COVER - 38, COVER, 1.5)
    ctx.fill()
    size = 19 if len(title) < 12 else 15
    lettering(ctx, title, COVER / 2, COVER - 12, size)
    ctx.rectangle(1, 1, COVER - 2, COVER - 2)
    set_rgb(ctx, pal.INK, 0.85)
    ctx.set_line_width(2)
    ctx.stroke()
    gloss(ctx, 10, 4, 120, 40, 0.18)


def orbit_gardener():
    c = make(COVER, COVER)
    ctx = c.ctx
    ctx.rectangle(0, 0, COVER, COVER)
    ctx.set_source(vertical_gradient(0, COVER, [(0, pal.PURPLE_DARK), (1, pal.BLUEPRINT)]))
    ctx.fill()
    rnd = random.Random(11)
    for _ in range(40):
        circle(ctx, rnd.uniform(0, COVER), rnd.uniform(0, COVER - 40), rnd.uniform(0.6, 1.6))
        set_rgb(ctx, pal.CREAM, rnd.uniform(0.4, 0.9))
        ctx.fill()
    # The orbit and its little moon.
    ctx.save()
    ctx.translate(90, 82)
    ctx.scale(1, 0.38)
    circle(ctx, 0, 0, 70)
    ctx.restore()
    set_rgb(ctx, pal.VIOLET_GLOW, 0.6)
    ctx.set_line_width(1.5)
    ctx.stroke()
    circle(ctx, 150, 94, 9)
    fill_and_outline(ctx, vertical_gradient(85, 103, [(0, pal.METAL_LIGHT), (1, pal.METAL)]), 1.4)
    # The planet with its garden.
    circle(ctx, 90, 82, 42)
    fill_and_outline(ctx, vertical_gradient(40, 124, [(0, pal.GRASS), (1, pal.GRASS_DARK)]), 2.2)
    circle(ctx, 76, 96, 12)
    set_rgb(ctx, pal.EARTH, 0.5)
    ctx.fill()
    gloss(ctx, 58, 46, 40, 22, 0.4)
    # A sprout on top, and a watering can.
    ctx.move_to(90, 41)
    ctx.curve_to(88, 30, 92, 24, 90, 16)
    set_rgb(ctx, pal.GRASS_DARK)
    ctx.set_line_width(3)
    ctx.stroke()
    for side in (-1, 1):
        ctx.save()
        ctx.translate(90, 22)
        ctx.scale(side, 1)
        ctx.move_to(0, 0)
        ctx.curve_to(8, -10, 18, -6, 20, 2)
        ctx.curve_to(12, 6, 4, 4, 0, 0)
        ctx.restore()
        fill_and_outline(ctx, pal.GRASS, 1.4)
    rounded_rect(ctx, 112, 22, 26, 18, 5)
    fill_and_outline(ctx, pal.TEAL, 1.6)
    ctx.move_to(112, 30)
    ctx.line_to(100, 24)
    set_rgb(ctx, pal.TEAL_DARK)
    ctx.set_line_width(3)
    ctx.stroke()
    for k in range(3):
        circle(ctx, 98 - k * 3, 30 + k * 5, 1.6)
        set_rgb(ctx, pal.SKY, 0.9)
        ctx.fill()
    cover_frame(c, "ORBIT GARDENER", pal.PURPLE)
    return c


def mole_mail():
    c = make(COVER, COVER)
    ctx = c.ctx
    ctx.rectangle(0, 0, COVER, 50)
    ctx.set_source(vertical_gradient(0, 50, [(0, pal.SKY), (1, pal.lighter(pal.SKY, 0.3))]))
    ctx.fill()
    ctx.rectangle(0, 48, COVER, COVER - 48)
    ctx.set_source(vertical_gradient(48, COVER, [(0, pal.EARTH), (1, pal.EARTH_DARK)]))
    ctx.fill()
    ctx.rectangle(0, 44, COVER, 8)
    set_rgb(ctx, pal.GRASS)
    ctx.fill()
    rnd = random.Random(5)
    for _ in range(18):
        circle(ctx, rnd.uniform(0, COVER), rnd.uniform(60, 140), rnd.uniform(2, 4))
        set_rgb(ctx, pal.EARTH_DARK, 0.6)
        ctx.fill()
    # The tunnel.
    ctx.move_to(-5, 120)
    ctx.curve_to(40, 90, 90, 140, 140, 100)
    ctx.curve_to(160, 85, 170, 70, 185, 62)
    set_rgb(ctx, pal.darker(pal.EARTH_DARK, 0.3))
    ctx.set_line_width(30)
    ctx.stroke()
    # The mole with its cap and a letter.
    ctx.save()
    ctx.translate(88, 108)
    ctx.scale(1.15, 1)
    circle(ctx, 0, 0, 24)
    ctx.restore()
    fill_and_outline(ctx, vertical_gradient(84, 132, [(0, pal.METAL_DARK), (1, pal.METAL_DEEP)]), 2)
    circle(ctx, 110, 106, 7)
    fill_and_outline(ctx, pal.SUIT_LIGHT, 1.4)
    for x in (94, 102):
        circle(ctx, x, 98, 2.2)
        set_rgb(ctx, pal.INK)
        ctx.fill()
    ctx.move_to(70, 88)
    ctx.curve_to(76, 74, 104, 74, 108, 90)
    ctx.close_path()
    fill_and_outline(ctx, pal.RED, 1.6)
    rounded_rect(ctx, 98, 86, 18, 5, 2)
    fill_and_outline(ctx, pal.RED_DARK, 1.2)
    ctx.save()
    ctx.translate(62, 116)
    ctx.rotate(-0.25)
    rounded_rect(ctx, -14, -9, 28, 18, 2)
    fill_and_outline(ctx, pal.CREAM, 1.4)
    ctx.move_to(-14, -9)
    ctx.line_to(0, 2)
    ctx.line_to(14, -9)
    set_rgb(ctx, pal.INK_SOFT)
    ctx.set_line_width(1.2)
    ctx.stroke()
    ctx.restore()
    # A mailbox above ground.
    ctx.rectangle(148, 26, 4, 22)
    set_rgb(ctx, pal.WOOD_DARK)
    ctx.fill()
    rounded_rect(ctx, 136, 12, 28, 16, 6)
    fill_and_outline(ctx, pal.TEAL, 1.6)
    cover_frame(c, "MOLE MAIL", pal.RED_DARK)
    return c


def balloon_brigade():
    c = make(COVER, COVER)
    ctx = c.ctx
    ctx.rectangle(0, 0, COVER, COVER)
    ctx.set_source(vertical_gradient(0, COVER, [(0, pal.SKY_DEEP), (1, pal.lighter(pal.SKY, 0.4))]))
    ctx.fill()
    for cx, cy, r in ((30, 40, 14), (48, 36, 18), (66, 42, 12), (140, 120, 12), (156, 114, 16)):
        circle(ctx, cx, cy, r)
        set_rgb(ctx, pal.WHITE, 0.8)
        ctx.fill()
    crate_y = 112
    balloons = ((70, 40, pal.RED), (96, 30, pal.GOLD), (120, 44, pal.TEAL), (84, 62, pal.PURPLE), (110, 66, pal.SUIT))
    for bx, by, colour in balloons:
        ctx.move_to(bx, by + 18)
        ctx.curve_to(bx + 4, by + 40, 92, crate_y - 30, 95, crate_y)
        set_rgb(ctx, pal.INK_SOFT, 0.8)
        ctx.set_line_width(1)
        ctx.stroke()
    for bx, by, colour in balloons:
        ctx.save()
        ctx.translate(bx, by)
        ctx.scale(0.85, 1)
        circle(ctx, 0, 0, 18)
        ctx.restore()
        fill_and_outline(ctx, vertical_gradient(by - 18, by + 18, [(0, pal.lighter(colour, 0.2)), (1, colour)]), 1.6)
        gloss(ctx, bx - 10, by - 14, 10, 12, 0.6)
    ctx.save()
    ctx.translate(95, crate_y + 10)
    ctx.rotate(0.06)
    rounded_rect(ctx, -18, -12, 36, 24, 2)
    fill_and_outline(ctx, vertical_gradient(-12, 12, [(0, pal.WOOD_LIGHT), (1, pal.WOOD)]), 1.8)
    for y in (-4, 4):
        ctx.move_to(-18, y)
        ctx.line_to(18, y)
        set_rgb(ctx, pal.WOOD_GRAIN)
        ctx.set_line_width(1)
        ctx.stroke()
    ctx.restore()
    cover_frame(c, "BALLOON BRIGADE", pal.TEAL_DARK)
    return c


def cannon_circus():
    c = make(COVER, COVER)
    ctx = c.ctx
    ctx.rectangle(0, 0, COVER, COVER)
    ctx.set_source(vertical_gradient(0, COVER, [(0, pal.RED_DARK), (1, pal.RED)]))
    ctx.fill()
    # Tent stripes.
    for k in range(8):
        ctx.move_to(90, -10)
        ctx.line_to(k * 26 - 10, COVER)
        ctx.line_to(k * 26 + 3, COVER)
        ctx.close_path()
        set_rgb(ctx, pal.CREAM, 0.16)
        ctx.fill()
    # A burning hoop.
    ctx.save()
    ctx.translate(130, 60)
    ctx.scale(0.55, 1)
    circle(ctx, 0, 0, 28)
    ctx.restore()
    set_rgb(ctx, pal.FIRE_ORANGE)
    ctx.set_line_width(7)
    ctx.stroke()
    ctx.save()
    ctx.translate(130, 60)
    ctx.scale(0.55, 1)
    circle(ctx, 0, 0, 28)
    ctx.restore()
    set_rgb(ctx, pal.FIRE_YELLOW)
    ctx.set_line_width(3)
    ctx.stroke()
    # The flying performer: a little ragdoll in our suit.
    ctx.save()
    ctx.translate(92, 72)
    ctx.rotate(-0.5)
    rounded_rect(ctx, -12, -6, 24, 12, 5)
    fill_and_outline(ctx, pal.SUIT, 1.6)
    circle(ctx, 18, 0, 7)
    fill_and_outline(ctx, pal.SKIN, 1.4)
    for dy in (-5, 5):
        rounded_rect(ctx, -26, dy - 2.5, 16, 5, 2.5)
        fill_and_outline(ctx, pal.SUIT_DARK, 1.2)
        rounded_rect(ctx, -2, dy * 1.6 - 2.5, 14, 5, 2.5)
        fill_and_outline(ctx, pal.SUIT_LIGHT, 1.2)
    ctx.restore()
    for k in range(3):
        circle(ctx, 60 - k * 12, 92 + k * 9, 5 - k)
        set_rgb(ctx, pal.SMOKE, 0.45)
        ctx.fill()
    # The cannon on its stand.
    ctx.save()
    ctx.translate(42, 122)
    ctx.rotate(-0.6)
    rounded_rect(ctx, -8, -12, 52, 24, 8)
    fill_and_outline(ctx, vertical_gradient(-12, 12, [(0, pal.BRASS), (1, pal.BRASS_DARK)]), 2)
    for x in (4, 22):
        ctx.rectangle(x, -12, 4, 24)
        set_rgb(ctx, pal.GOLD_DARK)
        ctx.fill()
    ctx.restore()
    circle(ctx, 40, 132, 10)
    fill_and_outline(ctx, pal.WOOD, 1.8)
    star(ctx, 154, 20, 8, 3.4)
    fill_and_outline(ctx, pal.GOLD, 1.0)
    star(ctx, 20, 24, 6, 2.6)
    fill_and_outline(ctx, pal.GOLD, 1.0)
    cover_frame(c, "CANNON CIRCUS", pal.GOLD_DARK)
    return c


def tidepool_tactics():
    c = make(COVER, COVER)
    ctx = c.ctx
    ctx.rectangle(0, 0, COVER, COVER)
    ctx.set_source(vertical_gradient(0, COVER, [(0, pal.ICE), (0.45, pal.ICE_DEEP), (1, pal.TEAL)]))
    ctx.fill()
    for k in range(4):
        y = 30 + k * 16
        ctx.move_to(0, y)
        for x in range(0, COVER + 20, 20):
            ctx.curve_to(x + 5, y - 4, x + 15, y + 4, x + 20, y)
        set_rgb(ctx, pal.WHITE, 0.35)
        ctx.set_line_width(2)
        ctx.stroke()
    # Rocks and a starfish.
    ctx.move_to(10, 142)
    ctx.curve_to(20, 100, 80, 96, 100, 120)
    ctx.curve_to(130, 110, 170, 112, 176, 142)
    ctx.close_path()
    fill_and_outline(ctx, vertical_gradient(96, 142, [(0, pal.METAL), (1, pal.METAL_DEEP)]), 2)
    star(ctx, 146, 126, 11, 5)
    fill_and_outline(ctx, pal.SUIT, 1.4)
    # The crab general.
    cx, cy = 70, 92
    for side in (-1, 1):
        for k in range(3):
            ctx.move_to(cx + side * 14, cy + 4 + k * 4)
            ctx.line_to(cx + side * (26 + k * 2), cy + 12 + k * 6)
            set_rgb(ctx, pal.RED_DARK)
            ctx.set_line_width(3)
            ctx.stroke()
        ctx.move_to(cx + side * 14, cy - 2)
        ctx.line_to(cx + side * 26, cy - 16)
        set_rgb(ctx, pal.RED_DARK)
        ctx.set_line_width(4)
        ctx.stroke()
        circle(ctx, cx + side * 30, cy - 22, 8)
        fill_and_outline(ctx, pal.RED, 1.6)
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(1.3, 0.85)
    circle(ctx, 0, 0, 17)
    ctx.restore()
    fill_and_outline(ctx, vertical_gradient(cy - 15, cy + 15, [(0, pal.lighter(pal.RED, 0.15)), (1, pal.RED)]), 2)
    for side in (-1, 1):
        ctx.move_to(cx + side * 6, cy - 12)
        ctx.line_to(cx + side * 8, cy - 22)
        set_rgb(ctx, pal.INK)
        ctx.set_line_width(1.6)
        ctx.stroke()
        circle(ctx, cx + side * 8, cy - 24, 3.2)
        fill_and_outline(ctx, pal.WHITE, 1.2)
    # Its little flag.
    ctx.move_to(cx + 4, cy - 10)
    ctx.line_to(cx + 4, cy - 44)
    set_rgb(ctx, pal.WOOD_DARK)
    ctx.set_line_width(2)
    ctx.stroke()
    ctx.move_to(cx + 4, cy - 44)
    ctx.line_to(cx + 24, cy - 38)
    ctx.line_to(cx + 4, cy - 32)
    ctx.close_path()
    fill_and_outline(ctx, pal.GOLD, 1.2)
    cover_frame(c, "TIDEPOOL TACTICS", pal.BLUEPRINT)
    return c


def gear(ctx, cx, cy, r, teeth, colour, dark):
    for k in range(teeth * 2):
        a = k * math.pi / teeth
        rr = r if k % 2 == 0 else r * 0.8
        a2 = a + math.pi / teeth
        ctx.line_to(cx + rr * math.cos(a), cy + rr * math.sin(a))
        ctx.line_to(cx + rr * math.cos(a2), cy + rr * math.sin(a2))
    ctx.close_path()
    fill_and_outline(ctx, vertical_gradient(cy - r, cy + r, [(0, colour), (1, dark)]), 1.8)
    circle(ctx, cx, cy, r * 0.3)
    fill_and_outline(ctx, pal.METAL_DEEP, 1.2)


def clockwork_keep():
    c = make(COVER, COVER)
    ctx = c.ctx
    ctx.rectangle(0, 0, COVER, COVER)
    ctx.set_source(vertical_gradient(0, COVER, [(0, pal.GOLD), (1, pal.SUIT_LIGHT)]))
    ctx.fill()
    gear(ctx, 36, 40, 26, 10, pal.BRASS, pal.BRASS_DARK)
    gear(ctx, 150, 56, 20, 8, pal.COPPER, pal.COPPER_DARK)
    # The keep.
    ctx.rectangle(62, 44, 56, 100)
    fill_and_outline(ctx, vertical_gradient(44, 144, [(0, pal.PAPER), (1, pal.SAND)]), 2)
    for k in range(4):
        ctx.rectangle(60 + k * 16, 34, 10, 12)
        fill_and_outline(ctx, pal.SAND, 1.6)
    for y in range(56, 140, 14):
        ctx.move_to(62, y)
        ctx.line_to(118, y)
        set_rgb(ctx, pal.INK_SOFT, 0.35)
        ctx.set_line_width(1)
        ctx.stroke()
    # Its clock face.
    circle(ctx, 90, 76, 16)
    fill_and_outline(ctx, pal.CREAM, 1.8)
    for k in range(12):
        a = k * math.pi / 6
        circle(ctx, 90 + 12 * math.cos(a), 76 + 12 * math.sin(a), 1)
        set_rgb(ctx, pal.INK)
        ctx.fill()
    ctx.move_to(90, 76)
    ctx.line_to(90, 66)
    ctx.move_to(90, 76)
    ctx.line_to(97, 79)
    set_rgb(ctx, pal.INK)
    ctx.set_line_width(2)
    ctx.stroke()
    rounded_rect(ctx, 80, 110, 20, 34, 9)
    fill_and_outline(ctx, pal.WOOD_DARK, 1.6)
    gear(ctx, 128, 124, 14, 7, pal.METAL_LIGHT, pal.METAL_DARK)
    cover_frame(c, "CLOCKWORK KEEP", pal.BRASS_DARK)
    return c


def placeholder():
    """The cover shown while a game's own is loading."""
    c = make(COVER, COVER)
    ctx = c.ctx
    ctx.rectangle(0, 0, COVER, COVER)
    ctx.set_source(vertical_gradient(0, COVER, [(0, pal.lighter(pal.METAL_LIGHT, 0.5)), (1, pal.METAL_LIGHT)]))
    ctx.fill()
    for k in range(3):
        circle(ctx, 66 + k * 24, 86, 7)
        set_rgb(ctx, pal.METAL, 0.9 - k * 0.2)
        ctx.fill()
    ctx.rectangle(1, 1, COVER - 2, COVER - 2)
    set_rgb(ctx, pal.METAL, 0.9)
    ctx.set_line_width(2)
    ctx.stroke()
    return c


def watermark():
    """A faint cannon-and-star mark behind the covers."""
    c = make(300, 140)
    ctx = c.ctx
    ctx.push_group()
    ctx.save()
    ctx.translate(150, 70)
    circle(ctx, 0, 0, 62)
    set_rgb(ctx, pal.METAL)
    ctx.set_line_width(6)
    ctx.stroke()
    star(ctx, 0, 0, 44, 18)
    set_rgb(ctx, pal.METAL)
    ctx.fill()
    ctx.restore()
    ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(24)
    for text, right in (("MORE", False), ("GAMES", True)):
        ext = ctx.text_extents(text)
        ctx.move_to(300 - 8 - ext.x_advance if right else 8, 80)
        ctx.text_path(text)
    set_rgb(ctx, pal.METAL)
    ctx.fill()
    ctx.pop_group_to_source()
    ctx.paint_with_alpha(0.16)
    return c


def logo():
    c = make(176, 40)
    ctx = c.ctx
    rounded_rect(ctx, 2, 3, 172, 34, 9)
    fill_and_outline(ctx, vertical_gradient(3, 37, [(0, pal.TEAL), (1, pal.TEAL_DARK)]), 2)
    gloss(ctx, 12, 4, 120, 14, 0.3)
    star(ctx, 22, 20, 10, 4.2)
    fill_and_outline(ctx, pal.GOLD, 1.2)
    ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(11)
    ctx.move_to(38, 17)
    ctx.text_path("VANTREL STUDIOS")
    set_rgb(ctx, pal.CREAM, 0.85)
    ctx.fill()
    lettering(ctx, "MORE GAMES", 100, 32, 14, line=1.4)
    return c


def close_button(light):
    c = make(39, 37)
    ctx = c.ctx
    circle(ctx, 19.5, 18.5, 14)
    if light:
        fill_and_outline(ctx, (0, 0, 0), 2.2, ink=pal.WHITE, ink_alpha=0.95)
        cross = pal.WHITE
    else:
        fill_and_outline(ctx, vertical_gradient(4, 33, [(0, pal.METAL_LIGHT), (1, pal.METAL)]), 2)
        gloss(ctx, 10, 6, 16, 9, 0.5)
        cross = pal.INK
    for a in (math.pi / 4, -math.pi / 4):
        ctx.move_to(19.5 - 6 * math.cos(a), 18.5 - 6 * math.sin(a))
        ctx.line_to(19.5 + 6 * math.cos(a), 18.5 + 6 * math.sin(a))
    set_rgb(ctx, cross)
    ctx.set_line_width(3)
    ctx.stroke()
    return c


def button_plate():
    """The plate of the detail buttons; its middle stretches (caps of 12 points)."""
    c = make(40, 40)
    ctx = c.ctx
    rounded_rect(ctx, 1.5, 1.5, 37, 37, 9)
    fill_and_outline(ctx, vertical_gradient(1, 39, [(0, pal.WHITE), (1, pal.lighter(pal.METAL_LIGHT, 0.4))]), 1.5,
                     ink=pal.METAL_DARK)
    return c


def main(argv):
    global SCALE
    for SCALE in (1, 2):
        draw_all()
    if "--manifest" in argv:
        with open(argv[argv.index("--manifest") + 1], "w") as f:
            for name, size, purpose in WRITTEN:
                f.write("| %s | %s | %s |\n" % (name, size, purpose))


def draw_all():
    covers = [("orbit_gardener", orbit_gardener), ("mole_mail", mole_mail), ("balloon_brigade", balloon_brigade),
              ("cannon_circus", cannon_circus), ("tidepool_tactics", tidepool_tactics),
              ("clockwork_keep", clockwork_keep)]
    for name, draw in covers:
        save(draw(), name, "game library: cover of one of our other games")
    save(placeholder(), "default", "game library: the cover shown while one loads")
    save(watermark(), "watermark", "game library: the faint mark behind the covers")
    save(logo(), "logo", "game library: the logo in the top-left corner")
    save(close_button(False), "close_button", "game library: the close button")
    save(close_button(True), "close_button_white", "game library: the close button over a loading video")
    save(button_plate(), "button", "game library: the plate of the detail buttons (stretchable)")


if __name__ == "__main__":
    main(sys.argv[1:])
