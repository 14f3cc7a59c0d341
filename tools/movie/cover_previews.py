#!/usr/bin/python3
"""Makes the game library's previews of the games that have no story preview of their own
(data/VantrelLibrary.bundle/video/<game>.m4v): 6 silent seconds at 480 × 320 each, played by the
library's Video Preview button. Cannon Circus has its own, told scene by scene (library_preview.py).

Usage: tools/movie/cover_previews.py [--frames DIR] [--manifest FILE]

Each preview shows the game's cover (tools/art/library.py draws it) hanging on a stage of its own
colour: the cover swings in, the camera drifts closer while sparks rise, the title plate drops in and
the picture fades to white, as the Cannon Circus preview ends. Encoded like that one (H.264, 24 frames
a second, index first, one encoder thread, bit-exact flags): deterministic and small.
"""

import math
import os
import subprocess
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "art"))

import cairo  # noqa: E402

import library  # noqa: E402
import palette as pal  # noqa: E402
from canvas import fill_and_outline, gloss, rounded_rect, set_rgb, star, vertical_gradient  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT_DIR = os.path.join(ROOT, "data", "VantrelLibrary.bundle", "video")
W, H = 480, 320
FPS = 24
SECONDS = 6
SWING = 1.2   # seconds the cover takes to swing in
TITLE = 3.0
FADE = 5.2

# file name, title, cover drawing, stage colours (top, bottom)
GAMES = [
    ("orbit_gardener", "ORBIT GARDENER", library.orbit_gardener, (pal.INK, pal.PURPLE)),
    ("mole_mail", "MOLE MAIL", library.mole_mail, (pal.INK, pal.RED_DARK)),
    ("balloon_brigade", "BALLOON BRIGADE", library.balloon_brigade, (pal.SKY_DEEP, pal.TEAL_DARK)),
    ("tidepool_tactics", "TIDEPOOL TACTICS", library.tidepool_tactics, (pal.INK, pal.BLUEPRINT)),
    ("clockwork_keep", "CLOCKWORK KEEP", library.clockwork_keep, (pal.INK, pal.BRASS_DARK)),
]


