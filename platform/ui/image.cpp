#include "platform/ui/image.h"

#include "platform/jpeg_decoder.h"
#include "platform/log.h"
#include "platform/png_codec.h"
#include "platform/private_file.h"
#include "platform/texture_bytes.h"
#include "platform/ui/freed_memory.h"

#include <GLES/gl.h>
#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

int g_preferred_scale = 1;

/// "dir/name@2x.png" for "dir/name.png"; "" when the name has no extension.
std::string doubleScalePath(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    return path.substr(0, dot) + "@2x" + path.substr(dot);
}

/// A straight-alpha colour channel under `alpha`, rounded.
std::uint8_t premultiplied(unsigned channel, unsigned alpha) {
    return std::uint8_t((channel * alpha + 127) / 255);
}

/// Straight-alpha RGBA to premultiplied, in place.
void premultiply(std::vector<std::uint8_t>& rgba) {
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            rgba[i + c] = premultiplied(rgba[i + c], rgba[i + 3]);
}

Image::Ptr loadFile(const std::string& path) {
    // Pictures of the game are at most a few megabytes; a FIFO or a device in their place is refused
    // without blocking.
    constexpr std::size_t kMaxImageFileBytes = 64u << 20;
    std::vector<unsigned char> bytes;
    std::string error;
    const ReadStatus read = readFileContents(path, bytes, &error, kMaxImageFileBytes);
    if (read != ReadStatus::Ok) {
        if (read == ReadStatus::Failed)
            platform::log(LogLevel::Warning, "Image: %s", error.c_str());
        return nullptr;
    }
    RasterImage raster;
    bool isPng = bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P';
    bool ok = isPng ? decodePNGToRGBA(bytes.data(), bytes.size(), raster, &error)
                    : decodeJPEG(bytes.data(), bytes.size(), raster, &error);
    if (!ok) {
        platform::log(LogLevel::Warning, "Image: cannot decode %s: %s", path.c_str(), error.c_str());
        return nullptr;
    }
    // A picture's load is the peak of a screen's memory: the file's bytes go before the pixels are
    // made, and RGBA is premultiplied where it lies instead of into a second copy.
    std::vector<unsigned char>().swap(bytes);
    if (raster.channels != 4 || raster.width <= 0 || raster.height <= 0 ||
        raster.pixels.size() != std::size_t(raster.width) * raster.height * 4)
        return Image::fromRaster(raster);
    premultiply(raster.pixels);
    return Image::fromPremultiplied(raster.width, raster.height, std::move(raster.pixels));
}

} // namespace

void Image::setPreferredScale(int scale) {
    g_preferred_scale = std::max(1, scale);
}

int Image::preferredScale() {
    return g_preferred_scale;
}

Image::Ptr Image::fromFile(const std::string& path) {
    return fromFile(path, g_preferred_scale);
}

Image::Ptr Image::fromFile(const std::string& path, int scale) {
    if (scale >= 2) {
        std::string sharp = doubleScalePath(path);
        if (Ptr image = sharp.empty() ? nullptr : loadFile(sharp)) {
            image->m_scale = 2;
            image->m_file = sharp;
            return image;
        }
    }
    Ptr image = loadFile(path);
    if (image)
        image->m_file = path;
    return image;
}

const std::vector<std::uint8_t>& Image::pixels() const {
    if (m_pixels.empty() && !m_file.empty()) {
        // Let go after the upload; something reads them again, so they stay from now on.
        m_keepPixels = true;
        readPixelsAgain();
    }
    return m_pixels;
}

void Image::readPixelsAgain() const {
    Ptr again = loadFile(m_file);
    if (again && again->m_width == m_width && again->m_height == m_height)
        m_pixels = std::move(again->m_pixels);
    else
        platform::log(LogLevel::Warning, "Image: %s changed or went after it was loaded", m_file.c_str());
}

