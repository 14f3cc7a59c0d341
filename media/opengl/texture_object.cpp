#include "media/opengl/texture_object.h"

#include "core/debug.h"
#include "media/image/image.h"
#include "media/opengl/texture_mgr.h"
#include "media/opengl/texture_unit.h"
#include "platform/gl_check.h"
#include "platform/gl_context.h"
#include "platform/pvrtc_decoder.h"
#include "platform/texture_bytes.h"

#include <GLES/glext.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace opengl {

std::uint64_t TextureObject::nextId() {
    static std::uint64_t next = 1;
    return next++;
}

const Matrix4<float> y_flip_matrix =
    Matrix4<float>::translation(0.0f, 1.0f, 0.0f) * Matrix4<float>::scale(1.0f, -1.0f, 1.0f);

namespace {

constexpr std::uint32_t kPvrAlphaFlag = 0x8000;
constexpr std::uint32_t kPvrFlippedFlag = 0x10000;

const GLint decode_filter_mode[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR};
const GLint decode_filter_mode_mag[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};

// Mesa has no PVRTC; the phone's GPU had. Asked once per program.
bool gpuDecodesPVRTC() {
    static const bool supported = [] {
        const GLubyte* s = glGetString(GL_EXTENSIONS);
        if (s == nullptr) {
            return false;
        }
        const std::string list = std::string(" ") + reinterpret_cast<const char*>(s) + " ";
        return list.find(" GL_IMG_texture_compression_pvrtc ") != std::string::npos;
    }();
    return supported;
}

void bindOnUnit0(const TextureObject* object) {
    if (TextureUnit* unit0 = TextureMgr::getUnit(0)) {
        unit0->bindTextureObject(object, 0, nullptr);
    } else {
        // Without TextureMgr::init there is no unit list; bind directly so the upload still lands here.
        ZD_GL(glActiveTexture(GL_TEXTURE0));
        TextureUnit::forgetActiveUnit();
        ZD_GL(glBindTexture(GL_TEXTURE_2D, object->m_gl_name));
    }
}

GLenum pixelFormatFor(int bytes_per_pixel) {
    switch (bytes_per_pixel) {
    case 1:
        return GL_LUMINANCE;
    case 2:
        return GL_LUMINANCE_ALPHA;
    case 3:
        return GL_RGB;
    default:
        return GL_RGBA;
    }
}

// RGB rows (padded to the row alignment) as tightly packed RGBA with alpha 255.
std::vector<unsigned char> widenToRGBA(const image::Image& image) {
    const image::ImageFormat& format = image.m_format;
    const std::size_t row = std::size_t(format.getRowSizeAligned());
    std::vector<unsigned char> rgba(std::size_t(format.m_width) * std::size_t(format.m_height) * 4);
    for (int y = 0; y < format.m_height; ++y) {
        for (int x = 0; x < format.m_width; ++x) {
            const unsigned char* src = &image.m_data[std::size_t(y) * row + std::size_t(x) * 3];
            unsigned char* dst = &rgba[(std::size_t(y) * std::size_t(format.m_width) + std::size_t(x)) * 4];
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = 255;
        }
    }
    return rgba;
}

using GenerateMipmap = void (*)(GLenum);

/// glGenerateMipmapOES of the current context, null without it. It builds the levels with the same
/// code as GL_GENERATE_MIPMAP does on an upload.
GenerateMipmap generateMipmapFunction() {
    return reinterpret_cast<GenerateMipmap>(platform::GLContext::procAddress("glGenerateMipmapOES"));
}

// With mipmaps asked for, GL builds them anew on every upload into level 0. They are turned on just
// before the last upload, so that they are built once, from the finished level 0: the same levels as
// building them after each upload, without building them for the empty and the cleared texture first
// (on Mesa's software renderer every build is a pass of blits).
void generateMipmapsFromNextUpload(bool auto_mipmap) {
    if (auto_mipmap) {
        ZD_GL(glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE));
    }
}

