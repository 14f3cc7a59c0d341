#!/usr/bin/python3
"""Draws the 36 award icons (data/img/awards/<Name>.png, 100 x 100), one per row of the award table.

Every icon is a medal: a metal rim whose colour tells the kind of award (bronze, silver and gold tiers
for counted feats, the room's own metal for a finished room), a cream face with the feat drawn on it,
and, for awards won in few shots, a plaque with the number of shots. Run by tools/art/generate.py.
"""

import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cairo  # noqa: E402

import palette as pal  # noqa: E402
from canvas import (Canvas, circle, fill_and_outline, gloss, radial_gradient, rounded_rect, save,  # noqa: E402
                    set_rgb, star, vertical_gradient)

SIZE = 100
CX, CY = 50.0, 47.0
FACE_R = 34.0

BRONZE = pal.hex_rgb("#c98b52")
SILVER = pal.hex_rgb("#c9cfd2")
GOLD = pal.GOLD
TIN = pal.hex_rgb("#b7bcb8")
ALUMINUM = pal.hex_rgb("#dfe6ea")
NICKEL = pal.hex_rgb("#a9b2a4")
ZINC = pal.hex_rgb("#9fb3bd")
IRON = pal.hex_rgb("#7d7672")
STEEL = pal.hex_rgb("#8ea3b5")


# ---------------------------------------------------------------- the medal

def medal(ctx, rim, face=None):
    """Rim and face; the emblem is drawn on top, centred at (CX, CY)."""
    # Ribbon tails behind the medal.
    for side in (-1, 1):
        ctx.move_to(CX + side * 8, CY + 28)
        ctx.line_to(CX + side * 22, CY + 50)
        ctx.line_to(CX + side * 14, CY + 47)
        ctx.line_to(CX + side * 10, CY + 52)
        ctx.line_to(CX + side * 1, CY + 30)
        ctx.close_path()
        fill_and_outline(ctx, pal.RED if side < 0 else pal.RED_DARK, 1.4)
    circle(ctx, CX, CY, 44)
    fill_and_outline(ctx, radial_gradient(CX - 12, CY - 14, 58, [(0, pal.lighter(rim, 0.55)), (0.55, rim),
                                                                 (1, pal.darker(rim, 0.35))]), 2.2)
    # Notches around the rim.
    for i in range(24):
        a = i * math.pi / 12
        circle(ctx, CX + 40 * math.cos(a), CY + 40 * math.sin(a), 1.3)
        set_rgb(ctx, pal.darker(rim, 0.3), 0.6)
        ctx.fill()
    circle(ctx, CX, CY, FACE_R)
    face = face or (pal.CREAM, pal.SAND)
    fill_and_outline(ctx, vertical_gradient(CY - FACE_R, CY + FACE_R, [(0, face[0]), (1, face[1])]), 1.8)


def finish(ctx):
    gloss(ctx, CX - 30, CY - 40, 40, 22, 0.45)


def plaque(ctx, text):
    """A small plate at the bottom of the medal: the number of shots allowed."""
    w, h = 34, 17
    x, y = CX - w / 2, CY + 27
    rounded_rect(ctx, x, y, w, h, 6)
    fill_and_outline(ctx, vertical_gradient(y, y + h, [(0, pal.lighter(pal.TEAL, 0.2)), (1, pal.TEAL_DARK)]), 1.6)
    lettering(ctx, text, CX, y + h - 4.2, 13, pal.CREAM)


def lettering(ctx, text, cx, baseline, size, colour, outline=1.4):
    ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(size)
    ext = ctx.text_extents(text)
    ctx.move_to(cx - ext.x_advance / 2.0, baseline)
    ctx.text_path(text)
    set_rgb(ctx, colour)
    ctx.fill_preserve()
    set_rgb(ctx, pal.INK, 0.9)
    ctx.set_line_width(outline)
    ctx.stroke()


# ---------------------------------------------------------------- little pictures

