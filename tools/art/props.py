"""Textures our levels put on bodies: wood and metal pieces, balls, the target,
a cannon and its mount, the bomb, the gravity well, portals and a hinge pin.

Sprites are drawn for stretching onto a geom of about their own size; a
cannon's barrel points along +x and turns about the image centre; a portal
faces -x, the side its warp animation comes out of.
"""

import math
import random

import palette as pal
from canvas import Canvas, circle, fill_and_outline, gloss, linear_gradient, normal_map, radial_gradient, \
    rounded_rect, save, set_rgb, sheet, star, vertical_gradient


def wood_grain(ctx, x, y, w, h, rng, lines=5, alpha=0.45):
    ctx.save()
    ctx.rectangle(x, y, w, h)
    ctx.clip()
    ctx.set_line_width(1.0)
    for k in range(lines):
        yy = y + h * (k + 0.5) / lines + rng.uniform(-1.5, 1.5)
        amp = rng.uniform(0.4, 1.4)
        phase = rng.uniform(0, 6.28)
        ctx.move_to(x - 2, yy)
        steps = max(4, int(w / 8))
        for s in range(1, steps + 1):
            xx = x - 2 + (w + 4) * s / steps
            ctx.line_to(xx, yy + amp * math.sin(phase + s * 0.9))
        set_rgb(ctx, pal.WOOD_GRAIN, alpha)
        ctx.stroke()
    # A knot or two.
    for _ in range(rng.randint(0, 2)):
        kx, ky = x + rng.uniform(0.2, 0.8) * w, y + rng.uniform(0.3, 0.7) * h
        ctx.save()
        ctx.translate(kx, ky)
        ctx.scale(2.2, 1.0)
        circle(ctx, 0, 0, min(h * 0.12, 2.5))
        ctx.restore()
        set_rgb(ctx, pal.WOOD_DARK, 0.6)
        ctx.fill()
    ctx.restore()


def wood_plank():
    c = Canvas(128, 32)
    ctx = c.ctx
    rng = random.Random(21)
    rounded_rect(ctx, 1, 1, 126, 30, 5)
    fill_and_outline(ctx, vertical_gradient(1, 31, [(0, pal.WOOD_LIGHT), (1, pal.WOOD)]), 2.0)
    wood_grain(ctx, 3, 3, 122, 26, rng, lines=4)
    for x in (8, 120):
        for y in (9, 23):
            circle(ctx, x, y, 1.5)
            set_rgb(ctx, pal.INK, 0.7)
            ctx.fill()
    return c


def wood_crate():
    c = Canvas(64, 64)
    ctx = c.ctx
    rng = random.Random(22)
    ctx.rectangle(1, 1, 62, 62)
    fill_and_outline(ctx, pal.WOOD, 2.0)
    for y in (9, 25, 41):
        ctx.rectangle(9, y, 46, 15)
        ctx.set_source(vertical_gradient(y, y + 15, [(0, pal.WOOD_LIGHT), (1, pal.WOOD)]))
        ctx.fill()
        wood_grain(ctx, 9, y, 46, 15, rng, lines=2, alpha=0.35)
    # Frame and brace.
    ctx.set_line_width(1.4)
    set_rgb(ctx, pal.INK, 0.6)
    for y in (24.5, 40.5):
        ctx.move_to(9, y)
        ctx.line_to(55, y)
    ctx.stroke()
    ctx.move_to(11, 53)
    ctx.line_to(53, 11)
    ctx.set_line_width(9)
    set_rgb(ctx, pal.INK, 0.8)
    ctx.stroke_preserve()
    ctx.set_line_width(6.5)
    set_rgb(ctx, pal.WOOD_LIGHT)
    ctx.stroke()
    ctx.rectangle(5, 5, 54, 54)
    ctx.set_line_width(8)
    set_rgb(ctx, pal.WOOD_DARK)
    ctx.stroke()
    ctx.rectangle(1, 1, 62, 62)
    ctx.rectangle(9, 9, 46, 46)
    ctx.set_line_width(1.6)
    set_rgb(ctx, pal.INK, 0.85)
    ctx.stroke()
    for x in (5, 59):
        for y in (5, 59):
            circle(ctx, x, y, 1.6)
            set_rgb(ctx, pal.METAL_LIGHT)
            ctx.fill()
    return c


