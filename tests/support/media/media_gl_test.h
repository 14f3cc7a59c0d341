#pragma once
// The offscreen context with the texture registry and the renderers started for each test and shut
// down after it, and images and textures made in memory.

#include "core/vector2.h"
#include "media/image/image.h"
#include "support/gl_fixture.h"

#include <cstdint>
#include <vector>

namespace opengl {
class Texture;
}

namespace test {

class MediaGLTest : public GLFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A texture of one colour (RGBA bytes), w x h pixels, outside the registry; released by TearDown.
    opengl::Texture* solidTexture(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                  std::uint8_t a = 255);
    /// A texture of the game's data ("img/Smoke_puff"); released by TearDown.
    opengl::Texture* dataTexture(const std::string& name);

    std::vector<opengl::Texture*> m_textures;
};

/// An uncompressed image of `bpp` bytes per pixel (rows bottom first, 4-byte row alignment) filled by
/// `pixel(x, y)` returning the bytes of one pixel.
template <class F> image::Image makeImage(int width, int height, int bpp, F pixel) {
    image::Image img;
    img.releaseData();
    image::ImageFormat format;
    format.m_type = image::ImageFormat::TYPE_UNCOMPRESSED;
    format.m_width = width;
    format.m_height = height;
    format.m_row_alignment = 4;
    format.m_bytes_per_pixel = bpp;
    img.create(format);
    const int row = format.getRowSizeAligned();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::vector<std::uint8_t> bytes = pixel(x, y);
            for (int c = 0; c < bpp; ++c) {
                img.m_data[std::size_t(y * row + x * bpp + c)] = bytes[std::size_t(c)];
            }
        }
    }
    return img;
}

/// An RGBA image of one colour.
image::Image solidImage(int width, int height, std::vector<std::uint8_t> rgba);

/// An orthographic projection of GL window pixels for the renderers, identity model-view.
void pixelProjection(int width, int height);

} // namespace test
