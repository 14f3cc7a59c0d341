/*
 * Gives each test the same GL, camera and queue state and fails it if a checked GL call raised an
 * error while it ran. SetUp starts the managers, drains the render queue and then notes the error
 * count, which TearDown compares once the managers are shut down. Textures made by solidTexture or
 * dataTexture collect in m_textures; TearDown releases them only after drawing what is still
 * queued, so no queued draw is left pointing at a released texture.
 */
#pragma once
// The offscreen context with textures and renderers set up as the game sets them, the start-up camera,
// an empty render queue, and textures made from images in memory.

#include "core/file_mgr.h"
#include "services/camera.h"
#include "services/particle_manager.h"
#include "services/render_manager.h"
#include "media/image/image.h"
#include "media/opengl/gl_check.h"
#include "media/opengl/renderer_mgr.h"
#include "media/opengl/texture.h"
#include "media/opengl/texture_mgr.h"
#include "support/gl_fixture.h"

#include <GLES/gl.h>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace services_test {

class ServicesGLFixture : public test::GLFixture {
protected:
    void SetUp() override {
        test::GLFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // GL calls below would run even though the context failed to come up.
        if (HasFatalFailure()) {
            return;
        }
        opengl::TextureMgr::init();
        opengl::RendererMgr::init();
        opengl::RendererMgr::forgetCurrentRenderer();
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        zd2::setScreenSize(480, 320);
        zd2::setCameraScale(1.0f);
        zd2::setCameraPosition(Vector2<float>(240.0f, 160.0f));
        drainQueue();
        // Read last, so errors raised during set-up are not charged to the test.
        m_errors_before = opengl::reportedGLErrors();
    }

    void TearDown() override {
        drainQueue();
        zd2::g_render_mgr.setDrawObserver(nullptr);
        for (opengl::Texture* t : m_textures) {
            opengl::TextureMgr::releaseTexture(t);
        }
        // The last renderer used may still have its pass open, so it is ended while the textures
        // and renderers still exist.
        if (opengl::curr_renderer != nullptr) {
            opengl::curr_renderer->passEnd();
            opengl::RendererMgr::forgetCurrentRenderer();
        }
        zd2::ParticleManager::releaseSmokeTexture();
        opengl::TextureMgr::shutdown();
        EXPECT_EQ(opengl::reportedGLErrors(), m_errors_before) << "a checked GL call raised an error";
        test::GLFixture::TearDown();
    }

    /// Empties both queues of the game's render queue by drawing them.
    static void drainQueue() {
        zd2::g_render_mgr.setDrawObserver(nullptr);
        for (int i = 0; i < 3; ++i) {
            zd2::g_render_mgr.sync();
            zd2::g_render_mgr.render();
        }
    }

    /// A texture of one colour; released by TearDown.
    opengl::Texture* solidTexture(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                  std::uint8_t a = 255) {
        image::Image img;
        image::ImageFormat format;
        format.m_type = image::ImageFormat::TYPE_UNCOMPRESSED;
        format.m_width = w;
        format.m_height = h;
        format.m_row_alignment = 4;
        format.m_bytes_per_pixel = 4;
        img.create(format);
        const int row = format.getRowSizeAligned();
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Rows are stepped by the aligned size, not by w * 4. For w = 3 a row is 12 bytes,
                // so pixel (2, 1) starts at 1 * 12 + 2 * 4 = byte 20.
                std::uint8_t* p = &img.m_data[std::size_t(y * row + x * 4)];
                p[0] = r;
                p[1] = g;
                p[2] = b;
                p[3] = a;
            }
        }
        opengl::Texture* t = opengl::TextureMgr::createTexture();
        EXPECT_TRUE(t->load(img, false, Vector2<int>(0, 0)));
        m_textures.push_back(t);
        return t;
    }

    /// A texture from the game's data folder ("img/Smoke_puff"); released by TearDown.
    opengl::Texture* dataTexture(const std::string& name) {
        useGameData();
        opengl::Texture* t = opengl::TextureMgr::getTexture(name, true);
        // This check is not fatal: on a missing texture the caller gets null, and null stays out
        // of the release list.
        EXPECT_NE(t, nullptr) << name;
        if (t != nullptr) {
            m_textures.push_back(t);
        }
        return t;
    }

    static void useGameData() {
        // The search paths outlast a single test, so they are added once per process. Without
        // ZD_SOURCE_DIR the path is ./data, which fits a run from the source root.
        static bool registered = false;
        if (!registered) {
            const char* source = std::getenv("ZD_SOURCE_DIR");
            file::FileMgr::addPath(std::string(source != nullptr ? source : ".") + "/data");
            image::Image::registerPathForImages("img", true);
            registered = true;
        }
    }

    std::vector<opengl::Texture*> m_textures;
    int m_errors_before = 0;
};

} // namespace services_test
