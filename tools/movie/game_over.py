#!/usr/bin/python3
"""Makes the end movie, data/GameOver.m4v: 20 seconds at 480 × 320 that play when the last room is
complete, before the playable credits.

Usage: tools/movie/game_over.py [--frames DIR] [--manifest FILE]

Every picture is drawn here with cairo, from the same drawing code and palette as the game's images
(the ragdoll's parts, the cannon, the ground, the night sky, the muzzle flash, smoke and fireworks of
tools/art), and the sound is the main theme's tune from tools/sound's sequencer with the game's own
cannon, cries and cheer mixed in. The ffmpeg command-line tool encodes the frames (H.264, 24 frames a
second) and the sound (MP3) into an mp4 file with its index first. Deterministic: the same code gives
the same bytes (fixed seeds, one encoder thread, bit-exact flags).

--frames DIR also saves a few frames as PNG files there, to look at.

The story: the sky over the workshop at night; a plaque drops in ("ALL ROOMS COMPLETE!"); the cannon
fires six ragdolls one after another, each crying out, spinning over the field and landing on its feet
in a row as fireworks burst; the plaque turns into the title and the ragdolls jump for joy; "THANK YOU
FOR PLAYING!"; a fade to black, and the credits (playable levels) follow.
"""

import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
# The art folder goes first: both folders have an "effects" module, and the pictures want art's.
sys.path.insert(0, os.path.join(HERE, "..", "sound"))
sys.path.insert(0, os.path.join(HERE, "..", "art"))

import cairo  # noqa: E402

import backgrounds  # noqa: E402
import effects  # noqa: E402
import music  # noqa: E402
import palette as pal  # noqa: E402
import props  # noqa: E402
import ragdoll  # noqa: E402
from canvas import circle, fill_and_outline, gloss, rounded_rect, set_rgb, star, vertical_gradient  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
DATA = os.path.join(ROOT, "data")
OUT = os.path.join(DATA, "GameOver.m4v")

W, H = 480, 320
FPS = 24
SECONDS = 20
GROUND_TOP = 262            # y of the grass line (screen pixels, y down)
RAGDOLL_SCALE = 2.0         # the ragdoll's parts at twice their game size
CANNON_AT = (74, 226)       # the barrel's pivot
CANNON_ANGLE = -0.72        # radians (y down: up and to the right)
CANNON_SCALE = 1.6
SHOTS = [3.0 + 1.15 * i for i in range(6)]
FLIGHT = 1.5                # seconds from the muzzle to the ground
SLOTS = [196 + 50 * i for i in range(6)]   # where each ragdoll lands (x of its hips)
CELEBRATE = 10.6            # the plaque turns into the title, the ragdolls jump
THANKS = 14.5
FADE_OUT = 18.6


def ease_out(t):
    t = max(0.0, min(1.0, t))
    return 1 - (1 - t) ** 3


def back_out(t):
    """Overshoots a little and settles: for things that drop in."""
    t = max(0.0, min(1.0, t))
    s = 1.70158
    t -= 1
    return t * t * ((s + 1) * t + s) + 1


# ---------------------------------------------------------------- the scene's pieces

class Props:
    """Images made once and drawn every frame."""

    def __init__(self):
        self.night = backgrounds.night().surface
        self.ground = props.ground().surface
        self.cannon = props.cannon(True).surface
        self.base = props.cannon_base().surface
        rng = random.Random(61)
        self.flash = [effects.muzzle_flash_frame(i / 7.0, random.Random(rng.random())).surface for i in range(8)]
        self.firework = [effects.firework_frame(i / 11.0, random.Random(rng.random())).surface for i in range(12)]


def paint_surface(ctx, surface, x, y, scale=1.0, angle=0.0, alpha=1.0, centre=None):
    """Draws an image with its centre (or the given point of it) at (x, y), scaled and turned."""
    w, h = surface.get_width(), surface.get_height()
    cx, cy = centre if centre else (w / 2.0, h / 2.0)
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(angle)
    ctx.scale(scale, scale)
    ctx.translate(-cx, -cy)
    ctx.set_source_surface(surface, 0, 0)
    ctx.get_source().set_filter(cairo.FILTER_GOOD)
    ctx.paint_with_alpha(alpha)
    ctx.restore()


