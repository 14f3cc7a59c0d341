#include "platform/ui/compositor.h"

#include "platform/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/gl_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/layer.h"
#include "platform/ui/view.h"
#include "platform/gl_check.h"

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

// Damage over this part of the screen is drawn as a whole frame: the copy of the kept frame would cost
// about as much as what it saves.
constexpr float kWholeFrameFraction = 0.6f;
// Frames in a row the views under the changing ones must stay the same before they become the backdrop.
constexpr int kSteadyFrames = 3;
// The same for a longer run of them to replace a backdrop that still holds: a lull of a few frames in
// which only something drawn later changes (a list held still under the finger before it moves on, its
// gears at rest) would otherwise have the backdrop drawn again for the longer run, dropped as soon as the
// views between move again, and drawn again for the shorter one, each a pass over the whole window,
// where keeping it costs drawing those views over the lull's damage alone.
constexpr int kSteadyFramesToGrow = 10;

struct FboFunctions {
    PFNGLGENFRAMEBUFFERSOESPROC gen = nullptr;
    PFNGLBINDFRAMEBUFFEROESPROC bind = nullptr;
    PFNGLDELETEFRAMEBUFFERSOESPROC del = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DOESPROC texture = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSOESPROC status = nullptr;
    PFNGLGENRENDERBUFFERSOESPROC genRb = nullptr;
    PFNGLBINDRENDERBUFFEROESPROC bindRb = nullptr;
    PFNGLDELETERENDERBUFFERSOESPROC delRb = nullptr;
    PFNGLRENDERBUFFERSTORAGEOESPROC storageRb = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEROESPROC attachRb = nullptr;
    bool ok() const { return gen && bind && del && texture && status; }
    bool renderbuffers() const { return genRb && bindRb && delRb && storageRb && attachRb; }
};

const FboFunctions& fbo() {
    static FboFunctions f = [] {
        FboFunctions r;
        r.gen = reinterpret_cast<PFNGLGENFRAMEBUFFERSOESPROC>(SDL_GL_GetProcAddress("glGenFramebuffersOES"));
        r.bind = reinterpret_cast<PFNGLBINDFRAMEBUFFEROESPROC>(SDL_GL_GetProcAddress("glBindFramebufferOES"));
        r.del = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSOESPROC>(
            SDL_GL_GetProcAddress("glDeleteFramebuffersOES"));
        r.texture = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DOESPROC>(
            SDL_GL_GetProcAddress("glFramebufferTexture2DOES"));
        r.status = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSOESPROC>(
            SDL_GL_GetProcAddress("glCheckFramebufferStatusOES"));
        auto get = [](const char* name) { return SDL_GL_GetProcAddress(name); };
        r.genRb = reinterpret_cast<PFNGLGENRENDERBUFFERSOESPROC>(get("glGenRenderbuffersOES"));
        r.bindRb = reinterpret_cast<PFNGLBINDRENDERBUFFEROESPROC>(get("glBindRenderbufferOES"));
        r.delRb = reinterpret_cast<PFNGLDELETERENDERBUFFERSOESPROC>(get("glDeleteRenderbuffersOES"));
        r.storageRb = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEOESPROC>(get("glRenderbufferStorageOES"));
        r.attachRb =
            reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFEROESPROC>(get("glFramebufferRenderbufferOES"));
        return r;
    }();
    return f;
}

