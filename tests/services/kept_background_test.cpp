#include "media/opengl/texture.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/render_manager.h"
#include "support/services/services_gl_test.h"

#include <GLES/gl.h>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace zd2;

/// What decides the background's pixels, as the game sets it: the camera, the picture, its tint and
/// the window of the repeating picture shown.
struct Look {
    const char* name;
    Vector2<float> camera;
    float scale;
    const char* texture;
    Vector4<float> color;
    Vector2<float> tex_origin;
};

const Look kLooks[] = {
    {"plain", {240, 160}, 1.0f, "img/bg_blueprint", {1, 1, 1, 1}, {-0.47f, -0.31f}},
    {"camera moved", {250, 166}, 1.0f, "img/bg_blueprint", {1, 1, 1, 1}, {-0.47f, -0.31f}},
    {"zoomed out", {240, 160}, 1.3f, "img/bg_blueprint", {1, 1, 1, 1}, {-0.47f, -0.31f}},
    {"tinted", {240, 160}, 1.0f, "img/bg_blueprint", {0.8f, 0.9f, 0.6f, 0.7f}, {-0.47f, -0.31f}},
    {"other picture", {240, 160}, 1.0f, "img/bg_night", {1, 1, 1, 1}, {-0.47f, -0.31f}},
    {"picture scrolled", {240, 160}, 1.0f, "img/bg_blueprint", {1, 1, 1, 1}, {-0.41f, -0.29f}},
};

Matrix4<float> placed(float x, float y, float w, float h, float angle = 0.0f) {
    return Matrix4<float>::translation(x, y) * Matrix4<float>::rotationZ(angle) * Matrix4<float>::scale(w, h);
}

class KeptBackgroundTest : public test::ServicesGLTest {
protected:
    /// One frame of the look: the background under a fading last background, crates, a plain quad and
    /// a line, as a level draws them. Returns the frame's bytes.
    std::vector<std::uint8_t> frame(const Look& look) {
        setCameraScale(look.scale);
        setCameraPosition(look.camera);
        const Matrix4<float> screen =
            getViewInverseMatrix() * Matrix4<float>::scale(480 * look.scale, 320 * look.scale, 1.0f);
        g_render_mgr.queueSimple(g_background_priority, screen, dataTexture(look.texture), look.color,
                                 look.tex_origin, Vector2<float>(0.94f * look.scale, 0.63f * look.scale), 0);
        g_render_mgr.queueSimple(g_background_priority + 1, screen, dataTexture("img/bg_sky"),
                                 Vector4<float>(1, 1, 1, 0.3f), Vector2<float>(0, 0), Vector2<float>(1, 1),
                                 0);
        g_render_mgr.queueBumpmapped(0, placed(200, 150, 64, 64, 0.4f), dataTexture("img/wood_crate"),
                                     dataTexture("img/wood_crate.normalmap"), g_v_to_light.normalized(),
                                     Vector4<float>(1, 1, 1, 1), Vector2<float>(0, 0), Vector2<float>(1, 1),
                                     0);
        g_render_mgr.queueSimple(0, placed(60, 60, 40, 30), nullptr, Vector4<float>(1, 0, 1, 0.5f),
                                 Vector2<float>(0, 0), Vector2<float>(1, 1), 0);
        g_render_mgr.queueLine(10, Matrix4<float>::identity(), {20, 20}, {300, 200},
                               Vector4<float>(1, 0, 0, 1), 3);
        g_render_mgr.sync();
        g_render_mgr.render();
        return readPixels();
    }
};

// Frames whose background is copied from its kept picture are byte for byte the frames that draw it,
// and a change to anything that decides the background's pixels is never shown from a stale picture.
TEST_F(KeptBackgroundTest, CopiedFramesEqualDrawnFramesAndEveryChangeIsSeen) {
    // References: the looks alternate with the first, so no background stays for two frames in a row
    // and each is drawn.
    std::vector<std::vector<std::uint8_t>> drawn;
    for (const Look& look : kLooks) {
        drawn.push_back(frame(look));
        ASSERT_FALSE(g_render_mgr.backgroundCopied()) << look.name;
        if (&look != &kLooks[0]) {
            ASSERT_TRUE(frame(kLooks[0]) == drawn[0]);
            ASSERT_FALSE(g_render_mgr.backgroundCopied());
        }
    }
    for (std::size_t i = 1; i < drawn.size(); ++i) {
        ASSERT_TRUE(drawn[i] != drawn[0]) << kLooks[i].name << " looks the same as " << kLooks[0].name;
    }

    // Each look held for three frames, straight after the one before: the first is drawn, the second
    // drawn and kept, the third copied. (The first look follows itself: the references ended with it.)
    for (std::size_t i = 0; i < std::size(kLooks); ++i) {
        for (int n = 0; n < 3; ++n) {
            const std::vector<std::uint8_t> pixels = frame(kLooks[i]);
            EXPECT_EQ(g_render_mgr.backgroundCopied(), n == 2 || (i == 0 && n == 1))
                << kLooks[i].name << " frame " << n;
            EXPECT_TRUE(pixels == drawn[i]) << kLooks[i].name << " frame " << n;
        }
    }
    savePNG("kept_background_frame");
}

} // namespace
