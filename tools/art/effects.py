"""Animated effects and particles: the cannon's muzzle flash and activation
poof, the bomb explosion, the new-best firework, cannon smoke and the gravity
well's particles. Sheets are laid out left to right, top to bottom, with an
animation description beside them.
"""

import math
import random

import palette as pal
from canvas import Canvas, circle, radial_gradient, save, set_rgb, sheet, star


def _ease_out(t):
    return 1 - (1 - t) ** 2


def muzzle_flash_frame(t, rng):
    """Flash pointing along +x from the frame's left edge (the barrel's mouth)."""
    c = Canvas(64, 32)
    ctx = c.ctx
    grow = _ease_out(min(1.0, t * 2.2))
    fade = 1.0 if t < 0.45 else max(0.0, 1 - (t - 0.45) / 0.55)
    length = 12 + 46 * grow
    # Flame tongues fanning out from the mouth.
    for k in range(7):
        a = (k - 3) * 0.11 + rng.uniform(-0.03, 0.03)
        reach = length * (1.0 - abs(k - 3) * 0.16) * rng.uniform(0.9, 1.05)
        spread = 3.0 + 2.5 * grow
        ctx.move_to(2, 16 - spread * 0.6)
        ctx.curve_to(reach * 0.4, 16 + math.sin(a) * reach * 0.4 - spread,
                     reach * 0.8, 16 + math.sin(a) * reach * 0.8 - 1,
                     2 + reach * math.cos(a), 16 + math.sin(a) * reach)
        ctx.curve_to(reach * 0.8, 16 + math.sin(a) * reach * 0.8 + 1,
                     reach * 0.4, 16 + math.sin(a) * reach * 0.4 + spread,
                     2, 16 + spread * 0.6)
        ctx.close_path()
    ctx.set_source(radial_gradient(2, 16, length, [(0, pal.FIRE_CORE, fade), (0.35, pal.FIRE_YELLOW, fade),
                                                   (0.75, pal.FIRE_ORANGE, 0.9 * fade),
                                                   (1, pal.FIRE_RED, 0.0)]))
    ctx.fill()
    # Hot white core at the mouth.
    ctx.save()
    ctx.translate(6 + 6 * grow, 16)
    ctx.scale(1.8, 1.0)
    circle(ctx, 0, 0, 3 + 3 * grow)
    ctx.restore()
    ctx.set_source(radial_gradient(6 + 6 * grow, 16, 11, [(0, pal.WHITE, fade), (1, pal.FIRE_YELLOW, 0)]))
    ctx.fill()
    return c


def puff_blob(ctx, cx, cy, r, alpha, body=pal.CREAM, shade=pal.SAND, ink_alpha=0.5):
    """One round cartoon smoke ball with a soft outline and lit top."""
    circle(ctx, cx, cy, r)
    ctx.set_source(radial_gradient(cx, cy, r, [(0, body, alpha), (0.7, body, alpha), (1, shade, alpha)],
                                   fx=cx - r * 0.35, fy=cy - r * 0.4))
    ctx.fill_preserve()
    set_rgb(ctx, pal.INK_SOFT, ink_alpha * alpha)
    ctx.set_line_width(max(0.8, r * 0.12))
    ctx.stroke()


def poof_frame(t, rng):
    """A ring of smoke balls bursting out from the cannon and thinning away."""
    c = Canvas(64, 64)
    ctx = c.ctx
    spread = 7 + 18 * _ease_out(t)
    alpha = 1.0 if t < 0.5 else max(0.0, 1 - (t - 0.5) / 0.5)
    size = 9.0 * (1 - 0.5 * t)
    for k in range(8):
        a = k * math.pi / 4 + rng.uniform(-0.15, 0.15) + 0.3
        r = size * rng.uniform(0.8, 1.15)
        puff_blob(ctx, 32 + math.cos(a) * spread, 32 + math.sin(a) * spread, r, alpha)
    return c