// Gives the bound framebuffer a stencil buffer: a plain 8-bit one, or else a packed depth-stencil one
// (for drivers without plain stencil buffers). Returns the renderbuffer, 0 when neither completes the
// framebuffer.
GLuint attachStencil(int w, int h) {
    const auto& f = fbo();
    if (!f.renderbuffers())
        return 0;
    const GLenum formats[] = {GL_STENCIL_INDEX8_OES, GL_DEPTH24_STENCIL8_OES};
    for (GLenum format : formats) {
        GLuint rb = 0;
        f.genRb(1, &rb);
        f.bindRb(GL_RENDERBUFFER_OES, rb);
        f.storageRb(GL_RENDERBUFFER_OES, format, w, h);
        f.attachRb(GL_FRAMEBUFFER_OES, GL_STENCIL_ATTACHMENT_OES, GL_RENDERBUFFER_OES, rb);
        if (format == GL_DEPTH24_STENCIL8_OES)
            f.attachRb(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, rb);
        bool complete =
            glGetError() == GL_NO_ERROR && f.status(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
        while (glGetError() != GL_NO_ERROR) {
        }
        if (complete)
            return rb;
        f.attachRb(GL_FRAMEBUFFER_OES, GL_STENCIL_ATTACHMENT_OES, GL_RENDERBUFFER_OES, 0);
        f.attachRb(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, 0);
        f.delRb(1, &rb);
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    return 0;
}

// Whether the compositor draws anything of the view (or its subviews).
bool drawsSomething(const View& view) {
    return !view.isHidden() && view.presentation().alpha > 0.001f;
}

bool needsStencilBelow(const View& view, const AffineTransform& parent, float parentAlpha) {
    if (view.isHidden())
        return false;
    const View::Presentation p = view.presentation();
    const float alpha = parentAlpha * p.alpha;
    if (alpha <= 0.001f)
        return false;
    const AffineTransform mine = viewPlacement(p.bounds, p.center, p.transform, parent);
    if (!mine.isRectilinear() || (view.clipsToBounds() && view.layer().cornerRadius() > 0.5f))
        return true;
    for (const auto& sub : view.subviews()) {
        if (needsStencilBelow(*sub, mine, alpha))
            return true;
    }
    return false;
}

/// The smallest upright box holding the `count` points, by its edges.
struct Extent {
    float left, top, right, bottom;
};

Extent extentOf(const Point* corners, int count) {
    Extent e{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (int i = 1; i < count; ++i) {
        e.left = std::min(e.left, corners[i].x);
        e.right = std::max(e.right, corners[i].x);
        e.top = std::min(e.top, corners[i].y);
        e.bottom = std::max(e.bottom, corners[i].y);
    }
    return e;
}

} // namespace

bool Compositor::needsStencil(const View& root) {
    const View::Presentation p = root.presentation();
    const AffineTransform base = AffineTransform::translation(-p.bounds.origin.x, -p.bounds.origin.y);
    for (const auto& sub : root.subviews()) {
        if (needsStencilBelow(*sub, base, p.alpha))
            return true;
    }
    return false;
}

bool Compositor::showsAlone(const View& root, const View& view, Size points) {
    if (!view.isOpaque() || !drawsSomething(view) || view.layer().borderWidth() > 0 ||
        !view.layer().sublayers().empty()) {
        return false;
    }
    for (const auto& sub : view.subviews()) {
        if (drawsSomething(*sub))
            return false;
    }
    // Up to the root: every view on the way whole and untransformed, and the siblings drawn after it
    // (z-ordered siblings may be drawn in any order) showing nothing.
    for (const View* node = &view; node != &root;) {
        const View* parent = node->superview();
        if (parent == nullptr)
            return false;
        const View::Presentation p = node->presentation();
        if (node->isHidden() || p.alpha < 1.0f || !p.transform.isIdentity())
            return false;
        bool after = false;
        for (const auto& sibling : parent->subviews()) {
            if (sibling->layer().zPosition() != 0)
                return false;
            if (sibling.get() == node)
                after = true;
            else if (after && drawsSomething(*sibling))
                return false;
        }
        node = parent;
    }
    const View::Presentation rootPresentation = root.presentation();
    if (root.isHidden() || rootPresentation.alpha < 1.0f)
        return false;
    const Rect placed = view.transformToRoot(true).apply(view.presentation().bounds);
    const Rect screen(rootPresentation.bounds.origin, points);
    auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    return same(placed.x(), screen.x()) && same(placed.y(), screen.y()) &&
           same(placed.width(), screen.width()) && same(placed.height(), screen.height());
}

void Compositor::refreshStaleTextures() {
    GLView::refreshStaleTextures();
}

Compositor::Compositor() = default;
Compositor::~Compositor() {
    releaseTarget(m_target);
    releaseTarget(m_backdrop);
}

void Compositor::releaseTarget(Target& target) {
    const auto& f = fbo();
    if (target.framebuffer && target.context && SDL_GL_GetCurrentContext() == target.context) {
        GLuint fb = target.framebuffer, tex = target.texture, rb = target.stencil;
        f.del(1, &fb);
        ZD_GL(glDeleteTextures(1, &tex));
        if (rb)
            f.delRb(1, &rb);
    }
    target.framebuffer = target.texture = target.stencil = 0;
    target.width = target.height = 0;
    target.context = nullptr;
}

bool Compositor::ensureTarget(Target& target, int w, int h) {
    void* context = SDL_GL_GetCurrentContext();
    if (target.framebuffer && context == target.context && w == target.width && h == target.height)
        return true;
    if (target.failed && context == target.context)
        return false;
    releaseTarget(target);
    const auto& f = fbo();
    target.context = context;
    if (!context || !f.ok() || !f.renderbuffers()) {
        target.failed = true;
        return false;
    }
    GLint previous = 0;
    ZD_GL(glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previous));
    GLuint tex = 0, fb = 0, rb = 0;
    ZD_GL(glGenTextures(1, &tex));
    ZD_GL(glBindTexture(GL_TEXTURE_2D, tex));
    ZD_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
    ZD_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
    ZD_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    ZD_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    ZD_GL(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
    f.gen(1, &fb);
    f.bind(GL_FRAMEBUFFER_OES, fb);
    f.texture(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, tex, 0);
    rb = attachStencil(w, h);
    bool complete = rb != 0 && f.status(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
    f.bind(GL_FRAMEBUFFER_OES, GLuint(previous));
    if (!complete) {
        f.del(1, &fb);
        if (rb)
            f.delRb(1, &rb);
        ZD_GL(glDeleteTextures(1, &tex));
        target.failed = true;
        platform::log(LogLevel::Info,
                      "UI compositor: no stencil framebuffer; rounded clips use their bounding box");
        return false;
    }
    target.framebuffer = fb;
    target.texture = tex;
    target.stencil = rb;
    target.width = w;
    target.height = h;
    return true;
}

void Compositor::applyScissor() {
    if (m_clips.empty()) {
        ZD_GL(glDisable(GL_SCISSOR_TEST));
        return;
    }
    applyScissorBox(m_clips.back().box);
}

void Compositor::applyScissorBox(const Rect& r) {
    float s = m_pixelsPerPoint;
    int x0 = int(std::floor(r.minX() * s)), x1 = int(std::ceil(r.maxX() * s));
    int y0 = int(std::floor(r.minY() * s)), y1 = int(std::ceil(r.maxY() * s));
    int gy = m_flipped ? y0 : m_pixelHeight - y1; // GL's scissor counts from the bottom row
    ZD_GL(glEnable(GL_SCISSOR_TEST));
    ZD_GL(glScissor(x0, gy, std::max(0, x1 - x0), std::max(0, y1 - y0)));
}

std::vector<float> Compositor::roundedShape(const Rect& r, float radius) const {
    radius = std::max(0.f, std::min({radius, r.width() / 2, r.height() / 2}));
    std::vector<float> v;
    Point centre = m_transform.apply(r.center());
    v.push_back(centre.x);
    v.push_back(centre.y);
    const int seg = radius > 0.5f ? 8 : 0;
    Point corners[4] = {{r.maxX() - radius, r.minY() + radius},
                        {r.maxX() - radius, r.maxY() - radius},
                        {r.minX() + radius, r.maxY() - radius},
                        {r.minX() + radius, r.minY() + radius}};
    for (int k = 0; k < 4; ++k) {
        float start = float(-M_PI / 2 + k * M_PI / 2);
        for (int i = 0; i <= seg; ++i) {
            float ang = seg ? start + float(M_PI / 2) * float(i) / float(seg) : start + float(M_PI / 4);
            float rr = seg ? radius : 0;
            Point q = m_transform.apply(
                Point{corners[k].x + rr * std::cos(ang), corners[k].y + rr * std::sin(ang)});
            v.push_back(q.x);
            v.push_back(q.y);
        }
    }
    v.push_back(v[2]);
    v.push_back(v[3]);
    return v;
}

void Compositor::drawShape(const std::vector<float>& shape) {
    ZD_GL(glDisable(GL_TEXTURE_2D));
    ZD_GL(glDisableClientState(GL_TEXTURE_COORD_ARRAY));
    ZD_GL(glVertexPointer(2, GL_FLOAT, 0, shape.data()));
    ZD_GL(glDrawArrays(GL_TRIANGLE_FAN, 0, GLsizei(shape.size() / 2)));
}

void Compositor::pushClip(const Rect& r, float radius) {
    Clip clip;
    clip.box = m_transform.apply(r);
    if (!m_clips.empty())
        clip.box = clip.box.intersection(m_clips.back().box);
    const bool wantsStencil = radius > 0.5f || !m_transform.isRectilinear();
    clip.stencil = m_stencil && wantsStencil;
    if (wantsStencil && !m_stencil)
        m_missedStencil = true;
    if (clip.stencil && m_stencilUncleared && !m_clips.empty()) {
        // The first stencil clip in a damaged part clears the part's stencil.
        m_stencilUncleared = false;
        applyScissorBox(m_clips.front().box);
        ZD_GL(glClear(GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
        applyScissor();
    }
    if (clip.stencil) {
        // Count the nesting in the stencil buffer: inside every open clip the value equals the depth.
        clip.shape = roundedShape(r, radius);
        ZD_GL(glEnable(GL_STENCIL_TEST));
        ZD_GL(glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE));
        ZD_GL(glStencilFunc(GL_EQUAL, m_stencilDepth, 0xff));
        ZD_GL(glStencilOp(GL_KEEP, GL_KEEP, GL_INCR));
        drawShape(clip.shape);
        ZD_GL(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
        ++m_stencilDepth;
        ZD_GL(glStencilFunc(GL_EQUAL, m_stencilDepth, 0xff));
        ZD_GL(glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP));
    }
    m_clips.push_back(std::move(clip));
    applyScissor();
}

void Compositor::popClip() {
    if (m_clips.empty())
        return;
    if (m_clips.back().stencil) {
        ZD_GL(glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE));
        ZD_GL(glStencilFunc(GL_EQUAL, m_stencilDepth, 0xff));
        ZD_GL(glStencilOp(GL_KEEP, GL_KEEP, GL_DECR));
        drawShape(m_clips.back().shape);
        ZD_GL(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
        --m_stencilDepth;
        ZD_GL(glStencilFunc(GL_EQUAL, m_stencilDepth, 0xff));
        ZD_GL(glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP));
        if (m_stencilDepth == 0)
            ZD_GL(glDisable(GL_STENCIL_TEST));
    }
    m_clips.pop_back();
    applyScissor();
}

void Compositor::quad(const Rect& dst, const Rect& uv, bool textured) {
    Point p[4] = {
        m_transform.apply(Point{dst.minX(), dst.minY()}), m_transform.apply(Point{dst.maxX(), dst.minY()}),
        m_transform.apply(Point{dst.minX(), dst.maxY()}), m_transform.apply(Point{dst.maxX(), dst.maxY()})};
    if (m_measuring)
        noteDrawn(p, 4);
    // Left out: a quad the scissor box cuts away whole would draw nothing, yet a software renderer takes
    // up the state it is drawn with (its texture, blending) first, which costs more than most quads.
    if (outsideScissor(p, 4))
        return;
    GLfloat v[8] = {p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y};
    // Texture coordinates keep their sign: a negative height flips the picture vertically.
    float u0 = uv.origin.x, v0 = uv.origin.y, u1 = uv.origin.x + uv.size.width,
          v1 = uv.origin.y + uv.size.height;
    GLfloat t[8] = {u0, v0, u1, v0, u0, v1, u1, v1};
    ZD_GL(glVertexPointer(2, GL_FLOAT, 0, v));
    if (textured)
        ZD_GL(glTexCoordPointer(2, GL_FLOAT, 0, t));
    ZD_GL(glDrawArrays(GL_TRIANGLE_STRIP, 0, 4));
    ++m_quads;
}

bool Compositor::outsideScissor(const Point* corners, int count) const {
    if (m_clips.empty())
        return false;
    // The box in pixels as applyScissorBox sets it; a pixel is drawn when its centre is inside, so
    // nothing lying beyond the box's edge reaches it.
    const Rect& r = m_clips.back().box;
    const float s = m_pixelsPerPoint;
    const float x0 = std::floor(r.minX() * s), x1 = std::ceil(r.maxX() * s);
    const float y0 = std::floor(r.minY() * s), y1 = std::ceil(r.maxY() * s);
    const Extent e = extentOf(corners, count);
    return x1 <= x0 || y1 <= y0 || e.right * s <= x0 || e.left * s >= x1 || e.bottom * s <= y0 || e.top * s >= y1;
}

void Compositor::fillRect(const Rect& r, const Color& c, float alpha) {
    if (c.pattern) {
        drawTiledImage(*c.pattern, r, alpha);
        return;
    }
    float a = c.a * alpha;
    if (a <= 0)
        return;
    ZD_GL(glDisable(GL_TEXTURE_2D));
    ZD_GL(glDisableClientState(GL_TEXTURE_COORD_ARRAY));
    ZD_GL(glColor4f(c.r * a, c.g * a, c.b * a, a));
    quad(r, {}, false);
}

void Compositor::fillRoundedRect(const Rect& r, float radius, const Color& c, float alpha) {
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    if (radius <= 0.5f || c.pattern) {
        fillRect(r, c, alpha);
        return;
    }
    float a = c.a * alpha;
    if (a <= 0)
        return;
    if (m_measuring) {
        const Point corners[4] = {
            m_transform.apply(Point{r.minX(), r.minY()}), m_transform.apply(Point{r.maxX(), r.minY()}),
            m_transform.apply(Point{r.minX(), r.maxY()}), m_transform.apply(Point{r.maxX(), r.maxY()})};
        noteDrawn(corners, 4);
    }
    auto v = roundedShape(r, radius);
    ZD_GL(glDisable(GL_TEXTURE_2D));
    ZD_GL(glDisableClientState(GL_TEXTURE_COORD_ARRAY));
    ZD_GL(glColor4f(c.r * a, c.g * a, c.b * a, a));
    drawShape(v);
    ++m_quads;
}

void Compositor::drawTexture(unsigned texture, const Rect& dst, const Rect& uv, float alpha, bool flipV,
                             bool opaque) {
    if (!texture || alpha <= 0)
        return;
    if (opaque && alpha >= 1) {
        ZD_GL(glDisable(GL_BLEND));
        drawTexture(texture, dst, uv, alpha, flipV, false);
        ZD_GL(glEnable(GL_BLEND));
        return;
    }
    ZD_GL(glEnable(GL_TEXTURE_2D));
    ZD_GL(glBindTexture(GL_TEXTURE_2D, texture));
    ZD_GL(glEnableClientState(GL_TEXTURE_COORD_ARRAY));
    ZD_GL(glColor4f(alpha, alpha, alpha, alpha));
    Rect t = uv;
    if (flipV)
        t = Rect(uv.x(), uv.maxY(), uv.width(), -uv.height());
    quad(dst, t, true);
}

void Compositor::drawImagePart(const Image& image, const Rect& src, const Rect& dst, float alpha,
                               float tint) {
    if (alpha <= 0 || dst.isEmpty() || src.isEmpty())
        return;
    unsigned tex = image.texture();
    if (!tex)
        return;
    ZD_GL(glEnable(GL_TEXTURE_2D));
    ZD_GL(glBindTexture(GL_TEXTURE_2D, tex));
    ZD_GL(glEnableClientState(GL_TEXTURE_COORD_ARRAY));
    ZD_GL(glColor4f(alpha * tint, alpha * tint, alpha * tint, alpha));
    float w = float(image.width()), h = float(image.height());
    // An opaque picture drawn whole replaces what is under it: the same pixels without blending,
    // which spares the software renderer reading the frame back.
    const bool replaces = alpha >= 1 && image.isOpaque();
    if (replaces)
        ZD_GL(glDisable(GL_BLEND));
    // Every pixel's centre falls on a texel's centre: nearest sampling reads what linear sampling
    // would, for less of a software renderer's work.
    image.setNearestSampling(mapsTexelsOneToOne(src, dst));
    quad(dst, Rect(src.x() / w, src.y() / h, src.width() / w, src.height() / h), true);
    if (replaces)
        ZD_GL(glEnable(GL_BLEND));
}

bool Compositor::mapsTexelsOneToOne(const Rect& src, const Rect& dst) const {
    const AffineTransform& t = m_transform;
    if (t.a != 1 || t.b != 0 || t.c != 0 || t.d != 1)
        return false;
    const float s = m_pixelsPerPoint;
    const Point at = t.apply(dst.origin);
    auto whole = [](float v) { return std::fabs(v - std::round(v)) < 1e-4f; };
    return whole(at.x * s) && whole(at.y * s) && whole(src.x()) && whole(src.y()) &&
           std::fabs(dst.width() * s - src.width()) < 1e-4f &&
           std::fabs(dst.height() * s - src.height()) < 1e-4f;
}

void Compositor::drawImage(const Image& image, const Rect& dst, float alpha, float tint) {
    if (!image.isStretchable()) {
        drawImagePart(image, Rect(0, 0, float(image.width()), float(image.height())), dst, alpha, tint);
        return;
    }
    // Nine pieces: the caps keep their size, the middle stretches.
    EdgeInsets c = image.capInsets();
    float left = std::min(c.left, dst.width()), right = std::min(c.right, dst.width() - left);
    float top = std::min(c.top, dst.height()), bottom = std::min(c.bottom, dst.height() - top);
    // Caps are points; the picture's own pixels are `scale` per point.
    const float s = image.scale();
    float sxs[4] = {0, c.left * s, float(image.width()) - c.right * s, float(image.width())};
    float sys[4] = {0, c.top * s, float(image.height()) - c.bottom * s, float(image.height())};
    float dxs[4] = {dst.minX(), dst.minX() + left, dst.maxX() - right, dst.maxX()};
    float dys[4] = {dst.minY(), dst.minY() + top, dst.maxY() - bottom, dst.maxY()};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            drawImagePart(image, Rect(sxs[i], sys[j], sxs[i + 1] - sxs[i], sys[j + 1] - sys[j]),
                          Rect(dxs[i], dys[j], dxs[i + 1] - dxs[i], dys[j + 1] - dys[j]), alpha, tint);
}

void Compositor::drawTiledImage(const Image& image, const Rect& area, float alpha) {
    if (image.width() <= 0 || image.height() <= 0 || area.isEmpty())
        return;
    pushClip(area);
    float w = float(image.width()), h = float(image.height());
    Size tile = image.size();
    for (float y = area.minY(); y < area.maxY(); y += tile.height)
        for (float x = area.minX(); x < area.maxX(); x += tile.width)
            drawImagePart(image, Rect(0, 0, w, h), Rect(x, y, tile.width, tile.height), alpha);
    popClip();
}

void Compositor::drawGradient(const GradientLayer& g, float alpha) {
    if (g.colors.empty() || g.frame.isEmpty())
        return;
    // Bands between stops, each a quad with a colour per corner along the gradient's axis.
    std::vector<float> at;
    for (std::size_t i = 0; i < g.colors.size(); ++i)
        at.push_back(i < g.locations.size() ? g.locations[i]
                     : g.colors.size() == 1 ? 0.f
                                            : float(i) / float(g.colors.size() - 1));
    bool vertical = std::fabs(g.endPoint.y - g.startPoint.y) >= std::fabs(g.endPoint.x - g.startPoint.x);
    float s0 = vertical ? g.startPoint.y : g.startPoint.x, s1 = vertical ? g.endPoint.y : g.endPoint.x;
    ZD_GL(glDisable(GL_TEXTURE_2D));
    ZD_GL(glDisableClientState(GL_TEXTURE_COORD_ARRAY));
    ZD_GL(glEnableClientState(GL_COLOR_ARRAY));
    for (std::size_t i = 0; i + 1 < g.colors.size(); ++i) {
        float u0 = s0 + (s1 - s0) * at[i], u1 = s0 + (s1 - s0) * at[i + 1];
        Rect band = vertical ? Rect(g.frame.x(), g.frame.y() + g.frame.height() * u0, g.frame.width(),
                                    g.frame.height() * (u1 - u0))
                             : Rect(g.frame.x() + g.frame.width() * u0, g.frame.y(),
                                    g.frame.width() * (u1 - u0), g.frame.height());
        const Color &a = g.colors[i], &b = g.colors[i + 1];
        float aa = a.a * alpha, ba = b.a * alpha;
        GLfloat ca[4] = {a.r * aa, a.g * aa, a.b * aa, aa}, cb[4] = {b.r * ba, b.g * ba, b.b * ba, ba};
        GLfloat colors[16];
        const GLfloat* order[4] = {ca, vertical ? ca : cb, vertical ? cb : ca, cb};
        for (int k = 0; k < 4; ++k)
            std::copy_n(order[k], 4, colors + k * 4);
        ZD_GL(glColorPointer(4, GL_FLOAT, 0, colors));
        quad(band, {}, false);
    }
    ZD_GL(glDisableClientState(GL_COLOR_ARRAY));
}

void Compositor::drawOwn(View& view, const View::Presentation& p, const AffineTransform& mine, float alpha) {
    Layer& layer = view.layer();
    // Content that covers the bounds opaquely hides the background: it is not drawn under it.
    if (!view.backgroundColor().isClear() && !(alpha >= 1 && view.contentHidesBackground()))
        fillRoundedRect(p.bounds, layer.cornerRadius(), view.backgroundColor(), alpha);
    if (!view.drawsNothingCustom) {
        if (view.needsDisplay() || !view.drawCache) {
            Canvas canvas(view.bounds().size, m_pixelsPerPoint);
            view.drawRect(canvas, Rect(Point{}, view.bounds().size));
            view.drawCache = canvas.makeImage();
            view.drawsNothingCustom = canvas.isUntouched();
            view.clearNeedsDisplay();
            m_transform = mine;
        }
        if (view.drawCache)
            drawImagePart(*view.drawCache,
                          Rect(0, 0, float(view.drawCache->width()), float(view.drawCache->height())),
                          Rect(p.bounds.origin, view.bounds().size), alpha);
    }
    view.drawContent(*this, alpha);
    m_transform = mine;
    for (auto& g : layer.sublayers())
        drawGradient(*g, alpha);
    if (layer.borderWidth() > 0) {
        float w = layer.borderWidth();
        const Rect& b = p.bounds;
        const Color& c = layer.borderColor();
        fillRect(Rect(b.minX(), b.minY(), b.width(), w), c, alpha);
        fillRect(Rect(b.minX(), b.maxY() - w, b.width(), w), c, alpha);
        fillRect(Rect(b.minX(), b.minY() + w, w, b.height() - 2 * w), c, alpha);
        fillRect(Rect(b.maxX() - w, b.minY() + w, w, b.height() - 2 * w), c, alpha);
    }
}

void Compositor::drawView(View& view, const AffineTransform& parent, float parentAlpha) {
    if (view.isHidden())
        return;
    auto p = view.presentation();
    float alpha = parentAlpha * p.alpha;
    if (alpha <= 0.001f)
        return;
    Point anchor{p.bounds.origin.x + p.bounds.width() / 2, p.bounds.origin.y + p.bounds.height() / 2};
    AffineTransform local = AffineTransform::translation(-anchor.x, -anchor.y)
                                .concat(p.transform)
                                .concat(AffineTransform::translation(p.center.x, p.center.y));
    AffineTransform mine = local.concat(parent);
    m_transform = mine;
    DamageTracker::Entry* entry = m_tracking ? m_tracker.entry(&view) : nullptr;
    if (m_drawBelow != INT_MAX) {
        // Drawing the backdrop: its views come first in the drawing order, subviews after their view.
        if (entry == nullptr)
            m_unlistedView = true;
        if (entry == nullptr || entry->order >= m_drawBelow)
            return;
    }
    bool clip = view.clipsToBounds();
    if (clip)
        pushClip(p.bounds, view.layer().cornerRadius());
    // Left out: an unchanged view whose last drawing lies outside the damage being drawn, and one the
    // backdrop shows (its clip still applies to its subviews).
    const bool drawsOwn = !(entry && entry->occluded) && !(entry && entry->order < m_drawFrom) &&
                          (!m_culling || !entry || entry->changed || entry->box.intersects(m_damageRect));
    if (drawsOwn) {
        m_measuring = entry && entry->changed;
        m_drawnBox = Rect();
        // A picture is drawn only where no view drawn after it covers it with opaque pixels this frame
        // (the pixels there are theirs whatever is under them), a piece at a time.
        std::vector<Rect> pieces;
        const bool inPieces = entry && m_drawBelow == INT_MAX && !m_clips.empty() &&
                              dynamic_cast<const ImageView*>(&view) != nullptr &&
                              uncoveredParts(m_clips.back().box, entry->order, pieces);
        if (inPieces) {
            if (pieces.empty()) // drawn nowhere, but where it lands is noted
                pieces.push_back(Rect(m_clips.back().box.origin, Size{}));
            drawInPieces(pieces, [&] { drawOwn(view, p, mine, alpha); });
        } else {
            drawOwn(view, p, mine, alpha);
        }
        if (m_measuring)
            m_tracker.setDrawn(&view, m_drawnBox);
        m_measuring = false;
    }
    const auto& subs = view.subviews();
    bool zOrdered =
        std::any_of(subs.begin(), subs.end(), [](auto& s) { return s->layer().zPosition() != 0; });
    if (!zOrdered) {
        for (std::size_t i = 0; i < subs.size(); ++i) {
            auto keep = subs[i];
            drawView(*keep, mine, alpha);
        }
    } else {
        std::vector<std::shared_ptr<View>> order(subs.begin(), subs.end());
        std::stable_sort(order.begin(), order.end(),
                         [](auto& a, auto& b) { return a->layer().zPosition() < b->layer().zPosition(); });
        for (auto& sub : order)
            drawView(*sub, mine, alpha);
    }
    m_transform = mine;
    if (clip)
        popClip();
}

void Compositor::drawInPieces(const std::vector<Rect>& pieces, const std::function<void()>& draw) {
    const Rect box = m_clips.back().box;
    for (const Rect& piece : pieces) {
        m_clips.back().box = piece;
        applyScissor();
        draw();
    }
    m_clips.back().box = box;
    applyScissor();
}

bool Compositor::uncoveredParts(const Rect& r, int below, std::vector<Rect>& pieces) const {
    pieces = m_tracker.uncoveredThisFrame(r, below);
    // Rows of the list cut the strips beside them into many pieces: those that line up are one again.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < pieces.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < pieces.size() && !merged; ++j) {
                const Rect &a = pieces[i], &b = pieces[j];
                const bool column = a.minX() == b.minX() && a.maxX() == b.maxX() &&
                                    (a.maxY() == b.minY() || b.maxY() == a.minY());
                const bool row = a.minY() == b.minY() && a.maxY() == b.maxY() &&
                                 (a.maxX() == b.minX() || b.maxX() == a.minX());
                if (column || row) {
                    pieces[i] = a.unionWith(b);
                    pieces.erase(pieces.begin() + std::ptrdiff_t(j));
                    merged = true;
                }
            }
        }
    }
    // Uncovered whole, or cut into so many pieces that drawing each costs more than it spares.
    constexpr std::size_t kMostPieces = 16;
    return !(pieces.size() == 1 && pieces[0] == r) && pieces.size() <= kMostPieces;
}

