"""The pieces of the main menu, options and about screens in img/UI/ that the
menu backdrop does not draw: the menu ragdoll's animation strip, the options
screen's gears and title plate, and the about screen's television on its
piston arm with its glass and the licence's close button.

Each is drawn twice from the same shapes, at one and at two pixels per point
("name@2x.png"), like the backdrop, so that the 960 x 640 window shows them sharp.

The ragdoll sits on the top edge of the tall More Games plate: its frames are
48 x 64 points, the seat 34 points down, so that with the menu's layout (the
frame's bottom 45 points below the panel's top, the plate's top 79) it sits on
the plate with its legs hanging over the front.
"""

import math

import cairo

import canvas
import palette as pal
from canvas import Canvas, circle, fill_and_outline, gloss, linear_gradient, radial_gradient, rounded_rect, \
    set_rgb, vertical_gradient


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
    fill_and_outline(ctx, radial_gradient(x - r * 0.3, y - r * 0.3, r * 1.2, [(0, pal.RIVET), (1, pal.BRASS_DARK)]),
                     0.8)


def _steel_rivet(ctx, x, y, r=2.4):
    circle(ctx, x, y, r)
    fill_and_outline(ctx, radial_gradient(x - r * 0.3, y - r * 0.3, r * 1.2, [(0, pal.RIVET), (1, pal.METAL_DARK)]),
                     0.8)


# ---------------------------------------------------------------- the menu ragdoll

RAGDOLL_FRAME = (48, 64)
FRAME_COUNT = 15
SEAT_Y = 34

# The waving arm per frame: (shoulder-to-elbow angle, elbow-to-hand angle) in degrees, 0 pointing right,
# negative up; the lean of the upper body (degrees, negative leans back) and the face.
#   0 rest, 1-3 the arm comes up, 3-10 the hand waves (the sequence plays 3..10, 9, 8, 7), 11-14 down.
ARM = {
    0: (100, 95), 1: (40, 60), 2: (-15, -45), 3: (-50, -95),
    4: (-50, -122), 5: (-50, -95), 6: (-50, -68), 7: (-50, -95),
    8: (-50, -122), 9: (-50, -95), 10: (-50, -68),
    11: (-15, -45), 12: (30, 50), 13: (70, 85), 14: (95, 95),
}
LEAN = {1: -6, 2: -8, 11: -5, 12: -3}
SQUINT = {1, 2, 11}      # eyes screwed shut: the flinch of a poke (frames 0, 1, 2, 11, 12, 13)
SMILE_OPEN = {3, 4, 5, 6, 7, 8, 9, 10}


def _limb(ctx, points, width, colour):
    """A limb as a soft capsule through the points, outlined in ink."""
    ctx.move_to(*points[0])
    for p in points[1:]:
        ctx.line_to(*p)
    set_rgb(ctx, pal.INK, 0.95)
    ctx.set_line_width(width + 2.0)
    ctx.stroke_preserve()
    set_rgb(ctx, colour)
    ctx.set_line_width(width)
    ctx.stroke()


def _glove(ctx, x, y, r=2.9):
    circle(ctx, x, y, r)
    fill_and_outline(ctx, pal.GLOVE, 1.0)


def _polar(origin, length, degrees):
    a = math.radians(degrees)
    return origin[0] + length * math.cos(a), origin[1] + length * math.sin(a)


