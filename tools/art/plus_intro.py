"""The social network's introduction screen: its panel with the network's emblem, its three row icons
(leaderboards, friends, awards) and the pointing arrow of its thanks page. Its Next button is the one of
the other screens after a level (score_screens.py).

The panel has the slide-in panel's layout (screen_kit.py): 532 x 320, a 22-point border strip and then
the sliding board, whose content starts 26 points in. The game lays the content out in the 406 points
that keep as much room at the window's right edge as at the border (the room score, new awards and
options do too), so the darker sheet pinned over the network's teal is centred on them, and it ends
above the bottom row of buttons, which stand on the bottom rail. The emblem and the network's name stand
above the sheet's top left corner as the screen's title (the other texts are drawn by the game). The arrow
points right at rest; the game turns and mirrors it.

Each is drawn twice from the same shapes, at one and at two pixels per point ("name@2x.png").
"""

import math

import cairo

import canvas
import palette as pal
from canvas import Canvas, circle, fill_and_outline, gloss, linear_gradient, rounded_rect, set_rgb, \
    star, vertical_gradient


def scaled(width, height, scale, draw):
    c = Canvas(int(round(width * scale)), int(round(height * scale)))
    c.ctx.scale(scale, scale)
    draw(c.ctx)
    return c


def save_both(out_dir, name, width, height, draw, purpose):
    for scale, suffix in ((1, ""), (2, "@2x")):
        canvas.save(scaled(width, height, scale, draw), out_dir, name + suffix,
                    purpose + (" (two pixels per point)" if scale == 2 else ""))


def _rivet(ctx, x, y, r=2.4):
    circle(ctx, x, y, r)
    fill_and_outline(ctx, vertical_gradient(y - r, y + r, [(0, pal.RIVET), (1, pal.METAL_DARK)]), 0.9)


def emblem(ctx, cx, cy, r):
    """The network's badge: a gold ring around a teal disc with a cream plus."""
    circle(ctx, cx + 1, cy + 2, r)
    set_rgb(ctx, pal.INK, 0.3)
    ctx.fill()
    circle(ctx, cx, cy, r)
    fill_and_outline(ctx, vertical_gradient(cy - r, cy + r, [(0, pal.GOLD), (1, pal.GOLD_DARK)]), 1.6)
    circle(ctx, cx, cy, r * 0.8)
    fill_and_outline(ctx, vertical_gradient(cy - r, cy + r, [(0, pal.TEAL), (1, pal.TEAL_DARK)]), 1.0)
    arm, thick = r * 0.48, r * 0.24
    ctx.rectangle(cx - arm, cy - thick / 2, 2 * arm, thick)
    ctx.rectangle(cx - thick / 2, cy - arm, thick, 2 * arm)
    fill_and_outline(ctx, pal.CREAM, 1.1)
    gloss(ctx, cx - r * 0.7, cy - r * 0.95, r * 1.4, r * 0.8, 0.4)


def title(ctx, text, x, baseline, size):
    """Gold lettering with a dark outline and a soft drop shadow, starting at x."""
    ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(size)
    ctx.move_to(x + 2, baseline + 2)
    ctx.text_path(text)
    set_rgb(ctx, pal.INK, 0.4)
    ctx.fill()
    ctx.move_to(x, baseline)
    ctx.text_path(text)
    ctx.set_source(vertical_gradient(baseline - size * 0.8, baseline, [(0, pal.lighter(pal.GOLD, 0.35)),
                                                                       (1, pal.GOLD_DARK)]))
    ctx.fill_preserve()
    set_rgb(ctx, pal.INK, 0.95)
    ctx.set_line_width(1.8)
    ctx.stroke()