def tiled(canvas, draw):
    """Draws a pattern nine times around the tile so it repeats without seams."""
    for dx in (-canvas.width, 0, canvas.width):
        for dy in (-canvas.height, 0, canvas.height):
            canvas.ctx.save()
            canvas.ctx.translate(dx, dy)
            draw(canvas.ctx)
            canvas.ctx.restore()


def wood_tile():
    c = Canvas(64, 64)
    ctx = c.ctx
    rng = random.Random(23)
    boards = []
    for row in range(4):
        offset = rng.uniform(0, 64)
        boards.append((row * 16, offset, random.Random(rng.random())))
    ctx.rectangle(0, 0, 64, 64)
    set_rgb(ctx, pal.WOOD)
    ctx.fill()

    def draw(ctx):
        for y, offset, brng in boards:
            r = random.Random(brng.random())
            tone = pal.mix(pal.WOOD_LIGHT, pal.WOOD, r.uniform(0, 0.7))
            for x0 in (offset - 64, offset):
                ctx.rectangle(x0 + 0.5, y + 0.5, 63, 15)
                ctx.set_source(vertical_gradient(y, y + 16, [(0, pal.lighter(tone, 0.12)), (1, tone)]))
                ctx.fill_preserve()
                set_rgb(ctx, pal.INK, 0.55)
                ctx.set_line_width(1.0)
                ctx.stroke()
                wood_grain(ctx, x0 + 1, y + 1, 62, 14, random.Random(r.random()), lines=2, alpha=0.35)
    tiled(c, draw)
    return c


def ball(body, shade, ink_width, rings=False):
    c = Canvas(64, 64)
    ctx = c.ctx
    circle(ctx, 32, 32, 30.5)
    fill_and_outline(ctx, radial_gradient(32, 32, 31, [(0, pal.lighter(body, 0.25)), (0.7, body), (1, shade)],
                                          fx=24, fy=22), ink_width)
    if rings:
        ctx.set_line_width(1.2)
        for r in (8, 15, 22):
            circle(ctx, 33, 34, r)
            set_rgb(ctx, pal.WOOD_GRAIN, 0.5)
            ctx.stroke()
    gloss(ctx, 12, 9, 24, 16, 0.55)
    return c


def rivet(ctx, x, y, r=2.0):
    circle(ctx, x, y, r)
    fill_and_outline(ctx, radial_gradient(x - r * 0.4, y - r * 0.4, r * 1.6, [(0, pal.RIVET), (1, pal.METAL_DARK)]),
                     0.8, ink_alpha=0.6)


def metal_plate():
    c = Canvas(64, 64)
    ctx = c.ctx
    rounded_rect(ctx, 1, 1, 62, 62, 4)
    fill_and_outline(ctx, linear_gradient(0, 0, 64, 64, [(0, pal.METAL_LIGHT), (1, pal.METAL)]), 2.0)
    rounded_rect(ctx, 7, 7, 50, 50, 3)
    ctx.set_source(linear_gradient(0, 64, 64, 0, [(0, pal.METAL_LIGHT), (1, pal.METAL)]))
    ctx.fill_preserve()
    set_rgb(ctx, pal.METAL_DARK, 0.6)
    ctx.set_line_width(1.0)
    ctx.stroke()
    for x in (5.5, 58.5):
        for y in (5.5, 58.5):
            rivet(ctx, x, y)
    return c