def ragdoll(ctx, cx, cy, s=1.0, angle=0.0, suit=pal.SUIT):
    """The ragdoll of the HUD icon, about 24 * s high, centred at (cx, cy)."""
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)
    ctx.scale(s, s)
    ctx.translate(-12, -12)
    limbs = [((9.5, 11), (5, 15)), ((14.5, 11), (19, 15)), ((10.5, 17), (8, 22)), ((13.5, 17), (16, 22))]
    for width, colour in ((4.6, pal.INK), (2.6, suit)):
        ctx.set_line_width(width)
        set_rgb(ctx, colour)
        for a, b in limbs:
            ctx.move_to(*a)
            ctx.line_to(*b)
            ctx.stroke()
    rounded_rect(ctx, 8.5, 9, 7, 10, 2.5)
    fill_and_outline(ctx, suit, 1.3)
    circle(ctx, 12, 5.6, 4.2)
    fill_and_outline(ctx, pal.SKIN, 1.3)
    ctx.restore()


def bullseye(ctx, cx, cy, r):
    for k, colour in enumerate((pal.RED, pal.CREAM, pal.RED, pal.CREAM, pal.RED)):
        circle(ctx, cx, cy, r * (1 - k * 0.19))
        fill_and_outline(ctx, colour, 1.5 if k == 0 else 0.8, ink_alpha=0.9 if k == 0 else 0.4)


def cannon(ctx, cx, cy, s=1.0, angle=-0.5):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(s, s)
    ctx.save()
    ctx.rotate(angle)
    rounded_rect(ctx, -6, -6.5, 30, 13, 4)
    fill_and_outline(ctx, vertical_gradient(-6.5, 6.5, [(0, pal.lighter(pal.TEAL, 0.35)), (1, pal.TEAL_DARK)]), 1.6)
    rounded_rect(ctx, 22, -8, 6, 16, 2)
    fill_and_outline(ctx, pal.TEAL_DARK, 1.4)
    ctx.restore()
    ctx.move_to(-12, 12)
    ctx.line_to(-6, -2)
    ctx.curve_to(-2, -6, 6, -6, 10, -2)
    ctx.line_to(14, 12)
    ctx.close_path()
    fill_and_outline(ctx, vertical_gradient(-6, 12, [(0, pal.WOOD_LIGHT), (1, pal.WOOD_DARK)]), 1.6)
    circle(ctx, 1, 2, 4)
    fill_and_outline(ctx, radial_gradient(0, 1, 5, [(0, pal.RIVET), (1, pal.METAL_DARK)]), 1.2)
    ctx.restore()


def tick(ctx, cx, cy, s=1.0, colour=pal.GRASS):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(s, s)
    ctx.move_to(-12, 0)
    ctx.line_to(-4, 9)
    ctx.line_to(13, -10)
    ctx.set_line_width(8)
    set_rgb(ctx, pal.INK, 0.9)
    ctx.stroke_preserve()
    ctx.set_line_width(4.6)
    set_rgb(ctx, colour)
    ctx.stroke()
    ctx.restore()


def crown(ctx, cx, cy, s=1.0):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(s, s)
    ctx.move_to(-18, 10)
    ctx.line_to(-20, -10)
    ctx.line_to(-9, 0)
    ctx.line_to(0, -14)
    ctx.line_to(9, 0)
    ctx.line_to(20, -10)
    ctx.line_to(18, 10)
    ctx.close_path()
    fill_and_outline(ctx, vertical_gradient(-14, 10, [(0, pal.lighter(pal.GOLD, 0.4)), (1, pal.GOLD_DARK)]), 1.8)
    for x, y in ((-20, -11), (0, -15), (20, -11)):
        circle(ctx, x, y, 2.6)
        fill_and_outline(ctx, pal.RED, 1.0)
    rounded_rect(ctx, -18, 6, 36, 6, 2)
    fill_and_outline(ctx, pal.GOLD_DARK, 1.2)
    ctx.restore()


