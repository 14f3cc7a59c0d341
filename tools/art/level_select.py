"""The level select: each room is a wooden cabinet hanging on two chains, its
header, level rows and footer drawn as one board; locked rooms are boarded up
behind a padlock; the finished game's total score hangs last. Gears turn beside
every room: the big one rolls down the rack on the left track, the small one
down the rack on the right track, so their teeth are cut to the racks' pitch.

Geometry the game relies on (points, one pixel per point):
- Rows are 366 wide; the board runs from x 20 to 346. Chains hang at x 61..102
  and 273..314 with one link every 15 points, a face-on link centred on every
  row boundary, so that chains run on from one section into the next and into
  the chain strips (chain.png, 41 x 30) above the first and the chain ends
  (levelselect_chainend.png) below the last.
- Gear teeth are 32 points apart on their pitch circles: 20 teeth (pitch radius
  101.86) on the big gear, 7 (35.65) on the small one, a tooth pointing along
  +x when unturned. The big gear's picture is 230 wide and sits at x 0 of the
  screen's container, 21 points right of the screen's edge, so its pitch circle
  meets the left rack's pitch line at x 34.14 of the left track; the small
  gear's picture is 88 wide at container x 322, meeting the right rack at x 13.65
  of the right track. The game turns the gears so that a tooth of the big gear
  points left at screen heights that are multiples of 32, and one of the small
  gear points right at heights of 19 plus multiples of 32: the racks' gaps sit
  there.
"""

import math

import cairo

import palette as pal
import room_logos
from canvas import Canvas, circle, fill_and_outline, gloss, linear_gradient, radial_gradient, rounded_rect, save, \
    set_rgb, vertical_gradient

ROW_W = 366
BOARD_X0, BOARD_X1 = 20, 346
RAIL_W = 10
CHAIN_X = (81.5, 293.5)
LINK_STEP = 15
TOOTH_PITCH = 32.0
BIG_TEETH, SMALL_TEETH = 20, 7
BIG_SIZE, SMALL_SIZE = 230, 88
ADDENDUM, DEDENDUM = 7.0, 8.0
LEFT_PITCH_X = 21 + BIG_SIZE / 2.0 - BIG_TEETH * TOOTH_PITCH / (2 * math.pi)   # 34.14
RIGHT_PITCH_X = 322 + SMALL_SIZE / 2.0 + SMALL_TEETH * TOOTH_PITCH / (2 * math.pi) - 388  # 13.65
RIGHT_GAP_Y = 19.0


# ---------------------------------------------------------------- small parts

def canvas_at(width, height, scale):
    """A canvas of width x height points at `scale` pixels per point, drawn in points."""
    c = Canvas(int(width * scale), int(height * scale))
    c.ctx.scale(scale, scale)
    return c


def rivet(ctx, x, y, r=2.4):
    circle(ctx, x, y, r)
    fill_and_outline(ctx, radial_gradient(x - r * 0.4, y - r * 0.4, r * 1.6, [(0, pal.RIVET), (1, pal.METAL_DARK)]),
                     0.8, ink_alpha=0.7)


def brass_rivet(ctx, x, y, r=2.6):
    circle(ctx, x, y, r)
    fill_and_outline(ctx, radial_gradient(x - r * 0.4, y - r * 0.4, r * 1.6, [(0, pal.lighter(pal.GOLD, 0.4)),
                                                                              (1, pal.BRASS_DARK)]), 0.8)


def chain_link(ctx, cx, cy, face):
    """One link: face-on an open oval, edge-on a narrow bar."""
    w = 12.0 if face else 4.6
    h = 21.0
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(w / 2.0, h / 2.0)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    if face:
        set_rgb(ctx, pal.INK, 0.9)
        ctx.set_line_width(4.6)
        ctx.stroke_preserve()
        ctx.set_source(linear_gradient(cx - 6, 0, cx + 6, 0, [(0, pal.METAL_LIGHT), (0.5, pal.RIVET),
                                                             (1, pal.METAL)]))
        ctx.set_line_width(2.4)
        ctx.stroke()
    else:
        ctx.set_source(linear_gradient(cx - 2.3, 0, cx + 2.3, 0, [(0, pal.METAL), (0.5, pal.METAL_LIGHT),
                                                                 (1, pal.METAL_DARK)]))
        ctx.fill_preserve()
        set_rgb(ctx, pal.INK, 0.9)
        ctx.set_line_width(1.3)
        ctx.stroke()


def chain(ctx, cx, y0, y1, anchor):
    """Links between y0 and y1 (clipped), face-on links centred on anchor + 30k, edge-on between."""
    ctx.save()
    ctx.rectangle(cx - 12, y0, 24, y1 - y0)
    ctx.clip()
    k0 = int(math.floor((y0 - 12 - anchor) / LINK_STEP))
    k1 = int(math.ceil((y1 + 12 - anchor) / LINK_STEP))
    # Edge-on links first, so the face-on ones lie over their ends.
    for face in (False, True):
        for k in range(k0, k1 + 1):
            if (k % 2 == 0) == face:
                chain_link(ctx, cx, anchor + k * LINK_STEP, face)
    ctx.restore()