Image::Ptr Image::fromRaster(const RasterImage& r) {
    if (r.width <= 0 || r.height <= 0 || r.channels < 1 || r.channels > 4 ||
        r.pixels.size() < std::size_t(r.width) * r.height * r.channels)
        return nullptr;
    std::vector<std::uint8_t> out(std::size_t(r.width) * r.height * 4);
    for (std::size_t i = 0, n = std::size_t(r.width) * r.height; i < n; ++i) {
        const std::uint8_t* s = &r.pixels[i * r.channels];
        std::uint8_t red, green, blue, alpha = 255;
        if (r.channels <= 2) {
            red = green = blue = s[0];
            if (r.channels == 2)
                alpha = s[1];
        } else {
            red = s[0];
            green = s[1];
            blue = s[2];
            if (r.channels == 4)
                alpha = s[3];
        }
        out[i * 4 + 0] = premultiplied(red, alpha);
        out[i * 4 + 1] = premultiplied(green, alpha);
        out[i * 4 + 2] = premultiplied(blue, alpha);
        out[i * 4 + 3] = alpha;
    }
    return fromPremultiplied(r.width, r.height, std::move(out));
}

Image::Ptr Image::fromPremultiplied(int width, int height, std::vector<std::uint8_t> pixels, float scale) {
    if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * height * 4)
        return nullptr;
    Ptr image(new Image);
    image->m_width = width;
    image->m_height = height;
    image->m_pixels = std::move(pixels);
    image->m_scale = scale >= 1 ? scale : 1;
    return image;
}

Image::~Image() {
    // A texture can only be deleted in the context that made it, and only while it is current.
    if (m_texture && m_textureContext && SDL_GL_GetCurrentContext() == m_textureContext) {
        GLuint t = m_texture;
        glDeleteTextures(1, &t);
    }
    if (m_texture)
        TextureBytes::remove(TextureBytes::of(m_width, m_height, 4));
}