def coin(ctx, cx, cy, r=7):
    circle(ctx, cx, cy, r)
    fill_and_outline(ctx, radial_gradient(cx - 2, cy - 2, r + 2, [(0, pal.lighter(pal.GOLD, 0.5)), (1, pal.GOLD_DARK)]),
                     1.3)
    circle(ctx, cx, cy, r * 0.55)
    set_rgb(ctx, pal.GOLD_DARK, 0.7)
    ctx.set_line_width(1.0)
    ctx.stroke()


def gear(ctx, cx, cy, r, teeth=10, colour=pal.BRASS):
    ctx.save()
    ctx.translate(cx, cy)
    for i in range(teeth * 2):
        a0 = i * math.pi / teeth
        rr = r if i % 2 == 0 else r * 0.78
        ctx.arc(0, 0, rr, a0, a0 + math.pi / teeth)
    ctx.close_path()
    fill_and_outline(ctx, radial_gradient(-r * 0.3, -r * 0.3, r * 1.3, [(0, pal.lighter(colour, 0.4)),
                                                                         (1, pal.darker(colour, 0.25))]), 1.4)
    circle(ctx, 0, 0, r * 0.3)
    fill_and_outline(ctx, pal.CREAM, 1.2)
    ctx.restore()


def snowflake(ctx, cx, cy, r):
    ctx.save()
    ctx.translate(cx, cy)
    for width, colour in ((5.5, pal.INK), (3, pal.ICE)):
        ctx.set_line_width(width)
        set_rgb(ctx, colour)
        for i in range(6):
            a = i * math.pi / 3
            ctx.move_to(0, 0)
            ctx.line_to(r * math.cos(a), r * math.sin(a))
            for t in (0.55,):
                bx, by = r * t * math.cos(a), r * t * math.sin(a)
                for d in (-0.6, 0.6):
                    ctx.move_to(bx, by)
                    ctx.line_to(bx + r * 0.3 * math.cos(a + d), by + r * 0.3 * math.sin(a + d))
            ctx.stroke()
    ctx.restore()


def fan(ctx, cx, cy, r):
    ctx.save()
    ctx.translate(cx, cy)
    for i in range(3):
        ctx.save()
        ctx.rotate(i * 2 * math.pi / 3)
        ctx.move_to(0, 0)
        ctx.curve_to(r * 0.2, -r * 0.6, r * 0.9, -r * 0.5, r, -r * 0.1)
        ctx.curve_to(r * 0.7, r * 0.15, r * 0.3, r * 0.1, 0, 0)
        ctx.close_path()
        fill_and_outline(ctx, vertical_gradient(-r, r, [(0, pal.SKY), (1, pal.SKY_DEEP)]), 1.5)
        ctx.restore()
    circle(ctx, 0, 0, r * 0.22)
    fill_and_outline(ctx, pal.METAL, 1.3)
    ctx.restore()


def wind_lines(ctx, x, y, n=3):
    set_rgb(ctx, pal.SKY_DEEP, 0.9)
    ctx.set_line_width(2.2)
    for i in range(n):
        yy = y + i * 7
        ctx.move_to(x, yy)
        ctx.curve_to(x + 6, yy - 3, x + 10, yy + 3, x + 16, yy)
        ctx.stroke()


def ball(ctx, cx, cy, r, colour):
    circle(ctx, cx, cy, r)
    fill_and_outline(ctx, radial_gradient(cx - r * 0.35, cy - r * 0.35, r * 1.4, [(0, pal.lighter(colour, 0.5)),
                                                                                  (1, pal.darker(colour, 0.2))]), 1.5)


def arrow_down(ctx, cx, y0, y1):
    for width, colour in ((6, pal.INK), (3, pal.CREAM)):
        ctx.set_line_width(width)
        set_rgb(ctx, colour)
        ctx.move_to(cx, y0)
        ctx.line_to(cx, y1)
        ctx.move_to(cx - 5, y1 - 6)
        ctx.line_to(cx, y1)
        ctx.line_to(cx + 5, y1 - 6)
        ctx.stroke()


