#!/usr/bin/python3
"""Makes the game library's preview of Cannon Circus, data/VantrelLibrary.bundle/video/cannon_circus.m4v:
8 silent seconds at 480 × 320 played by the library's Video Preview button.

Usage: tools/movie/library_preview.py [--frames DIR] [--manifest FILE]

Drawn with cairo in the style and palette of tools/art (the cover is tools/art/library.py's); encoded by
the ffmpeg command-line tool (H.264, 24 frames a second, index first). Deterministic: one encoder thread
and bit-exact flags. The story: under the big top the brass cannon tilts up, fires, and the performer
flies through the burning hoop into the net; the title drops in; a fade to white.
"""

import math
import os
import subprocess
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "art"))

import cairo  # noqa: E402

import palette as pal  # noqa: E402
from canvas import circle, fill_and_outline, gloss, rounded_rect, set_rgb, star, vertical_gradient  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT = os.path.join(ROOT, "data", "VantrelLibrary.bundle", "video", "cannon_circus.m4v")
W, H = 480, 320
FPS = 24
SECONDS = 8
CANNON = (92, 250)
FIRE = 2.0          # the shot
FLIGHT = 1.6        # seconds from the muzzle to the net
HOOP = (292, 120)
NET = (420, 236)
TITLE = 4.6
FADE = 7.2


