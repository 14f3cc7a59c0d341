"""The shared pieces of the menu screens: the slide-in panel and its back button,
the three menu button plates, the loading box's border and the option switch.

Menu buttons carry their title as text drawn by the game (white with a black
shadow), so the plates are mid-dark wood with room in the middle. The panel's
first 22 columns are its border strip, which slides in separately; the rest is
the sliding container (510 wide, of which 458 show on the 480-point screen).
The switch's content is one strip seen through a 71 × 37 window: the "on" part
and the knob at offset 0, the knob and the "off" part at offset 39. The section
scrollbar's slider, rail and chain are the level select's (level_select.py).
"""

import math

import cairo

import palette as pal
from canvas import Canvas, circle, fill_and_outline, gloss, linear_gradient, rounded_rect, save, set_rgb, \
    vertical_gradient


def _rivet(ctx, x, y, r=2.6):
    circle(ctx, x, y, r)
    fill_and_outline(ctx, vertical_gradient(y - r, y + r, [(0, pal.RIVET), (1, pal.METAL_DARK)]), 0.9)


def _wood_plate(ctx, x, y, w, h, r):
    """A varnished wooden plate with grain, a light top edge and an outline."""
    rounded_rect(ctx, x, y, w, h, r)
    fill_and_outline(ctx, vertical_gradient(y, y + h, [(0, pal.WOOD_LIGHT), (0.45, pal.WOOD),
                                                       (1, pal.WOOD_DARK)]), 2.2)
    ctx.save()
    rounded_rect(ctx, x + 2, y + 2, w - 4, h - 4, max(1, r - 2))
    ctx.clip()
    ctx.set_line_width(1.1)
    for i in range(int(h // 6) + 1):
        gy = y + 5 + i * 6.3
        set_rgb(ctx, pal.WOOD_GRAIN, 0.35)
        ctx.move_to(x, gy)
        ctx.curve_to(x + w * 0.3, gy - 2.2, x + w * 0.6, gy + 2.4, x + w, gy - 0.8)
        ctx.stroke()
    ctx.restore()
    gloss(ctx, x + w * 0.08, y + 2, w * 0.84, h * 0.38, 0.3)


def menu_plate(w, h):
    c = Canvas(w, h)
    ctx = c.ctx
    _wood_plate(ctx, 3, 3, w - 6, h - 8, 11)
    # A darker inlay behind the title keeps white lettering readable.
    rounded_rect(ctx, 12, 10, w - 24, h - 22, 7)
    ctx.set_source(vertical_gradient(10, h - 12, [(0, pal.WOOD_DARK, 0.55), (1, pal.WOOD_DARK, 0.25)]))
    ctx.fill()
    for x, y in ((9, 9), (w - 9, 9), (9, h - 11), (w - 9, h - 11)):
        _rivet(ctx, x, y, 2.2)
    return c


def panel_background():
    """532 × 320: a metal rail strip, then a parchment board with a rail along its top and bottom."""
    c = Canvas(532, 320)
    ctx = c.ctx
    # The board.
    ctx.rectangle(22, 0, 510, 320)
    ctx.set_source(vertical_gradient(0, 320, [(0, pal.PAPER), (0.5, pal.CREAM), (1, pal.SAND)]))
    ctx.fill()
    # Faint drafting grid, the way a workshop notice board looks.
    ctx.set_line_width(1)
    for x in range(22 + 24, 532, 24):
        set_rgb(ctx, pal.SAND, 0.7)
        ctx.move_to(x + 0.5, 14)
        ctx.line_to(x + 0.5, 306)
        ctx.stroke()
    for y in range(14 + 24, 306, 24):
        set_rgb(ctx, pal.SAND, 0.7)
        ctx.move_to(22, y + 0.5)
        ctx.line_to(532, y + 0.5)
        ctx.stroke()
    # Rails along the top and bottom.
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
    # The board's shadow where it meets the border strip.
    ctx.rectangle(22, 0, 16, 320)
    ctx.set_source(linear_gradient(22, 0, 38, 0, [(0, pal.INK, 0.35), (1, pal.INK, 0)]))
    ctx.fill()
    # The border strip: a brass edge with rivets, the panel's leading edge as it slides in.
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
    return c


def back_button():
    """44 × 42: a round teal button with a cream arrow pointing back."""
    c = Canvas(44, 42)
    ctx = c.ctx
    circle(ctx, 22, 21, 18)
    fill_and_outline(ctx, vertical_gradient(3, 39, [(0, pal.lighter(pal.TEAL, 0.25)), (1, pal.TEAL_DARK)]), 2.4)
    gloss(ctx, 10, 5, 24, 14, 0.35)
    ctx.move_to(11, 21)
    ctx.line_to(21, 11)
    ctx.line_to(21, 17)
    ctx.line_to(32, 17)
    ctx.line_to(32, 25)
    ctx.line_to(21, 25)
    ctx.line_to(21, 31)
    ctx.close_path()
    fill_and_outline(ctx, pal.CREAM, 1.6)
    return c


def loading_border():
    """110 × 110, stretched with caps of 25: a light inner frame over the dark loading box."""
    c = Canvas(110, 110)
    ctx = c.ctx
    rounded_rect(ctx, 3.5, 3.5, 103, 103, 12)
    set_rgb(ctx, pal.CREAM, 0.55)
    ctx.set_line_width(2)
    ctx.stroke()
    rounded_rect(ctx, 6.5, 6.5, 97, 97, 10)
    set_rgb(ctx, pal.INK, 0.6)
    ctx.set_line_width(1.2)
    ctx.stroke()
    return c


SWITCH_SLOT = (153, 16, 71, 37)
# The switch strip is 110 wide and pages by 110 - 71 = 39: the part both pages show.
SWITCH_KNOB_LEFT = 110 - SWITCH_SLOT[2]
SWITCH_KNOB_RIGHT = SWITCH_SLOT[2]


def switch_background():
    """254 × 69: a wooden plate, the title on its left (drawn by the game), a slot for the switch."""
    c = Canvas(254, 69)
    ctx = c.ctx
    _wood_plate(ctx, 3, 3, 248, 62, 14)
    x, y, w, h = SWITCH_SLOT
    rounded_rect(ctx, x - 3, y - 3, w + 6, h + 6, 9)
    fill_and_outline(ctx, vertical_gradient(y - 3, y + h + 3, [(0, pal.METAL_DEEP), (1, pal.METAL_DARK)]), 1.6)
    rounded_rect(ctx, x, y, w, h, 7)
    set_rgb(ctx, pal.INK)
    ctx.fill()
    for rx, ry in ((12, 12), (12, 57), (242, 12), (242, 57)):
        _rivet(ctx, rx, ry, 2.4)
    return c


def _switch_word(ctx, text, cx, cy, colour):
    ctx.select_font_face("DejaVu Serif", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(15)
    ext = ctx.text_extents(text)
    x = cx - ext.x_advance / 2.0
    y = cy + ext.height / 2.0
    ctx.move_to(x + 1, y + 1)
    ctx.text_path(text)
    set_rgb(ctx, pal.INK, 0.6)
    ctx.fill()
    ctx.move_to(x, y)
    ctx.text_path(text)
    set_rgb(ctx, colour)
    ctx.fill()


def switch_foreground(highlighted):
    """110 × 37: the "on" part, the knob, the "off" part.

    The switch shows 71 points of the strip: offset 0 (on) shows 0 … 71, the off page 39 … 110. The
    knob fills 39 … 71, exactly the part both pages share, so neither page shows a sliver of the other
    colour beside it; under the knob's rounded corners lies the slot's own dark ink.
    """
    c = Canvas(110, 37)
    ctx = c.ctx
    shade = (lambda col: pal.darker(col, 0.22)) if highlighted else (lambda col: col)
    ctx.rectangle(0, 0, SWITCH_KNOB_LEFT, 37)
    ctx.set_source(vertical_gradient(0, 37, [(0, shade(pal.lighter(pal.GRASS, 0.2))), (1, shade(pal.GRASS_DARK))]))
    ctx.fill()
    ctx.rectangle(SWITCH_KNOB_LEFT, 0, SWITCH_KNOB_RIGHT - SWITCH_KNOB_LEFT, 37)
    set_rgb(ctx, pal.INK)
    ctx.fill()
    ctx.rectangle(SWITCH_KNOB_RIGHT, 0, 110 - SWITCH_KNOB_RIGHT, 37)
    ctx.set_source(vertical_gradient(0, 37, [(0, shade(pal.lighter(pal.RED, 0.15))), (1, shade(pal.RED_DARK))]))
    ctx.fill()
    _switch_word(ctx, "ON", SWITCH_KNOB_LEFT / 2.0, 18.5, pal.CREAM)
    _switch_word(ctx, "OFF", (SWITCH_KNOB_RIGHT + 110) / 2.0, 18.5, pal.CREAM)
    # The knob sits between the two words, a brushed metal block with grip lines; its outline stays
    # inside the shared part.
    knob_w = SWITCH_KNOB_RIGHT - SWITCH_KNOB_LEFT
    rounded_rect(ctx, SWITCH_KNOB_LEFT + 0.8, 2, knob_w - 1.6, 33, 6)
    fill_and_outline(ctx, vertical_gradient(2, 35, [(0, shade(pal.METAL_LIGHT)), (1, shade(pal.METAL_DARK))]), 1.6)
    gloss(ctx, SWITCH_KNOB_LEFT + 4, 3, knob_w - 8, 10, 0.4)
    set_rgb(ctx, pal.INK, 0.45)
    ctx.set_line_width(1.4)
    mid = (SWITCH_KNOB_LEFT + SWITCH_KNOB_RIGHT) / 2.0
    for gx in (mid - 5, mid, mid + 5):
        ctx.move_to(gx, 11)
        ctx.line_to(gx, 26)
        ctx.stroke()
    # Inner shadow of the slot over the strip.
    ctx.rectangle(0, 0, 110, 6)
    ctx.set_source(vertical_gradient(0, 6, [(0, pal.INK, 0.5), (1, pal.INK, 0)]))
    ctx.fill()
    return c


def generate(out):
    save(panel_background(), out, "UI/options_bg",
         "slide-in panel of the options, score, awards and network screens: 22-px border strip, then the sliding board")
    save(back_button(), out, "UI/backbutton_bg", "back button of the slide-in panel and the level select")
    save(menu_plate(181, 58), out, "UI/menu_bigbutton", "big menu button plate (title drawn by the game)")
    save(menu_plate(116, 58), out, "UI/menu_smallbutton", "small menu button plate (title drawn by the game)")
    save(menu_plate(116, 83), out, "UI/menu_tallbutton", "tall menu button plate (title drawn by the game)")
    save(loading_border(), out, "UI/game_reset_border", "frame of the loading box, stretched with caps of 25")
    save(switch_background(), out, "UI/switch_bg", "option switch plate with the slot the switch shows through")
    save(switch_foreground(False), out, "UI/switch_fg", "option switch strip: on part and knob, knob and off part")
    save(switch_foreground(True), out, "UI/switch_fg_highlighted", "option switch strip while touched")