def planet(ctx, cx, cy, r):
    ball(ctx, cx, cy, r, pal.PURPLE)
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(-0.35)
    ctx.scale(1.0, 0.32)
    ctx.arc(0, 0, r * 1.6, 0, math.pi * 2)
    ctx.restore()
    set_rgb(ctx, pal.INK, 0.9)
    ctx.set_line_width(4)
    ctx.stroke_preserve()
    set_rgb(ctx, pal.VIOLET_GLOW)
    ctx.set_line_width(2)
    ctx.stroke()


def pipe_elbow(ctx, cx, cy, s=1.0, colour=pal.COPPER):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(s, s)
    for width, c in ((13, pal.INK), (10, pal.darker(colour, 0.1))):
        ctx.set_line_width(width)
        set_rgb(ctx, c)
        ctx.move_to(-18, -10)
        ctx.line_to(0, -10)
        ctx.arc(0, 2, 12, -math.pi / 2, 0)
        ctx.line_to(12, 18)
        ctx.stroke()
    ctx.set_line_width(3)
    set_rgb(ctx, pal.lighter(colour, 0.45))
    ctx.move_to(-18, -12.5)
    ctx.line_to(0, -12.5)
    ctx.stroke()
    for x, y, w, h in ((-20, -16, 5, 12), (7, 14, 10, 5)):
        rounded_rect(ctx, x, y, w, h, 1.5)
        fill_and_outline(ctx, pal.darker(colour, 0.3), 1.2)
    ctx.restore()


def drops(ctx, points, colour=pal.SKY_DEEP):
    for x, y in points:
        ctx.move_to(x, y - 5)
        ctx.curve_to(x + 4, y, x + 4, y + 4, x, y + 4)
        ctx.curve_to(x - 4, y + 4, x - 4, y, x, y - 5)
        fill_and_outline(ctx, colour, 1.1)


def bricks(ctx, x, y, cols, rows, w=12, h=7):
    for r in range(rows):
        off = (w / 2) if r % 2 else 0
        for c in range(cols):
            bx = x + c * w - off
            rounded_rect(ctx, bx, y + r * h, w - 1, h - 1, 1.2)
            fill_and_outline(ctx, pal.mix(pal.RED, pal.EARTH, 0.4 + 0.1 * ((r + c) % 2)), 1.0)


def logs(ctx, cx, cy):
    for i, (dx, dy) in enumerate(((-9, 6), (9, 6), (0, -6))):
        x, y = cx + dx, cy + dy
        rounded_rect(ctx, x - 14, y - 6, 24, 12, 5)
        fill_and_outline(ctx, vertical_gradient(y - 6, y + 6, [(0, pal.WOOD_LIGHT), (1, pal.WOOD_DARK)]), 1.3)
        circle(ctx, x + 10, y, 6)
        fill_and_outline(ctx, pal.SAND, 1.3)
        circle(ctx, x + 10, y, 3)
        set_rgb(ctx, pal.WOOD_GRAIN, 0.8)
        ctx.set_line_width(1)
        ctx.stroke()


def remote(ctx, cx, cy):
    rounded_rect(ctx, cx - 9, cy - 16, 18, 32, 5)
    fill_and_outline(ctx, vertical_gradient(cy - 16, cy + 16, [(0, pal.METAL), (1, pal.METAL_DEEP)]), 1.6)
    circle(ctx, cx, cy - 7, 4.5)
    fill_and_outline(ctx, pal.RED, 1.2)
    for dx in (-4, 4):
        for dy in (3, 9):
            circle(ctx, cx + dx, cy + dy, 2)
            fill_and_outline(ctx, pal.CREAM, 0.8)
    ctx.move_to(cx + 2, cy - 17)
    ctx.line_to(cx + 6, cy - 26)
    set_rgb(ctx, pal.INK)
    ctx.set_line_width(2)
    ctx.stroke()
    for r in (5, 9):
        ctx.arc(cx + 6, cy - 26, r, -2.3, -0.7)
        set_rgb(ctx, pal.TEAL, 0.9)
        ctx.set_line_width(1.8)
        ctx.stroke()