def metal_beam():
    c = Canvas(128, 32)
    ctx = c.ctx
    rounded_rect(ctx, 1, 1, 126, 30, 3)
    fill_and_outline(ctx, vertical_gradient(1, 31, [(0, pal.METAL_LIGHT), (0.5, pal.METAL), (1, pal.METAL_DARK)]), 2.0)
    ctx.rectangle(2, 8, 124, 16)
    set_rgb(ctx, pal.METAL_DARK, 0.35)
    ctx.fill()
    ctx.set_line_width(1.0)
    set_rgb(ctx, pal.INK, 0.35)
    ctx.move_to(2, 8.5)
    ctx.line_to(126, 8.5)
    ctx.move_to(2, 23.5)
    ctx.line_to(126, 23.5)
    ctx.stroke()
    for x in range(8, 128, 16):
        rivet(ctx, x, 4.5, 1.6)
        rivet(ctx, x, 27.5, 1.6)
    return c


def metal_tile():
    """Tread plate: raised diamond studs on steel, seamless."""
    c = Canvas(64, 64)
    ctx = c.ctx
    ctx.rectangle(0, 0, 64, 64)
    set_rgb(ctx, pal.mix(pal.METAL, pal.METAL_LIGHT, 0.45))
    ctx.fill()

    def draw(ctx):
        for gy in range(4):
            for gx in range(4):
                x, y = gx * 16 + 8, gy * 16 + 8
                a = 0.6 if (gx + gy) % 2 == 0 else -0.6
                ctx.save()
                ctx.translate(x, y)
                ctx.rotate(a)
                rounded_rect(ctx, -5.5, -1.6, 11, 3.2, 1.6)
                ctx.restore()
                ctx.set_source(vertical_gradient(y - 4, y + 4, [(0, pal.RIVET), (1, pal.METAL_DARK)]))
                ctx.fill_preserve()
                set_rgb(ctx, pal.METAL_DEEP, 0.6)
                ctx.set_line_width(0.8)
                ctx.stroke()
    tiled(c, draw)
    return c


def target():
    c = Canvas(64, 64)
    ctx = c.ctx
    for r, colour in ((30.5, pal.RED), (24, pal.CREAM), (17.5, pal.RED), (11, pal.CREAM), (5, pal.RED)):
        circle(ctx, 32, 32, r)
        fill_and_outline(ctx, colour, 1.6 if r > 30 else 1.0, ink_alpha=0.9 if r > 30 else 0.45)
    gloss(ctx, 14, 10, 22, 14, 0.45)
    return c


def ground():
    """Grass over earth; repeats left to right for long floors."""
    c = Canvas(128, 64)
    ctx = c.ctx
    rng = random.Random(31)
    ctx.rectangle(0, 0, 128, 64)
    ctx.set_source(vertical_gradient(0, 64, [(0, pal.EARTH), (1, pal.EARTH_DARK)]))
    ctx.fill()
    stones = [(rng.uniform(0, 128), rng.uniform(22, 60), rng.uniform(2, 4.5)) for _ in range(14)]
    blades = [(rng.uniform(0, 128), rng.uniform(3, 7)) for _ in range(40)]

    def draw(ctx):
        for x, y, r in stones:
            ctx.save()
            ctx.translate(x, y)
            ctx.scale(1.4, 1.0)
            circle(ctx, 0, 0, r)
            ctx.restore()
            set_rgb(ctx, pal.lighter(pal.EARTH, 0.25), 0.8)
            ctx.fill_preserve()
            set_rgb(ctx, pal.INK, 0.35)
            ctx.set_line_width(0.8)
            ctx.stroke()
        # Grass band with a wavy lower edge (whole waves per tile), outlined only along the wave.
        wave = [(i * 8, 14 + 2.5 * math.sin(i * 2 * math.pi * 5 / 16)) for i in range(-1, 18)]
        ctx.move_to(-8, -1)
        ctx.line_to(136, -1)
        for x, y in reversed(wave):
            ctx.line_to(x, y)
        ctx.close_path()
        ctx.set_source(vertical_gradient(0, 16, [(0, pal.lighter(pal.GRASS, 0.2)), (1, pal.GRASS)]))
        ctx.fill()
        for k, (x, y) in enumerate(wave):
            ctx.line_to(x, y) if k else ctx.move_to(x, y)
        set_rgb(ctx, pal.GRASS_DARK)
        ctx.set_line_width(1.5)
        ctx.stroke()
        ctx.set_line_width(1.2)
        for x, h in blades:
            ctx.move_to(x, 10)
            ctx.line_to(x + 1.5, 10 - h * 0.5)
            set_rgb(ctx, pal.GRASS_DARK, 0.7)
            ctx.stroke()
    for dx in (-128, 0, 128):
        ctx.save()
        ctx.translate(dx, 0)
        draw(ctx)
        ctx.restore()
    return c


