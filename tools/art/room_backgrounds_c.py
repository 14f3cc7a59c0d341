"""Level backgrounds of the Tin, Aluminum and Brass rooms, so that every room has
a wall of its own: a pressed-tin ceiling, a frosted aluminium cold store and a
clockmaker's panelling with brass movements. Seamless 512 x 512 tiles drawn one
texel per screen pixel, kept mid to dark so that the wood, ice and brass of the
levels stand out in front of them.
"""

import math
import random

import palette as pal
from backgrounds import SIZE, tiled
from canvas import Canvas, circle, linear_gradient, radial_gradient, save, set_rgb

TIN = pal.darker(pal.mix(pal.METAL, pal.SAND, 0.25), 0.42)
FROST = pal.darker(pal.mix(pal.ICE_DEEP, pal.BLUEPRINT, 0.7), 0.5)
WALNUT = pal.darker(pal.mix(pal.WOOD_DARK, pal.INK, 0.55), 0.2)


def tin():
    """Tin Room: a pressed-tin ceiling of square tiles, each embossed with a rosette."""
    c = Canvas(SIZE, SIZE)
    ctx = c.ctx
    set_rgb(ctx, pal.darker(TIN, 0.25))
    ctx.paint()
    rng = random.Random(81)
    tile = 64
    for gy in range(0, SIZE, tile):
        for gx in range(0, SIZE, tile):
            tone = rng.uniform(-0.05, 0.05)
            face = pal.lighter(TIN, tone) if tone > 0 else pal.darker(TIN, -tone)
            ctx.rectangle(gx + 2, gy + 2, tile - 4, tile - 4)
            ctx.set_source(linear_gradient(gx, gy, gx + tile, gy + tile,
                                           [(0, pal.lighter(face, 0.1), 1), (1, pal.darker(face, 0.15), 1)]))
            ctx.fill()
            # A raised square border inside the tile, lit from the top left.
            ctx.rectangle(gx + 7.5, gy + 7.5, tile - 15, tile - 15)
            set_rgb(ctx, pal.WHITE, 0.12)
            ctx.set_line_width(2)
            ctx.stroke()
            ctx.rectangle(gx + 9.5, gy + 9.5, tile - 15, tile - 15)
            set_rgb(ctx, pal.INK, 0.22)
            ctx.set_line_width(1)
            ctx.stroke()
            # The rosette: eight petals around a boss.
            cx, cy = gx + tile / 2, gy + tile / 2
            for k in range(8):
                a = k * math.pi / 4
                ctx.save()
                ctx.translate(cx + 9 * math.cos(a), cy + 9 * math.sin(a))
                ctx.rotate(a)
                ctx.scale(1.0, 0.45)
                circle(ctx, 0, 0, 8)
                ctx.restore()
            set_rgb(ctx, pal.lighter(face, 0.12), 0.8)
            ctx.fill()
            circle(ctx, cx, cy, 5)
            ctx.set_source(radial_gradient(cx - 1.5, cy - 1.5, 5, [(0, pal.METAL_LIGHT, 0.7), (1, pal.darker(face, 0.2), 0.9)]))
            ctx.fill()
            # Nail heads at the tile corners.
            circle(ctx, gx + 2, gy + 2, 2)
            set_rgb(ctx, pal.INK, 0.45)
            ctx.fill()
    # A faint patina of rust stains so the grid does not read as a test pattern.
    stains = [(rng.uniform(0, SIZE), rng.uniform(0, SIZE), rng.uniform(30, 70)) for _ in range(6)]

    def draw(ctx):
        for x, y, r in stains:
            circle(ctx, x, y, r)
            ctx.set_source(radial_gradient(x, y, r, [(0, pal.EARTH_DARK, 0.22), (1, pal.EARTH_DARK, 0)]))
            ctx.fill()
    tiled(c, draw)
    return c


def frost_crystal(ctx, x, y, r, turn):
    """A six-armed frost crystal with side twigs."""
    for k in range(6):
        a = turn + k * math.pi / 3
        ex, ey = x + r * math.cos(a), y + r * math.sin(a)
        ctx.move_to(x, y)
        ctx.line_to(ex, ey)
        for t in (0.45, 0.7):
            bx, by = x + r * t * math.cos(a), y + r * t * math.sin(a)
            for side in (-1, 1):
                b = a + side * math.pi / 4
                ctx.move_to(bx, by)
                ctx.line_to(bx + r * 0.28 * math.cos(b), by + r * 0.28 * math.sin(b))