def _ragdoll_frame(ctx, frame):
    hip = (22.0, SEAT_Y - 2.0)
    lean = math.radians(LEAN.get(frame, 0))
    # The upper body turns about the hip: a lean back tips the neck to the left.
    neck = (hip[0] + 14 * math.sin(lean), hip[1] - 14 * math.cos(lean))
    head = (neck[0] + 8 * math.sin(lean), neck[1] - 8 * math.cos(lean))
    shoulder_l = (neck[0] - 4.5, neck[1] + 2.5)
    shoulder_r = (neck[0] + 4.5, neck[1] + 2.5)

    # The shadow the body casts on the plate's top edge, then the legs over its front: short
    # thighs towards the viewer, bent knees, shins hanging down and swinging a little.
    ctx.save()
    ctx.translate(hip[0] + 1, SEAT_Y + 0.5)
    ctx.scale(13, 2.6)
    circle(ctx, 0, 0, 1)
    ctx.restore()
    set_rgb(ctx, pal.INK, 0.35)
    ctx.fill()
    for dx, swing in ((-4.5, -2.0), (4.5, 2.5)):
        knee = (hip[0] + dx * 1.15, SEAT_Y + 3.5)
        foot = (knee[0] + swing, SEAT_Y + 21.0)
        _limb(ctx, [(hip[0] + dx * 0.5, hip[1] + 1), knee], 5.6, pal.SUIT_DARK)
        _limb(ctx, [knee, foot], 4.4, pal.SUIT)
        circle(ctx, knee[0], knee[1], 2.9)
        fill_and_outline(ctx, pal.SUIT_LIGHT, 1.0)
        ctx.save()
        ctx.translate(foot[0] + swing * 0.4, foot[1] + 1.0)
        ctx.scale(3.8, 2.5)
        circle(ctx, 0, 0, 1)
        ctx.restore()
        fill_and_outline(ctx, pal.GLOVE, 1.0)

    # The resting arm: the hand on the ledge beside the hip.
    elbow_l = (shoulder_l[0] - 5.5, shoulder_l[1] + 7.0)
    hand_l = (hip[0] - 10.5, SEAT_Y - 0.5)
    _limb(ctx, [shoulder_l, elbow_l, hand_l], 4.0, pal.SUIT_DARK)
    _glove(ctx, *hand_l)

    # Torso: a rounded suit with the cream chest panel and belt of the game's ragdolls.
    ctx.save()
    ctx.translate(hip[0], hip[1])
    ctx.rotate(lean)
    rounded_rect(ctx, -6.0, -16.0, 12.0, 18.0, 4.5)
    fill_and_outline(ctx, linear_gradient(-6, 0, 6, 0, [(0, pal.SUIT_LIGHT), (0.6, pal.SUIT), (1, pal.SUIT_DARK)]),
                     1.3)
    rounded_rect(ctx, -2.2, -13.5, 4.4, 8.0, 1.6)
    set_rgb(ctx, pal.CREAM, 0.9)
    ctx.fill()
    ctx.rectangle(-5.2, -3.6, 10.4, 1.8)
    set_rgb(ctx, pal.INK, 0.75)
    ctx.fill()
    ctx.restore()

    # Head.
    ctx.save()
    ctx.translate(*head)
    ctx.rotate(lean * 0.6)
    circle(ctx, 0, 0, 7.6)
    fill_and_outline(ctx, radial_gradient(0, 0, 8, [(0, pal.SKIN), (0.75, pal.SKIN), (1, pal.SKIN_SHADE)],
                                          fx=-1.8, fy=-2.2), 1.3)
    ctx.save()
    circle(ctx, 0, 0, 7.0)
    ctx.clip()
    ctx.move_to(-8, -8)
    ctx.line_to(8, -8)
    ctx.line_to(8, -1.8)
    ctx.curve_to(5.0, -3.8, 3.2, -1.8, 1.4, -3.2)
    ctx.curve_to(-0.2, -1.8, -2.6, -3.8, -4.6, -2.2)
    ctx.line_to(-8, -1.6)
    ctx.close_path()
    set_rgb(ctx, pal.EARTH_DARK)
    ctx.fill()
    ctx.restore()
    set_rgb(ctx, pal.INK)
    if frame in SQUINT:
        ctx.set_line_width(1.1)
        for ex in (-2.6, 2.6):
            ctx.move_to(ex - 1.4, 0.2)
            ctx.line_to(ex, 1.0)
            ctx.line_to(ex + 1.4, 0.2)
            ctx.stroke()
        # An "ow" mouth.
        circle(ctx, 0, 4.1, 1.2)
        ctx.fill()
    else:
        circle(ctx, -2.6, 0.6, 1.05)
        circle(ctx, 2.6, 0.6, 1.05)
        ctx.fill()
        if frame in SMILE_OPEN:
            ctx.move_to(-2.6, 3.0)
            ctx.curve_to(-1.4, 5.6, 1.4, 5.6, 2.6, 3.0)
            ctx.close_path()
            set_rgb(ctx, pal.RED_DARK)
            ctx.fill_preserve()
            set_rgb(ctx, pal.INK, 0.9)
            ctx.set_line_width(0.8)
            ctx.stroke()
        else:
            ctx.set_line_width(0.9)
            ctx.move_to(-2.4, 3.2)
            ctx.curve_to(-1.0, 4.6, 1.0, 4.6, 2.4, 3.2)
            set_rgb(ctx, pal.INK, 0.85)
            ctx.stroke()
    # Cheeks.
    for cx in (-4.4, 4.4):
        circle(ctx, cx, 2.6, 1.3)
        set_rgb(ctx, pal.RED, 0.22)
        ctx.fill()
    ctx.restore()

    # The waving arm, in front of everything.
    upper, lower = ARM[frame]
    elbow_r = _polar(shoulder_r, 9.0, upper)
    hand_r = _polar(elbow_r, 8.5, lower)
    _limb(ctx, [shoulder_r, elbow_r, hand_r], 4.0, pal.SUIT)
    _glove(ctx, *hand_r, r=3.1)
    if 4 <= frame <= 10 and frame % 2 == 0:
        # Motion marks beside the waving hand.
        set_rgb(ctx, pal.INK, 0.45)
        ctx.set_line_width(0.9)
        side = -1 if ARM[frame][1] < -95 else 1
        for k in (0, 1):
            r = 5.0 + 2.2 * k
            a0 = math.radians(-90 + side * 35)
            ctx.arc(hand_r[0], hand_r[1], r, min(a0, math.radians(-90 + side * 70)),
                    max(a0, math.radians(-90 + side * 70)))
            ctx.stroke()


