"""The ragdoll's four part images.

Their pixel sizes are the parts' physical sizes (the game builds each part's box
from its image), chosen to fit the ragdoll's hinge layout: head centre 6.5 px
above the neck hinge, thighs and upper arms about 10 px, shins and forearms
about 8 px from hinge to tip, a torso reaching from the neck to the hips.
Image top is the part's +y end (towards the head).
"""

import palette as pal
from canvas import Canvas, circle, fill_and_outline, gloss, radial_gradient, rounded_rect, \
    linear_gradient, save, set_rgb

HEAD = (14, 14)
TORSO = (8, 16)
LIMB_BASE = (4, 10)
LIMB_TIP = (4, 8)


def head():
    c = Canvas(*HEAD)
    draw_head(c.ctx)
    return c


def draw_head(ctx):
    """The head in a 14 × 14 box at the origin (the end movie draws it larger)."""
    circle(ctx, 7, 7, 6.4)
    fill_and_outline(ctx, radial_gradient(7, 7, 7, [(0, pal.SKIN), (0.75, pal.SKIN), (1, pal.SKIN_SHADE)],
                                          fx=5.5, fy=5.0), 1.1)
    # Hair: the top of the head, inside the outline, with a wavy fringe.
    ctx.save()
    circle(ctx, 7, 7, 5.9)
    ctx.clip()
    ctx.move_to(0, 0)
    ctx.line_to(14, 0)
    ctx.line_to(14, 5.2)
    ctx.curve_to(11.5, 3.6, 10.0, 5.4, 8.4, 4.2)
    ctx.curve_to(7.0, 5.4, 5.0, 3.6, 3.2, 5.0)
    ctx.line_to(0, 5.6)
    ctx.close_path()
    set_rgb(ctx, pal.EARTH_DARK)
    ctx.fill()
    ctx.restore()
    set_rgb(ctx, pal.INK)
    circle(ctx, 5.0, 7.2, 0.95)
    circle(ctx, 9.0, 7.2, 0.95)
    ctx.fill()
    ctx.set_line_width(0.8)
    ctx.move_to(5.0, 9.6)
    ctx.curve_to(6.2, 10.8, 7.8, 10.8, 9.0, 9.6)
    set_rgb(ctx, pal.INK, 0.8)
    ctx.stroke()


def torso():
    c = Canvas(*TORSO)
    draw_torso(c.ctx)
    return c


def draw_torso(ctx):
    """The torso in an 8 × 16 box at the origin, neck end at the top."""
    rounded_rect(ctx, 0.6, 0.6, 6.8, 14.8, 2.6)
    fill_and_outline(ctx, linear_gradient(0, 0, 8, 0, [(0, pal.SUIT_LIGHT), (0.6, pal.SUIT), (1, pal.SUIT_DARK)]), 1.0)
    # Cream chest panel and a belt: the torso stays readable when it spins.
    rounded_rect(ctx, 2.6, 2.0, 2.8, 6.5, 1.2)
    set_rgb(ctx, pal.CREAM, 0.9)
    ctx.fill()
    ctx.rectangle(1.0, 10.2, 6.0, 1.4)
    set_rgb(ctx, pal.INK, 0.75)
    ctx.fill()


def limb(size, tip):
    c = Canvas(*size)
    draw_limb(c.ctx, size, tip)
    return c


def draw_limb(ctx, size, tip):
    """A limb in a box of `size` at the origin, joint end at the top, hand or foot at the bottom."""
    w, h = size
    # Limbs are only 4 px wide: a thinner, lighter outline keeps the suit colour visible.
    rounded_rect(ctx, 0.4, 0.4, w - 0.8, h - 0.8, 1.5)
    fill_and_outline(ctx, linear_gradient(0, 0, w, 0, [(0, pal.SUIT_LIGHT), (1, pal.SUIT)]), 0.7, ink_alpha=0.75)
    if tip:
        # Glove or boot at the far (bottom) end.
        rounded_rect(ctx, 0.4, h - 3.2, w - 0.8, 2.8, 1.3)
        fill_and_outline(ctx, pal.GLOVE, 0.6, ink_alpha=0.6)


def generate(out):
    save(head(), out, "RD_Head", "ragdoll head (its width is the head sphere's diameter)")
    save(torso(), out, "RD_Torso", "ragdoll torso (its size is the torso box)")
    save(limb(LIMB_BASE, False), out, "RD_limb_Base", "ragdoll upper arms and thighs")
    save(limb(LIMB_TIP, True), out, "RD_limb_Tip", "ragdoll forearms and shins, hand or foot at the bottom")