def eye_bolt(ctx, cx, cy):
    """A ring on a riveted plate at the board's edge; the chain hooks into the ring."""
    rounded_rect(ctx, cx - 11, cy - 4, 22, 8, 3)
    fill_and_outline(ctx, vertical_gradient(cy - 4, cy + 4, [(0, pal.lighter(pal.BRASS, 0.2)), (1, pal.BRASS_DARK)]),
                     1.2)
    brass_rivet(ctx, cx - 6.5, cy, 1.7)
    brass_rivet(ctx, cx + 6.5, cy, 1.7)


def wood_fill(ctx, x, y, w, h, base=pal.WOOD, seed=0, grain=0.28):
    """A rectangle of wood with horizontal grain."""
    ctx.save()
    ctx.rectangle(x, y, w, h)
    ctx.clip()
    ctx.rectangle(x, y, w, h)
    ctx.set_source(vertical_gradient(y, y + h, [(0, pal.lighter(base, 0.12)), (1, pal.darker(base, 0.08))]))
    ctx.fill()
    ctx.set_line_width(1.0)
    for i in range(int(h // 5) + 2):
        gy = y + 2 + i * 5.3 + (seed * 1.7) % 3
        set_rgb(ctx, pal.darker(base, 0.25), grain)
        ctx.move_to(x, gy)
        ctx.curve_to(x + w * 0.33, gy - 1.6 + (i + seed) % 3, x + w * 0.66, gy + 1.8, x + w, gy - 0.6)
        ctx.stroke()
    ctx.restore()


def side_rails(ctx, y0, y1):
    """The cabinet's two upright rails, dark wood with a brass edge, between y0 and y1."""
    for x in (BOARD_X0, BOARD_X1 - RAIL_W):
        ctx.rectangle(x, y0, RAIL_W, y1 - y0)
        ctx.set_source(linear_gradient(x, 0, x + RAIL_W, 0, [(0, pal.darker(pal.WOOD_DARK, 0.2)),
                                                             (0.45, pal.WOOD_DARK),
                                                             (1, pal.darker(pal.WOOD_DARK, 0.3))]))
        ctx.fill()
    set_rgb(ctx, pal.INK, 0.9)
    ctx.set_line_width(1.6)
    for x in (BOARD_X0 + 0.8, BOARD_X1 - 0.8):
        ctx.move_to(x, y0)
        ctx.line_to(x, y1)
        ctx.stroke()
    set_rgb(ctx, pal.BRASS, 0.7)
    ctx.set_line_width(1.0)
    for x in (BOARD_X0 + RAIL_W - 0.5, BOARD_X1 - RAIL_W + 0.5):
        ctx.move_to(x, y0)
        ctx.line_to(x, y1)
        ctx.stroke()


def panel(ctx, y0, y1, seed=0):
    """The cabinet's back between the rails."""
    wood_fill(ctx, BOARD_X0 + RAIL_W, y0, BOARD_X1 - BOARD_X0 - 2 * RAIL_W, y1 - y0, pal.WOOD, seed)
    side_rails(ctx, y0, y1)


def brass_bar(ctx, x, y, w, h, rivets=True):
    rounded_rect(ctx, x, y, w, h, 3)
    fill_and_outline(ctx, vertical_gradient(y, y + h, [(0, pal.lighter(pal.GOLD, 0.3)), (0.5, pal.BRASS),
                                                       (1, pal.BRASS_DARK)]), 1.6)
    if rivets:
        for rx in range(int(x + 14), int(x + w - 8), 40):
            brass_rivet(ctx, rx, y + h / 2.0, 1.9)


def cream_plate(ctx, x, y, w, h, r=8):
    """A cream plate in a brass bezel, for dark numbers."""
    rounded_rect(ctx, x - 3, y - 3, w + 6, h + 6, r + 3)
    fill_and_outline(ctx, linear_gradient(x, y, x + w, y + h, [(0, pal.lighter(pal.GOLD, 0.35)), (0.5, pal.BRASS),
                                                               (1, pal.BRASS_DARK)]), 1.6)
    rounded_rect(ctx, x, y, w, h, r)
    fill_and_outline(ctx, vertical_gradient(y, y + h, [(0, pal.CREAM), (1, pal.SAND)]), 1.2, ink_alpha=0.7)
    ctx.save()
    rounded_rect(ctx, x, y, w, h, r)
    ctx.clip()
    ctx.rectangle(x, y, w, 5)
    ctx.set_source(vertical_gradient(y, y + 5, [(0, pal.INK, 0.25), (1, pal.INK, 0)]))
    ctx.fill()
    ctx.restore()


def gear_window(ctx, x, y, w, h):
    """A rounded opening with a brass frame; the gear behind the list shows through it."""
    rounded_rect(ctx, x - 4, y - 4, w + 8, h + 8, 14)
    fill_and_outline(ctx, linear_gradient(x, y, x + w, y + h, [(0, pal.lighter(pal.GOLD, 0.3)), (0.5, pal.BRASS),
                                                               (1, pal.BRASS_DARK)]), 1.8)
    for rx, ry in ((x + 4, y + 4), (x + w - 4, y + 4), (x + 4, y + h - 4), (x + w - 4, y + h - 4)):
        brass_rivet(ctx, rx, ry, 1.8)
    rounded_rect(ctx, x, y, w, h, 10)
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    ctx.fill()
    ctx.set_operator(cairo.OPERATOR_OVER)
    # Inner shadow on the opening's top edge, drawn faintly so the gear reads through it.
    ctx.save()
    rounded_rect(ctx, x, y, w, h, 10)
    ctx.clip()
    ctx.rectangle(x, y, w, 8)
    ctx.set_source(vertical_gradient(y, y + 8, [(0, pal.INK, 0.45), (1, pal.INK, 0)]))
    ctx.fill()
    ctx.restore()
    rounded_rect(ctx, x, y, w, h, 10)
    set_rgb(ctx, pal.INK, 0.9)
    ctx.set_line_width(1.6)
    ctx.stroke()


def board_top(ctx, y):
    """The cabinet's top: a brass bar with eye bolts under the chains."""
    brass_bar(ctx, BOARD_X0 - 2, y, BOARD_X1 - BOARD_X0 + 4, 10)
    for cx in CHAIN_X:
        eye_bolt(ctx, cx, y + 1)


def board_bottom(ctx, y):
    brass_bar(ctx, BOARD_X0 - 2, y, BOARD_X1 - BOARD_X0 + 4, 10)
    for cx in CHAIN_X:
        eye_bolt(ctx, cx, y + 9)


def chains_above(ctx, y_board):
    for cx in CHAIN_X:
        chain(ctx, cx, 0, y_board + 2, 0)


def chains_below(ctx, y_board, height):
    for cx in CHAIN_X:
        chain(ctx, cx, y_board + 8, height, height)


# ---------------------------------------------------------------- rows

def level_row(scale=1):
    """366 x 54: a plank slot for the white number and name, a cream tag for the dark score."""
    c = canvas_at(ROW_W, 54, scale)
    ctx = c.ctx
    panel(ctx, 0, 54, 1)
    # The plank slot (24..270): dark wood under a soft inner shadow.
    rounded_rect(ctx, 26, 5, 245, 44, 6)
    fill_and_outline(ctx, vertical_gradient(5, 49, [(0, pal.darker(pal.WOOD_DARK, 0.45)),
                                                    (1, pal.darker(pal.WOOD_DARK, 0.2))]), 1.4)
    ctx.save()
    rounded_rect(ctx, 26, 5, 245, 44, 6)
    ctx.clip()
    set_rgb(ctx, pal.WOOD_GRAIN, 0.18)
    ctx.set_line_width(1)
    for gy in (14.5, 23.5, 33.5, 41.5):
        ctx.move_to(26, gy)
        ctx.curve_to(100, gy - 2, 190, gy + 2, 271, gy - 1)
        ctx.stroke()
    ctx.rectangle(26, 5, 245, 6)
    ctx.set_source(vertical_gradient(5, 11, [(0, pal.INK, 0.5), (1, pal.INK, 0)]))
    ctx.fill()
    ctx.restore()
    brass_rivet(ctx, 31, 27, 1.8)
    # The score tag (280..342).
    cream_plate(ctx, 282, 11, 58, 32, 7)
    # A drawer line between rows.
    ctx.rectangle(BOARD_X0 + RAIL_W, 52.5, BOARD_X1 - BOARD_X0 - 2 * RAIL_W, 1.5)
    set_rgb(ctx, pal.INK, 0.35)
    ctx.fill()
    return c


def cell_highlight(scale=1):
    """253 x 108, two halves over (20, 0, 253, 54) of a level row: a gold frame round the plank slot
    (shown steadily), and a warm glow round it (faded in and out)."""
    c = canvas_at(253, 108, scale)
    ctx = c.ctx
    # Top half: the frame.
    rounded_rect(ctx, 5, 4, 247, 46, 7)
    set_rgb(ctx, pal.INK, 0.6)
    ctx.set_line_width(4.2)
    ctx.stroke_preserve()
    ctx.set_source(vertical_gradient(4, 50, [(0, pal.lighter(pal.GOLD, 0.45)), (1, pal.GOLD_DARK)]))
    ctx.set_line_width(2.4)
    ctx.stroke()
    # Bottom half: the glow, strongest on the frame, fading inwards and outwards.
    ctx.save()
    ctx.translate(0, 54)
    for width, alpha in ((13, 0.12), (9, 0.2), (6, 0.32), (3.2, 0.6), (1.6, 0.9)):
        rounded_rect(ctx, 5, 4, 247, 46, 7)
        set_rgb(ctx, pal.lighter(pal.GOLD, 0.55), alpha)
        ctx.set_line_width(width)
        ctx.stroke()
    ctx.restore()
    return c


def room_header(scale=1):
    """366 x 205: chains, the cabinet's top, room for the logo at (5, 38), a window on the big gear,
    the score plate under (162, 110, 52, 28) and room for the button at (238, 109, 106, 45)."""
    c = canvas_at(ROW_W, 205, scale)
    ctx = c.ctx
    chains_above(ctx, 30)
    panel(ctx, 34, 205, 2)
    board_top(ctx, 28)
    # The name board behind the logo.
    rounded_rect(ctx, 28, 42, 310, 58, 8)
    fill_and_outline(ctx, vertical_gradient(42, 100, [(0, pal.darker(pal.WOOD_DARK, 0.1)),
                                                      (1, pal.darker(pal.WOOD_DARK, 0.35))]), 1.4)
    # A pressure gauge right of the logo.
    gx, gy = 300, 71
    circle(ctx, gx, gy, 24)
    fill_and_outline(ctx, linear_gradient(gx - 24, gy - 24, gx + 24, gy + 24, [(0, pal.lighter(pal.GOLD, 0.35)),
                                                                                (1, pal.BRASS_DARK)]), 1.8)
    circle(ctx, gx, gy, 18)
    fill_and_outline(ctx, radial_gradient(gx - 5, gy - 6, 22, [(0, pal.CREAM), (1, pal.SAND)]), 1.2)
    set_rgb(ctx, pal.INK, 0.8)
    ctx.set_line_width(1.2)
    for k in range(9):
        a = math.radians(150 + k * 30)
        ctx.move_to(gx + 13 * math.cos(a), gy + 13 * math.sin(a))
        ctx.line_to(gx + 16.5 * math.cos(a), gy + 16.5 * math.sin(a))
        ctx.stroke()
    ctx.arc(gx, gy, 15, math.radians(330), math.radians(390))
    set_rgb(ctx, pal.RED, 0.9)
    ctx.set_line_width(2.2)
    ctx.stroke()
    ctx.move_to(gx - 2, gy + 2)
    ctx.line_to(gx + 11 * math.cos(math.radians(-30)), gy + 11 * math.sin(math.radians(-30)))
    set_rgb(ctx, pal.RED_DARK)
    ctx.set_line_width(2)
    ctx.stroke()
    circle(ctx, gx, gy, 3)
    fill_and_outline(ctx, pal.METAL_DARK, 1)
    gloss(ctx, gx - 14, gy - 16, 18, 12, 0.45)
    # The window on the big gear, whose hub is at (96, 108).
    gear_window(ctx, 38, 116, 102, 76)
    # The score plate.
    cream_plate(ctx, 156, 108, 64, 32, 8)
    # The shelf under the header, where the level rows begin.
    ctx.rectangle(BOARD_X0 + RAIL_W, 199, BOARD_X1 - BOARD_X0 - 2 * RAIL_W, 6)
    ctx.set_source(vertical_gradient(199, 205, [(0, pal.darker(pal.WOOD_DARK, 0.3)), (1, pal.WOOD_DARK)]))
    ctx.fill()
    set_rgb(ctx, pal.INK, 0.5)
    ctx.set_line_width(1)
    ctx.move_to(BOARD_X0 + RAIL_W, 199.5)
    ctx.line_to(BOARD_X1 - RAIL_W, 199.5)
    ctx.stroke()
    return c


def section_footer(scale=1):
    """366 x 105: the cabinet's bottom and the chains on to the next section."""
    c = canvas_at(ROW_W, 105, scale)
    ctx = c.ctx
    panel(ctx, 0, 30, 3)
    # A plinth with brass corners.
    rounded_rect(ctx, BOARD_X0 - 2, 18, BOARD_X1 - BOARD_X0 + 4, 20, 6)
    fill_and_outline(ctx, vertical_gradient(18, 38, [(0, pal.WOOD_DARK), (1, pal.darker(pal.WOOD_DARK, 0.35))]), 1.8)
    for x in (BOARD_X0 + 4, BOARD_X1 - 4):
        brass_rivet(ctx, x, 28, 2.4)
    board_bottom(ctx, 36)
    chains_below(ctx, 36, 105)
    return c


def locked_room(scale=1):
    """366 x 309: a boarded-up cabinet behind chains and a padlock, with a tag for the text at
    (128, 192, 123, 51)."""
    c = canvas_at(ROW_W, 309, scale)
    ctx = c.ctx
    chains_above(ctx, 30)
    # Dark planks.
    for i, y in enumerate(range(34, 258, 28)):
        wood_fill(ctx, BOARD_X0 + RAIL_W, y, BOARD_X1 - BOARD_X0 - 2 * RAIL_W, 28,
                  pal.darker(pal.WOOD, 0.25 + 0.04 * (i % 2)), i + 5, 0.35)
        ctx.rectangle(BOARD_X0 + RAIL_W, y + 27, BOARD_X1 - BOARD_X0 - 2 * RAIL_W, 1.2)
        set_rgb(ctx, pal.INK, 0.5)
        ctx.fill()
    side_rails(ctx, 34, 258)
    board_top(ctx, 28)
    # Two chains crossed over the boards.
    for (x0, y0, x1, y1) in ((40, 50, 326, 240), (326, 50, 40, 240)):
        length = math.hypot(x1 - x0, y1 - y0)
        angle = math.atan2(y1 - y0, x1 - x0)
        ctx.save()
        ctx.translate(x0, y0)
        ctx.rotate(angle - math.pi / 2)
        chain(ctx, 0, 0, length, 0)
        ctx.restore()
    # The padlock.
    px, py = 189.5, 118
    ctx.new_sub_path()
    ctx.arc(px, py - 6, 22, math.pi, 2 * math.pi)
    ctx.line_to(px + 22, py + 8)
    ctx.line_to(px + 13, py + 8)
    ctx.line_to(px + 13, py - 6)
    ctx.arc_negative(px, py - 6, 13, 0, math.pi)
    ctx.line_to(px - 13, py + 8)
    ctx.line_to(px - 22, py + 8)
    ctx.close_path()
    fill_and_outline(ctx, linear_gradient(px - 22, 0, px + 22, 0, [(0, pal.METAL_DARK), (0.4, pal.METAL_LIGHT),
                                                                   (1, pal.METAL_DARK)]), 2)
    rounded_rect(ctx, px - 32, py + 2, 64, 52, 9)
    fill_and_outline(ctx, linear_gradient(px - 32, py, px + 32, py + 52, [(0, pal.lighter(pal.GOLD, 0.35)),
                                                                          (0.5, pal.BRASS),
                                                                          (1, pal.BRASS_DARK)]), 2.2)
    gloss(ctx, px - 26, py + 5, 30, 16, 0.45)
    circle(ctx, px, py + 22, 6)
    set_rgb(ctx, pal.INK)
    ctx.fill()
    ctx.move_to(px - 3, py + 24)
    ctx.line_to(px + 3, py + 24)
    ctx.line_to(px + 2, py + 40)
    ctx.line_to(px - 2, py + 40)
    ctx.close_path()
    ctx.fill()
    for rx in (px - 25, px + 25):
        brass_rivet(ctx, rx, py + 9, 2)
        brass_rivet(ctx, rx, py + 47, 2)
    # The tag that says what opens the room.
    cream_plate(ctx, 122, 188, 135, 59, 9)
    board_bottom(ctx, 256)
    chains_below(ctx, 256, 309)
    return c


def trophy(ctx, cx, cy):
    """A golden cup on a wooden stand."""
    rounded_rect(ctx, cx - 24, cy + 32, 48, 14, 3)
    fill_and_outline(ctx, vertical_gradient(cy + 32, cy + 46, [(0, pal.WOOD), (1, pal.WOOD_DARK)]), 1.6)
    rounded_rect(ctx, cx - 6, cy + 14, 12, 20, 2)
    fill_and_outline(ctx, linear_gradient(cx - 6, 0, cx + 6, 0, [(0, pal.GOLD_DARK), (0.5, pal.GOLD),
                                                               (1, pal.GOLD_DARK)]), 1.4)
    for side in (-1, 1):
        ctx.new_sub_path()
        ctx.arc(cx + side * 24, cy - 14, 10, 0, 2 * math.pi)
        set_rgb(ctx, pal.INK, 0.9)
        ctx.set_line_width(6)
        ctx.stroke_preserve()
        set_rgb(ctx, pal.GOLD)
        ctx.set_line_width(3.4)
        ctx.stroke()
    ctx.move_to(cx - 26, cy - 30)
    ctx.line_to(cx + 26, cy - 30)
    ctx.curve_to(cx + 26, cy + 2, cx + 14, cy + 16, cx, cy + 16)
    ctx.curve_to(cx - 14, cy + 16, cx - 26, cy + 2, cx - 26, cy - 30)
    ctx.close_path()
    fill_and_outline(ctx, linear_gradient(cx - 26, 0, cx + 26, 0, [(0, pal.GOLD_DARK), (0.35, pal.lighter(pal.GOLD, 0.4)),
                                                                   (1, pal.GOLD_DARK)]), 2)
    gloss(ctx, cx - 20, cy - 28, 16, 22, 0.5)
    from canvas import star
    star(ctx, cx, cy - 12, 9, 4)
    fill_and_outline(ctx, pal.lighter(pal.GOLD, 0.5), 1.2)


def total_score(scale=1):
    """366 x 205: the finished game's last board: a trophy, the total under (139, 110, 116, 28) and
    room for the replay button at (262, 89, 89, 61)."""
    c = canvas_at(ROW_W, 205, scale)
    ctx = c.ctx
    chains_above(ctx, 30)
    panel(ctx, 34, 168, 7)
    board_top(ctx, 28)
    # A banner of laurels across the top.
    rounded_rect(ctx, 40, 46, 286, 30, 8)
    fill_and_outline(ctx, vertical_gradient(46, 76, [(0, pal.RED), (1, pal.RED_DARK)]), 1.6)
    from canvas import star
    for k in range(9):
        star(ctx, 62 + k * 30.25, 61, 7, 3)
        fill_and_outline(ctx, pal.GOLD, 1)
    trophy(ctx, 84, 118)
    cream_plate(ctx, 134, 104, 126, 40, 9)
    rounded_rect(ctx, BOARD_X0 - 2, 160, BOARD_X1 - BOARD_X0 + 4, 18, 6)
    fill_and_outline(ctx, vertical_gradient(160, 178, [(0, pal.WOOD_DARK), (1, pal.darker(pal.WOOD_DARK, 0.35))]),
                     1.8)
    board_bottom(ctx, 174)
    chains_below(ctx, 174, 205)
    return c


def header_button(scale=1):
    """106 x 45: the header's button, a teal plate for a white title."""
    c = canvas_at(106, 45, scale)
    ctx = c.ctx
    rounded_rect(ctx, 2, 2, 102, 40, 10)
    fill_and_outline(ctx, linear_gradient(0, 2, 0, 42, [(0, pal.lighter(pal.BRASS, 0.25)), (1, pal.BRASS_DARK)]), 2)
    rounded_rect(ctx, 6, 6, 94, 32, 7)
    fill_and_outline(ctx, vertical_gradient(6, 38, [(0, pal.lighter(pal.TEAL, 0.15)), (1, pal.TEAL_DARK)]), 1.4)
    gloss(ctx, 12, 7, 70, 12, 0.3)
    for x in (9.5, 96.5):
        brass_rivet(ctx, x, 22, 1.8)
    return c


def total_score_button(scale=1):
    """89 x 61: replays the ending: a brass button with a film reel and a play arrow."""
    c = canvas_at(89, 61, scale)
    ctx = c.ctx
    rounded_rect(ctx, 3, 3, 83, 53, 12)
    fill_and_outline(ctx, linear_gradient(0, 3, 0, 56, [(0, pal.lighter(pal.GOLD, 0.3)), (0.5, pal.BRASS),
                                                        (1, pal.BRASS_DARK)]), 2.2)
    rounded_rect(ctx, 9, 9, 71, 41, 8)
    fill_and_outline(ctx, vertical_gradient(9, 50, [(0, pal.lighter(pal.RED, 0.1)), (1, pal.RED_DARK)]), 1.4)
    # Film reel.
    rx, ry = 31, 29.5
    circle(ctx, rx, ry, 15)
    fill_and_outline(ctx, pal.CREAM, 1.6)
    for k in range(5):
        a = 2 * math.pi * k / 5 - math.pi / 2
        circle(ctx, rx + 8.6 * math.cos(a), ry + 8.6 * math.sin(a), 3.6)
        set_rgb(ctx, pal.RED_DARK)
        ctx.fill()
    circle(ctx, rx, ry, 2.4)
    set_rgb(ctx, pal.INK)
    ctx.fill()
    # Play arrow.
    ctx.move_to(52, 18)
    ctx.line_to(72, 29.5)
    ctx.line_to(52, 41)
    ctx.close_path()
    fill_and_outline(ctx, pal.CREAM, 1.8)
    gloss(ctx, 13, 10, 50, 14, 0.3)
    return c


# ---------------------------------------------------------------- gears and racks

def gear(size, teeth, body, dark, spokes, hub, scale=1):
    """A gear whose teeth are 32 points apart on the pitch circle, tooth 0 along +x."""
    c = canvas_at(size, size, scale)
    ctx = c.ctx
    m = size / 2.0
    rp = teeth * TOOTH_PITCH / (2 * math.pi)
    r_out, r_root = rp + ADDENDUM, rp - DEDENDUM
    half_pitch = TOOTH_PITCH / 4.0 / rp  # half a tooth's thickness at the pitch circle, radians
    step = 2 * math.pi / teeth
    for k in range(teeth):
        a = k * step
        ctx.arc(m, m, r_root, a - step / 2, a - half_pitch * 1.3)
        ctx.line_to(m + rp * math.cos(a - half_pitch), m + rp * math.sin(a - half_pitch))
        ctx.arc(m, m, r_out, a - half_pitch * 0.62 * rp / r_out, a + half_pitch * 0.62 * rp / r_out)
        ctx.line_to(m + rp * math.cos(a + half_pitch), m + rp * math.sin(a + half_pitch))
        ctx.arc(m, m, r_root, a + half_pitch * 1.3, a + step / 2)
    ctx.close_path()
    ring = r_root - (14 if spokes else 0)
    if spokes:
        circle(ctx, m, m, ring)
        ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    fill_and_outline(ctx, radial_gradient(m * 0.75, m * 0.65, size * 0.7, [(0, pal.lighter(body, 0.3)), (1, dark)]),
                     2.0)
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    for k in range(spokes):
        ctx.save()
        ctx.translate(m, m)
        ctx.rotate(2 * math.pi * k / spokes + math.pi / spokes)
        rounded_rect(ctx, -6, -ring - 1, 12, ring, 4)
        ctx.restore()
        fill_and_outline(ctx, linear_gradient(0, 0, size, size, [(0, pal.lighter(body, 0.15)), (1, dark)]), 1.6)
    circle(ctx, m, m, hub)
    fill_and_outline(ctx, radial_gradient(m - hub * 0.3, m - hub * 0.3, hub * 1.3, [(0, pal.RIVET),
                                                                                    (1, pal.METAL_DARK)]), 1.8)
    for k in range(6):
        a = 2 * math.pi * k / 6
        rivet(ctx, m + hub * 0.62 * math.cos(a), m + hub * 0.62 * math.sin(a), 1.6)
    circle(ctx, m, m, hub * 0.28)
    set_rgb(ctx, pal.INK)
    ctx.fill()
    return c


def rack(ctx, pitch_x, facing, gap_y, height):
    """Rack teeth 32 points apart along a vertical pitch line at pitch_x, pointing right (facing 1) or
    left (-1), with the middles of the gaps at gap_y + 32k: blunt steel teeth cut to the gears' profile."""
    root_x = pitch_x - facing * DEDENDUM
    tip_x = pitch_x + facing * ADDENDUM
    k0 = int(math.floor((-TOOTH_PITCH - gap_y) / TOOTH_PITCH))
    k1 = int(math.ceil((height + TOOTH_PITCH - gap_y) / TOOTH_PITCH))
    t = TOOTH_PITCH / 4.0
    for k in range(k0, k1 + 1):
        cy = gap_y + k * TOOTH_PITCH + TOOTH_PITCH / 2.0  # a tooth between two gaps
        ctx.move_to(root_x - facing * 2, cy - t * 1.35)
        ctx.line_to(root_x, cy - t * 1.3)
        ctx.line_to(pitch_x, cy - t)
        ctx.curve_to(tip_x - facing * 2, cy - t * 0.8, tip_x, cy - t * 0.7, tip_x, cy - t * 0.45)
        ctx.line_to(tip_x, cy + t * 0.45)
        ctx.curve_to(tip_x, cy + t * 0.7, tip_x - facing * 2, cy + t * 0.8, pitch_x, cy + t)
        ctx.line_to(root_x, cy + t * 1.3)
        ctx.line_to(root_x - facing * 2, cy + t * 1.35)
        ctx.close_path()
    ctx.set_source(linear_gradient(root_x, 0, tip_x, 0, [(0, pal.METAL_DEEP), (0.55, pal.METAL_DARK),
                                                         (1, pal.METAL)]))
    ctx.fill_preserve()
    set_rgb(ctx, pal.INK, 0.9)
    ctx.set_line_width(1.4)
    ctx.stroke()


def track_left(scale=1):
    """41 x 64, repeated downwards: a steel rail with the rack the big gears roll down."""
    c = canvas_at(41, 64, scale)
    ctx = c.ctx
    root = LEFT_PITCH_X - DEDENDUM
    rack(ctx, LEFT_PITCH_X, 1, 0, 64)
    ctx.rectangle(0, 0, root + 1, 64)
    ctx.set_source(linear_gradient(0, 0, root + 1, 0, [(0, pal.METAL_DEEP), (0.35, pal.METAL), (0.7, pal.METAL_LIGHT),
                                                       (1, pal.METAL_DARK)]))
    ctx.fill()
    set_rgb(ctx, pal.INK, 0.85)
    ctx.set_line_width(1.4)
    ctx.move_to(root + 0.3, 0)
    ctx.line_to(root + 0.3, 64)
    ctx.stroke()
    # A groove down the rail and a bolt per tooth.
    ctx.rectangle(8, 0, 3, 64)
    set_rgb(ctx, pal.INK, 0.35)
    ctx.fill()
    for y in (16, 48):
        rivet(ctx, 17, y, 2.6)
    return c


def track_right(scale=1):
    """71 x 64, repeated downwards: the rack the small gears roll down, then the channel the
    scrollbar's weight rides in on its chain."""
    c = canvas_at(71, 64, scale)
    ctx = c.ctx
    root = RIGHT_PITCH_X + DEDENDUM
    rack(ctx, RIGHT_PITCH_X, -1, RIGHT_GAP_Y, 64)
    ctx.rectangle(root - 1, 0, 71 - root + 1, 64)
    ctx.set_source(linear_gradient(root, 0, 71, 0, [(0, pal.METAL_DARK), (0.12, pal.METAL), (0.3, pal.METAL_DARK),
                                                    (0.42, pal.METAL_DEEP), (1, pal.METAL_DEEP)]))
    ctx.fill()
    set_rgb(ctx, pal.INK, 0.85)
    ctx.set_line_width(1.4)
    ctx.move_to(root - 0.3, 0)
    ctx.line_to(root - 0.3, 64)
    ctx.stroke()
    # The channel under the weight's chain (centred at x 56).
    ctx.rectangle(44, 0, 24, 64)
    ctx.set_source(linear_gradient(44, 0, 68, 0, [(0, pal.INK, 0.9), (0.2, pal.METAL_DEEP), (0.8, pal.METAL_DEEP),
                                                  (1, pal.INK, 0.9)]))
    ctx.fill()
    for y in (16, 48):
        rivet(ctx, 34, y, 2.4)
    return c


def scroller(scale=1):
    """30 x 50: the scrollbar's slider, a brass weight hanging in the channel on its chain."""
    c = canvas_at(30, 50, scale)
    ctx = c.ctx
    rounded_rect(ctx, 2, 3, 26, 44, 8)
    fill_and_outline(ctx, linear_gradient(2, 0, 28, 0, [(0, pal.BRASS_DARK), (0.35, pal.lighter(pal.GOLD, 0.3)),
                                                        (0.65, pal.BRASS), (1, pal.BRASS_DARK)]), 2)
    gloss(ctx, 5, 5, 12, 20, 0.4)
    set_rgb(ctx, pal.INK, 0.5)
    ctx.set_line_width(1.4)
    for y in (19, 24, 29, 34):
        ctx.move_to(8, y)
        ctx.line_to(22, y)
        ctx.stroke()
    brass_rivet(ctx, 15, 9, 2.4)
    brass_rivet(ctx, 15, 41, 2.4)
    return c


def slider_chain(scale=1):
    """12 x 16, repeated downwards: the weight's chain, one link and two half links per tile."""
    c = canvas_at(12, 16, scale)
    ctx = c.ctx
    for cy, w in ((0, 4), (8, 8), (16, 4)):
        ctx.save()
        ctx.translate(6, cy)
        ctx.scale(w / 2.0, 4.5)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        set_rgb(ctx, pal.INK, 0.9)
        ctx.set_line_width(3.2)
        ctx.stroke_preserve()
        set_rgb(ctx, pal.METAL_LIGHT)
        ctx.set_line_width(1.6)
        ctx.stroke()
    return c


def chain_strip(scale=1):
    """41 x 30, repeated downwards: the chains the list hangs on, above the first room."""
    c = canvas_at(41, 30, scale)
    chain(c.ctx, 20.5, 0, 30, 0)
    return c


def chain_end(scale=1):
    """41 x 70: where the chains below the last room end, a short run of chain on a brass counterweight
    (the chain's phase is chain.png's, so it runs on from the last row)."""
    c = canvas_at(41, 70, scale)
    ctx = c.ctx
    cx = 20.5
    chain(ctx, cx, 0, 36, 0)
    # The ring the chain hooks into, then the weight: a brass cylinder with a riveted band.
    ctx.arc(cx, 36, 5, 0, 2 * math.pi)
    set_rgb(ctx, pal.INK, 0.9)
    ctx.set_line_width(3.6)
    ctx.stroke()
    ctx.arc(cx, 36, 5, 0, 2 * math.pi)
    set_rgb(ctx, pal.METAL_LIGHT)
    ctx.set_line_width(1.8)
    ctx.stroke()
    rounded_rect(ctx, cx - 13, 40, 26, 27, 5)
    fill_and_outline(ctx, linear_gradient(cx - 13, 0, cx + 13, 0, [(0, pal.BRASS_DARK), (0.35, pal.lighter(pal.GOLD, 0.2)),
                                                                   (1, pal.BRASS_DARK)]), 1.6)
    ctx.rectangle(cx - 13, 50, 26, 5)
    set_rgb(ctx, pal.INK, 0.35)
    ctx.fill()
    for x in (cx - 7, cx, cx + 7):
        brass_rivet(ctx, x, 52.5, 1.5)
    gloss(ctx, cx - 10, 41, 8, 22, 0.35)
    return c


IMAGES = [
    ("UI/levelselect_roomheader", room_header, "level select: a room's header (chains, name board, gear window, "
     "score plate)"),
    ("UI/header_button_bg", header_button, "level select: the room header's score-screen button"),
    ("UI/levelselect_cellbg", level_row, "level select: a level's row (name plank, score tag)"),
    ("UI/levelselect_cell_highlight2", cell_highlight, "level select: the last played level's frame (top half) and "
     "its pulsing glow (bottom half)"),
    ("UI/levelselect_lockedroom", locked_room, "level select: a locked room, boarded up behind a padlock"),
    ("UI/levelselect_sectionfooter", section_footer, "level select: a room's bottom and the chains on"),
    ("UI/levelselect_totalscore", total_score, "level select: the finished game's total score board"),
    ("UI/totalscore_button", total_score_button, "level select: replays the ending"),
    ("UI/levelselect_gearbig", lambda scale=1: gear(BIG_SIZE, BIG_TEETH, pal.BRASS, pal.BRASS_DARK, 6, 18, scale),
     "level select: the big gear beside each room, 20 teeth rolling down the left rack"),
    ("UI/levelselect_gearsmall", lambda scale=1: gear(SMALL_SIZE, SMALL_TEETH, pal.COPPER, pal.COPPER_DARK, 0, 11,
                                                     scale),
     "level select: the small gear beside each room, 7 teeth rolling down the right rack"),
    ("UI/chain", chain_strip, "level select: the chains above the first room, repeated"),
    ("UI/levelselect_chainend", chain_end, "level select: the chains below the last room end on counterweights"),
    ("UI/levelselect_trackleft", track_left, "level select: the left rail and its rack, repeated downwards"),
    ("UI/levelselect_trackright", track_right, "level select: the right rack and the scrollbar's channel, repeated "
     "downwards"),
    ("UI/levelselect_defaultroomtitle", room_logos.default_logo,
     "level select: the title of a room that has no logo of its own"),
    ("UI/levelselect_scroller", scroller, "slider of the level select's section scrollbar"),
    ("UI/levelselect_slider_chain", slider_chain, "chain above and below the scrollbar's slider, repeated"),
]


def generate(out):
    for name, draw, purpose in IMAGES:
        save(draw(1), out, name, purpose)
        save(draw(2), out, name + "@2x", purpose + " (two pixels per point)")