def weeds(ctx, cx, cy):
    for i, (dx, h, lean) in enumerate(((-12, 20, -0.3), (-4, 26, 0.1), (5, 22, 0.35), (13, 16, 0.5))):
        x = cx + dx
        ctx.move_to(x - 3, cy + 10)
        ctx.curve_to(x - 2, cy + 10 - h * 0.5, x + lean * 10, cy + 10 - h * 0.8, x + lean * 14, cy + 10 - h)
        ctx.curve_to(x + lean * 8, cy + 10 - h * 0.6, x + 2, cy + 10 - h * 0.4, x + 3, cy + 10)
        ctx.close_path()
        fill_and_outline(ctx, pal.GRASS if i % 2 else pal.GRASS_DARK, 1.2)
    rounded_rect(ctx, cx - 18, cy + 9, 36, 6, 2)
    fill_and_outline(ctx, pal.EARTH, 1.2)


def blade(ctx, cx, cy):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(0.6)
    rounded_rect(ctx, -2, -20, 4, 22, 1.5)
    fill_and_outline(ctx, pal.METAL_DARK, 1.0)
    ctx.move_to(-8, 2)
    ctx.line_to(8, 2)
    ctx.line_to(2, 9)
    ctx.line_to(-2, 9)
    ctx.close_path()
    fill_and_outline(ctx, pal.METAL_LIGHT, 1.2)
    ctx.restore()


def table(ctx, cx, cy):
    ctx.move_to(cx - 20, cy - 2)
    ctx.line_to(cx + 20, cy - 2)
    ctx.set_line_width(4)
    set_rgb(ctx, pal.INK)
    ctx.stroke()
    for x in (cx - 15, cx + 15):
        ctx.rectangle(x - 2, cy - 2, 4, 16)
        fill_and_outline(ctx, pal.WOOD_DARK, 1.0)
    rounded_rect(ctx, cx - 21, cy - 5, 42, 5, 1.5)
    fill_and_outline(ctx, pal.WOOD, 1.2)
    # The cloth flying off to the right, the cup still standing.
    ctx.move_to(cx + 14, cy - 6)
    ctx.curve_to(cx + 22, cy - 16, cx + 28, cy - 6, cx + 34, cy - 14)
    ctx.line_to(cx + 32, cy - 2)
    ctx.curve_to(cx + 26, cy + 2, cx + 20, cy - 6, cx + 14, cy - 2)
    ctx.close_path()
    fill_and_outline(ctx, pal.RED, 1.2)
    rounded_rect(ctx, cx - 6, cy - 15, 10, 10, 2)
    fill_and_outline(ctx, pal.CREAM, 1.2)


def reset_arrow(ctx, cx, cy, r):
    for width, colour in ((7, pal.INK), (4, pal.TEAL)):
        ctx.set_line_width(width)
        set_rgb(ctx, colour)
        ctx.arc(cx, cy, r, -0.2 * math.pi, 1.4 * math.pi)
        ctx.stroke()
    a = 1.4 * math.pi
    tx, ty = cx + r * math.cos(a), cy + r * math.sin(a)
    dx, dy = -math.sin(a), math.cos(a)
    nx, ny = math.cos(a), math.sin(a)
    ctx.move_to(tx + dx * 8, ty + dy * 8)
    ctx.line_to(tx - dx * 2 + nx * 7, ty - dy * 2 + ny * 7)
    ctx.line_to(tx - dx * 2 - nx * 7, ty - dy * 2 - ny * 7)
    ctx.close_path()
    fill_and_outline(ctx, pal.TEAL, 1.5)


def finger(ctx, tip_x, tip_y):
    """A pointing hand coming from the lower right, its fingertip at (tip_x, tip_y)."""
    ctx.save()
    ctx.translate(tip_x, tip_y)
    ctx.rotate(-2.4)
    rounded_rect(ctx, -2, -4.5, 22, 9, 4.5)
    fill_and_outline(ctx, pal.SKIN, 1.4)
    rounded_rect(ctx, 14, -9, 20, 18, 7)
    fill_and_outline(ctx, pal.SKIN, 1.4)
    rounded_rect(ctx, 30, -10, 12, 20, 3)
    fill_and_outline(ctx, pal.SUIT_DARK, 1.4)
    ctx.restore()


