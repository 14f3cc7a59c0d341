"""More level textures, for machinery-minded levels: gears and a fan to turn
on motorised hinges, a coil spring for sliders, pipe, ice, and plates in brass
and copper. Round parts are centred so they spin about their middle.
"""

import math

import palette as pal
from canvas import Canvas, circle, fill_and_outline, gloss, linear_gradient, radial_gradient, rounded_rect, \
    save, set_rgb, vertical_gradient


def gear(size, teeth, body, dark):
    c = Canvas(size, size)
    ctx = c.ctx
    m = size / 2.0
    r_out, r_in = m - 1.5, m * 0.8
    for k in range(teeth):
        a0 = 2 * math.pi * k / teeth
        half = math.pi / teeth
        ctx.arc(m, m, r_in, a0 - half * 0.9, a0 - half * 0.45)
        ctx.arc(m, m, r_out, a0 - half * 0.3, a0 + half * 0.3)
        ctx.arc(m, m, r_in, a0 + half * 0.45, a0 + half * 0.9)
    ctx.close_path()
    fill_and_outline(ctx, radial_gradient(m * 0.8, m * 0.7, size * 0.6, [(0, pal.lighter(body, 0.3)), (1, dark)]),
                     max(1.5, size / 48.0))
    # Spokes cut as darker windows, and the hub.
    for k in range(5):
        a = 2 * math.pi * k / 5 + 0.3
        ctx.save()
        ctx.translate(m + math.cos(a) * m * 0.48, m + math.sin(a) * m * 0.48)
        ctx.rotate(a)
        ctx.scale(m * 0.2, m * 0.14)
        circle(ctx, 0, 0, 1)
        ctx.restore()
    set_rgb(ctx, pal.darker(dark, 0.35))
    ctx.fill()
    circle(ctx, m, m, m * 0.22)
    fill_and_outline(ctx, radial_gradient(m * 0.9, m * 0.9, m * 0.3, [(0, pal.RIVET), (1, pal.METAL_DARK)]),
                     max(1.2, size / 64.0))
    circle(ctx, m, m, m * 0.07)
    set_rgb(ctx, pal.INK)
    ctx.fill()
    return c


def fan():
    c = Canvas(64, 64)
    ctx = c.ctx
    for k in range(4):
        ctx.save()
        ctx.translate(32, 32)
        ctx.rotate(k * math.pi / 2 + 0.2)
        ctx.move_to(0, -3)
        ctx.curve_to(10, -14, 26, -10, 29, 0)
        ctx.curve_to(24, 6, 10, 6, 0, 3)
        ctx.close_path()
        ctx.restore()
        fill_and_outline(ctx, linear_gradient(0, 0, 64, 64, [(0, pal.lighter(pal.RED, 0.3)), (1, pal.RED_DARK)]), 1.6)
    circle(ctx, 32, 32, 7)
    fill_and_outline(ctx, radial_gradient(30, 30, 8, [(0, pal.RIVET), (1, pal.METAL_DARK)]), 1.5)
    return c


def spring():
    """A coil along the image's height, for stretching over a slider's travel."""
    c = Canvas(32, 64)
    ctx = c.ctx
    for y in (2, 58):
        rounded_rect(ctx, 3, y, 26, 4, 1.5)
        fill_and_outline(ctx, pal.METAL_DARK, 1.2)
    turns = 7
    for back in (True, False):
        for k in range(turns):
            y0 = 7 + k * 50.0 / turns
            y1 = y0 + 50.0 / turns
            if back:
                ctx.move_to(26, y0)
                ctx.line_to(6, (y0 + y1) / 2)
            else:
                ctx.move_to(6, (y0 + y1) / 2)
                ctx.line_to(26, y1)
        ctx.set_line_width(4.2)
        set_rgb(ctx, pal.INK)
        ctx.stroke_preserve()
        ctx.set_line_width(2.4)
        set_rgb(ctx, pal.METAL if back else pal.METAL_LIGHT)
        ctx.stroke()
    return c


def pipe():
    c = Canvas(128, 32)
    ctx = c.ctx
    ctx.rectangle(1, 5, 126, 22)
    fill_and_outline(ctx, vertical_gradient(5, 27, [(0, pal.lighter(pal.TEAL, 0.4)), (0.4, pal.TEAL),
                                                     (1, pal.TEAL_DARK)]), 1.8)
    for x in (1, 115):
        rounded_rect(ctx, x, 1, 12, 30, 2)
        fill_and_outline(ctx, vertical_gradient(1, 31, [(0, pal.lighter(pal.TEAL, 0.3)), (1, pal.TEAL_DARK)]), 1.8)
        for y in (6, 26):
            circle(ctx, x + 6, y, 1.5)
            set_rgb(ctx, pal.RIVET)
            ctx.fill()
    gloss(ctx, 16, 7, 96, 6, 0.45)
    return c


