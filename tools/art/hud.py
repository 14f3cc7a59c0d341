"""The in-game HUD and aiming aids: the crosshair, the laser sight, the panel
behind the HUD rows, the score and best-score icons, the menu and reset buttons.

HUD pieces are drawn on screen at their pixel size. The buttons are drawn light
because the game tints them (pressed: blue; reset recommended: pulsing red).
Sizes fit the HUD row: the panel spans 144 px from a screen edge, the menu
button sits at x 400 with its touch area 16 px wider, the reset button at x 344.
"""

import math

import palette as pal
from canvas import Canvas, circle, fill_and_outline, gloss, linear_gradient, radial_gradient, \
    rounded_rect, save, set_rgb, star, vertical_gradient


def crosshair():
    c = Canvas(32, 32)
    ctx = c.ctx
    for width, colour, alpha in ((4.2, pal.INK, 0.8), (2.2, pal.CREAM, 1.0)):
        ctx.set_line_width(width)
        set_rgb(ctx, colour, alpha)
        circle(ctx, 16, 16, 10.5)
        ctx.stroke()
        for a in range(4):
            dx, dy = math.cos(a * math.pi / 2), math.sin(a * math.pi / 2)
            ctx.move_to(16 + dx * 6.5, 16 + dy * 6.5)
            ctx.line_to(16 + dx * 14.5, 16 + dy * 14.5)
            ctx.stroke()
    circle(ctx, 16, 16, 2.6)
    fill_and_outline(ctx, pal.RED, 1.2)
    return c


def laser():
    """A beam across the texture's width; the game stretches it along the aim."""
    c = Canvas(32, 8)
    ctx = c.ctx
    ctx.rectangle(0, 0, 32, 8)
    ctx.set_source(vertical_gradient(0, 8, [(0, pal.RED, 0), (0.3, pal.RED, 0.55), (0.5, pal.lighter(pal.RED, 0.7), 1),
                                            (0.7, pal.RED, 0.55), (1, pal.RED, 0)]))
    ctx.fill()
    return c


def hud_panel():
    """Symmetric so the same image serves both ends of the row, top or bottom."""
    c = Canvas(144, 36)
    ctx = c.ctx
    rounded_rect(ctx, 1.5, 1.5, 141, 33, 12)
    ctx.set_source(vertical_gradient(0, 36, [(0, pal.INK, 0.55), (0.5, pal.INK, 0.42), (1, pal.INK, 0.55)]))
    ctx.fill_preserve()
    set_rgb(ctx, pal.CREAM, 0.45)
    ctx.set_line_width(1.5)
    ctx.stroke()
    return c


def hud_ragdoll_icon():
    """Score icon: a little ragdoll, for the count of ragdolls fired."""
    c = Canvas(24, 24)
    ctx = c.ctx
    ctx.set_line_width(3.4)
    set_rgb(ctx, pal.INK)
    limbs = [((9.5, 11), (5, 15)), ((14.5, 11), (19, 15)), ((10.5, 17), (8, 22)), ((13.5, 17), (16, 22))]
    for width, colour in ((4.6, pal.INK), (2.6, pal.SUIT)):
        ctx.set_line_width(width)
        set_rgb(ctx, colour)
        for a, b in limbs:
            ctx.move_to(*a)
            ctx.line_to(*b)
            ctx.stroke()
    rounded_rect(ctx, 8.5, 9, 7, 10, 2.5)
    fill_and_outline(ctx, pal.SUIT, 1.3)
    circle(ctx, 12, 5.6, 4.2)
    fill_and_outline(ctx, pal.SKIN, 1.3)
    return c


def hud_best_icon():
    c = Canvas(24, 24)
    ctx = c.ctx
    star(ctx, 12, 12.8, 10.6, 4.6)
    fill_and_outline(ctx, radial_gradient(10, 9, 11, [(0, pal.lighter(pal.GOLD, 0.4)), (1, pal.GOLD_DARK)]), 1.5)
    gloss(ctx, 7, 5, 8, 6, 0.5)
    return c


def light_button(ctx, x, y, w, h, r):
    rounded_rect(ctx, x, y, w, h, r)
    fill_and_outline(ctx, vertical_gradient(y, y + h, [(0, pal.WHITE), (0.55, pal.CREAM), (1, pal.SAND)]), 1.6)
    gloss(ctx, x + w * 0.15, y + 1.5, w * 0.7, h * 0.35, 0.6)


def menu_button():
    c = Canvas(64, 32)
    ctx = c.ctx
    light_button(ctx, 1.5, 2.5, 61, 27, 11)
    set_rgb(ctx, pal.INK, 0.9)
    ctx.set_line_width(2.8)
    for y in (10.5, 16, 21.5):
        ctx.move_to(22, y)
        ctx.line_to(42, y)
        ctx.stroke()
    return c


def reset_icon():
    c = Canvas(32, 32)
    ctx = c.ctx
    circle(ctx, 16, 16, 14.2)
    fill_and_outline(ctx, vertical_gradient(2, 30, [(0, pal.WHITE), (0.55, pal.CREAM), (1, pal.SAND)]), 1.6)
    gloss(ctx, 7, 3.5, 18, 9, 0.6)
    # A circular arrow: an arc with its head at the top, pointing on round.
    ctx.set_line_width(3.0)
    set_rgb(ctx, pal.INK, 0.9)
    end_angle = 1.42 * math.pi
    ctx.arc(16, 16.5, 7.5, -0.2 * math.pi, end_angle)
    ctx.stroke()
    tip_x, tip_y = 16 + 7.5 * math.cos(end_angle), 16.5 + 7.5 * math.sin(end_angle)
    dx, dy = -math.sin(end_angle), math.cos(end_angle)  # direction of travel
    nx, ny = math.cos(end_angle), math.sin(end_angle)   # outward
    ctx.move_to(tip_x + dx * 5.0, tip_y + dy * 5.0)
    ctx.line_to(tip_x - dx * 1.0 + nx * 4.6, tip_y - dy * 1.0 + ny * 4.6)
    ctx.line_to(tip_x - dx * 1.0 - nx * 4.6, tip_y - dy * 1.0 - ny * 4.6)
    ctx.close_path()
    ctx.fill()
    return c


def generate(out):
    save(crosshair(), out, "crosshair", "aiming crosshair where the finger is (and the faint previous one)")
    save(laser(), out, "laser", "laser sight beam from the active cannon to the crosshair, stretched along the aim")
    save(hud_panel(), out, "New_Hud", "translucent panel behind the score side and the button side of the HUD row")
    save(hud_ragdoll_icon(), out, "Hud_RD", "HUD icon before the number of ragdolls fired")
    save(hud_best_icon(), out, "Hud_Best", "HUD icon before the best score of the level")
    save(menu_button(), out, "Menu_btn", "HUD menu button (opens the pause menu)")
    save(reset_icon(), out, "Reset_icn", "HUD reset button (restarts the level; pulses red when a reset is recommended)")
