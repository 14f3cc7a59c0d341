/*
 * Keeps one movie picture as RGBA bytes and draws it as an OpenGL ES texture, placed in the bounds
 * by the content mode. New pixels only mark the view dirty; the upload waits for the next draw,
 * when a GL context is current. That draw also records how many screen pixels the picture covers,
 * so that the movie player can convert the next one to that size. When a picture was shown without
 * this view, a stored callback fetches current pixels just before drawing.
 */
#include "platform/ui/movie_view.h"

#include "platform/ui/compositor.h"
#include "platform/gl_check.h"
#include "platform/texture_bytes.h"

#include <GLES/gl.h>
#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace platform::ui {

// Black shows in the bars that aspect fit leaves, and clipping cuts what aspect fill pushes past
// the bounds.
MovieView::MovieView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::black());
    setClipsToBounds(true);
    setContentMode(ContentMode::ScaleAspectFit);
}

MovieView::~MovieView() {
    releaseTexture();
}

// With another context current, or none, the texture name is dropped without a GL call, since the
// same number could name a different texture there.
void MovieView::releaseTexture() {
    // A texture can only be deleted in the context that made it, and only while it is current.
    if (m_texture && m_textureContext && SDL_GL_GetCurrentContext() == m_textureContext) {
        GLuint t = m_texture;
        ZD_GL(glDeleteTextures(1, &t));
    }
    platform::TextureBytes::remove(platform::TextureBytes::of(m_textureWidth, m_textureHeight, 4));
    m_texture = 0;
    m_textureContext = nullptr;
    m_textureWidth = m_textureHeight = 0;
}

// The byte count must match exactly, 16 bytes for a 2x2 picture; anything else leaves the view
// without a picture.
void MovieView::setPicture(int width, int height, std::vector<std::uint8_t> rgba) {
    m_catchUp = nullptr;
    if (width <= 0 || height <= 0 || rgba.size() != std::size_t(width) * std::size_t(height) * 4) {
        clearPicture();
        return;
    }
    m_width = width;
    m_height = height;
    m_pixels = std::move(rgba);
    m_dirty = true;
    contentChanged();
}

// `fill` writes straight over the old picture, so a failure has to clear the view: the old bytes
// are already gone. The padding follows the pixels and is not uploaded: 4x2 with 16 bytes of
// padding makes a 48-byte buffer, of which GL reads 32.
bool MovieView::fillPicture(int width, int height, std::size_t padding,
                            const std::function<bool(std::uint8_t* rgba, std::size_t bytes)>& fill) {
    if (width <= 0 || height <= 0) {
        clearPicture();
        return false;
    }
    // Resizing keeps the buffer's memory: once it held the largest picture it is never reallocated.
    m_pixels.resize(std::size_t(width) * std::size_t(height) * 4 + padding);
    if (!fill(m_pixels.data(), m_pixels.size())) {
        clearPicture();
        return false;
    }
    m_width = width;
    m_height = height;
    m_dirty = true;
    m_catchUp = nullptr;
    if (!m_drawing) // caught up while drawing: this draw shows it
        contentChanged();
    return true;
}

void MovieView::pictureShownElsewhere(std::function<void()> catchUp) {
    m_catchUp = std::move(catchUp);
    // What the view shows changed all the same: nothing may keep its old picture as it was drawn.
    contentChanged();
}

bool MovieView::pictureFillsBounds() const {
    const Rect picture = pictureRect(), b = bounds();
    auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    return same(picture.minX(), b.minX()) && same(picture.minY(), b.minY()) && same(picture.maxX(), b.maxX()) &&
           same(picture.maxY(), b.maxY());
}

// The natural size decides the layout even when the pixels were converted to another size; at 0
// the picture's own size is used instead.
void MovieView::setNaturalSize(int width, int height) {
    m_naturalWidth = std::max(0, width);
    m_naturalHeight = std::max(0, height);
    contentChanged();
}

void MovieView::clearPicture() {
    m_catchUp = nullptr;
    m_width = m_height = 0;
    m_pixels.clear();
    m_dirty = false;
    if (!m_drawing)
        contentChanged();
}

