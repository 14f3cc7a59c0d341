"""Level backgrounds of the later metal rooms: the Silver Room's plumbing wall,
the Iron Room's dark space, the Steel Room's foundry and the Mercury Room's
quicksilver cellar. Like every level background each is a seamless 512 x 512
tile drawn one texel per screen pixel.
"""

import math
import random

import palette as pal
from backgrounds import SIZE, tiled
from canvas import Canvas, circle, radial_gradient, save, set_rgb

SILVER = pal.mix(pal.METAL_LIGHT, pal.SKY, 0.25)
SILVER_DARK = pal.mix(pal.METAL_DARK, pal.BLUEPRINT, 0.3)


def pipe(ctx, x0, y0, x1, y1, width, colour, dark):
    """A straight pipe with a highlight along it and collars at both ends."""
    ctx.set_line_cap(1)
    for w, c, a in ((width + 4, dark, 0.6), (width, colour, 0.4), (width * 0.3, pal.WHITE, 0.15)):
        ctx.move_to(x0, y0)
        ctx.line_to(x1, y1)
        set_rgb(ctx, c, a)
        ctx.set_line_width(w)
        ctx.stroke()
    for x, y in ((x0, y0), (x1, y1)):
        circle(ctx, x, y, width * 0.75)
        set_rgb(ctx, dark, 0.45)
        ctx.fill()


def pipes():
    """Dim blue-green tiled wall of a pump room criss-crossed by silver pipes with red valves."""
    c = Canvas(SIZE, SIZE)
    ctx = c.ctx
    set_rgb(ctx, pal.mix(pal.TEAL_DARK, pal.METAL_DEEP, 0.55))
    ctx.paint()
    for k in range(0, SIZE, 32):
        ctx.move_to(k + 0.5, 0)
        ctx.line_to(k + 0.5, SIZE)
        ctx.move_to(0, k + 0.5)
        ctx.line_to(SIZE, k + 0.5)
    set_rgb(ctx, pal.INK, 0.25)
    ctx.set_line_width(1)
    ctx.stroke()
    rng = random.Random(71)
    runs = []
    for _ in range(5):
        y = rng.randrange(40, SIZE, 16)
        runs.append((0, y, SIZE, y, rng.choice((10, 14, 18))))
    for _ in range(4):
        x = rng.randrange(40, SIZE, 16)
        runs.append((x, 0, x, SIZE, rng.choice((10, 14))))
    valves = [(rng.uniform(0, SIZE), rng.uniform(0, SIZE)) for _ in range(5)]

    def draw(ctx):
        for x0, y0, x1, y1, w in runs:
            pipe(ctx, x0, y0, x1, y1, w, SILVER, SILVER_DARK)
        for x, y in valves:
            circle(ctx, x, y, 11)
            set_rgb(ctx, pal.RED, 0.35)
            ctx.fill()
            for a in range(4):
                ctx.move_to(x, y)
                ctx.line_to(x + 11 * math.cos(a * math.pi / 2 + 0.4), y + 11 * math.sin(a * math.pi / 2 + 0.4))
            set_rgb(ctx, pal.RED_DARK, 0.35)
            ctx.set_line_width(2.5)
            ctx.stroke()
    tiled(c, draw)
    return c


def space():
    """Deep blue space with stars, a faint nebula and distant iron-grey planets."""
    c = Canvas(SIZE, SIZE)
    ctx = c.ctx
    set_rgb(ctx, pal.mix(pal.BLUEPRINT, pal.INK, 0.6))
    ctx.paint()
    rng = random.Random(83)
    blobs = [(rng.uniform(0, SIZE), rng.uniform(0, SIZE), rng.uniform(60, 130)) for _ in range(4)]
    stars = [(rng.uniform(0, SIZE), rng.uniform(0, SIZE), rng.uniform(0.6, 1.8), rng.uniform(0.4, 1)) for _ in range(170)]
    planets = [(rng.uniform(0, SIZE), rng.uniform(0, SIZE), rng.uniform(10, 26)) for _ in range(3)]

    def draw(ctx):
        for x, y, r in blobs:
            circle(ctx, x, y, r)
            ctx.set_source(radial_gradient(x, y, r, [(0, pal.PURPLE, 0.3), (1, pal.PURPLE, 0)]))
            ctx.fill()
        for x, y, r, a in stars:
            circle(ctx, x, y, r)
            set_rgb(ctx, pal.CREAM, a)
            ctx.fill()
        for x, y, r in planets:
            circle(ctx, x, y, r)
            set_rgb(ctx, pal.METAL_DARK, 0.8)
            ctx.fill()
            circle(ctx, x - r * 0.3, y - r * 0.3, r * 0.55)
            set_rgb(ctx, pal.METAL, 0.35)
            ctx.fill()
            ctx.save()
            ctx.translate(x, y)
            ctx.scale(1.8, 0.45)
            ctx.arc(0, 0, r, 0, 2 * math.pi)
            ctx.restore()
            set_rgb(ctx, pal.COPPER, 0.5)
            ctx.set_line_width(1.5)
            ctx.stroke()
    tiled(c, draw)
    return c