def draw_sky(ctx, p, t):
    ctx.save()
    pattern = cairo.SurfacePattern(p.night)
    pattern.set_extend(cairo.EXTEND_REPEAT)
    # The sky drifts down slowly, as if the view were rising.
    m = cairo.Matrix()
    m.translate(40 + t * 1.5, 180 - t * 4.0)
    pattern.set_matrix(m)
    ctx.set_source(pattern)
    ctx.paint()
    # A warm glow on the horizon, where the workshop's lights are.
    ctx.rectangle(0, 120, W, GROUND_TOP - 120)
    ctx.set_source(vertical_gradient(120, GROUND_TOP, [(0, pal.GOLD, 0.0), (1, pal.FIRE_ORANGE, 0.28)]))
    ctx.fill()
    ctx.restore()


def draw_ground(ctx, p):
    ctx.save()
    pattern = cairo.SurfacePattern(p.ground)
    pattern.set_extend(cairo.EXTEND_REPEAT)
    m = cairo.Matrix()
    m.translate(0, -GROUND_TOP + 4)
    pattern.set_matrix(m)
    ctx.rectangle(0, GROUND_TOP - 4, W, H - GROUND_TOP + 4)
    ctx.set_source(pattern)
    ctx.fill()
    ctx.restore()


def draw_cannon(ctx, p, t):
    recoil = 0.0
    for s in SHOTS:
        if s <= t < s + 0.35:
            recoil = 7.0 * (1 - (t - s) / 0.35)
    bx, by = CANNON_AT
    paint_surface(ctx, p.base, bx, by + 22 * CANNON_SCALE * 0.75, CANNON_SCALE)
    dx, dy = math.cos(CANNON_ANGLE), math.sin(CANNON_ANGLE)
    paint_surface(ctx, p.cannon, bx - dx * recoil, by - dy * recoil, CANNON_SCALE, CANNON_ANGLE)


def muzzle():
    """The mouth of the barrel, where ragdolls and the flash come out."""
    reach = 30 * CANNON_SCALE
    return CANNON_AT[0] + math.cos(CANNON_ANGLE) * reach, CANNON_AT[1] + math.sin(CANNON_ANGLE) * reach


def draw_flash_and_smoke(ctx, p, t):
    mx, my = muzzle()
    for s in SHOTS:
        age = t - s
        if 0 <= age < 0.3:
            frame = p.flash[min(7, int(age / 0.3 * 8))]
            paint_surface(ctx, frame, mx, my, CANNON_SCALE, CANNON_ANGLE, centre=(0, 16))
        if 0 <= age < 1.6:
            rng = random.Random(int(s * 100))
            for k in range(5):
                life = age - k * 0.06
                if life < 0:
                    continue
                drift = ease_out(life / 1.6)
                x = mx + rng.uniform(-8, 8) + 30 * drift * rng.uniform(0.2, 1.0)
                y = my - 8 - 50 * drift * rng.uniform(0.6, 1.0)
                alpha = max(0.0, 0.85 * (1 - life / 1.6))
                effects.puff_blob(ctx, x, y, 6 + 10 * drift, alpha,
                                  body=pal.mix(pal.CREAM, pal.METAL_LIGHT, 0.4), shade=pal.METAL, ink_alpha=0.3)


def draw_fireworks(ctx, p, t):
    colours = [pal.GOLD, pal.RED, pal.TEAL, pal.VIOLET_GLOW, pal.FIRE_YELLOW, pal.SKY]
    rng = random.Random(71)
    bursts = [(s + 0.7, rng.uniform(150, 440), rng.uniform(100, 170), colours[i % len(colours)])
              for i, s in enumerate(SHOTS)]
    bursts += [(CELEBRATE + 0.5 * k + rng.uniform(0, 0.3), rng.uniform(40, 440), rng.uniform(90, 180),
                colours[(k + 2) % len(colours)]) for k in range(14)]
    for start, x, y, colour in bursts:
        age = t - start
        if 0 <= age < 1.0:
            frame = p.firework[min(11, int(age * 12))]
            ctx.save()
            ctx.translate(x, y)
            ctx.scale(1.8, 1.8)
            set_rgb(ctx, colour)
            ctx.mask_surface(frame, -32, -32)
            ctx.restore()