void Compositor::noteDrawn(const Point* corners, int count) {
    const Extent e = extentOf(corners, count);
    m_drawnBox = m_drawnBox.unionWith(Rect(e.left, e.top, e.right - e.left, e.bottom - e.top));
}

void Compositor::beginDrawing(Size points, bool flipped) {
    m_flipped = flipped;
    m_quads = 0;
    m_clips.clear();
    m_stencilDepth = 0;
    ZD_GL(glViewport(0, 0, m_pixelWidth, m_pixelHeight));
    ZD_GL(glMatrixMode(GL_PROJECTION));
    ZD_GL(glLoadIdentity());
    // y down in points; snapshots are read bottom row first, so they are drawn upside down.
    if (flipped)
        ZD_GL(glOrthof(0, points.width, 0, points.height, -1, 1));
    else
        ZD_GL(glOrthof(0, points.width, points.height, 0, -1, 1));
    ZD_GL(glMatrixMode(GL_MODELVIEW));
    ZD_GL(glLoadIdentity());
    ZD_GL(glDisable(GL_DEPTH_TEST));
    ZD_GL(glDisable(GL_CULL_FACE));
    ZD_GL(glDisable(GL_SCISSOR_TEST));
    ZD_GL(glDisable(GL_STENCIL_TEST));
    ZD_GL(glDisable(GL_LIGHTING));
    ZD_GL(glDisable(GL_ALPHA_TEST));
    ZD_GL(glEnable(GL_BLEND));
    ZD_GL(glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA));
    ZD_GL(glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE));
    ZD_GL(glEnableClientState(GL_VERTEX_ARRAY));
    ZD_GL(glDisableClientState(GL_COLOR_ARRAY));
    ZD_GL(glDisableClientState(GL_NORMAL_ARRAY));
    if (m_stencil) {
        ZD_GL(glClearStencil(0));
        ZD_GL(glClear(GL_STENCIL_BUFFER_BIT));
    }
}

