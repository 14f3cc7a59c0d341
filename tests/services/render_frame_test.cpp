/*
 * Draws one frame that mixes quads, explosions, lines, rings and particles over a sky picture, and
 * checks it at chosen points. The sky is drawn alone first and its pixels are kept; then it is
 * queued again with the items on top. Items must have changed their points, while holes, empty
 * rings and a fully faded explosion must leave the sky as it was. All items are queued before the
 * one sync and render that draw them.
 */
#include "core/file_mgr.h"
#include "core/random.h"
#include "media/image/image.h"
#include "platform/gl_check.h"
#include "media/opengl/renderer_mgr.h"
#include "media/opengl/texture.h"
#include "media/opengl/texture_mgr.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/particle.h"
#include "services/particle_manager.h"
#include "services/render_manager.h"
#include "support/services/services_gl_test.h"

#include <GLES/gl.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

using namespace zd2;

const Vector2<float> kOrigin(0, 0);
const Vector2<float> kUnit(1, 1);

// The rightmost matrix acts first: the unit quad is scaled, turned about its own centre, then
// moved. So x and y are the centre, and (240, 160, 480, 320) covers 0 to 480 by 0 to 320.
Matrix4<float> placed(float x, float y, float w, float h, float angle = 0.0f) {
    return Matrix4<float>::translation(x, y) * Matrix4<float>::rotationZ(angle) * Matrix4<float>::scale(w, h);
}

bool smokeAt(Vector2<float>& position) {
    position = Vector2<float>(330.0f, 30.0f);
    return true;
}

class RenderFrameTest : public test::ServicesGLTest {
protected:
    void queueBackground() {
        g_render_mgr.queueSimple(g_background_priority, placed(240, 160, 480, 320), dataTexture("img/bg_sky"),
                                 Vector4<float>(1, 1, 1, 1), kOrigin, kUnit, 0);
    }

    std::array<int, 4> at(int x, int y) const { return pixelAt(x, y); }

    // The largest gap among red, green and blue, with alpha left out: (10, 20, 30) against (15,
    // 18, 70) gives 40.
    static int difference(const std::array<int, 4>& a, const std::array<int, 4>& b) {
        int d = 0;
        for (int c = 0; c < 3; ++c) {
            d = std::max(d, std::abs(a[std::size_t(c)] - b[std::size_t(c)]));
        }
        return d;
    }
};