def band(ctx, cx, baseline, size, text, alpha=1.0):
    """A dark rounded band behind a line of lettering (as `lettering` sets it), to read on any sky."""
    ctx.save()
    ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(size)
    width = ctx.text_extents(text).x_advance + 1.4 * size
    rounded_rect(ctx, cx - width / 2.0, baseline - size * 1.15, width, size * 1.6, size * 0.5)
    set_rgb(ctx, pal.INK, 0.72 * alpha)
    ctx.fill_preserve()
    set_rgb(ctx, pal.GOLD_DARK, 0.8 * alpha)
    ctx.set_line_width(1.2)
    ctx.stroke()
    ctx.restore()


def lettering(ctx, text, cx, baseline, size, alpha=1.0, top=pal.CREAM, bottom=pal.SAND):
    """Bold lettering (cream unless told) with a dark outline and a soft shadow, centred on cx (as the
    room logos)."""
    ctx.save()
    ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(size)
    ext = ctx.text_extents(text)
    x = cx - ext.x_advance / 2.0
    ctx.push_group()
    ctx.move_to(x + 2, baseline + 2)
    ctx.text_path(text)
    set_rgb(ctx, pal.INK, 0.4)
    ctx.fill()
    ctx.move_to(x, baseline)
    ctx.text_path(text)
    ctx.set_source(vertical_gradient(baseline - size * 0.8, baseline, [(0, top), (1, bottom)]))
    ctx.fill_preserve()
    set_rgb(ctx, pal.INK, 0.95)
    ctx.set_line_width(max(1.6, size / 12.0))
    ctx.stroke()
    ctx.pop_group_to_source()
    ctx.paint_with_alpha(alpha)
    ctx.restore()


def draw_plaque(ctx, t):
    """A brass plaque on chains that drops in, then turns into the title."""
    drop = back_out((t - 0.6) / 0.9)
    if drop <= 0:
        return
    y = -70 + 110 * drop
    swing = 0.05 * math.sin(t * 2.2) * math.exp(-max(0.0, t - 1.5) * 0.6)
    pop = 1.0
    if t >= CELEBRATE:
        pop = 1.0 + 0.12 * math.sin(min(1.0, (t - CELEBRATE) / 0.35) * math.pi)
    ctx.save()
    ctx.translate(240, y)
    ctx.rotate(swing)
    ctx.scale(pop, pop)
    for x in (-120, 120):
        ctx.move_to(x, -200)
        ctx.line_to(x, -24)
        set_rgb(ctx, pal.METAL_DARK)
        ctx.set_line_width(3)
        ctx.stroke()
    rounded_rect(ctx, -170, -32, 340, 64, 14)
    fill_and_outline(ctx, vertical_gradient(-32, 32, [(0, pal.BRASS), (0.6, pal.GOLD_DARK), (1, pal.BRASS_DARK)]), 2.6)
    inner = pal.TEAL if t < CELEBRATE else pal.PURPLE
    inner_dark = pal.TEAL_DARK if t < CELEBRATE else pal.PURPLE_DARK
    rounded_rect(ctx, -162, -24, 324, 48, 9)
    fill_and_outline(ctx, vertical_gradient(-24, 24, [(0, inner), (1, inner_dark)]), 1.5)
    gloss(ctx, -150, -23, 250, 18, 0.25)
    for x in (-156 + 6, 156 - 6):
        circle(ctx, x, 0, 3.4)
        fill_and_outline(ctx, vertical_gradient(-3, 3, [(0, pal.RIVET), (1, pal.BRASS_DARK)]), 1.0)
    if t < CELEBRATE:
        lettering(ctx, "ALL ROOMS COMPLETE!", 0, 9, 22)
    else:
        star(ctx, -128, 0, 13, 5.5)
        fill_and_outline(ctx, pal.GOLD, 1.4)
        star(ctx, 128, 0, 13, 5.5)
        fill_and_outline(ctx, pal.GOLD, 1.4)
        lettering(ctx, "ZANDORO 2", 0, 13, 34)
    ctx.restore()


def draw_captions(ctx, t):
    if t >= THANKS:
        a = ease_out((t - THANKS) / 0.8)
        lettering(ctx, "THANK YOU FOR PLAYING!", 240, 112 + 8 * (1 - a), 24, a)
    if t >= THANKS + 1.6:
        a = ease_out((t - THANKS - 1.6) / 0.8)
        # Small lettering on the night sky reads poorly (and fireworks burst behind it): it sits on a
        # dark band of its own, a little larger and in gold.
        band(ctx, 240, 142, 17, "Now fire your way through the credits", a)
        lettering(ctx, "Now fire your way through the credits", 240, 142, 17, a,
                  top=pal.FIRE_CORE, bottom=pal.GOLD)


