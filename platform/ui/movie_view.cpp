#include "platform/ui/movie_view.h"

#include "platform/ui/compositor.h"
#include "platform/gl_check.h"

#include <GLES/gl.h>
#include <SDL.h>
#include <algorithm>

namespace platform::ui {

MovieView::MovieView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::black());
    setClipsToBounds(true);
    setContentMode(ContentMode::ScaleAspectFit);
}

MovieView::~MovieView() {
    releaseTexture();
}

void MovieView::releaseTexture() {
    // A texture can only be deleted in the context that made it, and only while it is current.
    if (m_texture && m_textureContext && SDL_GL_GetCurrentContext() == m_textureContext) {
        GLuint t = m_texture;
        ZD_GL(glDeleteTextures(1, &t));
    }
    m_texture = 0;
    m_textureContext = nullptr;
    m_textureWidth = m_textureHeight = 0;
}

void MovieView::setPicture(int width, int height, std::vector<std::uint8_t> rgba) {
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

void MovieView::exchangePicture(int width, int height, std::vector<std::uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != std::size_t(width) * std::size_t(height) * 4) {
        clearPicture();
        return;
    }
    m_width = width;
    m_height = height;
    m_pixels.swap(rgba);
    m_dirty = true;
    contentChanged();
}

void MovieView::clearPicture() {
    m_width = m_height = 0;
    m_pixels.clear();
    m_dirty = false;
    contentChanged();
}

void MovieView::drawContent(Compositor& compositor, float alpha) {
    if (!hasPicture()) {
        return;
    }
    void* context = SDL_GL_GetCurrentContext();
    if (!context) {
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
        ZD_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        ZD_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        ZD_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        ZD_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        m_texture = t;
        m_textureContext = context;
        m_dirty = true;
    }
    if (m_dirty) {
        ZD_GL(glBindTexture(GL_TEXTURE_2D, m_texture));
        ZD_GL(glPixelStorei(GL_UNPACK_ALIGNMENT, 4));
        if (m_width == m_textureWidth && m_height == m_textureHeight) {
            ZD_GL(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data()));
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         m_pixels.data());
            m_textureWidth = m_width;
            m_textureHeight = m_height;
        }
        m_dirty = false;
    }

    // Movie pictures are opaque: drawn at full alpha they replace what is under them.
    compositor.drawTexture(m_texture, pictureRect(), Rect(0, 0, 1, 1), alpha, false, true);
}

Rect MovieView::pictureRect() const {
    const Rect b = bounds();
    const float w = float(m_width);
    const float h = float(m_height);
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

bool MovieView::contentHidesBackground() const {
    if (!hasPicture())
        return false;
    const Rect picture = pictureRect(), b = bounds();
    return picture.minX() <= b.minX() + 1e-3f && picture.minY() <= b.minY() + 1e-3f &&
           picture.maxX() >= b.maxX() - 1e-3f && picture.maxY() >= b.maxY() - 1e-3f;
}

} // namespace platform::ui