# The sheet, in panel points: centred on the content's shown width (from 48 to 454), its bottom edge and
# shadow clear of the bottom row's buttons (from 248 down to the rail at 306). The game lays the rows out
# on it from the same figures in its content's points, 48 less across (the introduction screen's kSheet).
SHEET_WIDTH = 416
SHEET_X = (22 + 26) + 406 / 2 - SHEET_WIDTH / 2
SHEET_Y = 56
SHEET_HEIGHT = 186


def panel(ctx):
    # The board: the network's teal, with a faint weave.
    ctx.rectangle(22, 0, 510, 320)
    ctx.set_source(vertical_gradient(0, 320, [(0, pal.TEAL), (1, pal.TEAL_DARK)]))
    ctx.fill()
    ctx.save()
    ctx.rectangle(22, 0, 510, 320)
    ctx.clip()
    ctx.set_line_width(1)
    for i in range(-320, 532, 14):
        set_rgb(ctx, pal.WHITE, 0.04)
        ctx.move_to(i, 320)
        ctx.line_to(i + 320, 0)
        ctx.stroke()
    ctx.restore()
    # A darker sheet pinned over it, where the explanation and the rows sit.
    x0, y0, w, h = SHEET_X, SHEET_Y, SHEET_WIDTH, SHEET_HEIGHT
    rounded_rect(ctx, x0 + 2, y0 + 2, w + 2, h + 2, 12)
    set_rgb(ctx, pal.INK, 0.35)
    ctx.fill()
    rounded_rect(ctx, x0, y0, w, h, 12)
    fill_and_outline(ctx, vertical_gradient(y0, y0 + h, [(0, pal.TEAL_DARK, 0.55), (1, pal.INK, 0.45)]), 1.6)
    for x, y in ((x0 + 10, y0 + 10), (x0 + w - 10, y0 + 10), (x0 + 10, y0 + h - 10), (x0 + w - 10, y0 + h - 10)):
        _rivet(ctx, x, y, 2.6)
    # Rails along the top and bottom, as on every slide-in panel.
    for y0 in (0, 306):
        ctx.rectangle(22, y0, 510, 14)
        ctx.set_source(vertical_gradient(y0, y0 + 14, [(0, pal.METAL_LIGHT), (0.5, pal.METAL), (1, pal.METAL_DARK)]))
        ctx.fill()
        set_rgb(ctx, pal.INK, 0.6)
        ctx.set_line_width(1.4)
        ctx.move_to(22, y0 + (13.3 if y0 == 0 else 0.7))
        ctx.line_to(532, y0 + (13.3 if y0 == 0 else 0.7))
        ctx.stroke()
        for x in range(46, 532, 48):
            _rivet(ctx, x, y0 + 7, 2.4)
    # The emblem and the network's name beside it, top left of the content: the screen's title.
    emblem(ctx, SHEET_X + 30, 36, 17)
    title(ctx, "Plus+", SHEET_X + 56, 46, 28)
    # The board's shadow where it meets the border strip, and the brass strip itself.
    ctx.rectangle(22, 0, 16, 320)
    ctx.set_source(linear_gradient(22, 0, 38, 0, [(0, pal.INK, 0.35), (1, pal.INK, 0)]))
    ctx.fill()
    ctx.rectangle(0, 0, 22, 320)
    ctx.set_source(linear_gradient(0, 0, 22, 0, [(0, pal.BRASS_DARK), (0.35, pal.BRASS), (0.7, pal.GOLD),
                                                 (1, pal.BRASS_DARK)]))
    ctx.fill()
    set_rgb(ctx, pal.INK, 0.85)
    ctx.set_line_width(2)
    ctx.move_to(21, 0)
    ctx.line_to(21, 320)
    ctx.stroke()
    for y in range(20, 320, 40):
        _rivet(ctx, 11, y, 3)


def _icon_plate(ctx, w, h):
    rounded_rect(ctx, 2, 2, w - 4, h - 4, 9)
    fill_and_outline(ctx, vertical_gradient(2, h - 2, [(0, pal.CREAM), (1, pal.SAND)]), 1.8)
    gloss(ctx, 6, 3, w - 12, h * 0.35, 0.3)