# ---------------------------------------------------------------- ragdolls

def draw_part(ctx, draw, size, joint, x, y, angle):
    """Draws a part whose joint point (in its own pixels) sits at (x, y), turned by angle."""
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(angle)
    ctx.translate(-joint[0], -joint[1])
    draw(ctx)
    ctx.restore()


def limb_pair(ctx, x, y, a1, a2, tip_is_hand):
    """Upper part from the joint at (x, y) at angle a1 (0 = straight down), lower part at a2."""
    bw, bh = ragdoll.LIMB_BASE
    tw, th = ragdoll.LIMB_TIP
    draw_part(ctx, lambda c: ragdoll.draw_limb(c, ragdoll.LIMB_BASE, False), ragdoll.LIMB_BASE,
              (bw / 2.0, 1.5), x, y, a1)
    ex = x - math.sin(a1) * (bh - 3)
    ey = y + math.cos(a1) * (bh - 3)
    draw_part(ctx, lambda c: ragdoll.draw_limb(c, ragdoll.LIMB_TIP, tip_is_hand), ragdoll.LIMB_TIP,
              (tw / 2.0, 1.5), ex, ey, a2)


def draw_ragdoll(ctx, x, y, angle, pose):
    """A ragdoll with its hips at (x, y) (screen pixels), turned by angle; pose holds the limb angles
    (radians, 0 = hanging straight down): arm_l, fore_l, arm_r, fore_r, leg_l, shin_l, leg_r, shin_r."""
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(angle)
    ctx.scale(RAGDOLL_SCALE, RAGDOLL_SCALE)
    tw, th = ragdoll.TORSO
    # Back limbs first, then the torso, the front limbs and the head on top.
    limb_pair(ctx, 1.5, -13.5, pose["arm_l"], pose["fore_l"], True)
    limb_pair(ctx, 1.5, -1.0, pose["leg_l"], pose["shin_l"], True)
    draw_part(ctx, ragdoll.draw_torso, ragdoll.TORSO, (tw / 2.0, th - 1.0), 0, 0, 0)
    limb_pair(ctx, -1.5, -1.0, pose["leg_r"], pose["shin_r"], True)
    draw_part(ctx, ragdoll.draw_head, ragdoll.HEAD, (7, 7), 0, -th - 4.5, 0)
    limb_pair(ctx, -1.5, -13.5, pose["arm_r"], pose["fore_r"], True)
    ctx.restore()


def standing_pose(bob=0.0):
    return {"arm_l": -0.18 - bob, "fore_l": -0.1, "arm_r": 0.18 + bob, "fore_r": 0.1,
            "leg_l": -0.08, "shin_l": -0.05, "leg_r": 0.08, "shin_r": 0.05}


def cheering_pose(up):
    """Arms raised (up = 1 fully) and legs tucked while in the air."""
    arm = 0.2 + 2.6 * up
    return {"arm_l": -arm, "fore_l": -arm - 0.3 * up, "arm_r": arm, "fore_r": arm + 0.3 * up,
            "leg_l": -0.1 - 0.35 * up, "shin_l": 0.2 * up, "leg_r": 0.1 + 0.35 * up, "shin_r": -0.2 * up}


def flying_pose(age, seed):
    rng = random.Random(seed)
    ph = [rng.uniform(0, 6.28) for _ in range(8)]
    f = 9.0
    return {"arm_l": -2.2 + 0.6 * math.sin(f * age + ph[0]), "fore_l": -2.0 + 0.8 * math.sin(f * age + ph[1]),
            "arm_r": 2.2 + 0.6 * math.sin(f * age + ph[2]), "fore_r": 2.0 + 0.8 * math.sin(f * age + ph[3]),
            "leg_l": -0.5 + 0.5 * math.sin(f * age + ph[4]), "shin_l": -0.3 + 0.6 * math.sin(f * age + ph[5]),
            "leg_r": 0.5 + 0.5 * math.sin(f * age + ph[6]), "shin_r": 0.3 + 0.6 * math.sin(f * age + ph[7])}