def dirt_tile():
    c = Canvas(64, 64)
    ctx = c.ctx
    rng = random.Random(32)
    ctx.rectangle(0, 0, 64, 64)
    set_rgb(ctx, pal.EARTH)
    ctx.fill()
    stones = [(rng.uniform(0, 64), rng.uniform(0, 64), rng.uniform(1.5, 4), rng.random()) for _ in range(16)]

    def draw(ctx):
        for x, y, r, t in stones:
            circle(ctx, x, y, r)
            set_rgb(ctx, pal.mix(pal.lighter(pal.EARTH, 0.25), pal.EARTH_DARK, t), 0.9)
            ctx.fill_preserve()
            set_rgb(ctx, pal.INK, 0.3)
            ctx.set_line_width(0.8)
            ctx.stroke()
    tiled(c, draw)
    return c


def brick_tile():
    c = Canvas(64, 64)
    ctx = c.ctx
    rng = random.Random(33)
    ctx.rectangle(0, 0, 64, 64)
    set_rgb(ctx, pal.mix(pal.SAND, pal.METAL, 0.3))
    ctx.fill()
    tones = [[rng.uniform(0, 1) for _ in range(3)] for _ in range(4)]

    def draw(ctx):
        for row in range(4):
            offset = 0 if row % 2 == 0 else 16
            for k in range(3):
                x, y = offset + k * 32 - 32 + 1, row * 16 + 1
                for xx in (x, x + 64):
                    rounded_rect(ctx, xx, y, 30, 14, 2)
                    tone = pal.mix(pal.RED, pal.EARTH, tones[row][k] * 0.7)
                    ctx.set_source(vertical_gradient(y, y + 14, [(0, pal.lighter(tone, 0.15)), (1, tone)]))
                    ctx.fill_preserve()
                    set_rgb(ctx, pal.INK, 0.5)
                    ctx.set_line_width(1.0)
                    ctx.stroke()
    tiled(c, draw)
    return c


def hazard_tile():
    c = Canvas(64, 64)
    ctx = c.ctx
    ctx.rectangle(0, 0, 64, 64)
    set_rgb(ctx, pal.GOLD)
    ctx.fill()

    def draw(ctx):
        for k in range(-2, 3):
            x = k * 32
            ctx.move_to(x, 64)
            ctx.line_to(x + 16, 64)
            ctx.line_to(x + 80, 0)
            ctx.line_to(x + 64, 0)
            ctx.close_path()
        set_rgb(ctx, pal.INK)
        ctx.fill()
    draw(ctx)
    return c