def stars_row(ctx, n, y, r=5.5):
    for i in range(n):
        x = CX + (i - (n - 1) / 2.0) * (r * 2.4)
        star(ctx, x, y, r, r * 0.45)
        fill_and_outline(ctx, pal.GOLD, 1.1)


# ---------------------------------------------------------------- the icons

def one_shot(count_stars, rim):
    def draw(ctx):
        medal(ctx, rim)
        bullseye(ctx, CX + 4, CY - 2, 20)
        ragdoll(ctx, CX - 16, CY - 12, 0.95, -0.6)
        stars_row(ctx, count_stars, CY + 24)
    return draw


def level_feat(emblem, shots):
    def draw(ctx):
        medal(ctx, pal.TEAL_DARK if shots == 1 else pal.BRASS, (pal.CREAM, pal.PAPER))
        emblem(ctx)
        plaque(ctx, "\u00d7%d" % shots)
    return draw


def room_done(rim, symbol=None, emblem=None):
    """A finished room: its metal's symbol on a disc of that metal, ticked off."""
    def draw(ctx):
        medal(ctx, rim)
        if emblem:
            emblem(ctx)
            tick(ctx, CX + 1, CY - 1, 1.15)
            return
        circle(ctx, CX - 3, CY - 4, 21)
        fill_and_outline(ctx, radial_gradient(CX - 11, CY - 12, 30, [(0, pal.lighter(rim, 0.5)),
                                                                     (1, pal.darker(rim, 0.2))]), 1.6)
        lettering(ctx, symbol, CX - 3, CY + 3, 20 if len(symbol) <= 2 else 14, pal.CREAM, 1.8)
        circle(ctx, CX + 17, CY + 16, 11)
        fill_and_outline(ctx, pal.CREAM, 1.5)
        tick(ctx, CX + 17, CY + 17, 0.55)
    return draw


def thrifty(limit_coins, rim):
    def draw(ctx):
        medal(ctx, rim)
        crown(ctx, CX, CY - 10, 0.8)
        for i in range(limit_coins):
            coin(ctx, CX + (i - (limit_coins - 1) / 2.0) * 13, CY + 14)
    return draw


def fired(stars_n, rim):
    def draw(ctx):
        medal(ctx, rim)
        cannon(ctx, CX - 6, CY + 6, 0.95)
        ragdoll(ctx, CX + 15, CY - 15, 0.7, 0.8)
        stars_row(ctx, stars_n, CY + 25, 4.5)
    return draw


def _walls(ctx):
    bricks(ctx, CX - 12, CY - 14, 2, 4)
    ctx.save()
    ctx.translate(CX + 10, CY + 2)
    ctx.rotate(0.5)
    bricks(ctx, -6, -10, 1, 2)
    ctx.restore()
    ragdoll(ctx, CX - 20, CY - 16, 0.75, -0.9)


def _fan(ctx):
    fan(ctx, CX - 6, CY - 4, 17)
    wind_lines(ctx, CX + 12, CY - 12)


def _ball_drop(ctx):
    ball(ctx, CX, CY - 14, 9, pal.RED)
    arrow_down(ctx, CX, CY - 3, CY + 12)
    rounded_rect(ctx, CX - 16, CY + 14, 32, 5, 2)
    fill_and_outline(ctx, pal.WOOD, 1.2)


def _space(ctx):
    planet(ctx, CX, CY - 2, 13)
    star(ctx, CX - 20, CY - 16, 4, 1.8)
    fill_and_outline(ctx, pal.GOLD, 0.9)
    star(ctx, CX + 19, CY + 12, 3, 1.4)
    fill_and_outline(ctx, pal.GOLD, 0.9)


