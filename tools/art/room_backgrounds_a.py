"""Level backgrounds of the Nickel, Zinc and Copper rooms: seamless 512 × 512
tiles like the others (see backgrounds.py), dark enough that the grey steel,
copper and wood of the levels stand out in front of them.
"""

import math
import random

import palette as pal
from backgrounds import SIZE, tiled
from canvas import Canvas, circle, linear_gradient, radial_gradient, rounded_rect, save, set_rgb


def factory():
    """Nickel Room: a wall of dark nickel-plated panels, bevelled and riveted."""
    c = Canvas(SIZE, SIZE)
    ctx = c.ctx
    base = pal.darker(pal.mix(pal.METAL_DEEP, pal.TEAL_DARK, 0.35), 0.5)
    set_rgb(ctx, base)
    ctx.paint()
    rng = random.Random(61)
    panel = 128
    for gy in range(0, SIZE, panel):
        for gx in range(0, SIZE, panel):
            tone = rng.uniform(-0.06, 0.06)
            face = pal.lighter(base, 0.04 + tone) if tone > 0 else pal.darker(pal.lighter(base, 0.04), -tone)
            rounded_rect(ctx, gx + 4, gy + 4, panel - 8, panel - 8, 6)
            ctx.set_source(linear_gradient(gx, gy, gx + panel, gy + panel,
                                           [(0, pal.lighter(face, 0.12), 1), (1, pal.darker(face, 0.12), 1)]))
            ctx.fill()
            # A soft brushed sheen across each panel.
            for k in range(0, panel - 8, 3):
                ctx.move_to(gx + 4, gy + 4 + k + 0.5)
                ctx.line_to(gx + panel - 4, gy + 4 + k + 0.5)
            set_rgb(ctx, pal.WHITE, 0.025)
            ctx.set_line_width(1)
            ctx.stroke()
            rounded_rect(ctx, gx + 4.5, gy + 4.5, panel - 9, panel - 9, 6)
            set_rgb(ctx, pal.INK, 0.6)
            ctx.set_line_width(1)
            ctx.stroke()
            for rx, ry in ((12, 12), (panel - 12, 12), (12, panel - 12), (panel - 12, panel - 12)):
                circle(ctx, gx + rx, gy + ry, 3.2)
                ctx.set_source(radial_gradient(gx + rx - 1, gy + ry - 1, 3.2,
                                               [(0, pal.METAL_LIGHT, 0.7), (1, pal.METAL_DARK, 0.7)]))
                ctx.fill()
    return c


def galvanized():
    """Zinc Room: a galvanized sheet with its crystal spangles, on cool slate grey."""
    c = Canvas(SIZE, SIZE)
    ctx = c.ctx
    base = pal.darker(pal.mix(pal.METAL_DEEP, pal.BLUEPRINT, 0.3), 0.3)
    set_rgb(ctx, base)
    ctx.paint()
    rng = random.Random(62)
    spangles = []
    for _ in range(60):
        x, y = rng.uniform(0, SIZE), rng.uniform(0, SIZE)
        r = rng.uniform(26, 52)
        n = rng.randint(5, 7)
        turn = rng.uniform(0, math.pi)
        tone = rng.uniform(-0.12, 0.12)
        spangles.append((x, y, r, n, turn, tone))

    def draw(ctx):
        for x, y, r, n, turn, tone in spangles:
            for k in range(n):
                a0 = turn + 2 * math.pi * k / n
                a1 = turn + 2 * math.pi * (k + 1) / n
                ctx.move_to(x, y)
                ctx.line_to(x + r * math.cos(a0), y + r * math.sin(a0))
                ctx.line_to(x + r * math.cos(a1), y + r * math.sin(a1))
                ctx.close_path()
                shade = tone + (0.05 if k % 2 else -0.05)
                set_rgb(ctx, pal.WHITE if shade > 0 else pal.INK, abs(shade) * 0.55)
                ctx.fill()
    tiled(c, draw)
    # Corrugation: broad vertical ribs.
    for x in range(0, SIZE, 32):
        ctx.rectangle(x, 0, 16, SIZE)
        ctx.set_source(linear_gradient(x, 0, x + 16, 0, [(0, pal.WHITE, 0.0), (0.5, pal.WHITE, 0.05), (1, pal.WHITE, 0.0)]))
        ctx.fill()
        ctx.rectangle(x + 16, 0, 16, SIZE)
        ctx.set_source(linear_gradient(x + 16, 0, x + 32, 0, [(0, pal.INK, 0.0), (0.5, pal.INK, 0.12), (1, pal.INK, 0.0)]))
        ctx.fill()
    return c


