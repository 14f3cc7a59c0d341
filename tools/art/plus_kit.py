"""The social network's own look: its corner badge, the overlay's board and its button plates.

The network is an outside service inside the game, so it keeps one colour of its own (teal, with gold
for what is selected) while still drawing with the game's palette, outlines and gloss. The board is
456 × 308 points: a header strip of 52 points with the network's name and tabs (drawn by the game),
then the page area. Button plates are stretched by the game with 12-point caps.
"""

import math

import palette as pal
from canvas import Canvas, circle, fill_and_outline, gloss, rounded_rect, save, set_rgb, vertical_gradient


def corner_badge(size=48):
    c = Canvas(size, size)
    ctx = c.ctx
    r = size / 2.0 - 3
    cx = cy = size / 2.0
    # A drop of shadow under the badge keeps it readable on any screen.
    circle(ctx, cx + 1, cy + 2, r)
    set_rgb(ctx, pal.INK, 0.35)
    ctx.fill()
    circle(ctx, cx, cy, r)
    fill_and_outline(ctx, vertical_gradient(cy - r, cy + r, [(0, pal.GOLD), (1, pal.GOLD_DARK)]), 1.6)
    circle(ctx, cx, cy, r - 4)
    fill_and_outline(ctx, vertical_gradient(cy - r, cy + r, [(0, pal.TEAL), (1, pal.TEAL_DARK)]), 1.0)
    # The plus.
    arm, thick = r * 0.52, r * 0.26
    ctx.rectangle(cx - arm, cy - thick / 2, 2 * arm, thick)
    ctx.rectangle(cx - thick / 2, cy - arm, thick, 2 * arm)
    fill_and_outline(ctx, pal.CREAM, 1.2)
    gloss(ctx, cx - r * 0.7, cy - r * 0.95, r * 1.4, r * 0.8, 0.4)
    return c


def board(w=456, h=308, header=52):
    c = Canvas(w, h)
    ctx = c.ctx
    rounded_rect(ctx, 2, 2, w - 4, h - 4, 16)
    fill_and_outline(ctx, vertical_gradient(0, h, [(0, pal.TEAL), (1, pal.TEAL_DARK)]), 2.4)
    ctx.save()
    rounded_rect(ctx, 4, 4, w - 8, h - 8, 14)
    ctx.clip()
    # Header strip, a shade darker, with a gold rule under it.
    ctx.rectangle(0, 0, w, header)
    ctx.set_source(vertical_gradient(0, header, [(0, pal.TEAL_DARK, 0.9), (1, pal.TEAL_DARK, 0.6)]))
    ctx.fill()
    ctx.rectangle(0, header - 2, w, 2)
    set_rgb(ctx, pal.GOLD, 0.9)
    ctx.fill()
    # Faint diagonal weave in the page area.
    ctx.set_line_width(1)
    for i in range(-h, w, 14):
        set_rgb(ctx, pal.WHITE, 0.035)
        ctx.move_to(i, h)
        ctx.line_to(i + h, header)
        ctx.stroke()
    gloss(ctx, w * 0.05, 2, w * 0.9, header * 0.9, 0.18)
    ctx.restore()
    # Gold corner studs.
    for x, y in ((14, 14), (w - 14, 14), (14, h - 14), (w - 14, h - 14)):
        circle(ctx, x, y, 3)
        fill_and_outline(ctx, vertical_gradient(y - 3, y + 3, [(0, pal.GOLD), (1, pal.GOLD_DARK)]), 0.8)
    return c


def plate(selected, w=40, h=36):
    c = Canvas(w, h)
    ctx = c.ctx
    top, bottom = (pal.GOLD, pal.GOLD_DARK) if selected else (pal.mix(pal.TEAL, pal.SKY_DEEP, 0.35), pal.TEAL_DARK)
    rounded_rect(ctx, 2, 2, w - 4, h - 5, 9)
    fill_and_outline(ctx, vertical_gradient(2, h - 3, [(0, top), (1, bottom)]), 1.6)
    gloss(ctx, 5, 3, w - 10, (h - 5) * 0.45, 0.35)
    return c


def generate(out):
    save(corner_badge(), out, "plus/corner_button", "the social network's corner button (opens its overlay)")
    save(board(), out, "plus/board", "the social network overlay's board: 52-point header strip, then the page")
    save(plate(False), out, "plus/button", "button plate of the social network overlay, stretched with 12-point caps")
    save(plate(True), out, "plus/button_selected", "selected tab plate of the social network overlay")
