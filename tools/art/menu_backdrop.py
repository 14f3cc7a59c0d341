"""The start-up pictures: the launch picture and the main menu's backdrop (wall, logo, two big gears
and the pipe along the bottom), which the splash shows at the menu's positions before the menu takes
over. Each is drawn twice, at one and at two pixels per point ("name@2x.png"), from the same shapes,
so that the 960 × 640 window shows them sharp.
"""

import math

import cairo

import canvas
import palette as pal
from canvas import Canvas, circle, fill_and_outline, gloss, linear_gradient, radial_gradient, rounded_rect, \
    set_rgb, star, vertical_gradient

W, H = 480, 320


def scaled(width, height, scale, draw):
    """A canvas of width × height points at `scale` pixels per point, drawn in points."""
    c = Canvas(int(width * scale), int(height * scale))
    c.ctx.scale(scale, scale)
    draw(c.ctx)
    return c


def save_both(out_dir, name, width, height, draw, purpose):
    for scale, suffix in ((1, ""), (2, "@2x")):
        c = scaled(width, height, scale, draw)
        canvas.save(c, out_dir, name + suffix, purpose + (" (two pixels per point)" if scale == 2 else ""))


# ---------------------------------------------------------------- pieces

def _rivet(ctx, x, y, r=2.6):
    circle(ctx, x, y, r)
    fill_and_outline(ctx, radial_gradient(x - r * 0.3, y - r * 0.3, r * 1.2, [(0, pal.RIVET), (1, pal.BRASS_DARK)]),
                     0.8)


def wall(ctx):
    """Warm workshop wall: striped paper above, wooden wainscot below, a soft light in the middle."""
    set_rgb(ctx, pal.PAPER)
    ctx.paint()
    for x in range(0, W, 40):
        ctx.rectangle(x, 0, 20, 236)
    set_rgb(ctx, pal.mix(pal.PAPER, pal.SAND, 0.5))
    ctx.fill()
    # Faint blueprint-like drawings pinned to the wall.
    for (x, y, w, h, turn) in ((34, 70, 96, 70, -0.06), (352, 84, 92, 64, 0.05)):
        ctx.save()
        ctx.translate(x + w / 2, y + h / 2)
        ctx.rotate(turn)
        rounded_rect(ctx, -w / 2, -h / 2, w, h, 2)
        fill_and_outline(ctx, pal.mix(pal.BLUEPRINT, pal.PAPER, 0.55), 1.0, ink_alpha=0.35)
        set_rgb(ctx, pal.CREAM, 0.55)
        ctx.set_line_width(0.8)
        for gx in range(int(-w / 2) + 8, int(w / 2), 8):
            ctx.move_to(gx, -h / 2 + 3)
            ctx.line_to(gx, h / 2 - 3)
        for gy in range(int(-h / 2) + 8, int(h / 2), 8):
            ctx.move_to(-w / 2 + 3, gy)
            ctx.line_to(w / 2 - 3, gy)
        ctx.stroke()
        set_rgb(ctx, pal.CREAM, 0.9)
        ctx.set_line_width(1.4)
        circle(ctx, -w * 0.18, 4, h * 0.22)
        ctx.stroke()
        ctx.move_to(-w * 0.18, 4)
        ctx.line_to(w * 0.3, -h * 0.25)
        ctx.stroke()
        _rivet(ctx, 0, -h / 2 + 4, 2.2)
        ctx.restore()
    # Wainscot.
    ctx.rectangle(0, 236, W, H - 236)
    ctx.set_source(vertical_gradient(236, H, [(0, pal.WOOD_LIGHT), (0.5, pal.WOOD), (1, pal.WOOD_DARK)]))
    ctx.fill()
    for x in range(0, W + 1, 60):
        ctx.move_to(x + 0.5, 244)
        ctx.line_to(x + 0.5, H)
    set_rgb(ctx, pal.WOOD_GRAIN, 0.7)
    ctx.set_line_width(1.2)
    ctx.stroke()
    ctx.rectangle(0, 230, W, 10)
    ctx.set_source(vertical_gradient(230, 240, [(0, pal.BRASS), (1, pal.BRASS_DARK)]))
    ctx.fill_preserve()
    set_rgb(ctx, pal.INK, 0.6)
    ctx.set_line_width(1)
    ctx.stroke()
    for x in range(12, W, 48):
        _rivet(ctx, x, 235, 2.0)
    # Light in the middle, darker corners.
    ctx.set_source(radial_gradient(W / 2, H * 0.42, W * 0.62, [(0, pal.WHITE, 0.18), (0.6, pal.WHITE, 0.0),
                                                              (1, pal.INK, 0.28)]))
    ctx.paint()