void MovieView::drawContent(Compositor& compositor, float alpha) {
    void* context = SDL_GL_GetCurrentContext();
    if (!context) {
        return;
    }
    const Rect dst = pictureRect();
    // This must come before the catch-up, whose callback reads the drawn size to choose its
    // conversion size.
    noteDrawnSize(compositor, dst);
    if (m_catchUp) {
        // At the size it is drawn now, as the next picture would be.
        auto catchUp = std::move(m_catchUp);
        // The callback runs from a local because `fillPicture` resets the member while it is still
        // executing.
        m_catchUp = nullptr;
        m_drawing = true;
        catchUp();
        m_drawing = false;
    }
    if (!hasPicture()) {
        return;
    }
    if (m_texture && m_textureContext != context) {
        // Made in another context: that context owns it; start afresh here.
        m_texture = 0;
        m_textureWidth = m_textureHeight = 0;
    }
    if (!m_texture) {
        GLuint t = 0;
        ZD_GL(glGenTextures(1, &t));
        ZD_GL(glBindTexture(GL_TEXTURE_2D, t));
        ZD_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        ZD_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        m_texture = t;
        m_textureContext = context;
        m_dirty = true;
        // 0 matches neither filter below, so both get set on the new texture; GL's default
        // minifying filter expects mipmaps, which this texture lacks.
        m_filter = 0;
    }
    // A picture the size it fills on screen is copied pixel for pixel: no filter to pay for.
    const int filter = m_drawnWidth == m_width && m_drawnHeight == m_height ? GL_NEAREST : GL_LINEAR;
    ZD_GL(glBindTexture(GL_TEXTURE_2D, m_texture));
    if (filter != m_filter) {
        ZD_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter));
        ZD_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter));
        m_filter = filter;
    }
    if (m_dirty) {
        ZD_GL(glPixelStorei(GL_UNPACK_ALIGNMENT, 4));
        // A picture of unchanged size reuses the texture's storage; a new size allocates again and
        // moves the byte count with it.
        if (m_width == m_textureWidth && m_height == m_textureHeight) {
            ZD_GL(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data()));
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         m_pixels.data());
            platform::TextureBytes::remove(platform::TextureBytes::of(m_textureWidth, m_textureHeight, 4));
            platform::TextureBytes::add(platform::TextureBytes::of(m_width, m_height, 4));
            m_textureWidth = m_width;
            m_textureHeight = m_height;
        }
        m_dirty = false;
    }

    // Movie pictures are opaque: drawn at full alpha they replace what is under them, and a picture
    // copied pixel for pixel is then its texels alone (no colour to multiply them by).
    const bool copied = filter == GL_NEAREST && alpha >= 1;
    // Replace mode ignores the vertex colour, hence the full alpha condition. The mode is context
    // state, so it is set back to modulate after the draw.
    if (copied)
        ZD_GL(glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE));
    compositor.drawTexture(m_texture, dst, Rect(0, 0, 1, 1), alpha, false, true);
    if (copied)
        ZD_GL(glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE));
}

// A size of 0 means the picture does not land on whole pixels, and drawing then filters linearly.
// At 2 pixels per point, a 100x50 picture at x 10.5, y 0 starts on pixel 21 and gives 200x100; at
// x 10.25 it would start on 20.5 and give 0.
void MovieView::noteDrawnSize(const Compositor& compositor, const Rect& dst) {
    m_drawnWidth = m_drawnHeight = 0;
    const AffineTransform& t = compositor.transform();
    if (t.a != 1 || t.d != 1 || !t.isRectilinear())
        return;
    const float k = compositor.pixelsPerPoint();
    const Point origin = t.apply(dst.origin);
    const float edges[4] = {origin.x * k, origin.y * k, dst.width() * k, dst.height() * k};
    for (float e : edges) {
        if (std::fabs(e - std::round(e)) > 1e-3f)
            return;
    }
    m_drawnWidth = int(std::lround(edges[2]));
    m_drawnHeight = int(std::lround(edges[3]));
}

// For a 1920x1080 movie in 1024x768 bounds, aspect fit scales by 0.533 to 1024x576 with its top at
// 96, while aspect fill scales by 0.711 and overhangs about 171 on the left and right.
Rect MovieView::pictureRect() const {
    const Rect b = bounds();
    const float w = float(m_naturalWidth > 0 ? m_naturalWidth : m_width);
    const float h = float(m_naturalHeight > 0 ? m_naturalHeight : m_height);
    Rect dst = b;
    switch (contentMode()) {
    case ContentMode::ScaleToFill:
        break;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        float k = contentMode() == ContentMode::ScaleAspectFit ? std::min(b.width() / w, b.height() / h)
                                                               : std::max(b.width() / w, b.height() / h);
        dst = Rect(b.midX() - w * k / 2, b.midY() - h * k / 2, w * k, h * k);
        break;
    }
    case ContentMode::Center:
        dst = Rect(b.midX() - w / 2, b.midY() - h / 2, w, h);
        break;
    case ContentMode::TopLeft:
        dst = Rect(b.origin, Size{w, h});
        break;
    }
    return dst;
}

// Overhang counts as covering here, unlike in `pictureFillsBounds`, which wants the edges to
// coincide.
bool MovieView::contentHidesBackground() const {
    if (!hasPicture())
        return false;
    const Rect picture = pictureRect(), b = bounds();
    return picture.minX() <= b.minX() + 1e-3f && picture.minY() <= b.minY() + 1e-3f &&
           picture.maxX() >= b.maxX() - 1e-3f && picture.maxY() >= b.maxY() - 1e-3f;
}

} // namespace platform::ui