def aluminum():
    """Aluminum Room: the ribbed aluminium wall of a cold store, rimed with frost."""
    c = Canvas(SIZE, SIZE)
    ctx = c.ctx
    set_rgb(ctx, FROST)
    ctx.paint()
    # Broad horizontal ribs of the sheet, each with a cold highlight on its upper edge.
    rib = 32
    for y in range(0, SIZE, rib):
        ctx.rectangle(0, y, SIZE, rib)
        ctx.set_source(linear_gradient(0, y, 0, y + rib, [(0, pal.lighter(FROST, 0.16), 1), (0.5, FROST, 1),
                                                           (1, pal.darker(FROST, 0.18), 1)]))
        ctx.fill()
        ctx.move_to(0, y + 0.5)
        ctx.line_to(SIZE, y + 0.5)
        set_rgb(ctx, pal.WHITE, 0.18)
        ctx.set_line_width(1)
        ctx.stroke()
    # Seams of the sheets with their rivets, every 128 pixels.
    for x in range(0, SIZE, 128):
        ctx.rectangle(x, 0, 3, SIZE)
        set_rgb(ctx, pal.INK, 0.3)
        ctx.fill()
        for y in range(16, SIZE, rib):
            circle(ctx, x + 9, y, 2.4)
            set_rgb(ctx, pal.METAL_LIGHT, 0.55)
            ctx.fill()
    rng = random.Random(82)
    crystals = [(rng.uniform(0, SIZE), rng.uniform(0, SIZE), rng.uniform(10, 26), rng.uniform(0, math.pi))
                for _ in range(22)]
    rime = [(rng.uniform(0, SIZE), rng.uniform(0, SIZE), rng.uniform(50, 110)) for _ in range(5)]

    def draw(ctx):
        for x, y, r in rime:
            circle(ctx, x, y, r)
            ctx.set_source(radial_gradient(x, y, r, [(0, pal.ICE, 0.2), (1, pal.ICE, 0)]))
            ctx.fill()
        for x, y, r, turn in crystals:
            frost_crystal(ctx, x, y, r, turn)
        set_rgb(ctx, pal.ICE, 0.3)
        ctx.set_line_width(1.3)
        ctx.set_line_cap(1)
        ctx.stroke()
    tiled(c, draw)
    return c


def movement(ctx, x, y, r, teeth, turn):
    """The outline of a clock gear with spokes, as engraved brass."""
    for k in range(teeth * 2):
        a0 = turn + k * math.pi / teeth
        rr = r if k % 2 == 0 else r * 0.86
        ctx.arc(x, y, rr, a0, a0 + math.pi / teeth)
    ctx.close_path()
    ctx.new_sub_path()
    ctx.arc_negative(x, y, r * 0.7, 2 * math.pi, 0)
    ctx.close_path()


def brass():
    """Brass Room: dark walnut panelling behind a clock's brass movement."""
    c = Canvas(SIZE, SIZE)
    ctx = c.ctx
    set_rgb(ctx, WALNUT)
    ctx.paint()
    rng = random.Random(83)
    # Vertical boards with a soft grain.
    for x in range(0, SIZE, 64):
        tone = rng.uniform(-0.06, 0.06)
        face = pal.lighter(WALNUT, tone) if tone > 0 else pal.darker(WALNUT, -tone)
        ctx.rectangle(x, 0, 64, SIZE)
        set_rgb(ctx, face)
        ctx.fill()
        for k in range(7):
            gx = x + 6 + k * 8 + rng.uniform(-2, 2)
            ctx.move_to(gx, 0)
            for y in range(0, SIZE + 1, 32):
                ctx.line_to(gx + 1.5 * math.sin(2 * math.pi * y / SIZE * (k % 3 + 1)), y)
        set_rgb(ctx, pal.INK, 0.18)
        ctx.set_line_width(1)
        ctx.stroke()
        ctx.rectangle(x, 0, 2, SIZE)
        set_rgb(ctx, pal.INK, 0.45)
        ctx.fill()
    # Spread along a diagonal lattice so the gears neither clump nor line up.
    gears = [(((k * 0.382 + rng.uniform(-0.04, 0.04)) % 1.0) * SIZE, (k + rng.uniform(0.2, 0.8)) * SIZE / 7,
              rng.uniform(24, 54), rng.randint(12, 20), rng.uniform(0, 1)) for k in range(7)]

    def draw(ctx):
        for x, y, r, teeth, turn in gears:
            movement(ctx, x, y, r, teeth, turn)
            ctx.set_source(radial_gradient(x - r * 0.3, y - r * 0.3, r * 1.3,
                                           [(0, pal.BRASS, 0.34), (1, pal.BRASS_DARK, 0.26)]))
            ctx.fill_preserve()
            set_rgb(ctx, pal.INK, 0.3)
            ctx.set_line_width(1.2)
            ctx.stroke()
            for k in range(4):
                a = turn + k * math.pi / 2
                ctx.move_to(x + r * 0.12 * math.cos(a), y + r * 0.12 * math.sin(a))
                ctx.line_to(x + r * 0.7 * math.cos(a), y + r * 0.7 * math.sin(a))
            set_rgb(ctx, pal.BRASS_DARK, 0.4)
            ctx.set_line_width(max(2.0, r * 0.09))
            ctx.stroke()
            circle(ctx, x, y, r * 0.14)
            set_rgb(ctx, pal.BRASS, 0.45)
            ctx.fill()
    tiled(c, draw)
    # Dim the whole wall a little so the levels' own brass reads in front.
    ctx.rectangle(0, 0, SIZE, SIZE)
    set_rgb(ctx, pal.INK, 0.12)
    ctx.fill()
    return c


def generate(out):
    save(tin(), out, "bg_tin", "level background: pressed-tin ceiling tiles with rosettes (seamless)")
    save(aluminum(), out, "bg_aluminum", "level background: ribbed aluminium cold-store wall rimed with frost (seamless)")
    save(brass(), out, "bg_brass", "level background: walnut panelling behind brass clock gears (seamless)")