// One frame with every kind of item over a background, saved for a person to look at and probed against
// the background alone.
TEST_F(RenderFrameTest, EveryKindOfItemDrawsWhereItWasQueued) {
    queueBackground();
    g_render_mgr.sync();
    g_render_mgr.render();
    // The whole frame is kept because the smoke's place is not known until the puffs have been
    // simulated.
    const std::vector<std::uint8_t> background_frame = readPixels();
    auto background_at = [&](int x, int y) {
        // The rows are stored top first while y counts from the bottom. In a 480 by 320 frame (0,
        // 0) is in row 319, at byte 319 * 480 * 4 = 612480.
        const std::size_t i = (std::size_t(height() - 1 - y) * std::size_t(width()) + std::size_t(x)) * 4;
        return std::array<int, 4>{background_frame[i], background_frame[i + 1], background_frame[i + 2],
                                  background_frame[i + 3]};
    };
    std::vector<std::array<int, 4>> background;
    // The checks below use these points by index, as now[6] for (436, 80), so a new point belongs
    // at the end.
    const int probes[][2] = {{40, 160}, {100, 250}, {200, 250}, {300, 250}, {400, 250}, {400, 80},  {436, 80},
                             {270, 80}, {300, 80},  {110, 60},  {0, 0},     {150, 160}, {330, 160}, {60, 20}};
    for (const auto& p : probes) {
        background.push_back(at(p[0], p[1]));
    }

    queueBackground();
    // Quads: a plain colour, a textured crate turned, a bump-mapped crate, an animated poof.
    g_render_mgr.queueSimple(0, placed(40, 160, 30, 30), nullptr, Vector4<float>(1, 0, 1, 1), kOrigin, kUnit,
                             0);
    g_render_mgr.queueSimple(0, placed(100, 250, 64, 64, 0.3f), dataTexture("img/wood_crate"),
                             Vector4<float>(1, 1, 1, 1), kOrigin, kUnit, 0);
    g_render_mgr.queueBumpmapped(0, placed(200, 250, 64, 64), dataTexture("img/wood_crate"),
                                 dataTexture("img/wood_crate.normalmap"), g_v_to_light.normalized(),
                                 Vector4<float>(1, 1, 1, 1), kOrigin, kUnit, 0);
    opengl::Texture* poof = dataTexture("img/CannonPoof_ss");
    g_render_mgr.queueAnimated(0, placed(300, 250, 64, 64), poof, kOrigin, kUnit, 0);
    // An explosion layer, and one faded out completely.
    opengl::Texture* explosion = dataTexture("img/explosion");
    explosion->updateAnimation(0.1);
    g_render_mgr.queueExplosion(5, placed(400, 250, 128, 128), explosion, 0.9f);
    // At strength 0 it must leave no trace at (330, 160), its centre.
    g_render_mgr.queueExplosion(5, placed(330, 160, 96, 96), explosion, 0.0f);
    // Lines, a square outline and rings in game coordinates.
    g_render_mgr.queueLine(10, Matrix4<float>::identity(), {20, 20}, {200, 100}, Vector4<float>(1, 0, 0, 1),
                           3);
    // Sides of 60 around (300, 80) put the left edge at x = 270 and leave the centre open.
    g_render_mgr.queueLineQuad(10, placed(300, 80, 60, 60), Vector4<float>(0, 1, 0, 1), 2);
    // Radius 40 and width 8 make a band from 32 to 40, so the probe at (436, 80), 36 from the
    // centre, is in the middle of it.
    g_render_mgr.queueCircle(20, getViewMatrix(), {400, 80}, 40, Vector4<float>(1, 1, 0, 1), 8, 32);
    g_render_mgr.queueCircle(20, getViewMatrix(), {150, 160}, 30, Vector4<float>(1, 1, 0, 1), 8, 0);
    // The count is passed as a float, so it can be NaN, which fails every ordering comparison and
    // whose conversion to an integer is undefined in C++. Such a ring must draw nothing.
    g_render_mgr.queueCircle(20, getViewMatrix(), {150, 160}, 30, Vector4<float>(1, 1, 0, 1), 8,
                             std::numeric_limits<float>::quiet_NaN());
    // Cannon smoke rising from (330, 30), and a few coloured particles of a gravity well.
    rnd::seed(7);
    ParticleManager::reset();
    ParticleManager::m_active_cannon_position = &smokeAt;
    // Run until several puffs are up and the newest is still dense (seeded, so always the same frame).
    auto densest_alpha = [] {
        // Stays 0 with no puff listed, so the loop below keeps running.
        float a = 0.0f;
        for (unsigned short i : ParticleManager::m_cannon_puffs_render_indices) {
            a = std::max(a, ParticleManager::m_cannon_puffs[i].color.w);
        }
        return a;
    };
    // Runs at least 200 updates, then goes on until a listed puff has an alpha of 0.6 or more. The
    // limit of 3000 ends the loop even if that never happens.
    for (int i = 0; i < 3000 && (i < 200 || densest_alpha() < 0.6f); ++i) {
        ParticleManager::update(g_ode_step_size);
    }
    // The pointer is static, so it is cleared as soon as the smoke is ready. The puffs and their
    // index list remain for the render call.
    ParticleManager::m_active_cannon_position = nullptr;
    ASSERT_FALSE(ParticleManager::m_cannon_puffs_render_indices.empty());
    // The most opaque puff is probed, and the sky behind it seen without the smoke.
    const Particle* densest = nullptr;
    for (unsigned short i : ParticleManager::m_cannon_puffs_render_indices) {
        const Particle& p = ParticleManager::m_cannon_puffs[i];
        // The null test takes the first puff; after that a puff must be strictly more opaque, so
        // the first of equals stays.
        if (densest == nullptr || p.color.w > densest->color.w) {
            densest = &p;
        }
    }
    const int smoke_x = int(densest->position.x);
    const int smoke_y = int(densest->position.y);
    const std::array<int, 4> sky_behind_smoke = background_at(smoke_x, smoke_y);
    // Queues the listed puffs, so it has to come before sync, like the other items.
    ParticleManager::render();
    Particle well[3];
    well[0].position = {60, 20};
    well[0].color = {0, 1, 1, 1};
    well[1].position = {80, 30};
    well[1].color = {1, 0.5f, 0, 1};
    well[2].position = {100, 20};
    // At 16 pixels wide the points do not overlap: the first two centres are about 22 apart. The
    // probe at (60, 20) therefore sees the cyan one alone.
    g_render_mgr.queueParticles(g_foreground_priority, {0, 1, 2}, well, 1.0f, 16.0f, nullptr);

    g_render_mgr.sync();
    g_render_mgr.render();
    const std::string path = savePNG("render_queue_frame");
    EXPECT_FALSE(path.empty());

    std::vector<std::array<int, 4>> now;
    for (const auto& p : probes) {
        now.push_back(at(p[0], p[1]));
    }
    EXPECT_TRUE(test::pixelNear(now[0], {255, 0, 255, 255}, 2)) << "plain quad";
    EXPECT_GT(difference(now[1], background[1]), 40) << "crate";
    EXPECT_GT(difference(now[2], background[2]), 40) << "bump-mapped crate";
    EXPECT_GT(difference(now[4], background[4]), 40) << "explosion";
    EXPECT_EQ(difference(now[5], background[5]), 0) << "inside the ring";
    EXPECT_TRUE(test::pixelNear(now[6], {255, 255, 0, 255}, 2)) << "on the ring";
    // The edge lies at x = 270, on the border between two pixel columns, so green in either column
    // is accepted.
    EXPECT_TRUE(test::pixelNear(now[7], {0, 255, 0, 255}, 2) ||
                test::pixelNear(at(271, 80), {0, 255, 0, 255}, 2))
        << "left edge of the outline";
    EXPECT_EQ(difference(now[8], background[8]), 0) << "inside the outline";
    // (110, 60) is the midpoint of the line from (20, 20) to (200, 100).
    EXPECT_GT(now[9][0], 200) << "on the red line";
    EXPECT_LT(now[9][1], 60) << "on the red line";
    // The bound is lower than the 40 used for the crates because smoke is translucent and lets the
    // sky through.
    EXPECT_GT(difference(at(smoke_x, smoke_y), sky_behind_smoke), 12) << "smoke above the cannon";
    EXPECT_EQ(difference(now[11], background[11]), 0) << "rings of 0 and NaN segments";
    EXPECT_EQ(difference(now[12], background[12]), 0) << "explosion faded to 0";
    EXPECT_TRUE(test::pixelNear(now[13], {0, 255, 255, 255}, 40)) << "well particle";
}

} // namespace