Image::Ptr Image::crop(const Rect& rect) const {
    Rect inPixels(rect.x() * m_scale, rect.y() * m_scale, rect.width() * m_scale, rect.height() * m_scale);
    Rect r = inPixels.intersection(Rect(0, 0, float(m_width), float(m_height)));
    int x0 = int(r.minX()), y0 = int(r.minY()), w = int(r.width()), h = int(r.height());
    if (w <= 0 || h <= 0)
        return nullptr;
    const std::vector<std::uint8_t>& in = pixels();
    if (in.empty())
        return nullptr;
    std::vector<std::uint8_t> out(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        std::copy_n(&in[(std::size_t(y0 + y) * m_width + x0) * 4], std::size_t(w) * 4,
                    &out[std::size_t(y) * w * 4]);
    Ptr image = fromPremultiplied(w, h, std::move(out));
    if (image)
        image->m_scale = m_scale;
    return image;
}

Image::Ptr Image::stretchable(int leftCap, int topCap) const {
    // The one column right of the left cap and the one row below the top cap stretch.
    Size points = size();
    EdgeInsets caps{float(topCap), float(leftCap), topCap > 0 ? points.height - float(topCap) - 1 : 0,
                    leftCap > 0 ? points.width - float(leftCap) - 1 : 0};
    return resizable(caps);
}

Image::Ptr Image::resizable(const EdgeInsets& caps) const {
    Ptr image = fromPremultiplied(m_width, m_height, pixels());
    if (!image)
        return nullptr;
    image->m_scale = m_scale;
    image->m_file = m_file; // the same pixels: it may let them go and read them again too
    image->m_stretchable = true;
    image->m_caps = caps;
    return image;
}

RasterImage Image::toRaster() const {
    RasterImage r;
    r.width = m_width;
    r.height = m_height;
    r.channels = 4;
    const std::vector<std::uint8_t>& in = pixels();
    r.pixels.resize(in.size());
    for (std::size_t i = 0; i < in.size(); i += 4) {
        std::uint8_t a = in[i + 3];
        for (int c = 0; c < 3; ++c)
            r.pixels[i + c] = a ? std::uint8_t(std::min(255, (in[i + c] * 255 + a / 2) / a)) : 0;
        r.pixels[i + 3] = a;
    }
    return r;
}

bool Image::savePNG(const std::string& path) const {
    std::string error;
    if (!encodePNG(path, toRaster(), &error)) {
        platform::log(LogLevel::Warning, "Image: cannot save %s: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool Image::isOpaque() const {
    if (m_opaque < 0) {
        const std::vector<std::uint8_t>& in = pixels();
        bool opaque = !in.empty();
        for (std::size_t i = 3; opaque && i < in.size(); i += 4)
            opaque = in[i] == 255;
        m_opaque = opaque ? 1 : 0;
    }
    return m_opaque == 1;
}

const std::vector<std::uint8_t>* Image::pixelsForLooking(std::vector<std::uint8_t>& scratch) const {
    if (!m_pixels.empty() || m_file.empty())
        return &m_pixels;
    // Let go after the upload: read again for this look only, so the picture stays without them.
    Ptr again = loadFile(m_file);
    if (!again || again->m_width != m_width || again->m_height != m_height)
        return nullptr;
    scratch = std::move(again->m_pixels);
    return &scratch;
}

float Image::reachFromCentre() const {
    if (m_reach < 0) {
        const float cx = float(m_width) / 2, cy = float(m_height) / 2;
        std::vector<std::uint8_t> scratch;
        const auto* pixels = pixelsForLooking(scratch);
        if (!pixels || pixels->size() != std::size_t(m_width) * std::size_t(m_height) * 4) {
            // Unknown: the whole picture may reach its corners.
            m_reach = std::sqrt(cx * cx + cy * cy);
            return m_reach;
        }
        float reach2 = 0;
        for (int y = 0; y < m_height; ++y) {
            const std::uint8_t* row = pixels->data() + std::size_t(y) * std::size_t(m_width) * 4;
            int left = 0, right = m_width - 1;
            while (left < m_width && row[left * 4 + 3] == 0)
                ++left;
            if (left == m_width)
                continue;
            while (row[right * 4 + 3] == 0)
                --right;
            // The corners of this row's outermost pixels farthest from the centre.
            const float dy = std::max(std::fabs(float(y) - cy), std::fabs(float(y + 1) - cy));
            const float dx = std::max(std::fabs(float(left) - cx), std::fabs(float(right + 1) - cx));
            reach2 = std::max(reach2, dx * dx + dy * dy);
        }
        m_reach = std::sqrt(reach2);
    }
    return m_reach;
}

Rect Image::opaqueInterior() const {
    if (!m_interiorFound) {
        m_interiorFound = true;
        std::vector<std::uint8_t> scratch;
        const auto* pixels = pixelsForLooking(scratch);
        if (!pixels || pixels->size() != std::size_t(m_width) * std::size_t(m_height) * 4)
            return m_opaqueInterior; // unknown: nothing is taken to hide what is under it
        // The largest rectangle under the histogram of opaque runs ending at each row, row by row.
        std::vector<int> heights(std::size_t(m_width) + 1, 0);
        std::vector<int> stack;
        int bestArea = 0;
        for (int y = 0; y < m_height; ++y) {
            const std::uint8_t* row = pixels->data() + std::size_t(y) * std::size_t(m_width) * 4;
            for (int x = 0; x < m_width; ++x)
                heights[std::size_t(x)] = row[x * 4 + 3] == 255 ? heights[std::size_t(x)] + 1 : 0;
            stack.clear();
            for (int x = 0; x <= m_width; ++x) {
                while (!stack.empty() && heights[std::size_t(stack.back())] >= heights[std::size_t(x)]) {
                    const int h = heights[std::size_t(stack.back())];
                    stack.pop_back();
                    const int left = stack.empty() ? 0 : stack.back() + 1;
                    if (h * (x - left) > bestArea) {
                        bestArea = h * (x - left);
                        m_opaqueInterior = Rect(float(left), float(y + 1 - h), float(x - left), float(h));
                    }
                }
                stack.push_back(x);
            }
        }
    }
    return m_opaqueInterior;
}

Rect Image::opaqueAreaDrawnOver(const Rect& dst) const {
    const Rect inner = opaqueInterior();
    // Half a texel in from the interior's edges, linear sampling reads only opaque texels.
    const float x0 = inner.minX() + 0.5f, x1 = inner.maxX() - 0.5f;
    const float y0 = inner.minY() + 0.5f, y1 = inner.maxY() - 0.5f;
    if (inner.isEmpty() || x1 <= x0 || y1 <= y0 || dst.isEmpty())
        return {};
    // The pieces of the picture along one axis (its pixels) and where they are drawn (points).
    struct Axis {
        float src[4], dst[4];
        int pieces;
        float map(float v) const {
            for (int i = 0; i < pieces; ++i) {
                if (v <= src[i + 1] || i + 1 == pieces) {
                    const float span = src[i + 1] - src[i];
                    return span > 0 ? dst[i] + (v - src[i]) / span * (dst[i + 1] - dst[i]) : dst[i];
                }
            }
            return dst[pieces];
        }
    };
    const float s = m_scale, w = float(m_width), h = float(m_height);
    Axis ax{{0, w}, {dst.minX(), dst.maxX()}, 1}, ay{{0, h}, {dst.minY(), dst.maxY()}, 1};
    if (m_stretchable) {
        // As the compositor cuts a stretchable picture into nine pieces.
        const float left = std::min(m_caps.left, dst.width()),
                    right = std::min(m_caps.right, dst.width() - left);
        const float top = std::min(m_caps.top, dst.height()),
                    bottom = std::min(m_caps.bottom, dst.height() - top);
        ax = Axis{{0, m_caps.left * s, w - m_caps.right * s, w},
                  {dst.minX(), dst.minX() + left, dst.maxX() - right, dst.maxX()},
                  3};
        ay = Axis{{0, m_caps.top * s, h - m_caps.bottom * s, h},
                  {dst.minY(), dst.minY() + top, dst.maxY() - bottom, dst.maxY()},
                  3};
    }
    const float left = ax.map(x0), right = ax.map(x1), top = ay.map(y0), bottom = ay.map(y1);
    if (right <= left || bottom <= top)
        return {};
    return Rect(left, top, right - left, bottom - top);
}

unsigned Image::texture() const {
    void* context = SDL_GL_GetCurrentContext();
    if (!context)
        return 0;
    if (m_texture && m_textureContext == context)
        return m_texture;
    if (m_texture) // made in a context that is gone: that one went with it
        TextureBytes::remove(TextureBytes::of(m_width, m_height, 4));
    if (m_pixels.empty() && !m_file.empty())
        readPixelsAgain(); // a new context: the file has them
    const std::vector<std::uint8_t>& in = m_pixels;
    if (in.empty())
        return 0; // the file is gone: nothing to upload
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, in.data());
    TextureBytes::add(TextureBytes::of(m_width, m_height, 4));
    m_texture = t;
    m_textureContext = context;
    m_nearest = false;
    if (!m_file.empty() && !m_keepPixels) {
        // The texture holds them now; the file gives them back if they are asked for again. Whether
        // they hide what is under them is asked at every draw: learnt before they go.
        isOpaque();
        std::vector<std::uint8_t>().swap(m_pixels);
        FreedMemory::giveBackAfterThisPass();
    }
    return t;
}

void Image::setNearestSampling(bool nearest) const {
    if (nearest == m_nearest)
        return;
    const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    m_nearest = nearest;
}

} // namespace platform::ui
