"""The pictures of the posting dialogs: the Twitter dialog's bird badge, close button, speech-bubble tail
and its Post and Cancel plates, and the Facebook dialogs' close button, button plates and story badge.

The dialogs frame outside services inside the game, so their panels keep the services' own blues (drawn
by the game); the pictures here stay in the game's palette, outlines and gloss. Plates are stretched by
the game with a 10-point left cap and a 17-point top cap. They are written into the dialogs' bundles
(data/Twitter.bundle/images, data/Facebook.bundle/images) rather than img/.
"""

import math

import palette as pal
from canvas import Canvas, circle, fill_and_outline, gloss, rounded_rect, save, set_rgb, vertical_gradient

TWITTER = "../Twitter.bundle/images/"
FACEBOOK = "../Facebook.bundle/images/"


def badge(size, top, bottom):
    c = Canvas(size, size)
    ctx = c.ctx
    r = size / 2.0 - 2
    cx = cy = size / 2.0
    circle(ctx, cx + 0.6, cy + 1.2, r)
    set_rgb(ctx, pal.INK, 0.3)
    ctx.fill()
    circle(ctx, cx, cy, r)
    fill_and_outline(ctx, vertical_gradient(cy - r, cy + r, [(0, top), (1, bottom)]), 1.3)
    return c, ctx, cx, cy, r


def bird_badge(size=24):
    c, ctx, cx, cy, r = badge(size, pal.SKY, pal.SKY_DEEP)
    s = r / 10.0
    # A plump little bird facing right: body, head, wing, beak and eye.
    ctx.save()
    ctx.translate(cx - 0.5 * s, cy + 0.8 * s)
    ctx.scale(1.0, 0.82)
    circle(ctx, 0, 0, 5.2 * s)
    ctx.restore()
    circle(ctx, cx + 2.6 * s, cy - 3.0 * s, 3.2 * s)
    set_rgb(ctx, pal.CREAM)
    ctx.fill()
    ctx.move_to(cx + 5.3 * s, cy - 3.4 * s)
    ctx.line_to(cx + 8.0 * s, cy - 2.4 * s)
    ctx.line_to(cx + 5.1 * s, cy - 1.6 * s)
    ctx.close_path()
    set_rgb(ctx, pal.GOLD)
    ctx.fill()
    ctx.move_to(cx - 4.5 * s, cy + 0.2 * s)
    ctx.curve_to(cx - 2.0 * s, cy - 2.8 * s, cx + 1.5 * s, cy - 0.5 * s, cx + 0.5 * s, cy + 2.2 * s)
    ctx.close_path()
    set_rgb(ctx, pal.SKY_DEEP)
    ctx.fill()
    circle(ctx, cx + 3.4 * s, cy - 3.6 * s, 0.8 * s)
    set_rgb(ctx, pal.INK)
    ctx.fill()
    gloss(ctx, cx - r * 0.7, cy - r * 0.95, r * 1.4, r * 0.7, 0.35)
    return c


def close_button(size=24):
    c, ctx, cx, cy, r = badge(size, pal.mix(pal.INK_SOFT, pal.METAL_DARK, 0.5), pal.INK)
    arm = r * 0.45
    ctx.set_line_width(max(2.0, r * 0.26))
    ctx.set_line_cap(1)  # round
    ctx.move_to(cx - arm, cy - arm)
    ctx.line_to(cx + arm, cy + arm)
    ctx.move_to(cx + arm, cy - arm)
    ctx.line_to(cx - arm, cy + arm)
    set_rgb(ctx, pal.CREAM)
    ctx.stroke()
    gloss(ctx, cx - r * 0.7, cy - r * 0.95, r * 1.4, r * 0.7, 0.3)
    return c


def bubble_tail(w=30, h=18):
    """Hangs under the white text box: white like it, with a soft outline on its slanted sides."""
    c = Canvas(w, h)
    ctx = c.ctx
    ctx.move_to(2, 0)
    ctx.line_to(w - 2, 0)
    ctx.curve_to(w - 8, h * 0.45, w - 4, h * 0.8, w - 1, h - 1)
    ctx.curve_to(w * 0.45, h - 2, 8, h * 0.5, 2, 0)
    ctx.close_path()
    set_rgb(ctx, pal.WHITE)
    ctx.fill()
    return c


def plate(top, bottom, w=40, h=36):
    c = Canvas(w, h)
    ctx = c.ctx
    rounded_rect(ctx, 2, 2, w - 4, h - 5, 9)
    fill_and_outline(ctx, vertical_gradient(2, h - 3, [(0, top), (1, bottom)]), 1.6)
    gloss(ctx, 5, 3, w - 10, (h - 5) * 0.45, 0.35)
    return c


def story_badge(size=64):
    """The game's badge in the story card: a ragdoll's head on a gold medal."""
    c, ctx, cx, cy, r = badge(size, pal.GOLD, pal.GOLD_DARK)
    circle(ctx, cx, cy, r - 5)
    fill_and_outline(ctx, vertical_gradient(cy - r, cy + r, [(0, pal.SUIT_LIGHT), (1, pal.SUIT_DARK)]), 1.0)
    head = r * 0.5
    circle(ctx, cx, cy + 2, head)
    fill_and_outline(ctx, pal.SKIN, 1.4)
    for dx in (-0.38, 0.38):
        ctx.set_line_width(1.6)
        ex, ey, e = cx + dx * head, cy - 0.1 * head + 2, head * 0.16
        ctx.move_to(ex - e, ey - e)
        ctx.line_to(ex + e, ey + e)
        ctx.move_to(ex + e, ey - e)
        ctx.line_to(ex - e, ey + e)
        set_rgb(ctx, pal.INK)
        ctx.stroke()
    ctx.arc(cx, cy + 2 + head * 0.35, head * 0.28, 0.15 * math.pi, 0.85 * math.pi)
    ctx.set_line_width(1.4)
    set_rgb(ctx, pal.INK)
    ctx.stroke()
    gloss(ctx, cx - r * 0.7, cy - r * 0.95, r * 1.4, r * 0.7, 0.3)
    return c


def generate(out):
    save(bird_badge(), out, TWITTER + "twitter_icon", "the Twitter dialog's title-bar badge")
    save(close_button(), out, TWITTER + "close", "the Twitter dialog's close button")
    save(bubble_tail(), out, TWITTER + "speech_bubble_bottom", "tail under the tweet composer's text box")
    save(plate(pal.GRASS, pal.GRASS_DARK), out, TWITTER + "green_button", "Post plate, caps 10 × 17")
    save(plate(pal.RED, pal.RED_DARK), out, TWITTER + "red_button", "Cancel plate, caps 10 × 17")
    save(close_button(), out, FACEBOOK + "close", "the Facebook dialogs' close button")
    save(plate(pal.SKY_DEEP, pal.mix(pal.SKY_DEEP, pal.INK, 0.35)), out, FACEBOOK + "blue_button",
         "Log In and Publish plate, caps 10 × 17")
    save(plate(pal.METAL_LIGHT, pal.METAL), out, FACEBOOK + "grey_button", "Skip plate, caps 10 × 17")
    save(story_badge(), out, FACEBOOK + "story_icon", "the game's badge in the Facebook story card")