def cannon(active):
    """Barrel along +x, pivoting at the image centre on a round hub."""
    c = Canvas(64, 32)
    ctx = c.ctx
    body = pal.TEAL if active else pal.mix(pal.TEAL, pal.METAL, 0.75)
    dark = pal.TEAL_DARK if active else pal.METAL_DARK
    ctx.move_to(6, 8)
    ctx.line_to(52, 9.5)
    ctx.line_to(52, 22.5)
    ctx.line_to(6, 24)
    ctx.curve_to(0.5, 24, 0.5, 8, 6, 8)
    ctx.close_path()
    fill_and_outline(ctx, vertical_gradient(8, 24, [(0, pal.lighter(body, 0.35)), (0.45, body), (1, dark)]), 1.8)
    rounded_rect(ctx, 50, 6, 12, 20, 3)
    fill_and_outline(ctx, vertical_gradient(6, 26, [(0, pal.lighter(body, 0.3)), (0.5, body), (1, dark)]), 1.8)
    ctx.rectangle(58.5, 10, 2.5, 12)
    set_rgb(ctx, pal.INK, 0.85)
    ctx.fill()
    for x in (20, 38):
        ctx.rectangle(x, 8.6, 4, 14.8)
        set_rgb(ctx, pal.GOLD if active else pal.METAL_LIGHT)
        ctx.fill_preserve()
        set_rgb(ctx, pal.INK, 0.6)
        ctx.set_line_width(1.0)
        ctx.stroke()
    circle(ctx, 32, 16, 6.5)
    fill_and_outline(ctx, radial_gradient(30, 14, 8, [(0, pal.RIVET), (1, pal.METAL_DARK)]), 1.5)
    gloss(ctx, 8, 9, 36, 5, 0.4)
    return c


def cannon_base():
    """A mount to sit under a cannon (put on the cannon's geom)."""
    c = Canvas(64, 32)
    ctx = c.ctx
    ctx.move_to(6, 30)
    ctx.line_to(14, 8)
    ctx.curve_to(20, 1, 44, 1, 50, 8)
    ctx.line_to(58, 30)
    ctx.close_path()
    fill_and_outline(ctx, vertical_gradient(2, 30, [(0, pal.WOOD_LIGHT), (1, pal.WOOD_DARK)]), 1.8)
    circle(ctx, 32, 17, 7.5)
    fill_and_outline(ctx, radial_gradient(30, 15, 9, [(0, pal.RIVET), (1, pal.METAL_DARK)]), 1.5)
    rivet(ctx, 32, 17, 2.0)
    return c


def bomb():
    c = Canvas(64, 64)
    ctx = c.ctx
    # Fuse and spark first, so the bomb body covers the fuse's root.
    ctx.move_to(41, 17)
    ctx.curve_to(45, 8, 52, 10, 54, 5)
    ctx.set_line_width(4)
    set_rgb(ctx, pal.INK)
    ctx.stroke_preserve()
    ctx.set_line_width(2.2)
    set_rgb(ctx, pal.SAND)
    ctx.stroke()
    star(ctx, 55, 5, 5.5, 2.2, 6)
    fill_and_outline(ctx, pal.FIRE_YELLOW, 1.0)
    circle(ctx, 30, 37, 24.5)
    fill_and_outline(ctx, radial_gradient(30, 37, 25, [(0, pal.mix(pal.INK, pal.METAL, 0.45)), (1, pal.INK)],
                                          fx=22, fy=28), 2.0, ink=pal.darker(pal.INK, 0.4))
    ctx.save()
    ctx.translate(37, 16)
    ctx.rotate(0.55)
    rounded_rect(ctx, -7, -4.5, 14, 9, 2)
    ctx.restore()
    fill_and_outline(ctx, vertical_gradient(10, 22, [(0, pal.METAL_LIGHT), (1, pal.METAL_DARK)]), 1.5)
    gloss(ctx, 13, 20, 18, 12, 0.45)
    return c