bool uploadUncompressed(const image::Image& image, bool full_clear, bool auto_mipmap,
                        const Vector2<int>& offset, const Vector2<int>& pot, const Vector2<int>& sheet) {
    const image::ImageFormat& format = image.m_format;
    const int bpp = format.m_bytes_per_pixel;
    const GLenum pixel_format = pixelFormatFor(bpp);
    // GL ES wants the internal format to equal the pixel format; an offset upload shares an RGBA sheet.
    // Grey images keep their own format, which GL cannot widen on upload.
    GLenum internal_format = pixel_format;
    if (bpp >= 3 && (offset.x != 0 || offset.y != 0)) {
        internal_format = GL_RGBA;
    }
    const std::size_t needed = std::size_t(format.getDataSize());
    if (image.m_data.size() < needed) {
        dbg::print("Error: image data holds %zu bytes, its format needs %zu\n", image.m_data.size(), needed);
        return false;
    }
    ZD_GL(glPixelStorei(GL_UNPACK_ALIGNMENT, format.m_row_alignment));
    ZD_GL(glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal_format), pot.x, pot.y, 0, internal_format,
                       GL_UNSIGNED_BYTE, nullptr));
    const bool has_pixels = format.m_width > 0 && format.m_height > 0;
    if (!has_pixels) {
        generateMipmapsFromNextUpload(auto_mipmap); // the clear below is the last upload
    }
    if (format.m_width != pot.x || format.m_height != pot.y) {
        if (full_clear) {
            std::vector<unsigned char> zeros(std::size_t(pot.x) * std::size_t(pot.y) * 4, 0);
            ZD_GL(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pot.x, pot.y, internal_format, GL_UNSIGNED_BYTE,
                                  zeros.data()));
        } else {
            // Only the texels next to the sheet need clearing: they are what filtering at its edge reads.
            // Sized and typed for the texture, which an offset upload makes RGBA.
            std::vector<unsigned char> zeros(std::size_t(std::max(pot.x, pot.y)) * 4, 0);
            ZD_GL(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
            if (sheet.x != pot.x && sheet.x >= 0 && sheet.x < pot.x) {
                ZD_GL(glTexSubImage2D(GL_TEXTURE_2D, 0, sheet.x, 0, 1, pot.y, internal_format,
                                      GL_UNSIGNED_BYTE, zeros.data()));
            }
            if (sheet.y != pot.y && sheet.y >= 0 && sheet.y < pot.y) {
                ZD_GL(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, sheet.y, pot.x, 1, internal_format,
                                      GL_UNSIGNED_BYTE, zeros.data()));
            }
            ZD_GL(glPixelStorei(GL_UNPACK_ALIGNMENT, format.m_row_alignment));
        }
    }
    if (!has_pixels) {
        return true;
    }
    if (pixel_format != internal_format) {
        // GL ES cannot widen RGB rows into an RGBA texture; they are widened here, opaque.
        std::vector<unsigned char> rgba = widenToRGBA(image);
        ZD_GL(glPixelStorei(GL_UNPACK_ALIGNMENT, 4));
        generateMipmapsFromNextUpload(auto_mipmap);
        ZD_GL(glTexSubImage2D(GL_TEXTURE_2D, 0, offset.x, offset.y, format.m_width, format.m_height, GL_RGBA,
                              GL_UNSIGNED_BYTE, rgba.data()));
        ZD_GL(glPixelStorei(GL_UNPACK_ALIGNMENT, format.m_row_alignment));
        return true;
    }
    generateMipmapsFromNextUpload(auto_mipmap);
    ZD_GL(glTexSubImage2D(GL_TEXTURE_2D, 0, offset.x, offset.y, format.m_width, format.m_height, pixel_format,
                          GL_UNSIGNED_BYTE, image.m_data.data()));
    return true;
}