def leaderboard_icon(ctx):
    """A podium: three steps, the middle one highest, with a gold star over it."""
    _icon_plate(ctx, 50, 40)
    steps = ((8, 24, pal.METAL), (19, 14, pal.GOLD), (30, 20, pal.COPPER))
    for x, top, colour in steps:
        ctx.rectangle(x, top, 12, 34 - top)
        fill_and_outline(ctx, vertical_gradient(top, 34, [(0, pal.lighter(colour, 0.2)), (1, pal.darker(colour, 0.2))]),
                         1.3)
    star(ctx, 25, 8.5, 5, 2.2)
    fill_and_outline(ctx, pal.GOLD, 0.9)


def friends_icon(ctx):
    """Two ragdoll heads side by side, the game's orange suits below."""
    _icon_plate(ctx, 50, 40)
    for cx, colour in ((18, pal.SUIT), (32, pal.TEAL)):
        rounded_rect(ctx, cx - 8, 22, 16, 14, 6)
        fill_and_outline(ctx, vertical_gradient(22, 36, [(0, pal.lighter(colour, 0.15)), (1, pal.darker(colour, 0.2))]),
                         1.3)
        circle(ctx, cx, 15, 6.5)
        fill_and_outline(ctx, pal.SKIN, 1.3)
        for ex in (-2.2, 2.2):
            circle(ctx, cx + ex, 14.2, 0.9)
            set_rgb(ctx, pal.INK)
            ctx.fill()


def awards_icon(ctx):
    """A medal on a ribbon."""
    _icon_plate(ctx, 50, 40)
    for x0, colour in ((19, pal.RED), (27, pal.TEAL)):
        ctx.move_to(x0, 4)
        ctx.line_to(x0 + 6, 4)
        ctx.line_to(x0 + 3 + (4 if x0 < 25 else -4), 20)
        ctx.line_to(x0 - 1 + (4 if x0 < 25 else -4), 20)
        ctx.close_path()
        fill_and_outline(ctx, colour, 1.1)
    circle(ctx, 25, 25, 9.5)
    fill_and_outline(ctx, vertical_gradient(15, 35, [(0, pal.GOLD), (1, pal.GOLD_DARK)]), 1.4)
    star(ctx, 25, 25.5, 5.5, 2.4)
    fill_and_outline(ctx, pal.CREAM, 0.8)


def arrow(ctx):
    """60 x 30: a hand-drawn gold arrow pointing right, with a dark outline."""
    ctx.move_to(4, 13)
    ctx.curve_to(16, 10, 28, 10, 40, 11)
    ctx.line_to(39, 4)
    ctx.line_to(56, 15)
    ctx.line_to(39, 26)
    ctx.line_to(40, 19)
    ctx.curve_to(28, 18, 16, 18, 4, 19)
    ctx.close_path()
    fill_and_outline(ctx, vertical_gradient(4, 26, [(0, pal.lighter(pal.GOLD, 0.3)), (1, pal.GOLD_DARK)]), 2.0)
    gloss(ctx, 8, 9, 34, 5, 0.35)


def generate(out):
    save_both(out, "UI/plus_virgin_bg", 532, 320, panel,
              "slide-in panel of the network's introduction: border strip, teal board with the emblem and the "
              "network's name")
    save_both(out, "UI/plus_virgin_leaderboard_icon", 50, 40, leaderboard_icon,
              "network introduction: the leaderboards row's icon")
    save_both(out, "UI/plus_virgin_friends_icon", 50, 40, friends_icon, "network introduction: the friends row's icon")
    save_both(out, "UI/plus_virgin_awards_icon", 50, 40, awards_icon, "network introduction: the awards row's icon")
    save_both(out, "UI/arrow", 60, 30, arrow, "pointing arrow of the network introduction's thanks page (points right)")