void Compositor::render(View& root, int pixelWidth, int pixelHeight, Size points) {
    // Before any state of the composite is set: a view drawing its texture again sets its own.
    refreshStaleTextures();
    // Rounded and turned clips need a stencil, which the window lacks: such frames are drawn into the
    // compositor's own framebuffer and copied. Every other frame is drawn straight into the window,
    // pixel for pixel the same without the copy.
    const bool stencil = needsStencil(root);
    if (!draw(root, pixelWidth, pixelHeight, points, stencil) && !stencil)
        draw(root, pixelWidth, pixelHeight, points, true);
    // Whatever the own framebuffer holds now, the tracker's list does not describe it.
    m_keptFrame = false;
}

bool Compositor::renderChanges(View& root, int pixelWidth, int pixelHeight, Size points) {
    refreshStaleTextures();
    void* context = SDL_GL_GetCurrentContext();
    if (m_boundKeepsFrames) {
        if (!m_keptFrame || context != m_keptContext || pixelWidth != m_keptWidth || pixelHeight != m_keptHeight)
            m_tracker.invalidate();
    } else if (!m_keptFrame || context != m_target.context || pixelWidth != m_target.width ||
               pixelHeight != m_target.height) {
        m_tracker.invalidate();
    }
    m_tracker.collect(root, points, points.width > 0 ? float(pixelWidth) / points.width : 1);
    checkBackdrop(pixelWidth, pixelHeight, points);
    m_lastBackdropViews = 0;
    m_drawnRects.clear();
    if (m_tracker.damage().empty()) {
        m_lastDamaged = 0;
        m_tracker.commit();
        return false;
    }
    m_lastDamaged = m_tracker.damagedFraction();
    m_tracking = true;
    if (m_boundKeepsFrames) {
        // The frame stays in the bound framebuffer: whatever changed is drawn there, nothing copied.
        drawDamage(root, pixelWidth, pixelHeight, points, m_lastDamaged >= kWholeFrameFraction);
        m_keptFrame = true;
        m_keptContext = context;
        m_keptWidth = pixelWidth;
        m_keptHeight = pixelHeight;
    } else if (m_lastDamaged >= kWholeFrameFraction || !ensureTarget(m_target, pixelWidth, pixelHeight)) {
        // Most of the screen changed: drawn whole, straight into the window when no clip needs the
        // stencil (no copy), as render does.
        const bool stencil = needsStencil(root);
        if (!draw(root, pixelWidth, pixelHeight, points, stencil) && !stencil)
            draw(root, pixelWidth, pixelHeight, points, true);
        m_drawnRects.assign(1, Rect(Point{}, points));
        m_keptFrame = m_usedOwnTarget;
    } else {
        drawDamage(root, pixelWidth, pixelHeight, points, false);
        m_keptFrame = true;
    }
    m_tracking = false;
    m_tracker.commit();
    return true;
}