def boiler():
    """Copper Room: a dark brick boiler room with copper pipes and pressure gauges."""
    c = Canvas(SIZE, SIZE)
    ctx = c.ctx
    brick = pal.darker(pal.mix(pal.EARTH_DARK, pal.RED_DARK, 0.3), 0.45)
    set_rgb(ctx, pal.darker(brick, 0.35))
    ctx.paint()
    rng = random.Random(63)
    bw, bh = 64, 32
    for row in range(SIZE // bh):
        off = (bw // 2) if row % 2 else 0
        for col in range(-1, SIZE // bw + 1):
            x = col * bw + off
            tone = rng.uniform(-0.08, 0.08)
            rounded_rect(ctx, x + 2, row * bh + 2, bw - 4, bh - 4, 3)
            set_rgb(ctx, pal.lighter(brick, tone) if tone > 0 else pal.darker(brick, -tone))
            ctx.fill()
    pipes = [("h", 88, 18), ("h", 344, 12), ("v", 152, 14), ("v", 408, 20)]

    def pipe(ctx, kind, at, width):
        if kind == "h":
            ctx.rectangle(-SIZE, at - width / 2, 3 * SIZE, width)
            ctx.set_source(linear_gradient(0, at - width / 2, 0, at + width / 2,
                                           [(0, pal.COPPER_DARK, 1), (0.35, pal.COPPER, 1), (1, pal.COPPER_DARK, 1)]))
        else:
            ctx.rectangle(at - width / 2, -SIZE, width, 3 * SIZE)
            ctx.set_source(linear_gradient(at - width / 2, 0, at + width / 2, 0,
                                           [(0, pal.COPPER_DARK, 1), (0.35, pal.COPPER, 1), (1, pal.COPPER_DARK, 1)]))
        ctx.fill()
        # Collars every so often.
        for k in range(0, SIZE, 128):
            if kind == "h":
                ctx.rectangle(k + 40, at - width / 2 - 3, 8, width + 6)
            else:
                ctx.rectangle(at - width / 2 - 3, k + 72, width + 6, 8)
        set_rgb(ctx, pal.BRASS_DARK)
        ctx.fill()

    for kind, at, width in pipes:
        pipe(ctx, kind, at, width)
    # Dim everything a little so the level's own copper reads in front.
    set_rgb(ctx, pal.INK, 0.35)
    ctx.paint()
    for x, y in ((152, 220), (408, 470), (280, 88)):
        circle(ctx, x, y, 17)
        set_rgb(ctx, pal.BRASS_DARK)
        ctx.fill()
        circle(ctx, x, y, 13)
        set_rgb(ctx, pal.mix(pal.CREAM, pal.INK, 0.35))
        ctx.fill()
        ctx.move_to(x, y)
        a = rng.uniform(-2.4, -0.6)
        ctx.line_to(x + 10 * math.cos(a), y + 10 * math.sin(a))
        set_rgb(ctx, pal.RED_DARK)
        ctx.set_line_width(2)
        ctx.stroke()
    return c


def generate(out):
    save(factory(), out, "bg_factory", "level background: dark riveted nickel panels (seamless)")
    save(galvanized(), out, "bg_galvanized", "level background: galvanized zinc sheet with spangles (seamless)")
    save(boiler(), out, "bg_boiler", "level background: brick boiler room with copper pipes (seamless)")
