"""Drawing helpers shared by every image family: a cairo canvas, the few shapes
the style is built from, and the writer that turns a canvas into the game's
8-bit RGBA PNG (with an animation description beside it for sprite sheets).
"""

import math
import os
import struct
import zlib

import cairo

import palette as pal

# Every file written in this run, with the plain-words purpose for the manifest.
MANIFEST = []


class Canvas:
    """An ARGB32 cairo surface of a fixed pixel size."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
        self.ctx = cairo.Context(self.surface)
        self.ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        self.ctx.set_line_cap(cairo.LINE_CAP_ROUND)

    def paste(self, other, x, y):
        """Copies another canvas in at (x, y), e.g. one frame into a sheet."""
        self.ctx.save()
        self.ctx.set_source_surface(other.surface, x, y)
        self.ctx.paint()
        self.ctx.restore()


# ---------------------------------------------------------------- shapes

def rounded_rect(ctx, x, y, w, h, r):
    r = max(0.0, min(r, w / 2.0, h / 2.0))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def circle(ctx, cx, cy, r):
    ctx.new_sub_path()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.close_path()


def star(ctx, cx, cy, r_out, r_in, points=5, turn=-math.pi / 2):
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = turn + i * math.pi / points
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        if i == 0:
            ctx.move_to(x, y)
        else:
            ctx.line_to(x, y)
    ctx.close_path()


def set_rgb(ctx, c, alpha=1.0):
    ctx.set_source_rgba(c[0], c[1], c[2], alpha)


def vertical_gradient(y0, y1, stops):
    """stops: list of (offset, colour) or (offset, colour, alpha)."""
    g = cairo.LinearGradient(0, y0, 0, y1)
    _add_stops(g, stops)
    return g


def linear_gradient(x0, y0, x1, y1, stops):
    g = cairo.LinearGradient(x0, y0, x1, y1)
    _add_stops(g, stops)
    return g


def radial_gradient(cx, cy, r, stops, fx=None, fy=None):
    fx = cx if fx is None else fx
    fy = cy if fy is None else fy
    g = cairo.RadialGradient(fx, fy, 0, cx, cy, r)
    _add_stops(g, stops)
    return g


def _add_stops(g, stops):
    for stop in stops:
        offset, c = stop[0], stop[1]
        alpha = stop[2] if len(stop) > 2 else 1.0
        g.add_color_stop_rgba(offset, c[0], c[1], c[2], alpha)


def fill_and_outline(ctx, source, width, ink=pal.INK, ink_alpha=0.9):
    """The house style: a filled shape with a soft dark outline around it."""
    ctx.set_source(source) if isinstance(source, cairo.Pattern) else set_rgb(ctx, source)
    ctx.fill_preserve()
    if width > 0:
        set_rgb(ctx, ink, ink_alpha)
        ctx.set_line_width(width)
        ctx.stroke()
    else:
        ctx.new_path()


def gloss(ctx, x, y, w, h, alpha=0.35):
    """A soft highlight ellipse near the top-left of a shape."""
    ctx.save()
    ctx.translate(x + w / 2.0, y + h / 2.0)
    ctx.scale(w / 2.0, h / 2.0)
    g = cairo.RadialGradient(0, 0, 0, 0, 0, 1)
    g.add_color_stop_rgba(0, 1, 1, 1, alpha)
    g.add_color_stop_rgba(1, 1, 1, 1, 0)
    ctx.set_source(g)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.fill()
    ctx.restore()


# ---------------------------------------------------------------- output

def _straight_rgba(canvas):
    """Un-premultiplied RGBA rows (top row first) of the canvas."""
    canvas.surface.flush()
    data = bytes(canvas.surface.get_data())
    stride = canvas.surface.get_stride()
    w, h = canvas.width, canvas.height
    out = bytearray(w * h * 4)
    for y in range(h):
        row = data[y * stride:y * stride + w * 4]
        o = y * w * 4
        for x in range(w):
            b, g, r, a = row[x * 4:x * 4 + 4]
            if a == 0:
                out[o:o + 4] = b"\0\0\0\0"
            elif a == 255:
                out[o:o + 4] = bytes((r, g, b, 255))
            else:
                out[o:o + 4] = bytes((min(255, (r * 255 + a // 2) // a),
                                      min(255, (g * 255 + a // 2) // a),
                                      min(255, (b * 255 + a // 2) // a), a))
            o += 4
    return out


def _bleed(px, w, h):
    """Gives fully transparent pixels the colour of the nearest visible pixel
    (rows first, then columns), so that filtering and mipmaps of a straight-alpha
    texture do not pull dark fringes into the edges of a sprite."""
    filled = [False] * (w * h)
    for i in range(w * h):
        filled[i] = px[i * 4 + 3] > 0
    if not any(filled):
        return
    src = list(filled)

    def fill_line(indices):
        known = [i for i in indices if src[i]]
        if not known:
            return
        nearest = [None] * len(indices)
        last = None
        for k, i in enumerate(indices):
            if src[i]:
                last = (k, i)
            nearest[k] = last
        last = None
        for k in range(len(indices) - 1, -1, -1):
            i = indices[k]
            if src[i]:
                last = (k, i)
                continue
            a, b = nearest[k], last
            pick = a if b is None or (a is not None and k - a[0] <= b[0] - k) else b
            if pick is not None:
                px[i * 4:i * 4 + 3] = px[pick[1] * 4:pick[1] * 4 + 3]
                filled[i] = True

    for y in range(h):
        fill_line(range(y * w, y * w + w))
    src = list(filled)
    for x in range(w):
        fill_line(range(x, w * h, w))


def _png_bytes(px, w, h):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        raw += px[y * w * 4:(y + 1) * w * 4]

    def chunk(tag, body):
        c = struct.pack(">I", len(body)) + tag + body
        return c + struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def save(canvas, out_dir, name, purpose, metadata=None):
    """Writes img/<name>.png (8-bit RGBA) and, for sheets, <name>.metadata.txt.

    metadata: dict of animation keys as the image loader reads them, e.g.
    {"anim_framecount": 8, "anim_size_columns": 4, "anim_framespeed": 20}.
    """
    px = _straight_rgba(canvas)
    _bleed(px, canvas.width, canvas.height)
    path = os.path.join(out_dir, name + ".png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(_png_bytes(px, canvas.width, canvas.height))
    size = "%d×%d" % (canvas.width, canvas.height)
    if metadata:
        with open(os.path.join(out_dir, name + ".metadata.txt"), "w") as f:
            for key, value in metadata.items():
                if isinstance(value, (list, tuple)):
                    value = " ".join(str(v) for v in value)
                f.write("%s %s\n" % (key, value))
        frames = metadata.get("anim_framecount", 1)
        cols = metadata.get("anim_size_columns", frames)
        rows = -(-frames // cols)
        size += ", %d frames of %d×%d" % (frames, canvas.width // cols, canvas.height // rows)
    MANIFEST.append((name + ".png", size, purpose))
    if metadata:
        MANIFEST.append((name + ".metadata.txt", "", "animation description of " + name + ".png"))


def sheet(frames, columns):
    """Lays equal-sized frame canvases out left to right, top to bottom."""
    fw, fh = frames[0].width, frames[0].height
    rows = -(-len(frames) // columns)
    out = Canvas(fw * columns, fh * rows)
    for i, f in enumerate(frames):
        out.paste(f, (i % columns) * fw, (i // columns) * fh)
    return out


def normal_map(height, strength=3.0, wrap=False):
    """Turns a grey height canvas (white = high) into a tangent-space normal map
    for the game's bump-mapped geoms: x right, y up the image, z out of it,
    each stored as (n + 1) / 2. The heights are softened first so flat shapes
    get bevelled edges."""
    w, h = height.width, height.height
    height.surface.flush()
    data = bytes(height.surface.get_data())
    stride = height.surface.get_stride()
    hf = [[data[y * stride + x * 4 + 2] / 255.0 for x in range(w)] for y in range(h)]

    def at(grid, x, y):
        if wrap:
            return grid[y % h][x % w]
        return grid[min(h - 1, max(0, y))][min(w - 1, max(0, x))]

    for _ in range(2):
        hf = [[sum(at(hf, x + i, y + j) for i in (-1, 0, 1) for j in (-1, 0, 1)) / 9.0 for x in range(w)]
              for y in range(h)]
    out = Canvas(w, h)
    buf = out.surface.get_data()
    ostride = out.surface.get_stride()
    for y in range(h):
        for x in range(w):
            dx = (at(hf, x + 1, y) - at(hf, x - 1, y)) * strength
            dy = (at(hf, x, y - 1) - at(hf, x, y + 1)) * strength  # rows run down, y runs up
            nx, ny, nz = -dx, -dy, 1.0
            length = math.sqrt(nx * nx + ny * ny + nz * nz)
            r, g, b = ((v / length + 1) * 0.5 * 255 + 0.5 for v in (nx, ny, nz))
            o = y * ostride + x * 4
            buf[o:o + 4] = bytes((int(b), int(g), int(r), 255))
    out.surface.mark_dirty()
    return out