void Compositor::drawDamage(View& root, int pixelWidth, int pixelHeight, Size points, bool whole) {
    m_pixelWidth = pixelWidth;
    m_pixelHeight = pixelHeight;
    m_pixelsPerPoint = points.width > 0 ? float(pixelWidth) / points.width : 1;
    const bool stencil = needsStencil(root);
    m_stencil = stencil;
    updateBackdrop(root, pixelWidth, pixelHeight, points);
    m_lastBackdropViews = m_backdropViews;
    GLint previous = 0;
    ZD_GL(glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previous));
    const bool own = !m_boundKeepsFrames;
    if (own)
        fbo().bind(GL_FRAMEBUFFER_OES, m_target.framebuffer);
    m_usedOwnTarget = own;
    // The stencil is cleared in each damaged part only (a whole clear of the kept frame's stencil
    // costs as much as drawing the damage), and only when a clip there needs it.
    m_stencil = false;
    beginDrawing(points, false);
    m_stencil = stencil;
    m_missedStencil = false;
    ZD_GL(glClearStencil(0));
    Color bg = root.backgroundColor();
    ZD_GL(glClearColor(bg.r * bg.a, bg.g * bg.a, bg.b * bg.a, 1));
    std::vector<Rect> rects = whole ? std::vector<Rect>{Rect(Point{}, points)} : m_tracker.damage();
    // A changed view may draw further than its bounds last did: what it drew outside the damage is
    // damage too, drawn in a second round (and a whole frame should even that miss some).
    for (int round = 0; round < 2 && !rects.empty(); ++round) {
        for (const Rect& r : rects)
            drawDamageRect(root, r);
        rects = m_tracker.takeMissedDamage();
    }
    // A clip the views did not announce wanted the stencil: the frame is drawn again whole with it.
    if (m_missedStencil && !m_stencil) {
        m_stencil = true;
        rects.assign(1, Rect(Point{}, points));
    }
    if (!rects.empty())
        drawDamageRect(root, Rect(Point{}, points));
    ZD_GL(glDisable(GL_SCISSOR_TEST));
    ZD_GL(glDisable(GL_STENCIL_TEST));
    m_clips.clear();
    m_culling = false;
    if (own)
        copyTarget(GLuint(previous), pixelWidth, pixelHeight, points);
    m_stencil = false;
    ZD_GL(glDisableClientState(GL_TEXTURE_COORD_ARRAY));
    ZD_GL(glDisable(GL_TEXTURE_2D));
    ZD_GL(glDisable(GL_BLEND));
}