bool uploadPVRTC(const image::Image& image, bool auto_mipmap, const Vector2<int>& pot) {
    const image::ImageFormat& format = image.m_format;
    const bool four_bpp = format.m_pvr_header[image::ImageFormat::PVR_BITS_PER_PIXEL] == 4;
    const bool alpha = (format.m_pvr_header[image::ImageFormat::PVR_FLAGS] & kPvrAlphaFlag) != 0;
    const int bits = four_bpp ? 4 : 2;
    // Whole blocks: a texture smaller than one block still stores the full block.
    const std::size_t needed = std::size_t(format.getDataSize());
    if (format.m_width <= 0 || format.m_height <= 0 || image.m_data.size() < needed) {
        dbg::print("Error loading PVR texture\n");
        return false;
    }
    if (gpuDecodesPVRTC()) {
        generateMipmapsFromNextUpload(auto_mipmap);
        const GLenum gl_format =
            four_bpp ? (alpha ? GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG : GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG)
                     : (alpha ? GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG : GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG);
        const int pot_row = four_bpp ? pot.x / 2 : pot.x / 4;
        while (glGetError() != GL_NO_ERROR) {
        }
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, gl_format, pot.x, pot.y, 0, pot.y * pot_row, nullptr);
        if (glGetError() != GL_NO_ERROR) {
            dbg::print("Error loading PVR texture\n");
            return false;
        }
        glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, format.m_width, format.m_height, gl_format,
                                  GLsizei(needed), image.m_data.data());
        if (glGetError() != GL_NO_ERROR) {
            ZD_GL(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
            dbg::print("Error loading PVR sub texture\n");
            return false;
        }
        return true;
    }
    // Decode in software and upload RGBA: the rows come out in the order the compressed upload would
    // have placed them. Textures smaller than the format's minimum are stored at that minimum.
    const int min_w = four_bpp ? 8 : 16;
    const int padded_w = std::max(format.m_width, min_w);
    const int padded_h = std::max(format.m_height, 8);
    std::vector<std::uint8_t> rgba =
        platform::decodePVRTC(image.m_data.data(), image.m_data.size(), padded_w, padded_h, bits);
    if (rgba.empty()) {
        dbg::print("Error loading PVR texture\n");
        return false;
    }
    if (padded_w != format.m_width || padded_h != format.m_height) {
        std::vector<std::uint8_t> cropped(std::size_t(format.m_width) * std::size_t(format.m_height) * 4);
        for (int y = 0; y < format.m_height; ++y) {
            std::memcpy(&cropped[std::size_t(y) * std::size_t(format.m_width) * 4],
                        &rgba[std::size_t(y) * std::size_t(padded_w) * 4], std::size_t(format.m_width) * 4);
        }
        rgba.swap(cropped);
    }
    if (!alpha) {
        for (std::size_t i = 3; i < rgba.size(); i += 4) {
            rgba[i] = 255;
        }
    }
    ZD_GL(glPixelStorei(GL_UNPACK_ALIGNMENT, 4));
    ZD_GL(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pot.x, pot.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
    generateMipmapsFromNextUpload(auto_mipmap);
    ZD_GL(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, format.m_width, format.m_height, GL_RGBA, GL_UNSIGNED_BYTE,
                          rgba.data()));
    return true;
}

/// Texels of one and two bytes stay that size in the renderer; colour takes four, alpha or not.
int storedBytesPerTexel(const image::ImageFormat& format) {
    if (format.m_type == image::ImageFormat::TYPE_UNCOMPRESSED && format.m_bytes_per_pixel <= 2) {
        return std::max(1, format.m_bytes_per_pixel);
    }
    return 4;
}

} // namespace

TextureObject::~TextureObject() {
    platform::TextureBytes::remove(m_bytes);
}

int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v && p < (1 << 30)) {
        p <<= 1;
    }
    return p;
}

Vector2<int> TextureObject::getSize() const {
    if (m_size.x != 0 || m_size.y != 0) {
        return m_size;
    }
    return m_image_size;
}

void TextureObject::buildPendingMipmaps() const {
    if (!m_mipmaps_pending) {
        return;
    }
    m_mipmaps_pending = false;
    if (GenerateMipmap generate = generateMipmapFunction()) {
        ZD_GL(generate(GL_TEXTURE_2D));
    }
}

void TextureObject::setFilter(int min_filter, int mag_filter) const {
    min_filter = std::clamp(min_filter, 0, 2);
    mag_filter = std::clamp(mag_filter, 0, 2);
    ZD_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, decode_filter_mode_mag[mag_filter]));
    ZD_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, decode_filter_mode[min_filter]));
}