# The hips stand this far above the grass when the legs hang straight down.
HIP_HEIGHT = (ragdoll.LIMB_BASE[1] + ragdoll.LIMB_TIP[1] - 5) * RAGDOLL_SCALE


def draw_ragdolls(ctx, t):
    mx, my = muzzle()
    for i, s in enumerate(SHOTS):
        age = t - s
        if age < 0:
            continue
        gx = SLOTS[i]
        gy = GROUND_TOP - HIP_HEIGHT
        if age < FLIGHT:
            u = age / FLIGHT
            x = mx + (gx - mx) * u
            apex = 100 + 14 * (i % 3)  # below the plaque
            # A parabola from the muzzle, at the apex height halfway, down to the landing spot.
            y = (1 - u) * my + u * gy - 4 * ((my + gy) / 2 - apex) * u * (1 - u)
            spins = 1 + (i % 2)
            angle = -2 * math.pi * spins * ease_out(u) * (1 if i % 2 == 0 else -1)
            draw_ragdoll(ctx, x, y, angle, flying_pose(age, i))
            continue
        landed = age - FLIGHT
        squash = 0.0
        if landed < 0.3:
            squash = 6 * math.sin(landed / 0.3 * math.pi)
        if t < CELEBRATE:
            bob = 0.05 * math.sin(t * 3 + i)
            draw_ragdoll(ctx, gx, gy + squash, 0.03 * math.sin(t * 2 + i), standing_pose(bob))
        else:
            c = t - CELEBRATE - 0.12 * i
            hop = max(0.0, math.sin(c * 2 * math.pi / 0.9)) if c > 0 else 0.0
            up = min(1.0, max(0.0, c * 3))
            draw_ragdoll(ctx, gx, gy - 26 * hop, 0.08 * math.sin(c * 5), cheering_pose(up * (0.7 + 0.3 * hop)))


# ---------------------------------------------------------------- frames

def render(ctx, p, t):
    draw_sky(ctx, p, t)
    draw_fireworks(ctx, p, t)
    draw_ground(ctx, p)
    draw_flash_and_smoke(ctx, p, t)
    draw_cannon(ctx, p, t)
    draw_ragdolls(ctx, t)
    draw_plaque(ctx, t)
    draw_captions(ctx, t)
    # Fade in from black, and out to black before the credits.
    black = 0.0
    if t < 0.6:
        black = 1 - t / 0.6
    elif t > FADE_OUT:
        black = min(1.0, (t - FADE_OUT) / (SECONDS - 0.1 - FADE_OUT))
    if black > 0:
        ctx.set_source_rgba(0, 0, 0, black)
        ctx.paint()


# ---------------------------------------------------------------- sound