void Compositor::drawDamageRect(View& root, const Rect& r) {
    m_drawnRects.push_back(r);
    m_clips.clear();
    m_stencilDepth = 0;
    ZD_GL(glDisable(GL_STENCIL_TEST));
    Clip base;
    base.box = r;
    m_clips.push_back(base);
    applyScissor();
    // The stencil is cleared only where a stencil clip comes (see pushClip): a part's clear costs a
    // software renderer a quad drawn over it, and most parts have no such clip. Depth goes with the
    // stencil: where they share a buffer, clearing both writes it whole instead of reading it back to
    // keep the depth.
    m_stencilUncleared = m_stencil;
    if (m_backdropViews > 0) {
        // The views that stayed the same, copied pixel for pixel in place of the clear and their drawing.
        m_transform = AffineTransform();
        std::vector<Rect> pieces;
        if (!uncoveredParts(r, m_backdropViews - 1, pieces))
            pieces.assign(1, r);
        drawInPieces(pieces, [&] {
            drawTexture(m_backdrop.texture, Rect(Point{}, m_backdropPoints), Rect(0, 0, 1, 1), 1, true, true);
        });
        m_drawFrom = m_backdropViews;
    } else {
        ZD_GL(glClear(GL_COLOR_BUFFER_BIT));
    }
    ZD_GL(glEnable(GL_BLEND));
    m_damageRect = r;
    m_culling = true;
    drawRoot(root);
    m_culling = false;
    m_stencilUncleared = false;
    m_drawFrom = 0;
}