def _freezer(ctx):
    rounded_rect(ctx, CX - 17, CY - 21, 34, 36, 6)
    fill_and_outline(ctx, vertical_gradient(CY - 21, CY + 15, [(0, pal.ICE), (1, pal.ICE_DEEP)]), 1.6)
    snowflake(ctx, CX, CY - 3, 12)


def _pressure(ctx):
    circle(ctx, CX, CY - 3, 18)
    fill_and_outline(ctx, pal.CREAM, 1.8)
    for i in range(7):
        a = math.pi * (0.8 + i * 0.233)
        ctx.move_to(CX + 13 * math.cos(a), CY - 3 + 13 * math.sin(a))
        ctx.line_to(CX + 16 * math.cos(a), CY - 3 + 16 * math.sin(a))
    set_rgb(ctx, pal.INK)
    ctx.set_line_width(1.5)
    ctx.stroke()
    ctx.move_to(CX, CY - 3)
    ctx.line_to(CX + 10, CY - 13)
    set_rgb(ctx, pal.RED)
    ctx.set_line_width(2.5)
    ctx.stroke()
    circle(ctx, CX, CY - 3, 2.5)
    fill_and_outline(ctx, pal.INK, 0)


def _gears(ctx):
    gear(ctx, CX - 8, CY - 6, 14, 10, pal.BRASS)
    gear(ctx, CX + 12, CY + 7, 10, 8, pal.COPPER)


def _plumbing(ctx):
    pipe_elbow(ctx, CX - 2, CY - 4, 1.0, pal.METAL)
    drops(ctx, [(CX + 16, CY - 14), (CX + 20, CY - 3)])


def _table(ctx):
    table(ctx, CX - 6, CY + 2)


def _wood_pile(ctx):
    logs(ctx, CX - 3, CY - 3)


def _remote(ctx):
    remote(ctx, CX, CY - 1)


def _clogged(ctx):
    pipe_elbow(ctx, CX - 2, CY - 6, 0.95, pal.COPPER)
    ball(ctx, CX + 10, CY + 9, 5, pal.PURPLE)
    drops(ctx, [(CX - 14, CY + 8)])


def _weeds(ctx):
    weeds(ctx, CX - 4, CY - 2)
    blade(ctx, CX + 16, CY - 8)


def _persistence(ctx):
    medal(ctx, SILVER)
    reset_arrow(ctx, CX, CY - 3, 16)
    lettering(ctx, "10", CX, CY + 2, 13, pal.CREAM)
    finish(ctx)


def _whatever(ctx):
    medal(ctx, BRONZE)
    for i, (dx, dy, a) in enumerate(((-14, 10, 0.4), (0, 12, -0.3), (14, 9, 1.2), (-7, -2, -1.0), (8, -3, 0.7),
                                     (0, -14, 0.2))):
        ragdoll(ctx, CX + dx, CY + dy - 2, 0.75, a, pal.SUIT if i % 2 else pal.SUIT_LIGHT)
    lettering(ctx, "100", CX, CY + 31, 12, pal.CREAM)
    finish(ctx)


def _poke(ctx):
    medal(ctx, pal.RED)
    ragdoll(ctx, CX - 8, CY - 2, 1.5, -0.25)
    finger(ctx, CX - 3, CY - 15)
    for a in (-2.6, -2.1, -1.6):
        ctx.move_to(CX - 8 + 12 * math.cos(a), CY - 19 + 12 * math.sin(a))
        ctx.line_to(CX - 8 + 17 * math.cos(a), CY - 19 + 17 * math.sin(a))
    set_rgb(ctx, pal.INK, 0.9)
    ctx.set_line_width(2)
    ctx.stroke()
    finish(ctx)


def _graduate(ctx):
    ctx.move_to(CX - 22, CY - 8)
    ctx.line_to(CX, CY - 18)
    ctx.line_to(CX + 22, CY - 8)
    ctx.line_to(CX, CY + 2)
    ctx.close_path()
    fill_and_outline(ctx, pal.INK_SOFT, 1.6)