def gravity_well_frame(t):
    """One step of a slowly turning swirl; the sheet loops."""
    c = Canvas(64, 64)
    ctx = c.ctx
    circle(ctx, 32, 32, 30.5)
    fill_and_outline(ctx, radial_gradient(32, 32, 31, [(0, pal.INK), (0.45, pal.PURPLE_DARK), (1, pal.PURPLE)]), 1.8)
    turn = t * 2 * math.pi / 3  # three arms: a third of a turn loops seamlessly
    ctx.set_line_cap(1)
    for arm in range(3):
        base = turn + arm * 2 * math.pi / 3
        ctx.move_to(32 + 28 * math.cos(base), 32 + 28 * math.sin(base))
        for s in range(1, 25):
            r = 28 * (1 - s / 25.0)
            a = base + s * 0.16
            ctx.line_to(32 + r * math.cos(a), 32 + r * math.sin(a))
        ctx.set_line_width(3.2)
        set_rgb(ctx, pal.VIOLET_GLOW, 0.85)
        ctx.stroke()
    circle(ctx, 32, 32, 6)
    ctx.set_source(radial_gradient(32, 32, 6, [(0, pal.WHITE, 0.9), (1, pal.VIOLET_GLOW, 0)]))
    ctx.fill()
    return c


def repulsor_well_frame(t):
    """One step of rings swelling out from a bright core: the pushing well, told apart from the pulling
    well's violet swirl by its warm colour and its outward motion; the sheet loops."""
    c = Canvas(64, 64)
    ctx = c.ctx
    circle(ctx, 32, 32, 30.5)
    fill_and_outline(ctx, radial_gradient(32, 32, 31, [(0, pal.FIRE_YELLOW), (0.35, pal.FIRE_ORANGE), (1, pal.RED_DARK)]), 1.8)
    for ring in range(3):
        u = (t + ring / 3.0) % 1.0  # each ring grows from the core to the rim, three a loop
        circle(ctx, 32, 32, 6 + 22 * u)
        set_rgb(ctx, pal.FIRE_CORE, 0.9 * (1 - u))
        ctx.set_line_width(3.0)
        ctx.stroke()
    # Four arrowheads on the rim point outwards.
    for k in range(4):
        a = k * math.pi / 2 + math.pi / 4
        ctx.move_to(32 + 27 * math.cos(a), 32 + 27 * math.sin(a))
        ctx.line_to(32 + 19 * math.cos(a + 0.28), 32 + 19 * math.sin(a + 0.28))
        ctx.line_to(32 + 19 * math.cos(a - 0.28), 32 + 19 * math.sin(a - 0.28))
        ctx.close_path()
        set_rgb(ctx, pal.CREAM, 0.9)
        ctx.fill()
    circle(ctx, 32, 32, 6)
    ctx.set_source(radial_gradient(32, 32, 6, [(0, pal.WHITE, 0.95), (1, pal.FIRE_CORE, 0.2)]))
    ctx.fill()
    return c


def portal():
    """An upright oval ring, open towards -x (its facing)."""
    c = Canvas(32, 64)
    ctx = c.ctx
    ctx.save()
    ctx.translate(16, 32)
    ctx.scale(13.5, 30.5)
    circle(ctx, 0, 0, 1)
    ctx.restore()
    fill_and_outline(ctx, linear_gradient(0, 0, 32, 0, [(0, pal.SKY), (1, pal.TEAL_DARK)]), 2.0)
    ctx.save()
    ctx.translate(13, 32)
    ctx.scale(8, 24)
    circle(ctx, 0, 0, 1)
    ctx.restore()
    ctx.set_source(radial_gradient(13, 32, 24, [(0, pal.WHITE), (0.4, pal.VIOLET_GLOW), (1, pal.PURPLE)]))
    ctx.fill_preserve()
    set_rgb(ctx, pal.INK, 0.6)
    ctx.set_line_width(1.2)
    ctx.stroke()
    return c