void Compositor::checkBackdrop(int pixelWidth, int pixelHeight, Size points) {
    const int first = m_tracker.firstChangedOrder();
    m_backdropOccluded = m_tracker.anyOccluded();
    void* context = SDL_GL_GetCurrentContext();
    if (first < m_backdropViews || m_backdropOccluded || m_backdrop.context != context ||
        m_backdrop.width != pixelWidth || m_backdrop.height != pixelHeight ||
        m_backdropPoints.width != points.width || m_backdropPoints.height != points.height) {
        m_backdropViews = 0;
    }
    m_steadyFrames = first == m_steadyViews ? m_steadyFrames + 1 : 1;
    m_steadyViews = first;
}

void Compositor::updateBackdrop(View& root, int pixelWidth, int pixelHeight, Size points) {
    const int first = m_steadyViews;
    // Drawn again only for a longer run of views, once it has held a few frames (an animation that
    // moves view after view would have it drawn every frame for nothing); the root alone is a clear.
    const int steadyFrames = m_backdropViews > 0 ? kSteadyFramesToGrow : kSteadyFrames;
    if (first < 2 || first <= m_backdropViews || m_steadyFrames < steadyFrames || m_backdropOccluded ||
        !ensureTarget(m_backdrop, pixelWidth, pixelHeight)) {
        return;
    }
    GLint previous = 0;
    ZD_GL(glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previous));
    fbo().bind(GL_FRAMEBUFFER_OES, m_backdrop.framebuffer);
    // With the stencil where the window's frame uses it, so that the clips cut the same pixels.
    const bool stencil = m_stencil;
    beginDrawing(points, false);
    m_missedStencil = false;
    m_unlistedView = false;
    Color bg = root.backgroundColor();
    ZD_GL(glClearColor(bg.r * bg.a, bg.g * bg.a, bg.b * bg.a, 1));
    ZD_GL(glClear(GL_COLOR_BUFFER_BIT));
    m_drawBelow = first;
    drawRoot(root);
    m_drawBelow = INT_MAX;
    ZD_GL(glDisable(GL_SCISSOR_TEST));
    ZD_GL(glDisable(GL_STENCIL_TEST));
    m_clips.clear();
    fbo().bind(GL_FRAMEBUFFER_OES, GLuint(previous));
    m_stencil = stencil;
    // A clip that wanted the missing stencil, or a view drawn that the list does not place, would
    // leave the backdrop unlike the frame.
    m_backdropViews = m_missedStencil || m_unlistedView ? 0 : first;
    m_backdropPoints = points;
    m_missedStencil = false;
}