def read_wav(path):
    with wave.open(path, "rb") as w:
        assert w.getnchannels() == 1 and w.getsampwidth() == 2 and w.getframerate() == music.RATE, path
        raw = w.readframes(w.getnframes())
    return [v / 32768.0 for v in struct.unpack("<%dh" % (len(raw) // 2), raw)]


def soundtrack():
    """The main theme's eight bars (16 s), a closing chord, and the scene's effects: mono at music.RATE."""
    n = SECONDS * music.RATE
    out = [0.0] * n
    spec = dict(music.STRAIGHT, bpm=120, key=music.C(0), scale=music.MAJOR, seed=1, bells=True, choir=True,
                lead_gain=0.14, chords=[(music.C(0), ""), (music.C(9), "m"), (music.C(5), ""), (music.C(7), "")] * 2)
    theme = music.compose(spec)
    for i, v in enumerate(theme.buf[:n]):
        out[i] += v

    def add(start, samples, gain):
        i0 = int(round(start * music.RATE))
        for k, v in enumerate(samples):
            if 0 <= i0 + k < n:
                out[i0 + k] += v * gain

    # The closing chord: C major on pad, choir and bells, ringing into the fade.
    end = theme.n / music.RATE
    for note in (music.C(0), music.C(4), music.C(7), music.C(12)):
        add(end, music.pad(music.freq(note), 3.2), 0.09)
        add(end, music.choir(music.freq(note), 3.0), 0.06)
    for k, note in enumerate((music.C(24), music.C(28), music.C(31), music.C(36))):
        add(end + 0.12 * k, music.bell(music.freq(note), 1.2), 0.07)
    add(end, music.kick(), 0.5)

    # Each shot: the cannon, and the ragdoll's cry a moment later.
    snd = os.path.join(DATA, "sound_to_preload", "snd")
    boom = read_wav(os.path.join(snd, "cannon_large_01.wav"))
    for i, s in enumerate(SHOTS):
        add(s, boom, 0.55)
        add(s + 0.1, read_wav(os.path.join(snd, "Ragdoll_VO_Canon_Fire_%02d.wav" % (i + 1))), 0.45)
    add(CELEBRATE, read_wav(os.path.join(snd, "ragdolls_cheer_10.wav")), 0.5)
    add(CELEBRATE + 1.6, read_wav(os.path.join(snd, "ragdolls_cheer_12.wav")), 0.35)

    # Headroom below full scale: the AAC encoder overshoots the peaks a little.
    peak = max(1e-9, max(abs(v) for v in out))
    scale = 0.75 / peak
    fade_in = int(0.3 * music.RATE)
    fade_from = int(FADE_OUT * music.RATE)
    for i in range(n):
        g = scale
        if i < fade_in:
            g *= i / fade_in
        if i >= fade_from:
            g *= max(0.0, 1 - (i - fade_from) / (n - fade_from))
        out[i] *= g
    return out


def write_wav(samples, path):
    frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32767)) for v in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(music.RATE)
        w.writeframes(frames)


# ---------------------------------------------------------------- encoding

def encode(path, wav, frames_dir):
    p = Props()
    # One reference picture and no B-frames: the player's decoder then keeps two or three pictures
    # instead of a dozen while the movie plays (about 3 MB less), for a file a fifth larger. MP3
    # sound: its decoder keeps some 50 KB where AAC's keeps 0.6 MB (a channel element sized for the
    # spectral band replication it never uses here); at 80 kbit/s it is as close to the source.
    # H.264 rather than MPEG-4 part 2: that decoder keeps about 1 MB less while the movie plays, but
    # it needs more than twice the bits for as close a picture (5 dB worse at this file's size), and
    # the mp4 index does not declare its pictures' size, so the player would read ahead to learn it.
    cmd = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
           "-f", "rawvideo", "-pix_fmt", "bgra", "-s", "%dx%d" % (W, H), "-r", str(FPS), "-i", "-",
           "-i", wav,
           "-map", "0:v", "-map", "1:a",
           "-c:v", "libx264", "-preset", "slow", "-crf", "23", "-tune", "animation", "-profile:v", "main",
           "-pix_fmt", "yuv420p", "-threads", "1", "-g", str(FPS * 2), "-refs", "1", "-bf", "0",
           "-c:a", "libmp3lame", "-b:a", "80k", "-ar", "44100", "-ac", "1",
           "-t", str(SECONDS), "-map_metadata", "-1", "-fflags", "+bitexact",
           "-flags:v", "+bitexact", "-flags:a", "+bitexact",
           "-movflags", "+faststart", "-f", "mp4", path]
    encoder = subprocess.Popen(cmd, stdin=subprocess.PIPE)
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, W, H)
    assert surface.get_stride() == W * 4
    ctx = cairo.Context(surface)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    look = {0.5, 2.2, 3.05, 4.0, 7.4, 9.9, 12.0, 15.9, 19.2}
    for f in range(FPS * SECONDS):
        t = f / FPS
        render(ctx, p, t)
        surface.flush()
        encoder.stdin.write(bytes(surface.get_data()))
        if frames_dir and any(abs(t - x) < 0.5 / FPS for x in look):
            surface.write_to_png(os.path.join(frames_dir, "game_over_%05.2fs.png" % t))
    encoder.stdin.close()
    if encoder.wait() != 0:
        raise SystemExit("ffmpeg failed")


def main(argv):
    frames_dir = None
    if "--frames" in argv:
        frames_dir = argv[argv.index("--frames") + 1]
        os.makedirs(frames_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "sound.wav")
        write_wav(soundtrack(), wav)
        encode(OUT, wav, frames_dir)
    if "--manifest" in argv:
        with open(argv[argv.index("--manifest") + 1], "a") as f:
            f.write("| GameOver.m4v | the end movie (%d s, %d × %d), played when the last room is complete |\n"
                    % (SECONDS, W, H))
    print("game_over: %s (%d bytes)" % (OUT, os.path.getsize(OUT)))


if __name__ == "__main__":
    main(sys.argv[1:])
