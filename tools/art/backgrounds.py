"""Level backgrounds. The game draws a background one texel per screen pixel
and repeats it in both directions as the camera moves (at two thirds of its
speed) or zooms out, so each is a seamless 512 × 512 tile: larger than the
480 × 320 screen, so one view never shows the same spot twice.
"""

import math
import random

import palette as pal
from canvas import Canvas, circle, radial_gradient, save, set_rgb, star

SIZE = 512


def tiled(canvas, draw):
    for dx in (-SIZE, 0, SIZE):
        for dy in (-SIZE, 0, SIZE):
            canvas.ctx.save()
            canvas.ctx.translate(dx, dy)
            draw(canvas.ctx)
            canvas.ctx.restore()


def workshop():
    """Warm striped wallpaper with small diamond motifs."""
    c = Canvas(SIZE, SIZE)
    ctx = c.ctx
    set_rgb(ctx, pal.PAPER)
    ctx.paint()
    for x in range(0, SIZE, 64):
        ctx.rectangle(x, 0, 32, SIZE)
    set_rgb(ctx, pal.mix(pal.PAPER, pal.SAND, 0.55))
    ctx.fill()
    for x in range(0, SIZE, 32):
        ctx.move_to(x + 0.5, 0)
        ctx.line_to(x + 0.5, SIZE)
    set_rgb(ctx, pal.WOOD_DARK, 0.12)
    ctx.set_line_width(1)
    ctx.stroke()
    for gy in range(0, SIZE, 64):
        for gx in range(0, SIZE, 64):
            x, y = gx + 48, gy + (32 if (gx // 64) % 2 else 0) + 16
            ctx.move_to(x, y - 7)
            ctx.line_to(x + 5, y)
            ctx.line_to(x, y + 7)
            ctx.line_to(x - 5, y)
            ctx.close_path()
            set_rgb(ctx, pal.SUIT, 0.28)
            ctx.fill()
    return c


def blueprint():
    """Blueprint paper with a fine grid and a few faint drawings."""
    c = Canvas(SIZE, SIZE)
    ctx = c.ctx
    set_rgb(ctx, pal.BLUEPRINT)
    ctx.paint()
    for step, alpha, width in ((16, 0.12, 1), (64, 0.28, 1.5)):
        for k in range(0, SIZE, step):
            ctx.move_to(k + 0.5, 0)
            ctx.line_to(k + 0.5, SIZE)
            ctx.move_to(0, k + 0.5)
            ctx.line_to(SIZE, k + 0.5)
        set_rgb(ctx, pal.BLUEPRINT_LINE, alpha)
        ctx.set_line_width(width)
        ctx.stroke()
    rng = random.Random(51)
    gears = [(rng.uniform(0, SIZE), rng.uniform(0, SIZE), rng.uniform(24, 48), rng.randint(8, 14)) for _ in range(5)]

    def draw(ctx):
        for x, y, r, teeth in gears:
            for k in range(teeth * 2):
                a0 = k * math.pi / teeth
                rr = r if k % 2 == 0 else r * 0.82
                ctx.arc(x, y, rr, a0, a0 + math.pi / teeth)
            ctx.close_path()
            circle(ctx, x, y, r * 0.3)
            set_rgb(ctx, pal.BLUEPRINT_LINE, 0.35)
            ctx.set_line_width(2)
            ctx.stroke()
    tiled(c, draw)
    return c


def cloud(ctx, x, y, scale, rng):
    puffs = [(rng.uniform(-1.6, 1.6), rng.uniform(-0.4, 0.3), rng.uniform(0.6, 1.0)) for _ in range(6)]
    puffs.append((0, 0, 1.1))
    for px, py, pr in puffs:
        circle(ctx, x + px * scale, y + py * scale, (pr + 0.12) * scale)
    set_rgb(ctx, pal.SKY_DEEP, 0.55)
    ctx.fill()
    for px, py, pr in puffs:
        circle(ctx, x + px * scale, y + py * scale, pr * scale)
    set_rgb(ctx, pal.CREAM)
    ctx.fill()
    for px, py, pr in puffs:
        circle(ctx, x + px * scale - pr * scale * 0.15, y + py * scale - pr * scale * 0.2, pr * scale * 0.7)
    set_rgb(ctx, pal.WHITE, 0.6)
    ctx.fill()


def sky():
    """Calm sky with soft cartoon clouds."""
    c = Canvas(SIZE, SIZE)
    ctx = c.ctx
    set_rgb(ctx, pal.SKY)
    ctx.paint()
    rng = random.Random(52)
    # Spread along a diagonal lattice so no column or row of clouds forms.
    clouds = [(((k * 0.382 + rng.uniform(-0.05, 0.05)) % 1.0) * SIZE, (k + rng.uniform(0.1, 0.6)) * SIZE / 7,
               rng.uniform(22, 38), rng.random()) for k in range(7)]
    dots = [(rng.uniform(0, SIZE), rng.uniform(0, SIZE)) for _ in range(40)]

    def draw(ctx):
        for x, y in dots:
            circle(ctx, x, y, 1.5)
        set_rgb(ctx, pal.WHITE, 0.35)
        ctx.fill()
        for x, y, s, seed in clouds:
            cloud(ctx, x, y, s, random.Random(seed))
    tiled(c, draw)
    return c


def night():
    """Deep violet space with stars, for gravity and portal levels."""
    c = Canvas(SIZE, SIZE)
    ctx = c.ctx
    set_rgb(ctx, pal.darker(pal.PURPLE_DARK, 0.45))
    ctx.paint()
    rng = random.Random(53)
    stars = [(rng.uniform(0, SIZE), rng.uniform(0, SIZE), rng.uniform(0.6, 1.6), rng.random()) for _ in range(140)]
    big = [(rng.uniform(0, SIZE), rng.uniform(0, SIZE)) for _ in range(7)]
    blobs = [(rng.uniform(0, SIZE), rng.uniform(0, SIZE), rng.uniform(60, 120)) for _ in range(4)]

    def draw(ctx):
        for x, y, r in blobs:
            circle(ctx, x, y, r)
            ctx.set_source(radial_gradient(x, y, r, [(0, pal.PURPLE, 0.22), (1, pal.PURPLE, 0)]))
            ctx.fill()
        for x, y, r, t in stars:
            circle(ctx, x, y, r)
            set_rgb(ctx, pal.mix(pal.CREAM, pal.VIOLET_GLOW, t), 0.5 + 0.5 * t)
            ctx.fill()
        for x, y in big:
            star(ctx, x, y, 5, 1.4, 4, 0)
            set_rgb(ctx, pal.CREAM, 0.9)
            ctx.fill()
    tiled(c, draw)
    return c


def generate(out):
    save(workshop(), out, "bg_workshop", "level background: warm striped wallpaper (seamless)")
    save(blueprint(), out, "bg_blueprint", "level background: blueprint grid with faint gears (seamless)")
    save(sky(), out, "bg_sky", "level background: sky with cartoon clouds (seamless)")
    save(night(), out, "bg_night", "level background: starry violet night (seamless)")