void Compositor::copyTarget(unsigned framebuffer, int pixelWidth, int pixelHeight, Size points) {
    fbo().bind(GL_FRAMEBUFFER_OES, framebuffer);
    ZD_GL(glViewport(0, 0, pixelWidth, pixelHeight));
    ZD_GL(glDisable(GL_BLEND));
    ZD_GL(glDisable(GL_SCISSOR_TEST));
    m_transform = AffineTransform();
    drawTexture(m_target.texture, Rect(Point{}, points), Rect(0, 0, 1, 1), 1, true);
    --m_quads;
}

void Compositor::drawRoot(View& root) {
    // The root's own position does not move it: its bounds are the screen.
    auto p = root.presentation();
    AffineTransform base = AffineTransform::translation(-p.bounds.origin.x, -p.bounds.origin.y);
    m_transform = base;
    if (m_drawFrom == 0) { // else the backdrop shows the root, first in the drawing order
        if (root.backgroundColor().pattern)
            fillRect(p.bounds, root.backgroundColor(), 1);
        root.drawContent(*this, p.alpha);
    }
    m_transform = base;
    for (auto& sub : std::vector<std::shared_ptr<View>>(root.subviews()))
        drawView(*sub, base, p.alpha);
}

bool Compositor::draw(View& root, int pixelWidth, int pixelHeight, Size points, bool withStencil) {
    m_pixelWidth = pixelWidth;
    m_pixelHeight = pixelHeight;
    m_pixelsPerPoint = points.width > 0 ? float(pixelWidth) / points.width : 1;
    GLint previous = 0;
    ZD_GL(glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previous));
    bool own = withStencil && ensureTarget(m_target, pixelWidth, pixelHeight);
    m_usedOwnTarget = own;
    if (own)
        fbo().bind(GL_FRAMEBUFFER_OES, m_target.framebuffer);
    m_stencil = own;
    m_missedStencil = false;
    beginDrawing(points, false);
    Color bg = root.backgroundColor();
    ZD_GL(glClearColor(bg.r * bg.a, bg.g * bg.a, bg.b * bg.a, 1));
    ZD_GL(glClear(GL_COLOR_BUFFER_BIT));
    drawRoot(root);
    ZD_GL(glDisable(GL_SCISSOR_TEST));
    ZD_GL(glDisable(GL_STENCIL_TEST));
    m_clips.clear();
    if (own)
        copyTarget(GLuint(previous), pixelWidth, pixelHeight, points);
    m_stencil = false;
    ZD_GL(glDisableClientState(GL_TEXTURE_COORD_ARRAY));
    ZD_GL(glDisable(GL_TEXTURE_2D));
    ZD_GL(glDisable(GL_BLEND));
    // A clip the views did not announce wanted the stencil: the caller draws the frame again with it.
    return own || !m_missedStencil;
}

Image::Ptr Compositor::snapshot(View& view, Size size, int scale) {
    const auto& f = fbo();
    if (!f.ok() || !SDL_GL_GetCurrentContext()) {
        platform::log(LogLevel::Warning, "UI snapshot: no framebuffer objects");
        return nullptr;
    }
    refreshStaleTextures();
    int w = std::max(1, int(size.width * scale)), h = std::max(1, int(size.height * scale));
    GLint previous = 0;
    ZD_GL(glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previous));
    GLuint tex = 0, fb = 0;
    ZD_GL(glGenTextures(1, &tex));
    ZD_GL(glBindTexture(GL_TEXTURE_2D, tex));
    ZD_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
    ZD_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
    ZD_GL(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
    f.gen(1, &fb);
    f.bind(GL_FRAMEBUFFER_OES, fb);
    f.texture(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, tex, 0);
    GLuint rb = attachStencil(w, h); // without one, clips fall back to their bounding boxes
    Image::Ptr result;
    if (f.status(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES) {
        m_pixelWidth = w;
        m_pixelHeight = h;
        m_pixelsPerPoint = float(scale);
        m_stencil = rb != 0;
        beginDrawing(size, true);
        ZD_GL(glClearColor(0, 0, 0, 0));
        ZD_GL(glClear(GL_COLOR_BUFFER_BIT));
        // Place the view so that its frame's top-left corner is at the origin.
        Rect frame = view.frame();
        AffineTransform base = AffineTransform::translation(-frame.x(), -frame.y());
        drawView(view, base, 1.f);
        ZD_GL(glDisable(GL_SCISSOR_TEST));
        ZD_GL(glDisable(GL_STENCIL_TEST));
        m_clips.clear();
        m_stencil = false;
        ZD_GL(glDisableClientState(GL_TEXTURE_COORD_ARRAY));
        ZD_GL(glDisable(GL_TEXTURE_2D));
        ZD_GL(glDisable(GL_BLEND));
        std::vector<std::uint8_t> pixels(std::size_t(w) * h * 4);
        ZD_GL(glPixelStorei(GL_PACK_ALIGNMENT, 4));
        ZD_GL(glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data()));
        // Drawn upside down into rows read bottom first: the result is upright.
        result = Image::fromPremultiplied(w, h, std::move(pixels));
        m_flipped = false;
    } else {
        platform::log(LogLevel::Warning, "UI snapshot: incomplete framebuffer");
    }
    f.bind(GL_FRAMEBUFFER_OES, GLuint(previous));
    f.del(1, &fb);
    if (rb)
        f.delRb(1, &rb);
    ZD_GL(glDeleteTextures(1, &tex));
    return result;
}

} // namespace platform::ui