bool TextureObject::load(const image::Image& image, bool clear, const Vector2<int>& offset) {
    const image::ImageFormat& format = image.m_format;
    // The old pixels' mipmaps are of no use any more.
    m_mipmaps_pending = false;
    bindOnUnit0(this);

    // Text made for several pixels per point still measures in points.
    const float perPoint = format.m_pixels_per_point > 1.0f ? format.m_pixels_per_point : 1.0f;
    m_image_size = Vector2<int>(int(std::lround(float(format.m_width) / perPoint)),
                                int(std::lround(float(format.m_height) / perPoint)));
    m_offset = offset;
    m_pot_size =
        Vector2<int>(nextPowerOfTwo(offset.x + format.m_width), nextPowerOfTwo(offset.y + format.m_height));
    m_size = format.m_size;
    m_frame_speed = format.m_frame_speed;
    m_frame_size = format.m_frame_size;
    m_delay_between_loops = format.m_delay_between_loops;
    m_loops = format.m_loops;
    m_frame_count = format.m_frame_count;
    m_smooth = format.m_smooth;

    // Placement: the unit square onto the sheet's texels, half a texel in along an axis of odd size.
    const Vector2<int> sheet =
        (m_size.x != 0 || m_size.y != 0) ? m_size : Vector2<int>(format.m_width, format.m_height);
    Matrix4<float> placement =
        Matrix4<float>::translation((float(offset.x) + 0.5f * float(sheet.x % 2)) / float(m_pot_size.x),
                                    (float(offset.y) + 0.5f * float(sheet.y % 2)) / float(m_pot_size.y),
                                    0.0f) *
        Matrix4<float>::scale(float(sheet.x) / float(m_pot_size.x), float(sheet.y) / float(m_pot_size.y),
                              1.0f);

    const bool auto_mipmap = TextureMgr::m_auto_mipmap_generation;
    ZD_GL(glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE));
    const bool full_clear = clear || auto_mipmap;
    // Left for later, level 0 is uploaded exactly as it would be with them (compressed data excepted,
    // which GL cannot build mipmaps from afterwards).
    const bool compressed = format.m_type == image::ImageFormat::TYPE_PVRTC && gpuDecodesPVRTC();
    const bool defer = auto_mipmap && TextureMgr::m_defer_mipmaps && !compressed && generateMipmapFunction();
    const bool mipmaps_now = auto_mipmap && !defer;

    bool ok = false;
    if (format.m_type == image::ImageFormat::TYPE_UNCOMPRESSED && format.m_bytes_per_pixel >= 1 &&
        format.m_bytes_per_pixel <= 4) {
        ok = uploadUncompressed(image, full_clear, mipmaps_now, offset, m_pot_size, sheet);
    } else if (format.m_type == image::ImageFormat::TYPE_PVRTC) {
        ok = uploadPVRTC(image, mipmaps_now, m_pot_size);
        if (ok && (format.m_pvr_header[image::ImageFormat::PVR_FLAGS] & kPvrFlippedFlag) == 0) {
            placement = y_flip_matrix * placement;
        }
    }

    platform::TextureBytes::remove(m_bytes);
    m_bytes = ok ? platform::TextureBytes::of(m_pot_size.x, m_pot_size.y, storedBytesPerTexel(format), auto_mipmap)
                 : 0;
    platform::TextureBytes::add(m_bytes);
    if (ok) {
        bindOnUnit0(this);
        const int filter = auto_mipmap ? FILTER_LINEAR_MIPMAP : FILTER_LINEAR;
        setFilter(filter, filter);
        ZD_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
                              format.m_width == m_pot_size.x ? GL_REPEAT : GL_CLAMP_TO_EDGE));
        ZD_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T,
                              format.m_height == m_pot_size.y ? GL_REPEAT : GL_CLAMP_TO_EDGE));
        if (defer) {
            m_mipmaps_pending = true;
            TextureMgr::notePendingMipmaps(this);
        }
    }

    m_frames.clear();
    if (image.m_frames.empty()) {
        m_frames.push_back(placement);
    } else {
        m_frames.reserve(image.m_frames.size());
        for (const Matrix4<float>& f : image.m_frames) {
            m_frames.push_back(placement * f);
        }
    }
    return ok;
}

} // namespace opengl