def explosion_frame(t, rng):
    """Fireball that swells, burns from white-hot to red and thins into smoke.

    Outlines are stroked first and the blobs filled over them, so only the
    silhouette of the cloud keeps its soft dark edge.
    """
    c = Canvas(128, 128)
    ctx = c.ctx
    grow = _ease_out(min(1.0, t * 1.7))
    smoke = min(1.0, max(0.0, (t - 0.3) / 0.5))
    thin = max(0.0, (t - 0.55) / 0.45)
    layers = []
    for layer, (count, dist, size) in enumerate(((13, 30, 22), (9, 18, 17), (6, 8, 13))):
        blobs = []
        for k in range(count):
            a = 2 * math.pi * k / count + rng.uniform(-0.25, 0.25)
            d = (8 + dist * grow) * rng.uniform(0.55, 1.0)
            r = (6 + size * grow) * rng.uniform(0.75, 1.05) * (1 - 0.35 * thin)
            d += 5 * thin  # the cloud loosens as it fades
            blobs.append((64 + math.cos(a) * d, 64 + math.sin(a) * d, r))
        layers.append(blobs)
    outer = pal.mix(pal.mix(pal.FIRE_ORANGE, pal.FIRE_RED, min(1, t * 2)), pal.SMOKE, smoke)
    outer_edge = pal.mix(pal.FIRE_RED, pal.darker(pal.SMOKE, 0.25), smoke)
    middle = pal.mix(pal.mix(pal.FIRE_YELLOW, pal.FIRE_ORANGE, min(1, t * 2.2)), pal.lighter(pal.SMOKE, 0.15), smoke)
    core = pal.mix(pal.FIRE_CORE, pal.FIRE_YELLOW, min(1, t * 3))
    body_alpha = 1.0 - 0.75 * thin
    styles = [(outer, outer_edge, body_alpha), (middle, outer, body_alpha),
              (core, middle, max(0.0, 1 - t * 2.2))]
    # Each layer is drawn opaque into a group and laid down with its alpha,
    # so the overlaps of a thinning cloud do not show through.
    ctx.push_group()
    for x, y, r in layers[0]:
        circle(ctx, x, y, r + 1.2)
    set_rgb(ctx, pal.mix(pal.INK, outer_edge, 0.4))
    ctx.fill()
    for blobs, (body, edge, alpha) in zip(layers, styles):
        if alpha <= 0:
            continue
        ctx.push_group()
        for x, y, r in blobs:
            circle(ctx, x, y, r)
            ctx.set_source(radial_gradient(x, y, r, [(0, body), (0.7, body), (1, edge)],
                                           fx=x - r * 0.3, fy=y - r * 0.3))
            ctx.fill()
        ctx.pop_group_to_source()
        ctx.paint_with_alpha(min(1.0, alpha / body_alpha))
    ctx.pop_group_to_source()
    ctx.paint_with_alpha(body_alpha)
    # Flying sparks early on.
    if t < 0.5:
        for k in range(10):
            a = rng.uniform(0, 2 * math.pi)
            d = 24 + 36 * grow * rng.uniform(0.8, 1.0)
            set_rgb(ctx, pal.FIRE_CORE, 1 - t / 0.5)
            circle(ctx, 64 + math.cos(a) * d, 64 + math.sin(a) * d, 2.2)
            ctx.fill()
    return c