def ease(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def cover_surface(draw):
    """The cover at two pixels per point, drawn once and reused for every frame."""
    library.SCALE = 2
    return draw().surface


def stage(ctx, colours, t):
    ctx.rectangle(0, 0, W, H)
    ctx.set_source(vertical_gradient(0, H, [(0, colours[0]), (1, colours[1])]))
    ctx.fill()
    # A soft spotlight behind the cover.
    glow = cairo.RadialGradient(W / 2, H / 2 + 10, 20, W / 2, H / 2 + 10, 220)
    glow.add_color_stop_rgba(0, 1, 0.95, 0.8, 0.28 + 0.04 * math.sin(t * 2.1))
    glow.add_color_stop_rgba(1, 1, 0.95, 0.8, 0)
    ctx.rectangle(0, 0, W, H)
    ctx.set_source(glow)
    ctx.fill()
    # Sparks rising slowly, each on its own fixed path.
    for k in range(14):
        x = (k * 97 + 31) % W + 10 * math.sin(t * 1.3 + k)
        y = H - ((t * (18 + k % 5 * 6) + k * 53) % (H + 40)) + 20
        star(ctx, x, y, 3 + k % 3, 5)
        set_rgb(ctx, pal.GOLD, 0.55)
        ctx.fill()


def cover(ctx, image, t):
    swing = 1 - ease(t / SWING)
    zoom = 1.0 + 0.12 * ease((t - SWING) / (SECONDS - SWING))
    angle = 0.5 * swing * math.cos(t * 6) - 0.02 * math.sin(t * 1.7)
    size = 190 * zoom  # points; the cover image is 360 pixels
    ctx.save()
    ctx.translate(W / 2, H / 2 + 16 - 240 * swing)
    ctx.rotate(angle)
    rounded_rect(ctx, -size / 2 + 4, -size / 2 + 6, size, size, 6)
    set_rgb(ctx, pal.INK, 0.45)
    ctx.fill()
    ctx.scale(size / image.get_width(), size / image.get_height())
    ctx.set_source_surface(image, -image.get_width() / 2, -image.get_height() / 2)
    ctx.get_source().set_filter(cairo.FILTER_GOOD)
    ctx.paint()
    ctx.restore()


def title(ctx, text, t):
    if t < TITLE:
        return
    drop = 1 - ease((t - TITLE) / 0.6)
    cx, cy = W / 2, 40 - 100 * drop
    rounded_rect(ctx, cx - 170, cy - 24, 340, 48, 12)
    fill_and_outline(ctx, vertical_gradient(cy - 24, cy + 24, [(0, pal.BRASS), (1, pal.GOLD_DARK)]), 2.4)
    gloss(ctx, cx - 130, cy - 22, 200, 16, 0.3)
    ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(24 if len(text) < 15 else 21)
    ext = ctx.text_extents(text)
    ctx.move_to(cx - ext.x_advance / 2, cy + 9)
    ctx.text_path(text)
    set_rgb(ctx, pal.CREAM)
    ctx.fill_preserve()
    set_rgb(ctx, pal.INK)
    ctx.set_line_width(1.8)
    ctx.stroke()


def render(ctx, game, image, t):
    _, text, _, colours = game
    stage(ctx, colours, t)
    cover(ctx, image, t)
    title(ctx, text, t)
    if t > FADE:
        ctx.rectangle(0, 0, W, H)
        set_rgb(ctx, pal.WHITE, min(1.0, (t - FADE) / (SECONDS - FADE)))
        ctx.fill()


def encode(game, frames_dir):
    name = game[0]
    out = os.path.join(OUT_DIR, name + ".m4v")
    # One reference picture and no B-frames: the player's decoder holds two or three pictures.
    cmd = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
           "-f", "rawvideo", "-pix_fmt", "bgra", "-s", "%dx%d" % (W, H), "-r", str(FPS), "-i", "-",
           "-c:v", "libx264", "-preset", "slow", "-crf", "28", "-tune", "animation", "-profile:v", "main",
           "-pix_fmt", "yuv420p", "-threads", "1", "-g", str(FPS * 2), "-refs", "1", "-bf", "0", "-an",
           "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:v", "+bitexact",
           "-movflags", "+faststart", "-f", "mp4", out]
    encoder = subprocess.Popen(cmd, stdin=subprocess.PIPE)
    image = cover_surface(game[2])
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, W, H)
    ctx = cairo.Context(surface)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    look = {0.5, 2.0, 4.0}
    for f in range(FPS * SECONDS):
        t = f / FPS
        render(ctx, game, image, t)
        surface.flush()
        encoder.stdin.write(bytes(surface.get_data()))
        if frames_dir and any(abs(t - x) < 0.5 / FPS for x in look):
            surface.write_to_png(os.path.join(frames_dir, "%s_%04.2fs.png" % (name, t)))
    encoder.stdin.close()
    if encoder.wait() != 0:
        raise SystemExit("ffmpeg failed")
    print("cover_previews: %s (%d bytes)" % (out, os.path.getsize(out)))
    return out


def main(argv):
    frames_dir = None
    if "--frames" in argv:
        frames_dir = argv[argv.index("--frames") + 1]
        os.makedirs(frames_dir, exist_ok=True)
    os.makedirs(OUT_DIR, exist_ok=True)
    rows = []
    for game in GAMES:
        encode(game, frames_dir)
        rows.append("| VantrelLibrary.bundle/video/%s.m4v | %d s, %d×%d | game library: the preview of %s "
                    "(silent) |\n" % (game[0], SECONDS, W, H, game[1].title()))
    if "--manifest" in argv:
        with open(argv[argv.index("--manifest") + 1], "a") as f:
            f.writelines(rows)


if __name__ == "__main__":
    main(sys.argv[1:])