def ragdoll_strip(ctx):
    w, h = RAGDOLL_FRAME
    for frame in range(FRAME_COUNT):
        ctx.save()
        ctx.rectangle(frame * w, 0, w, h)
        ctx.clip()
        ctx.translate(frame * w, 0)
        _ragdoll_frame(ctx, frame)
        ctx.restore()


# ---------------------------------------------------------------- options screen

def _gear(ctx, cx, cy, r_out, r_in, teeth, body, dark, hub_r, spokes=0):
    """A gear with flat-topped teeth, a rim, optional spokes and a hub."""
    ctx.new_path()
    step = 2 * math.pi / teeth
    for i in range(teeth):
        a = i * step
        for da, r in ((-0.30, r_in), (-0.18, r_out), (0.18, r_out), (0.30, r_in)):
            x, y = cx + r * math.cos(a + da * step * 1.6), cy + r * math.sin(a + da * step * 1.6)
            ctx.line_to(x, y)
    ctx.close_path()
    if spokes:
        # Windows between the spokes, cut with the even-odd rule.
        ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
        inner = r_in * 0.72
        for i in range(spokes):
            a0 = i * 2 * math.pi / spokes + 0.28
            a1 = (i + 1) * 2 * math.pi / spokes - 0.28
            ctx.new_sub_path()
            ctx.arc(cx, cy, inner, a0, a1)
            ctx.arc_negative(cx, cy, hub_r + 4, a1 - 0.12, a0 + 0.12)
            ctx.close_path()
    fill_and_outline(ctx, radial_gradient(cx - r_out * 0.3, cy - r_out * 0.35, r_out * 1.4,
                                          [(0, pal.lighter(body, 0.3)), (0.6, body), (1, dark)]), 1.6)
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    circle(ctx, cx, cy, r_in * 0.8)
    set_rgb(ctx, pal.INK, 0.35)
    ctx.set_line_width(1.0)
    ctx.stroke()
    circle(ctx, cx, cy, hub_r)
    fill_and_outline(ctx, radial_gradient(cx - 2, cy - 2, hub_r * 1.3, [(0, pal.METAL_LIGHT), (1, pal.METAL_DARK)]),
                     1.4)
    circle(ctx, cx, cy, hub_r * 0.38)
    set_rgb(ctx, pal.INK, 0.85)
    ctx.fill()


def options_gear(ctx):
    """100 x 100: the big brass gear turning behind the title's left end."""
    _gear(ctx, 50, 50, 48, 40, 16, pal.BRASS, pal.BRASS_DARK, 11, spokes=5)