def firework_frame(t, rng):
    """Near-white sparks so the game's gold tint colours them."""
    c = Canvas(64, 64)
    ctx = c.ctx
    burst = _ease_out(t)
    fade = 1.0 if t < 0.55 else max(0.0, 1 - (t - 0.55) / 0.45)
    rays = 12
    for k in range(rays):
        a = 2 * math.pi * k / rays + 0.13
        r1 = 4 + 24 * burst
        r0 = max(2.0, r1 - 10 - 6 * (1 - t))
        ctx.set_line_width(2.2 - 1.2 * t)
        ctx.move_to(32 + math.cos(a) * r0, 32 + math.sin(a) * r0)
        ctx.line_to(32 + math.cos(a) * r1, 32 + math.sin(a) * r1)
        set_rgb(ctx, pal.CREAM, fade)
        ctx.stroke()
        circle(ctx, 32 + math.cos(a) * r1, 32 + math.sin(a) * r1, 2.4 - 1.2 * t)
        set_rgb(ctx, pal.WHITE, fade)
        ctx.fill()
    if t < 0.35:
        star(ctx, 32, 32, 12 * (1 - t / 0.35) + 2, 4, 5)
        set_rgb(ctx, pal.WHITE, 1 - t / 0.35)
        ctx.fill()
    for k in range(8):
        a = rng.uniform(0, 2 * math.pi)
        d = (6 + 20 * burst) * rng.uniform(0.4, 0.9)
        circle(ctx, 32 + math.cos(a) * d, 32 + math.sin(a) * d, 1.2)
        set_rgb(ctx, pal.WHITE, fade * 0.8)
        ctx.fill()
    return c


def frames(fn, count, seed):
    rng = random.Random(seed)
    return [fn(i / (count - 1), random.Random(rng.random())) for i in range(count)]


def smoke_puff():
    c = Canvas(64, 64)
    ctx = c.ctx
    rng = random.Random(7)
    for k in range(6):
        a = k * math.pi / 3 + rng.uniform(-0.3, 0.3)
        puff_blob(ctx, 32 + math.cos(a) * 9, 32 + math.sin(a) * 9, rng.uniform(10, 13), 0.85,
                  body=pal.mix(pal.CREAM, pal.METAL_LIGHT, 0.4), shade=pal.METAL, ink_alpha=0.25)
    puff_blob(ctx, 32, 31, 13, 0.9, body=pal.mix(pal.CREAM, pal.METAL_LIGHT, 0.3), shade=pal.METAL,
              ink_alpha=0.0)
    return c


def gravity_particle():
    c = Canvas(16, 16)
    circle(c.ctx, 8, 8, 7.5)
    c.ctx.set_source(radial_gradient(8, 8, 7.5, [(0, pal.WHITE, 1), (0.35, pal.WHITE, 0.9), (1, pal.WHITE, 0)]))
    c.ctx.fill()
    return c


def generate(out):
    save(sheet(frames(muzzle_flash_frame, 8, 11), 4), out, "Cannon_Shoot",
         "cannon muzzle flash played on every shot, drawn ahead of the barrel",
         {"anim_framecount": 8, "anim_size_columns": 4, "anim_framespeed": 30, "anim_loops": 0, "anim_smooth": 1})
    save(sheet(frames(poof_frame, 8, 12), 4), out, "CannonPoof_ss",
         "smoke poof around a cannon when it becomes the active one",
         {"anim_framecount": 8, "anim_size_columns": 4, "anim_framespeed": 20, "anim_loops": 0, "anim_smooth": 1})
    save(sheet(frames(explosion_frame, 8, 13), 4), out, "explosion",
         "bomb explosion, three turned layers of it per blast",
         {"anim_framecount": 8, "anim_size_columns": 4, "anim_framespeed": 20, "anim_loops": 0, "anim_smooth": 1})
    save(sheet(frames(firework_frame, 8, 14), 4), out, "FireWork_ss",
         "HUD firework over the best score when a level is beaten with a new best (tinted gold by the game)",
         {"anim_framecount": 8, "anim_size_columns": 4, "anim_framespeed": 10, "anim_loops": 0, "anim_smooth": 1})
    save(smoke_puff(), out, "Smoke_puff", "smoke puffs rising from the active cannon (point sprites, half its width)")
    save(gravity_particle(), out, "gravity_particle", "particles drifting into a gravity well (tinted per particle)")