def portal_warp_frame(t):
    """Rings bursting out of a portal, played once per warp."""
    c = Canvas(64, 64)
    ctx = c.ctx
    for k in range(3):
        p = t * 1.4 - k * 0.2
        if p <= 0 or p >= 1:
            continue
        ctx.save()
        ctx.translate(32, 32)
        ctx.scale(0.55, 1.0)
        circle(ctx, 0, 0, 6 + 24 * p)
        ctx.restore()
        width = 4.5 * (1 - p) + 1
        ctx.set_line_width(width + 2)  # a darker rim keeps the ring visible on pale backgrounds
        set_rgb(ctx, pal.PURPLE_DARK, 0.8 * (1 - p))
        ctx.stroke_preserve()
        ctx.set_line_width(width)
        set_rgb(ctx, pal.VIOLET_GLOW, 1 - p)
        ctx.stroke()
    for k in range(8):
        a = k * math.pi / 4 + 0.3
        d = 6 + 24 * t
        star(ctx, 32 + math.cos(a) * d * 0.6, 32 + math.sin(a) * d, 3 * (1 - t) + 0.5, 1.2, 4)
        set_rgb(ctx, pal.WHITE, 1 - t)
        ctx.fill()
    return c


def hinge_pin():
    c = Canvas(16, 16)
    ctx = c.ctx
    circle(ctx, 8, 8, 6.8)
    fill_and_outline(ctx, radial_gradient(6, 6, 9, [(0, pal.lighter(pal.GOLD, 0.4)), (1, pal.GOLD_DARK)]), 1.4)
    circle(ctx, 8, 8, 1.5)
    set_rgb(ctx, pal.INK, 0.8)
    ctx.fill()
    return c


def gravity_stream():
    """Soft streaks for gravity regions to scroll along their pull (seamless)."""
    c = Canvas(64, 64)
    ctx = c.ctx
    rng = random.Random(41)
    streaks = [(rng.uniform(0, 64), rng.uniform(0, 64), rng.uniform(14, 26), rng.uniform(2.5, 4)) for _ in range(10)]

    def draw(ctx):
        for x, y, length, width in streaks:
            ctx.move_to(x, y)
            ctx.line_to(x, y + length)
            ctx.set_line_width(width)
            ctx.set_source(vertical_gradient(y, y + length, [(0, pal.VIOLET_GLOW, 0.9), (1, pal.VIOLET_GLOW, 0)]))
            ctx.stroke()
    tiled(c, draw)
    return c


def grey(ctx, v):
    ctx.set_source_rgb(v, v, v)


def metal_plate_height():
    c = Canvas(64, 64)
    ctx = c.ctx
    grey(ctx, 0.0)
    ctx.paint()
    rounded_rect(ctx, 1, 1, 62, 62, 4)
    grey(ctx, 0.7)
    ctx.fill()
    rounded_rect(ctx, 7, 7, 50, 50, 3)
    grey(ctx, 0.5)
    ctx.fill()
    for x in (5.5, 58.5):
        for y in (5.5, 58.5):
            circle(ctx, x, y, 2.2)
            ctx.set_source(radial_gradient(x, y, 2.2, [(0, (1, 1, 1)), (1, (0.7, 0.7, 0.7))]))
            ctx.fill()
    return c


def wood_crate_height():
    c = Canvas(64, 64)
    ctx = c.ctx
    grey(ctx, 0.35)
    ctx.paint()
    for y in (9, 25, 41):
        ctx.rectangle(10, y + 1, 44, 13)
        grey(ctx, 0.45)
        ctx.fill()
    ctx.rectangle(5, 5, 54, 54)
    ctx.set_line_width(8)
    grey(ctx, 0.8)
    ctx.stroke()
    ctx.move_to(11, 53)
    ctx.line_to(53, 11)
    ctx.set_line_width(7)
    grey(ctx, 0.75)
    ctx.stroke()
    return c