def ice_block():
    c = Canvas(64, 64)
    ctx = c.ctx
    rounded_rect(ctx, 1, 1, 62, 62, 6)
    fill_and_outline(ctx, linear_gradient(0, 0, 64, 64, [(0, pal.WHITE), (0.5, pal.ICE), (1, pal.ICE_DEEP)]), 2.0,
                     ink=pal.TEAL_DARK)
    ctx.set_line_width(2)
    set_rgb(ctx, pal.WHITE, 0.8)
    for (x0, y0, x1, y1) in ((10, 20, 22, 8), (10, 30, 32, 8), (40, 56, 56, 40)):
        ctx.move_to(x0, y0)
        ctx.line_to(x1, y1)
    ctx.stroke()
    ctx.set_line_width(1)
    set_rgb(ctx, pal.TEAL_DARK, 0.35)
    ctx.move_to(30, 62)
    ctx.line_to(36, 44)
    ctx.line_to(48, 38)
    ctx.stroke()
    return c


def cloth_tile():
    """A red gingham tablecloth, seamless: a red band down and a red band across each 32-pixel repeat,
    deeper where they cross, on cream, with a faint weave."""
    c = Canvas(32, 32)
    ctx = c.ctx
    set_rgb(ctx, (0.98, 0.95, 0.88))
    ctx.rectangle(0, 0, 32, 32)
    ctx.fill()
    red = (0.78, 0.16, 0.14)
    for (x, y, w, h) in ((0, 0, 16, 32), (0, 0, 32, 16)):
        set_rgb(ctx, red, 0.55)
        ctx.rectangle(x, y, w, h)
        ctx.fill()
    ctx.set_line_width(1)
    set_rgb(ctx, (0.45, 0.08, 0.08), 0.12)
    for k in range(0, 32, 4):
        ctx.move_to(k + 0.5, 0)
        ctx.line_to(k + 0.5, 32)
        ctx.move_to(0, k + 0.5)
        ctx.line_to(32, k + 0.5)
    ctx.stroke()
    return c


def plate(body, dark):
    c = Canvas(64, 64)
    ctx = c.ctx
    rounded_rect(ctx, 1, 1, 62, 62, 4)
    fill_and_outline(ctx, linear_gradient(0, 0, 64, 64, [(0, pal.lighter(body, 0.35)), (1, body)]), 2.0)
    rounded_rect(ctx, 7, 7, 50, 50, 3)
    ctx.set_source(linear_gradient(0, 64, 64, 0, [(0, pal.lighter(body, 0.3)), (1, pal.mix(body, dark, 0.4))]))
    ctx.fill_preserve()
    set_rgb(ctx, dark, 0.7)
    ctx.set_line_width(1.0)
    ctx.stroke()
    for x in (5.5, 58.5):
        for y in (5.5, 58.5):
            circle(ctx, x, y, 2.0)
            fill_and_outline(ctx, radial_gradient(x - 0.8, y - 0.8, 3.2, [(0, pal.lighter(body, 0.6)), (1, dark)]),
                             0.8, ink_alpha=0.6)
    return c


def generate(out):
    save(gear(128, 16, pal.BRASS, pal.BRASS_DARK), out, "gear_big",
         "level texture: a big brass gear (circles; turns about its centre)")
    save(gear(64, 10, pal.METAL, pal.METAL_DARK), out, "gear_small",
         "level texture: a small steel gear (circles; turns about its centre)")
    save(fan(), out, "fan", "level texture: fan blades for a motorised hinge")
    save(spring(), out, "spring", "level texture: a coil spring, stretched along a slider")
    save(pipe(), out, "pipe", "level texture: a length of pipe with flanges")
    save(ice_block(), out, "ice_block", "level texture: a block of ice (slippery surfaces)")
    save(cloth_tile(), out, "cloth_tile", "level texture: a red gingham tablecloth (tiled)")
    save(plate(pal.BRASS, pal.BRASS_DARK), out, "brass_plate", "level texture: a riveted brass plate")
    save(plate(pal.COPPER, pal.COPPER_DARK), out, "copper_plate", "level texture: a riveted copper plate")