def ease(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def tent(ctx, t):
    ctx.rectangle(0, 0, W, H)
    ctx.set_source(vertical_gradient(0, H, [(0, pal.RED_DARK), (1, pal.RED)]))
    ctx.fill()
    for k in range(14):
        ctx.move_to(W / 2, -30)
        ctx.line_to(k * 40 - 40, H)
        ctx.line_to(k * 40 - 20, H)
        ctx.close_path()
        set_rgb(ctx, pal.CREAM, 0.14)
        ctx.fill()
    # Spotlights sweeping slowly.
    for base, phase in ((140, 0.0), (340, 1.7)):
        a = 0.25 * math.sin(t * 0.9 + phase)
        ctx.save()
        ctx.translate(base, -10)
        ctx.rotate(a)
        ctx.move_to(0, 0)
        ctx.line_to(-60, H + 20)
        ctx.line_to(60, H + 20)
        ctx.close_path()
        ctx.restore()
        set_rgb(ctx, pal.FIRE_CORE, 0.10)
        ctx.fill()
    # The ring.
    ctx.rectangle(0, 270, W, 50)
    ctx.set_source(vertical_gradient(270, H, [(0, pal.SAND), (1, pal.WOOD)]))
    ctx.fill()
    ctx.rectangle(0, 268, W, 5)
    set_rgb(ctx, pal.INK, 0.7)
    ctx.fill()


def hoop(ctx, t):
    flicker = 0.5 + 0.5 * math.sin(t * 19)
    for width, colour, alpha in ((12, pal.FIRE_RED, 0.5), (8, pal.FIRE_ORANGE, 0.9), (3.5, pal.FIRE_YELLOW, 1.0)):
        ctx.save()
        ctx.translate(*HOOP)
        ctx.scale(0.5, 1)
        circle(ctx, 0, 0, 44 + flicker)
        ctx.restore()
        set_rgb(ctx, colour, alpha)
        ctx.set_line_width(width)
        ctx.stroke()
    ctx.rectangle(HOOP[0] - 3, HOOP[1] + 44, 6, 270 - HOOP[1] - 44)
    fill_and_outline(ctx, pal.METAL, 1.4)


def net(ctx):
    x, y = NET
    for px in (x - 50, x + 50):
        ctx.rectangle(px - 3, y, 6, 270 - y)
        fill_and_outline(ctx, pal.METAL_DARK, 1.4)
    ctx.move_to(x - 52, y)
    ctx.curve_to(x - 20, y + 26, x + 20, y + 26, x + 52, y)
    set_rgb(ctx, pal.CREAM)
    ctx.set_line_width(3)
    ctx.stroke()
    for k in range(-4, 5):
        ctx.move_to(x + k * 11, y + 2)
        ctx.line_to(x + k * 9, y + 20 - abs(k) * 2)
        set_rgb(ctx, pal.CREAM, 0.7)
        ctx.set_line_width(1)
        ctx.stroke()


def cannon_angle(t):
    return -0.25 - 0.45 * ease(t / 1.6)


def cannon(ctx, t):
    x, y = CANNON
    recoil = 8 * math.exp(-(t - FIRE) * 8) if t >= FIRE else 0.0
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(cannon_angle(t))
    ctx.translate(-recoil, 0)
    rounded_rect(ctx, -20, -22, 110, 44, 14)
    fill_and_outline(ctx, vertical_gradient(-22, 22, [(0, pal.BRASS), (1, pal.BRASS_DARK)]), 2.4)
    for bx in (6, 40, 76):
        ctx.rectangle(bx, -22, 7, 44)
        set_rgb(ctx, pal.GOLD_DARK)
        ctx.fill()
    gloss(ctx, -6, -20, 80, 14, 0.35)
    ctx.restore()
    circle(ctx, x - 6, y + 14, 20)
    fill_and_outline(ctx, vertical_gradient(y - 6, y + 34, [(0, pal.WOOD_LIGHT), (1, pal.WOOD_DARK)]), 2.2)
    circle(ctx, x - 6, y + 14, 5)
    fill_and_outline(ctx, pal.METAL, 1.2)


def muzzle():
    a = cannon_angle(FIRE)
    return CANNON[0] + 100 * math.cos(a), CANNON[1] + 100 * math.sin(a)


def flight(s):
    """The performer's place at s (0 at the muzzle, 1 in the net): a parabola through the hoop."""
    (x0, y0), (x2, y2) = muzzle(), (NET[0], NET[1] + 10)
    x = x0 + (x2 - x0) * s
    # y = a s² + b s + c through the muzzle, the hoop's middle (at its x) and the net.
    s1 = (HOOP[0] - x0) / (x2 - x0)
    y1 = HOOP[1]
    c = y0
    a = ((y2 - c) - (y1 - c) / s1) / (1 - s1)
    b = (y1 - c - a * s1 * s1) / s1
    return x, a * s * s + b * s + c


def performer(ctx, x, y, angle):
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(angle)
    for dy in (-7, 7):
        rounded_rect(ctx, -34, dy - 4, 24, 8, 4)
        fill_and_outline(ctx, pal.SUIT_DARK, 1.4)
        rounded_rect(ctx, 4, dy * 1.5 - 4, 20, 8, 4)
        fill_and_outline(ctx, pal.SUIT_LIGHT, 1.4)
    rounded_rect(ctx, -16, -10, 32, 20, 8)
    fill_and_outline(ctx, pal.SUIT, 2)
    circle(ctx, 25, 0, 11)
    fill_and_outline(ctx, pal.SKIN, 1.8)
    circle(ctx, 29, -3, 1.8)
    set_rgb(ctx, pal.INK)
    ctx.fill()
    ctx.restore()


def smoke(ctx, t):
    if t < FIRE or t > FIRE + 1.6:
        return
    age = t - FIRE
    mx, my = muzzle()
    a = cannon_angle(FIRE)
    if age < 0.15:
        star(ctx, mx, my, 26 * (1 - age / 0.15) + 8, 10, points=8)
        fill_and_outline(ctx, pal.FIRE_YELLOW, 1.2)
    for k in range(5):
        d = 12 + k * 14 + age * 30
        r = (6 + k * 2) * (0.6 + age)
        circle(ctx, mx + d * math.cos(a) * 0.4, my + d * math.sin(a) * 0.4 - age * 20, r)
        set_rgb(ctx, pal.SMOKE, max(0.0, 0.45 - age * 0.28))
        ctx.fill()


def title(ctx, t):
    if t < TITLE:
        return
    drop = 1 - ease((t - TITLE) / 0.6)
    cx, cy = W / 2, 70 - 120 * drop
    rounded_rect(ctx, cx - 165, cy - 32, 330, 64, 14)
    fill_and_outline(ctx, vertical_gradient(cy - 32, cy + 32, [(0, pal.BRASS), (1, pal.GOLD_DARK)]), 2.6)
    gloss(ctx, cx - 130, cy - 30, 200, 20, 0.3)
    ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(30)
    ext = ctx.text_extents("CANNON CIRCUS")
    ctx.move_to(cx - ext.x_advance / 2, cy + 12)
    ctx.text_path("CANNON CIRCUS")
    set_rgb(ctx, pal.CREAM)
    ctx.fill_preserve()
    set_rgb(ctx, pal.INK)
    ctx.set_line_width(2)
    ctx.stroke()
    for sx in (-190, 190):
        star(ctx, cx + sx, cy, 14, 6)
        fill_and_outline(ctx, pal.GOLD, 1.4)


def render(ctx, t):
    tent(ctx, t)
    hoop(ctx, t)
    net(ctx)
    smoke(ctx, t)
    s = (t - FIRE) / FLIGHT
    if s < 0:
        pass  # still in the barrel
    elif s <= 1:
        x, y = flight(s)
        x2, y2 = flight(min(1.0, s + 0.01))
        performer(ctx, x, y, math.atan2(y2 - y, x2 - x) + s * 2 * math.pi)
    else:
        bounce = 6 * math.exp(-(t - FIRE - FLIGHT) * 3) * math.cos((t - FIRE - FLIGHT) * 12)
        performer(ctx, NET[0], NET[1] + 8 - bounce, 0.0)
    cannon(ctx, t)
    title(ctx, t)
    if t > FADE:
        ctx.rectangle(0, 0, W, H)
        set_rgb(ctx, pal.WHITE, min(1.0, (t - FADE) / (SECONDS - FADE)))
        ctx.fill()


def main(argv):
    frames_dir = None
    if "--frames" in argv:
        frames_dir = argv[argv.index("--frames") + 1]
        os.makedirs(frames_dir, exist_ok=True)
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    # One reference picture and no B-frames: the player's decoder holds two or three pictures.
    cmd = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
           "-f", "rawvideo", "-pix_fmt", "bgra", "-s", "%dx%d" % (W, H), "-r", str(FPS), "-i", "-",
           "-c:v", "libx264", "-preset", "slow", "-crf", "26", "-tune", "animation", "-profile:v", "main",
           "-pix_fmt", "yuv420p", "-threads", "1", "-g", str(FPS * 2), "-refs", "1", "-bf", "0", "-an",
           "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:v", "+bitexact",
           "-movflags", "+faststart", "-f", "mp4", OUT]
    encoder = subprocess.Popen(cmd, stdin=subprocess.PIPE)
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, W, H)
    ctx = cairo.Context(surface)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    look = {1.0, 2.05, 2.8, 3.9, 5.5}
    for f in range(FPS * SECONDS):
        t = f / FPS
        render(ctx, t)
        surface.flush()
        encoder.stdin.write(bytes(surface.get_data()))
        if frames_dir and any(abs(t - x) < 0.5 / FPS for x in look):
            surface.write_to_png(os.path.join(frames_dir, "cannon_circus_%04.2fs.png" % t))
    encoder.stdin.close()
    if encoder.wait() != 0:
        raise SystemExit("ffmpeg failed")
    if "--manifest" in argv:
        with open(argv[argv.index("--manifest") + 1], "a") as f:
            f.write("| VantrelLibrary.bundle/video/cannon_circus.m4v | %d s, %d×%d | game library: the preview of "
                    "Cannon Circus (silent) |\n" % (SECONDS, W, H))
    print("library_preview: %s (%d bytes)" % (OUT, os.path.getsize(OUT)))


if __name__ == "__main__":
    main(sys.argv[1:])