def brick_tile_height():
    c = Canvas(64, 64)
    ctx = c.ctx
    grey(ctx, 0.1)
    ctx.paint()

    def draw(ctx):
        for row in range(4):
            offset = 0 if row % 2 == 0 else 16
            for k in range(3):
                x, y = offset + k * 32 - 32 + 1, row * 16 + 1
                for xx in (x, x + 64):
                    rounded_rect(ctx, xx + 1, y + 1, 28, 12, 2)
                    grey(ctx, 0.8)
                    ctx.fill()
    tiled(c, draw)
    return c


def generate(out):
    save(wood_plank(), out, "wood_plank", "level texture: a wooden plank (stretched onto long thin boxes)")
    save(wood_crate(), out, "wood_crate", "level texture: a wooden crate (square boxes)")
    save(normal_map(wood_crate_height()), out, "wood_crate.normalmap",
         "normal map of wood_crate, for bump-mapped geoms")
    save(wood_tile(), out, "wood_tile", "level texture: wooden boards, seamless, for tiled walls and floors")
    save(ball(pal.WOOD, pal.WOOD_DARK, 2.0, rings=True), out, "wood_ball", "level texture: a wooden ball (circles)")
    save(metal_plate(), out, "metal_plate", "level texture: a riveted steel plate (square boxes)")
    save(normal_map(metal_plate_height()), out, "metal_plate.normalmap",
         "normal map of metal_plate, for bump-mapped geoms")
    save(metal_beam(), out, "metal_beam", "level texture: a steel girder (stretched onto long thin boxes)")
    save(metal_tile(), out, "metal_tile", "level texture: steel tread plate, seamless, for tiled walls and floors")
    save(ball(pal.METAL, pal.METAL_DARK, 2.0), out, "metal_ball", "level texture: a steel ball (circles)")
    save(target(), out, "target", "level texture: the bullseye on target bodies")
    save(ground(), out, "ground", "level texture: grass over earth, repeats sideways, for the ground")
    save(dirt_tile(), out, "dirt_tile", "level texture: earth with pebbles, seamless")
    save(brick_tile(), out, "brick_tile", "level texture: brick wall, seamless")
    save(normal_map(brick_tile_height(), wrap=True), out, "brick_tile.normalmap",
         "normal map of brick_tile, for bump-mapped geoms (seamless)")
    save(hazard_tile(), out, "hazard_tile", "level texture: yellow and black warning stripes, seamless")
    save(cannon(True), out, "cannon", "level texture: cannon barrel sprite (points along +x, turns about its centre)")
    save(cannon(False), out, "cannon_inactive", "level texture: the cannon sprite while another cannon is active")
    save(cannon_base(), out, "cannon_base", "level texture: a wooden mount for under a cannon")
    save(bomb(), out, "bomb", "level texture: the bomb")
    save(sheet([gravity_well_frame(i / 8.0) for i in range(8)], 4), out, "gravity_well",
         "level texture: turning swirl of a gravity well (looping sheet)",
         {"anim_framecount": 8, "anim_size_columns": 4, "anim_framespeed": 12, "anim_loops": 1, "anim_smooth": 1})
    save(sheet([repulsor_well_frame(i / 8.0) for i in range(8)], 4), out, "repulsor_well",
         "level texture: rings swelling out of a pushing well (looping sheet)",
         {"anim_framecount": 8, "anim_size_columns": 4, "anim_framespeed": 12, "anim_loops": 1, "anim_smooth": 1})
    save(portal(), out, "portal", "level texture: a portal ring (faces -x)")
    save(sheet([portal_warp_frame(i / 7.0) for i in range(8)], 4), out, "portal_warp",
         "level texture: a portal's warp burst, played when a ragdoll passes",
         {"anim_framecount": 8, "anim_size_columns": 4, "anim_framespeed": 20, "anim_loops": 0, "anim_smooth": 1})
    save(hinge_pin(), out, "hinge_pin", "level texture: a brass pin for hinge sprites")
    save(gravity_stream(), out, "gravity_stream", "level texture: streaks for gravity regions to scroll, seamless")