def foundry():
    """Sooty brick of a steel works lit by the orange glow of furnaces, with girders across it."""
    c = Canvas(SIZE, SIZE)
    ctx = c.ctx
    set_rgb(ctx, pal.mix(pal.EARTH_DARK, pal.INK, 0.55))
    ctx.paint()
    for row in range(0, SIZE // 16):
        y = row * 16
        offset = 16 if row % 2 else 0
        for x in range(-32 + offset, SIZE, 32):
            ctx.rectangle(x + 1, y + 1, 30, 14)
    set_rgb(ctx, pal.mix(pal.EARTH_DARK, pal.RED_DARK, 0.3), 0.35)
    ctx.fill()
    rng = random.Random(97)
    glows = [(rng.uniform(0, SIZE), rng.uniform(0, SIZE), rng.uniform(70, 140)) for _ in range(4)]
    girders = [rng.randrange(48, SIZE, 32) for _ in range(2)]
    sparks = [(rng.uniform(0, SIZE), rng.uniform(0, SIZE), rng.uniform(0.8, 1.8)) for _ in range(60)]

    def draw(ctx):
        for x, y, r in glows:
            circle(ctx, x, y, r)
            ctx.set_source(radial_gradient(x, y, r, [(0, pal.FIRE_ORANGE, 0.35), (1, pal.FIRE_ORANGE, 0)]))
            ctx.fill()
        for y in girders:
            ctx.rectangle(0, y, SIZE, 14)
            set_rgb(ctx, pal.METAL_DEEP, 0.7)
            ctx.fill()
            for x in range(0, SIZE, 28):
                ctx.move_to(x, y)
                ctx.line_to(x + 14, y + 14)
                ctx.line_to(x + 28, y)
            set_rgb(ctx, pal.INK, 0.6)
            ctx.set_line_width(2)
            ctx.stroke()
        for x, y, r in sparks:
            circle(ctx, x, y, r)
            set_rgb(ctx, pal.FIRE_YELLOW, 0.7)
            ctx.fill()
    tiled(c, draw)
    return c


def quicksilver():
    """A cool cellar of dark slate in which pools of quicksilver shine, with drops hanging from above."""
    c = Canvas(SIZE, SIZE)
    ctx = c.ctx
    set_rgb(ctx, pal.mix(pal.PURPLE_DARK, pal.METAL_DEEP, 0.6))
    ctx.paint()
    rng = random.Random(113)
    stones = [(rng.uniform(0, SIZE), rng.uniform(0, SIZE), rng.uniform(30, 70), rng.uniform(16, 30),
               rng.uniform(0.05, 0.14)) for _ in range(90)]
    blobs = [(rng.uniform(0, SIZE), rng.uniform(0, SIZE), rng.uniform(14, 34)) for _ in range(9)]
    drops = [(rng.uniform(0, SIZE), rng.uniform(0, SIZE), rng.uniform(2.5, 5)) for _ in range(26)]

    def draw(ctx):
        for x, y, w, h, a in stones:
            ctx.rectangle(x, y, w, h)
            set_rgb(ctx, pal.INK, a)
            ctx.fill()
        for x, y, r in blobs:
            ctx.save()
            ctx.translate(x, y)
            ctx.scale(1.8, 0.7)
            circle(ctx, 0, 0, r)
            ctx.restore()
            ctx.set_source(radial_gradient(x - r * 0.4, y - r * 0.2, r * 1.8,
                                           [(0, pal.WHITE, 0.55), (0.4, pal.METAL_LIGHT, 0.45), (1, pal.METAL_DARK, 0.35)]))
            ctx.fill()
        for x, y, r in drops:
            circle(ctx, x, y, r)
            set_rgb(ctx, pal.METAL_LIGHT, 0.5)
            ctx.fill()
            circle(ctx, x - r * 0.35, y - r * 0.35, r * 0.35)
            set_rgb(ctx, pal.WHITE, 0.6)
            ctx.fill()
    tiled(c, draw)
    return c


def generate(out):
    save(pipes(), out, "bg_pipes", "level background: dim blue-green pump-room tiles with silver pipes and red valves (seamless)")
    save(space(), out, "bg_space", "level background: deep space with stars and grey ringed planets (seamless)")
    save(foundry(), out, "bg_foundry", "level background: sooty brick, furnace glow, girders and sparks of a steel works (seamless)")
    save(quicksilver(), out, "bg_quicksilver", "level background: dark slate cellar with shining pools and drops of quicksilver (seamless)")