def logo(ctx, cx=150, cy=60):
    """The title: a riveted brass plate with the name and a gear holding the 2."""
    ctx.save()
    ctx.translate(cx - 150, cy - 60)
    # Plate.
    rounded_rect(ctx, 6, 26, 232, 72, 14)
    ctx.set_source(vertical_gradient(26, 98, [(0, pal.BRASS), (0.55, pal.GOLD_DARK), (1, pal.BRASS_DARK)]))
    ctx.fill_preserve()
    set_rgb(ctx, pal.INK, 0.95)
    ctx.set_line_width(2.6)
    ctx.stroke()
    rounded_rect(ctx, 13, 33, 218, 58, 9)
    ctx.set_source(vertical_gradient(33, 91, [(0, pal.TEAL), (1, pal.TEAL_DARK)]))
    ctx.fill_preserve()
    set_rgb(ctx, pal.INK, 0.7)
    ctx.set_line_width(1.4)
    ctx.stroke()
    gloss(ctx, 26, 35, 180, 18, 0.25)
    for x, y in ((20, 40), (20, 84), (224, 40), (224, 84)):
        _rivet(ctx, x, y)
    # Name.
    ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(33)
    text = "ZANDORO"
    ext = ctx.text_extents(text)
    x = 116 - ext.x_advance / 2.0
    baseline = 74
    ctx.move_to(x + 2.5, baseline + 2.5)
    ctx.text_path(text)
    set_rgb(ctx, pal.INK, 0.45)
    ctx.fill()
    ctx.move_to(x, baseline)
    ctx.text_path(text)
    ctx.set_source(vertical_gradient(baseline - 32, baseline, [(0, pal.CREAM), (0.6, pal.SAND), (1, pal.SUIT_LIGHT)]))
    ctx.fill_preserve()
    set_rgb(ctx, pal.INK, 0.95)
    ctx.set_line_width(2.4)
    ctx.stroke()
    # The gear with the 2, overlapping the plate's right end.
    gx, gy, r_out, r_in, teeth = 256, 60, 40, 33, 12
    for k in range(teeth):
        a0 = 2 * math.pi * k / teeth
        half = math.pi / teeth
        ctx.arc(gx, gy, r_in, a0 - half * 0.9, a0 - half * 0.45)
        ctx.arc(gx, gy, r_out, a0 - half * 0.3, a0 + half * 0.3)
        ctx.arc(gx, gy, r_in, a0 + half * 0.45, a0 + half * 0.9)
    ctx.close_path()
    fill_and_outline(ctx, radial_gradient(gx - 10, gy - 12, 50, [(0, pal.lighter(pal.SUIT, 0.35)), (1, pal.SUIT_DARK)]),
                     2.4)
    circle(ctx, gx, gy, 25)
    fill_and_outline(ctx, radial_gradient(gx - 6, gy - 8, 30, [(0, pal.CREAM), (1, pal.SAND)]), 2.0)
    ctx.set_font_size(38)
    ext = ctx.text_extents("2")
    ctx.move_to(gx - ext.x_bearing - ext.width / 2.0, gy + ext.height / 2.0)
    ctx.text_path("2")
    set_rgb(ctx, pal.RED)
    ctx.fill_preserve()
    set_rgb(ctx, pal.INK, 0.95)
    ctx.set_line_width(1.8)
    ctx.stroke()
    star(ctx, 40, 24, 9, 4)
    fill_and_outline(ctx, pal.GOLD, 1.4)
    ctx.restore()