def options_gear2(ctx):
    """64 x 64: the small steel gear behind the title's right end."""
    _gear(ctx, 32, 32, 30.5, 24.5, 12, pal.METAL, pal.METAL_DEEP, 7, spokes=4)


def _outlined_text(ctx, text, cx, baseline, size, face="DejaVu Sans"):
    ctx.select_font_face(face, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(size)
    ext = ctx.text_extents(text)
    x = cx - ext.x_advance / 2.0
    ctx.move_to(x + 1.5, baseline + 2.5)
    ctx.text_path(text)
    set_rgb(ctx, pal.INK, 0.55)
    ctx.fill()
    ctx.move_to(x, baseline)
    ctx.text_path(text)
    ctx.set_source(vertical_gradient(baseline - size * 0.75, baseline, [(0, pal.CREAM), (1, pal.SAND)]))
    ctx.fill_preserve()
    set_rgb(ctx, pal.INK)
    ctx.set_line_width(2.2)
    ctx.stroke()


def options_title(ctx):
    """300 x 84: a teal plate in a brass frame saying "Options", as the logo's plate looks; the gears
    show behind its two ends."""
    x, y, w, h = 30, 12, 240, 64
    # Brackets that seem to hold the plate to the gears' axles.
    for bx in (24, 276):
        rounded_rect(ctx, bx - 8, 38, 16, 12, 3)
        fill_and_outline(ctx, vertical_gradient(38, 50, [(0, pal.METAL_LIGHT), (1, pal.METAL_DARK)]), 1.4)
    rounded_rect(ctx, x, y, w, h, 14)
    fill_and_outline(ctx, linear_gradient(x, y, x, y + h, [(0, pal.GOLD), (0.5, pal.BRASS), (1, pal.BRASS_DARK)]), 2.4)
    rounded_rect(ctx, x + 7, y + 7, w - 14, h - 14, 9)
    fill_and_outline(ctx, vertical_gradient(y + 7, y + h - 7, [(0, pal.lighter(pal.TEAL, 0.15)), (1, pal.TEAL_DARK)]),
                     1.6)
    gloss(ctx, x + 14, y + 8, w - 28, 20, 0.28)
    for rx, ry in ((x + 7, y + h / 2), (x + w - 7, y + h / 2)):
        _rivet(ctx, rx, ry, 2.6)
    _outlined_text(ctx, "Options", 150, 57, 33)


# ---------------------------------------------------------------- about screen

TV_SIZE = (430, 320)
SCREEN = (47, 37, 316, 246)   # the picture tube's opening, where the glass sits
CREDITS = (64, 54, 282, 212)  # the credits inside it


def television(ctx):
    """430 x 320: a wooden set with a dark picture tube on the left and its knobs and speaker on the
    right, a steel mounting plate on its left side where the piston holds it."""
    w, h = TV_SIZE
    # Cabinet.
    rounded_rect(ctx, 6, 4, w - 12, h - 8, 28)
    fill_and_outline(ctx, vertical_gradient(4, h - 4, [(0, pal.WOOD_LIGHT), (0.4, pal.WOOD), (1, pal.WOOD_DARK)]), 3)
    ctx.save()
    rounded_rect(ctx, 9, 7, w - 18, h - 14, 25)
    ctx.clip()
    ctx.set_line_width(1.4)
    for i in range(34):
        gy = 10 + i * 9.3
        set_rgb(ctx, pal.WOOD_GRAIN, 0.3)
        ctx.move_to(0, gy)
        ctx.curve_to(w * 0.3, gy - 4, w * 0.62, gy + 5, w, gy - 1.5)
        ctx.stroke()
    ctx.restore()
    gloss(ctx, 30, 8, w - 60, 40, 0.22)
    # Mounting plate on the left, where the arm's rod goes in.
    rounded_rect(ctx, 0, 132, 26, 60, 6)
    fill_and_outline(ctx, linear_gradient(0, 132, 26, 192, [(0, pal.METAL_LIGHT), (1, pal.METAL_DARK)]), 2)
    for ry in (142, 182):
        _steel_rivet(ctx, 12, ry, 2.8)
    # Bezel around the tube.
    x, y, sw, sh = SCREEN
    rounded_rect(ctx, x - 12, y - 12, sw + 24, sh + 24, 30)
    fill_and_outline(ctx, vertical_gradient(y - 12, y + sh + 12, [(0, pal.METAL_DARK), (0.5, pal.METAL_DEEP),
                                                                  (1, pal.INK)]), 2.4)
    rounded_rect(ctx, x - 12, y - 12, sw + 24, sh + 24, 30)
    ctx.set_source(linear_gradient(x, y - 12, x, y + 10, [(0, pal.WHITE, 0.25), (1, pal.WHITE, 0)]))
    ctx.fill()
    # The tube: a dark teal glow, brightest in the middle, where white credits read well.
    rounded_rect(ctx, x, y, sw, sh, 22)
    ctx.set_source(radial_gradient(x + sw / 2, y + sh / 2, sw * 0.62,
                                   [(0, pal.mix(pal.TEAL_DARK, pal.INK, 0.35)), (0.7, pal.mix(pal.TEAL_DARK, pal.INK, 0.7)),
                                    (1, pal.darker(pal.INK, 0.4))]))
    ctx.fill_preserve()
    set_rgb(ctx, pal.INK)
    ctx.set_line_width(2)
    ctx.stroke()
    # Faint scan lines.
    ctx.save()
    rounded_rect(ctx, x, y, sw, sh, 22)
    ctx.clip()
    set_rgb(ctx, (0.0, 0.0, 0.0), 0.12)
    for ly in range(int(y) + 1, int(y + sh), 3):
        ctx.rectangle(x, ly, sw, 1)
    ctx.fill()
    ctx.restore()
    # Control panel: two knobs, a dial and a speaker grille.
    px = x + sw + 14
    pw = w - 12 - px - 4
    rounded_rect(ctx, px, 26, pw, h - 52, 12)
    fill_and_outline(ctx, vertical_gradient(26, h - 26, [(0, pal.WOOD_DARK), (1, pal.darker(pal.WOOD_DARK, 0.25))]),
                     1.8)
    kx = px + pw / 2
    for ky in (70, 126):
        circle(ctx, kx, ky, 17)
        fill_and_outline(ctx, radial_gradient(kx - 5, ky - 6, 22, [(0, pal.GOLD), (0.6, pal.BRASS), (1, pal.BRASS_DARK)]),
                         2)
        circle(ctx, kx, ky, 11)
        set_rgb(ctx, pal.INK, 0.35)
        ctx.set_line_width(1.2)
        ctx.stroke()
        ctx.move_to(kx, ky)
        ctx.line_to(kx + 9 * math.cos(-1.0 - ky / 60.0), ky + 9 * math.sin(-1.0 - ky / 60.0))
        set_rgb(ctx, pal.INK)
        ctx.set_line_width(2.4)
        ctx.stroke()
    for i in range(7):
        gy = 168 + i * 13
        rounded_rect(ctx, px + 8, gy, pw - 16, 6, 3)
        set_rgb(ctx, pal.INK, 0.75)
        ctx.fill()
    # Little feet.
    for fx in (60, w - 80):
        rounded_rect(ctx, fx, h - 10, 20, 8, 3)
        fill_and_outline(ctx, pal.WOOD_DARK, 1.4)


def television_glass(ctx):
    """316 x 246: the tube's glass over the credits: darker, curving edges and a soft reflection."""
    w, h = SCREEN[2], SCREEN[3]
    rounded_rect(ctx, 0, 0, w, h, 22)
    ctx.clip()
    # Vignette: the tube bulges, its edges fall into shadow.
    ctx.save()
    ctx.translate(w / 2, h / 2)
    ctx.scale(w / 2, h / 2)
    g = cairo.RadialGradient(0, 0, 0.55, 0, 0, 1.45)
    g.add_color_stop_rgba(0, 0, 0, 0, 0)
    g.add_color_stop_rgba(1, 0, 0, 0, 0.55)
    ctx.set_source(g)
    ctx.paint()
    ctx.restore()
    # A broad reflection across the upper left.
    ctx.move_to(0, 0)
    ctx.line_to(w * 0.62, 0)
    ctx.curve_to(w * 0.45, h * 0.2, w * 0.25, h * 0.35, 0, h * 0.48)
    ctx.close_path()
    ctx.set_source(linear_gradient(0, 0, w * 0.4, h * 0.4, [(0, pal.WHITE, 0.2), (1, pal.WHITE, 0.02)]))
    ctx.fill()
    # A thin highlight along the top edge.
    rounded_rect(ctx, 1.5, 1.5, w - 3, h - 3, 21)
    ctx.set_source(linear_gradient(0, 0, 0, h, [(0, pal.WHITE, 0.35), (0.15, pal.WHITE, 0), (1, pal.WHITE, 0)]))
    ctx.set_line_width(2)
    ctx.stroke()


def television_piston(ctx):
    """180 x 44: the arm that carries the set: a pivot hub, a heavy cylinder and a chrome rod whose
    end goes into the set's mounting plate."""
    # Rod.
    rounded_rect(ctx, 96, 15, 84, 14, 5)
    fill_and_outline(ctx, vertical_gradient(15, 29, [(0, pal.WHITE), (0.35, pal.METAL_LIGHT), (1, pal.METAL_DARK)]), 1.8)
    # Cylinder.
    rounded_rect(ctx, 20, 6, 86, 32, 9)
    fill_and_outline(ctx, vertical_gradient(6, 38, [(0, pal.lighter(pal.RED, 0.1)), (0.5, pal.RED), (1, pal.RED_DARK)]),
                     2.2)
    gloss(ctx, 26, 8, 70, 10, 0.35)
    for bx in (34, 92):
        ctx.rectangle(bx - 3, 6, 6, 32)
        ctx.set_source(vertical_gradient(6, 38, [(0, pal.METAL_LIGHT), (1, pal.METAL_DARK)]))
        ctx.fill_preserve()
        set_rgb(ctx, pal.INK, 0.8)
        ctx.set_line_width(1.2)
        ctx.stroke()
    # Pivot hub, on the arm's turning point.
    circle(ctx, 22, 22, 15)
    fill_and_outline(ctx, radial_gradient(17, 16, 20, [(0, pal.METAL_LIGHT), (1, pal.METAL_DEEP)]), 2.2)
    _steel_rivet(ctx, 22, 22, 4.5)


def close_button(ctx):
    """45 x 45: a round red button with a cream cross, the licence's close button."""
    circle(ctx, 22.5, 22.5, 17)
    fill_and_outline(ctx, vertical_gradient(5, 40, [(0, pal.lighter(pal.RED, 0.2)), (1, pal.RED_DARK)]), 2.4)
    gloss(ctx, 11, 7, 23, 13, 0.35)
    for width, colour in ((8.0, pal.INK), (5.0, pal.CREAM)):
        ctx.move_to(16, 16)
        ctx.line_to(29, 29)
        ctx.move_to(29, 16)
        ctx.line_to(16, 29)
        set_rgb(ctx, colour)
        ctx.set_line_width(width)
        ctx.stroke()


def generate(out):
    w, h = RAGDOLL_FRAME
    save_both(out, "UI/ragdoll_animation", w * FRAME_COUNT, h, ragdoll_strip,
              "main-menu ragdoll, 15 frames of %dx%d side by side: rest, arm up, waving, arm down" % (w, h))
    save_both(out, "UI/Options_Gear", 100, 100, options_gear, "options screen: big brass gear behind the title")
    save_both(out, "UI/Options_Gear2", 64, 64, options_gear2, "options screen: small steel gear behind the title")
    save_both(out, "UI/Options_title", 300, 84, options_title, "options screen: title plate")
    save_both(out, "UI/TV", TV_SIZE[0], TV_SIZE[1], television, "about screen: the television the credits run on")
    save_both(out, "UI/TV_Glass", SCREEN[2], SCREEN[3], television_glass, "about screen: the tube's glass over the credits")
    save_both(out, "UI/TV_piston", 180, 44, television_piston, "about screen: the arm that swings the television in")
    save_both(out, "UI/small_x_button", 45, 45, close_button, "about screen: close button of the licence text")
