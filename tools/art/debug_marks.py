"""Markers the game draws while a debug display is switched on: joint handles
and hinge bases, asleep ("locked") bodies, a fast ragdoll part's extra ghost
sphere, and untextured gravity regions. They are translucent and light so they
sit over any level without hiding it.
"""

import math

import palette as pal
from canvas import Canvas, circle, fill_and_outline, radial_gradient, rounded_rect, save, set_rgb


def joint_handle():
    c = Canvas(16, 16)
    ctx = c.ctx
    circle(ctx, 8, 8, 6.3)
    fill_and_outline(ctx, pal.WHITE, 1.6, ink_alpha=0.85)
    circle(ctx, 8, 8, 2.2)
    set_rgb(ctx, pal.INK, 0.85)
    ctx.fill()
    return c


def joint_base():
    """A bolt head: also the default size of a hinge's sprite."""
    c = Canvas(16, 16)
    ctx = c.ctx
    circle(ctx, 8, 8, 6.8)
    fill_and_outline(ctx, radial_gradient(6.5, 6, 8, [(0, pal.METAL_LIGHT), (1, pal.METAL_DARK)]), 1.4)
    ctx.set_line_width(1.8)
    set_rgb(ctx, pal.METAL_DEEP)
    ctx.move_to(4.6, 8)
    ctx.line_to(11.4, 8)
    ctx.move_to(8, 4.6)
    ctx.line_to(8, 11.4)
    ctx.stroke()
    return c


def locked_body():
    """Diagonal hatching, stretched over an asleep body's geom."""
    c = Canvas(32, 32)
    ctx = c.ctx
    ctx.rectangle(0, 0, 32, 32)
    set_rgb(ctx, pal.SKY_DEEP, 0.25)
    ctx.fill()
    ctx.set_line_width(3)
    set_rgb(ctx, pal.WHITE, 0.45)
    for k in range(-32, 64, 8):
        ctx.move_to(k, 32)
        ctx.line_to(k + 32, 0)
    ctx.stroke()
    ctx.rectangle(1, 1, 30, 30)
    ctx.set_line_width(2)
    set_rgb(ctx, pal.TEAL_DARK, 0.7)
    ctx.stroke()
    return c


def ghost_geom():
    c = Canvas(32, 32)
    ctx = c.ctx
    circle(ctx, 16, 16, 14.5)
    set_rgb(ctx, pal.SKY, 0.3)
    ctx.fill_preserve()
    ctx.set_dash([4, 3])
    ctx.set_line_width(2)
    set_rgb(ctx, pal.WHITE, 0.85)
    ctx.stroke()
    return c


def gravity_region():
    """Tiled chevrons pointing up the texture (the game turns them to the pull)."""
    c = Canvas(64, 64)
    ctx = c.ctx
    ctx.set_line_width(5)
    for y in (8, 40):
        for x in (16, 48):
            ctx.move_to(x - 10, y + 14)
            ctx.line_to(x, y + 4)
            ctx.line_to(x + 10, y + 14)
    set_rgb(ctx, pal.WHITE, 0.8)
    ctx.stroke()
    return c


def generate(out):
    save(joint_handle(), out, "joint", "debug view of joints: the handle of each joint")
    save(joint_base(), out, "joint_base",
         "debug view of joints: hinge and slider anchors; also the default size of a hinge sprite")
    save(locked_body(), out, "locked_body", "debug view: hatching over bodies that have come to rest")
    save(ghost_geom(), out, "ghost_geom", "debug view: the extra sphere a fast ragdoll part carries")
    save(gravity_region(), out, "gravity_region", "debug view of gravity regions without a texture (tiled, tinted)")