def big_gear(ctx, size, teeth, body, dark, spokes, thick):
    m = size / 2.0
    r_out = m - 2
    r_in = r_out - (14 if thick else 10)
    for k in range(teeth):
        a0 = 2 * math.pi * k / teeth
        half = math.pi / teeth
        ctx.arc(m, m, r_in, a0 - half * 0.9, a0 - half * 0.45)
        ctx.arc(m, m, r_out, a0 - half * 0.3, a0 + half * 0.3)
        ctx.arc(m, m, r_in, a0 + half * 0.45, a0 + half * 0.9)
    ctx.close_path()
    # The rim's hole, cut with even-odd filling, leaves spokes standing.
    ring = r_in - (16 if thick else 9)
    circle(ctx, m, m, ring)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    fill_and_outline(ctx, radial_gradient(m * 0.7, m * 0.6, size * 0.75, [(0, pal.lighter(body, 0.3)), (1, dark)]), 2.2)
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    for k in range(spokes):
        ctx.save()
        ctx.translate(m, m)
        ctx.rotate(2 * math.pi * k / spokes)
        w = 12 if thick else 7
        rounded_rect(ctx, -w / 2, -ring - 1, w, ring, w / 3)
        ctx.restore()
        fill_and_outline(ctx, linear_gradient(0, 0, size, size, [(0, pal.lighter(body, 0.15)), (1, dark)]), 1.6)
    circle(ctx, m, m, size * (0.13 if thick else 0.1))
    fill_and_outline(ctx, radial_gradient(m - 4, m - 4, size * 0.15, [(0, pal.RIVET), (1, pal.METAL_DARK)]), 1.8)
    circle(ctx, m, m, size * 0.035)
    set_rgb(ctx, pal.INK)
    ctx.fill()


def gear_thick(ctx):
    big_gear(ctx, 220, 18, pal.BRASS, pal.BRASS_DARK, 6, True)


def gear_thin(ctx):
    big_gear(ctx, 170, 16, pal.COPPER, pal.COPPER_DARK, 5, False)


def pipe_overlay(ctx):
    """A pipe along the bottom right corner, with a valve wheel and a joint."""
    w, h = 136, 16
    rounded_rect(ctx, 0, 3, w + 10, 10, 4)
    fill_and_outline(ctx, vertical_gradient(3, 13, [(0, pal.METAL_LIGHT), (0.5, pal.METAL), (1, pal.METAL_DEEP)]), 1.4)
    for x in (22, 92):
        rounded_rect(ctx, x, 0.8, 10, 14.4, 2)
        fill_and_outline(ctx, vertical_gradient(0, 16, [(0, pal.COPPER), (1, pal.COPPER_DARK)]), 1.2)
    circle(ctx, 58, 8, 6.4)
    fill_and_outline(ctx, pal.RED, 1.4)
    circle(ctx, 58, 8, 2.2)
    fill_and_outline(ctx, pal.RED_DARK, 0.8)
    ctx.rectangle(0, 0, 0, 0)


def default_picture(ctx):
    """The launch picture: the menu's wall and title, shown while the game starts."""
    wall(ctx)
    ctx.save()
    ctx.translate(W / 2 - 150, H / 2 - 60)
    logo(ctx)
    ctx.restore()


def generate(out):
    save_both(out, "UI/menu_bg", W, H, wall, "main menu background, also the splash after start-up")
    save_both(out, "UI/logo", 300, 120, logo, "game title on the splash and the main menu (centred at 240, 160)")
    save_both(out, "UI/gear_thick", 220, 220, gear_thick, "large brass gear, top left of the splash and menu")
    save_both(out, "UI/gear_thin", 170, 170, gear_thin, "copper gear, bottom right of the splash and menu")
    save_both(out, "UI/menu_pipeoverlay", 136, 16, pipe_overlay, "pipe over the bottom right of the splash and menu")
    # The launch picture lives beside img/, at the top of the resource folder.
    save_both(out, "../Default", W, H, default_picture, "launch picture, covering the window while the game starts")