def _king(ctx):
    medal(ctx, GOLD)
    crown(ctx, CX, CY - 6, 1.05)
    ragdoll(ctx, CX, CY + 16, 0.8)
    finish(ctx)


# (icon file, drawing, what it is for), in award-table order.
ICONS = [
    ("CrackShot", one_shot(1, BRONZE), "15 levels in one shot"),
    ("Marksman", one_shot(2, SILVER), "30 levels in one shot"),
    ("Sniper", one_shot(3, GOLD), "50 levels in one shot"),
    ("WallsMeantToFall", level_feat(_walls, 1), "Walls Are Meant to Fall in one shot"),
    ("Fantastic", level_feat(_fan, 1), "Fan-tastic in one shot"),
    ("BallDrop", level_feat(_ball_drop, 1), "Ball Drop in one shot"),
    ("SpaceOddity", level_feat(_space, 2), "Space Oddity in two shots"),
    ("Freezer", level_feat(_freezer, 5), "The Freezer in five shots"),
    ("UnderPressure", level_feat(_pressure, 2), "Under Pressure in two shots"),
    ("GearedUp", level_feat(_gears, 3), "Geared Up in three shots"),
    ("PlumbersNightmare", level_feat(_plumbing, 4), "Plumbers Nightmare in four shots"),
    ("TableCloth", level_feat(_table, 3), "Table Cloth in three shots"),
    ("DontSucceed", _persistence, "a level beaten after ten resets"),
    ("TutorialDone", room_done(pal.TEAL, emblem=_graduate), "the Tutorial complete"),
    ("TinMan", room_done(TIN, "Sn"), "the Tin Room complete"),
    ("AluminumWonder", room_done(ALUMINUM, "Al"), "the Aluminum Room complete"),
    ("ShowSomeBrass", room_done(pal.BRASS, "CuZn"), "the Brass Room complete"),
    ("SaintNickelus", room_done(NICKEL, "Ni"), "the Nickel Room complete"),
    ("Zinctastic", room_done(ZINC, "Zn"), "the Zinc Room complete"),
    ("Conductor", room_done(pal.COPPER, "Cu"), "the Copper Room complete"),
    ("ASilverofHope", room_done(SILVER, "Ag"), "the Silver Room complete"),
    ("IronClad", room_done(IRON, "Fe"), "the Iron Room complete"),
    ("SteelYourself", room_done(STEEL, "FeC"), "the Steel Room complete"),
    ("KingOTRagdolls", _king, "the game complete"),
    ("EvenPossible", thrifty(1, GOLD), "the game complete in 550 ragdolls"),
    ("Conservationist", thrifty(2, SILVER), "the game complete in 800 ragdolls"),
    ("ThriftyCompletionist", thrifty(3, BRONZE), "the game complete in 1200 ragdolls"),
    ("RagdollGrenadier", fired(1, BRONZE), "500 ragdolls fired"),
    ("RagdollBombadier", fired(2, SILVER), "2000 ragdolls fired"),
    ("RagdollCannoneer", fired(3, GOLD), "5000 ragdolls fired"),
    ("WhateverItTakes", _whatever, "a level beaten after 100 ragdolls"),
    ("StopPokingMe", _poke, "the menu ragdoll poked 20 times"),
    ("WoodPile", level_feat(_wood_pile, 1), "Wood Pile in one shot"),
    ("RemoteControl", level_feat(_remote, 2), "Remote Control in two shots"),
    ("Clogged", level_feat(_clogged, 1), "Clogged in one shot"),
    ("WeedWhacker", level_feat(_weeds, 2), "Weed Wacker in two shots"),
]


def icon(draw):
    c = Canvas(SIZE, SIZE)
    draw(c.ctx)
    if draw not in (_persistence, _whatever, _poke, _king):
        finish(c.ctx)
    return c


def generate(out):
    for name, draw, purpose in ICONS:
        save(icon(draw), out, "awards/" + name, "award icon: " + purpose)


if __name__ == "__main__":
    generate(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "img"))
