#pragma once
// Shared by the texture and renderer tests: a current offscreen context with the texture manager and
// renderers initialised, images made in memory, and a check that no GL call reported an error.

#include "media/image/image.h"
#include "media/opengl/gl_check.h"
#include "media/opengl/renderer_mgr.h"
#include "media/opengl/texture_mgr.h"
#include "support/gl_fixture.h"

#include <GLES/gl.h>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace opengl_test {

class OpenGLFixture : public test::GLFixture {
protected:
    void SetUp() override {
        test::GLFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        opengl::TextureMgr::init();
        opengl::RendererMgr::init();
        opengl::RendererMgr::forgetCurrentRenderer();
        m_errors_before = opengl::reportedGLErrors();
    }

    void TearDown() override {
        if (opengl::curr_renderer != nullptr) {
            opengl::curr_renderer->passEnd();
            opengl::RendererMgr::forgetCurrentRenderer();
        }
        opengl::TextureMgr::shutdown();
        EXPECT_EQ(opengl::reportedGLErrors(), m_errors_before) << "a checked GL call raised an error";
        test::GLFixture::TearDown();
    }

    int m_errors_before = 0;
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

inline image::Image solidImage(int width, int height, std::vector<std::uint8_t> rgba) {
    return makeImage(width, height, 4, [&](int, int) { return rgba; });
}

/// An orthographic projection of GL window pixels, identity model-view.
inline void pixelProjection(int width, int height) {
    opengl::Renderer::setProj(
        Matrix4<float>::orthographic(0.0f, float(width), 0.0f, float(height), -1.0f, 1.0f));
    opengl::Renderer::setModelview(Matrix4<float>::identity());
}

} // namespace opengl_test
