"""The pieces of the room score and new awards screens in img/UI/: the score plate, the next,
Facebook and Twitter buttons, the "New Awards" heading, the horizontal award chain, the shadow band
behind the award strip and the two housings the chain runs into.

Each is drawn at one and at two pixels per point ("name@2x.png"). Sizes the screens rely on:

- levelselect_roomscore_bg (122 x 44): the score is drawn by the game in the cream window at
  (63, 7, 52, 27); the waiting spinner turns at (88, 22).
- chain_horizontal2 (40 x 18) is a pattern: one face-on and one edge-on link every 20 points, so it
  tiles seamlessly and the 200-point pages of the strip join without a seam.
- awards_shadowoverlay (8 x 171) is a pattern repeated along the band under the strip.
- awards_leftoverlay / awards_rightoverlay (86 x 142) stand 53 points below the panel's top, so the
  strip's chain (71 points down in them) enters their openings.
"""

import math

import cairo

import canvas
import palette as pal
from canvas import circle, fill_and_outline, gloss, linear_gradient, radial_gradient, rounded_rect, set_rgb, \
    star, vertical_gradient
from level_select import brass_rivet, canvas_at, cream_plate, rivet
from menu_screens import _outlined_text


def wood_plate(ctx, x, y, w, h, r):
    rounded_rect(ctx, x, y, w, h, r)
    fill_and_outline(ctx, vertical_gradient(y, y + h, [(0, pal.WOOD_LIGHT), (0.5, pal.WOOD), (1, pal.WOOD_DARK)]), 1.8)
    ctx.save()
    rounded_rect(ctx, x + 2, y + 2, w - 4, h - 4, max(1, r - 2))
    ctx.clip()
    ctx.set_line_width(1)
    for i in range(int(h // 6) + 1):
        gy = y + 4 + i * 6.1
        set_rgb(ctx, pal.WOOD_GRAIN, 0.35)
        ctx.move_to(x, gy)
        ctx.curve_to(x + w * 0.35, gy - 1.8, x + w * 0.65, gy + 2, x + w, gy - 0.6)
        ctx.stroke()
    ctx.restore()
    gloss(ctx, x + w * 0.08, y + 2, w * 0.8, h * 0.35, 0.25)


def ragdoll_head(ctx, cx, cy, r):
    """The little ragdoll the score counts: a hooded head."""
    circle(ctx, cx, cy, r)
    fill_and_outline(ctx, vertical_gradient(cy - r, cy + r, [(0, pal.SUIT_LIGHT), (1, pal.SUIT_DARK)]), 1.4)
    circle(ctx, cx, cy + r * 0.12, r * 0.66)
    fill_and_outline(ctx, vertical_gradient(cy - r * 0.5, cy + r * 0.8, [(0, pal.SKIN), (1, pal.SKIN_SHADE)]), 1.0)
    for ex in (cx - r * 0.25, cx + r * 0.25):
        circle(ctx, ex, cy + r * 0.05, r * 0.1)
        set_rgb(ctx, pal.INK)
        ctx.fill()
    ctx.set_line_width(1)
    set_rgb(ctx, pal.INK, 0.8)
    ctx.arc(cx, cy + r * 0.2, r * 0.28, 0.2 * math.pi, 0.8 * math.pi)
    ctx.stroke()


def score_plate(ctx):
    """122 x 44: a wooden plate, a ragdoll on its left, the cream window for the score on its right."""
    wood_plate(ctx, 1.5, 1.5, 119, 41, 9)
    for rx, ry in ((8, 8), (8, 36)):
        brass_rivet(ctx, rx, ry, 1.8)
    ragdoll_head(ctx, 33, 22, 12.5)
    # A small "x" between the ragdoll and the number: the score counts them.
    set_rgb(ctx, pal.CREAM, 0.9)
    ctx.set_line_width(2.2)
    for (x0, y0, x1, y1) in ((50, 18, 56, 26), (56, 18, 50, 26)):
        ctx.move_to(x0, y0)
        ctx.line_to(x1, y1)
        ctx.stroke()
    cream_plate(ctx, 62, 6, 54, 32, 6)


def arrow_button(ctx, w, h, colour, dark):
    """A round riveted button with a cream arrow pointing right."""
    cx, cy, r = w / 2.0, h / 2.0 - 1, min(w, h) / 2.0 - 4
    circle(ctx, cx + 1.5, cy + 2.5, r)
    set_rgb(ctx, pal.INK, 0.3)
    ctx.fill()
    circle(ctx, cx, cy, r)
    fill_and_outline(ctx, linear_gradient(cx - r, cy - r, cx + r, cy + r, [(0, pal.lighter(pal.GOLD, 0.3)),
                                                                       (0.5, pal.BRASS), (1, pal.BRASS_DARK)]), 2.2)
    circle(ctx, cx, cy, r - 5)
    fill_and_outline(ctx, vertical_gradient(cy - r, cy + r, [(0, pal.lighter(colour, 0.25)), (1, dark)]), 1.6)
    gloss(ctx, cx - r * 0.6, cy - r * 0.85, r * 1.2, r * 0.7, 0.35)
    a = r * 0.5
    ctx.move_to(cx + a + 2, cy)
    ctx.line_to(cx - 1, cy - a)
    ctx.line_to(cx - 1, cy - a * 0.42)
    ctx.line_to(cx - a - 1, cy - a * 0.42)
    ctx.line_to(cx - a - 1, cy + a * 0.42)
    ctx.line_to(cx - 1, cy + a * 0.42)
    ctx.line_to(cx - 1, cy + a)
    ctx.close_path()
    fill_and_outline(ctx, pal.CREAM, 1.6)


def next_button(ctx):
    arrow_button(ctx, 64, 58, pal.TEAL, pal.TEAL_DARK)


FACEBOOK_BLUE = pal.mix(pal.BLUEPRINT, pal.PURPLE_DARK, 0.25)
TWITTER_BLUE = pal.mix(pal.SKY_DEEP, pal.BLUEPRINT, 0.2)


def social_plate(ctx, w, h, colour):
    rounded_rect(ctx, 3.5, 4.5, w - 6, h - 7, 9)
    set_rgb(ctx, pal.INK, 0.3)
    ctx.fill()
    rounded_rect(ctx, 2, 2, w - 6, h - 7, 9)
    fill_and_outline(ctx, linear_gradient(2, 2, w - 4, h - 5, [(0, pal.lighter(pal.GOLD, 0.3)), (0.5, pal.BRASS),
                                                              (1, pal.BRASS_DARK)]), 1.8)
    rounded_rect(ctx, 6, 6, w - 14, h - 15, 6)
    fill_and_outline(ctx, vertical_gradient(6, h - 9, [(0, pal.lighter(colour, 0.25)), (1, pal.darker(colour, 0.2))]),
                     1.2)
    gloss(ctx, 9, 7, w - 22, 10, 0.35)


def facebook_button(ctx):
    """46 x 42: a blue plate in a brass frame with a lower-case f."""
    social_plate(ctx, 46, 42, FACEBOOK_BLUE)
    ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(27)
    ext = ctx.text_extents("f")
    x = 21 - ext.width / 2.0 - ext.x_bearing
    ctx.move_to(x, 32)
    ctx.text_path("f")
    fill_and_outline(ctx, pal.CREAM, 1.2)


def bird(ctx, cx, cy, s):
    """A small round bird in flight, built from circles and a wing."""
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(s, s)
    ctx.new_path()
    circle(ctx, 0, 1, 6.2)            # body
    circle(ctx, 4.6, -3.6, 3.6)       # head
    ctx.move_to(7.6, -4.4)            # beak
    ctx.line_to(11.2, -3.4)
    ctx.line_to(7.8, -1.8)
    ctx.close_path()
    ctx.move_to(-5, 0)                # tail
    ctx.line_to(-11, -4)
    ctx.line_to(-9.5, 3.5)
    ctx.close_path()
    ctx.move_to(-2, -2)               # raised wing
    ctx.curve_to(-7, -10, -1, -12, 3, -5)
    ctx.close_path()
    ctx.restore()
    fill_and_outline(ctx, pal.CREAM, 1.1)
    circle(ctx, cx + 5.2 * s, cy - 4.2 * s, 0.9 * s)
    set_rgb(ctx, pal.INK)
    ctx.fill()


def twitter_button(ctx):
    """46 x 42: a sky-blue plate in a brass frame with a small bird."""
    social_plate(ctx, 46, 42, TWITTER_BLUE)
    bird(ctx, 21, 19.5, 1.15)


def new_awards_heading(ctx):
    """256 x 55: the teal title plate of the screens, saying "New Awards", a medal at each end."""
    x, y, w, h = 3, 3, 250, 49
    rounded_rect(ctx, x + 2, y + 3, w, h, 12)
    set_rgb(ctx, pal.INK, 0.3)
    ctx.fill()
    rounded_rect(ctx, x, y, w, h, 12)
    fill_and_outline(ctx, linear_gradient(x, y, x, y + h, [(0, pal.GOLD), (0.5, pal.BRASS), (1, pal.BRASS_DARK)]), 2.2)
    rounded_rect(ctx, x + 6, y + 6, w - 12, h - 12, 8)
    fill_and_outline(ctx, vertical_gradient(y + 6, y + h - 6, [(0, pal.lighter(pal.TEAL, 0.15)), (1, pal.TEAL_DARK)]),
                     1.5)
    gloss(ctx, x + 14, y + 7, w - 28, 14, 0.25)
    for mx in (27, 229):
        circle(ctx, mx, 27.5, 12)
        fill_and_outline(ctx, radial_gradient(mx - 3, 24, 14, [(0, pal.lighter(pal.GOLD, 0.45)), (1, pal.GOLD_DARK)]),
                         1.4)
        star(ctx, mx, 28, 7.5, 3.2)
        fill_and_outline(ctx, pal.CREAM, 1.0)
    _outlined_text(ctx, "New Awards", 128, 37, 21)


LINK_PERIOD = 20.0


def horizontal_link(ctx, cx, cy, face):
    """One link lying along the chain: face-on an open oval, edge-on a flat bar."""
    w = 21.0
    h = 12.0 if face else 4.6
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(w / 2.0, h / 2.0)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    if face:
        set_rgb(ctx, pal.INK, 0.9)
        ctx.set_line_width(4.4)
        ctx.stroke_preserve()
        ctx.set_source(vertical_gradient(cy - 6, cy + 6, [(0, pal.RIVET), (0.5, pal.METAL_LIGHT), (1, pal.METAL)]))
        ctx.set_line_width(2.3)
        ctx.stroke()
    else:
        ctx.set_source(vertical_gradient(cy - 2.3, cy + 2.3, [(0, pal.METAL_LIGHT), (0.5, pal.RIVET),
                                                              (1, pal.METAL_DARK)]))
        ctx.fill_preserve()
        set_rgb(ctx, pal.INK, 0.9)
        ctx.set_line_width(1.2)
        ctx.stroke()


def chain_pattern(ctx):
    """40 x 18, seamless: face-on links at x 10 and 50 (the next tile's), edge-on at 30 and -10."""
    cy = 9
    # Edge-on links first, so the face-on ones lie over their ends; links that cross the edges are
    # drawn on both sides so the tile joins itself.
    for face, xs in ((False, (-10, 30, 70)), (True, (10, 50, -30))):
        for cx in xs:
            horizontal_link(ctx, cx, cy, face)


def shadow_band(ctx):
    """8 x 171: the shade the award strip casts on the board, darkest under the chain."""
    ctx.rectangle(0, 0, 8, 171)
    ctx.set_source(vertical_gradient(0, 171, [(0, pal.INK, 0.0), (0.18, pal.INK, 0.16), (0.45, pal.INK, 0.2),
                                              (0.75, pal.INK, 0.1), (1, pal.INK, 0.0)]))
    ctx.fill()


HOUSING_W, HOUSING_H = 86, 142
CHAIN_Y = 71  # where the strip's chain runs, in the housing


def housing(ctx, mirrored):
    """86 x 142: a riveted wooden housing with a pulley behind a brass-framed opening the chain runs
    into; the opening faces the strip (right for the left housing)."""
    ctx.save()
    if mirrored:
        ctx.translate(HOUSING_W, 0)
        ctx.scale(-1, 1)
    # The body, its inner edge rounded towards the strip.
    x, y, w, h = 1, 4, 78, 134
    rounded_rect(ctx, x + 2, y + 3, w, h, 12)
    set_rgb(ctx, pal.INK, 0.3)
    ctx.fill()
    wood_plate(ctx, x, y, w, h, 12)
    for ry in (14, 128):
        for rx in (12, 70):
            brass_rivet(ctx, rx, ry, 2.0)
    # The pulley behind a brass-framed opening.
    ox, oy, ow, oh = 20, CHAIN_Y - 24, 50, 48
    rounded_rect(ctx, ox - 4, oy - 4, ow + 8, oh + 8, 10)
    fill_and_outline(ctx, linear_gradient(ox, oy, ox + ow, oy + oh, [(0, pal.lighter(pal.GOLD, 0.3)), (0.5, pal.BRASS),
                                                                     (1, pal.BRASS_DARK)]), 1.8)
    rounded_rect(ctx, ox, oy, ow, oh, 8)
    set_rgb(ctx, pal.INK)
    ctx.fill()
    ctx.save()
    rounded_rect(ctx, ox, oy, ow, oh, 8)
    ctx.clip()
    px, py, pr = 40, CHAIN_Y + 10, 19
    circle(ctx, px, py, pr)
    fill_and_outline(ctx, radial_gradient(px - 6, py - 6, pr * 1.3, [(0, pal.METAL_LIGHT), (1, pal.METAL_DEEP)]), 1.5)
    circle(ctx, px, py, pr - 6)
    fill_and_outline(ctx, pal.METAL_DARK, 1.2)
    for k in range(6):
        a = k * math.pi / 3 + 0.3
        ctx.move_to(px + 5 * math.cos(a), py + 5 * math.sin(a))
        ctx.line_to(px + (pr - 7) * math.cos(a), py + (pr - 7) * math.sin(a))
        set_rgb(ctx, pal.INK, 0.6)
        ctx.set_line_width(2)
        ctx.stroke()
    circle(ctx, px, py, 4)
    fill_and_outline(ctx, pal.BRASS, 1.2)
    # Shade inside the opening.
    ctx.rectangle(ox, oy, ow, 8)
    ctx.set_source(vertical_gradient(oy, oy + 8, [(0, pal.INK, 0.6), (1, pal.INK, 0)]))
    ctx.fill()
    ctx.restore()
    # A slot in the housing's side where the chain leaves towards the strip.
    rounded_rect(ctx, ox + ow - 2, CHAIN_Y - 5, HOUSING_W - (ox + ow) + 4, 10, 3)
    set_rgb(ctx, pal.INK, 0.95)
    ctx.fill()
    # The chain comes off the pulley's top and runs out through the slot.
    for face in (False, True):
        for k in range(5):
            if (k % 2 == 1) == face:
                horizontal_link(ctx, px + k * LINK_PERIOD, CHAIN_Y, face)
    ctx.restore()


def generate(out):
    images = [
        ("UI/levelselect_roomscore_bg", 122, 44, score_plate,
         "score plate of the room score screen (the score drawn by the game in its cream window)"),
        ("UI/next_button", 64, 58, next_button, "next button of the room score, new awards and network introduction screens"),
        ("UI/facebook_button_small", 46, 42, facebook_button, "post-to-Facebook button of the score and award screens"),
        ("UI/twitter_button_small", 46, 42, twitter_button, "post-to-Twitter button of the score and award screens"),
        ("UI/new_awards", 256, 55, new_awards_heading, "heading plate of the new awards screen"),
        ("UI/chain_horizontal2", 40, 18, chain_pattern, "chain the awards hang on (pattern, one link pair per 40 points)"),
        ("UI/awards_shadowoverlay", 8, 171, shadow_band, "shade under the award strip (pattern)"),
        ("UI/awards_leftoverlay", HOUSING_W, HOUSING_H, lambda ctx: housing(ctx, False),
         "pulley housing left of the award strip, the chain running into it"),
        ("UI/awards_rightoverlay", HOUSING_W, HOUSING_H, lambda ctx: housing(ctx, True),
         "pulley housing right of the award strip, the chain running into it"),
    ]
    for name, w, h, draw, purpose in images:
        for scale, suffix in ((1, ""), (2, "@2x")):
            c = canvas_at(w, h, scale)
            draw(c.ctx)
            canvas.save(c, out, name + suffix, purpose + (" (two pixels per point)" if scale == 2 else ""))
