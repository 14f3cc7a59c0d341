/*
 * Exercises the cannon smoke twice: as a simulation, by writing puff slots, calling update with a
 * chosen step and reading the slots back, and as drawing, by queuing the puffs and looking at the
 * queued item or the pixels. The state is static: ten slots, the index list that update rebuilds,
 * and a function pointer that supplies the cannon's position. Tests therefore clear it before and
 * after they use it. In the drawing tests the order is update, queue, sync, then render.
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
#include "services/particle_manager.h"
#include "services/render_infos.h"
#include "services/render_manager.h"
#include "support/media/game_data.h"
#include "support/services/services_gl_test.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace zd2;
using Indices = std::vector<unsigned short>;

bool cannonAt100(Vector2<float>& position) {
    position = Vector2<float>(100.0f, 50.0f);
    return true;
}

class SmokeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ParticleManager::reset();
        ParticleManager::update(0.0); // empties the index list
        ParticleManager::m_active_cannon_position = &cannonAt100;
    }
    void TearDown() override {
        // The pointer is static and would stay set for the next test. It is cleared before the
        // update, so no cannon is active while the list is emptied.
        ParticleManager::m_active_cannon_position = nullptr;
        ParticleManager::reset();
        ParticleManager::update(0.0);
    }
    static Particle* puffs() { return ParticleManager::m_cannon_puffs; }
    static const Indices& listed() { return ParticleManager::m_cannon_puffs_render_indices; }
};

TEST_F(SmokeTest, NothingSpawnsWhileAllAreAliveThenTheFirstDeadSlotIsReused) {
    for (int i = 0; i < 10; ++i) {
        // Long enough that the 1 s step leaves 99 s, so no slot comes free.
        puffs()[i].life = 100.0f;
    }
    ParticleManager::update(1.0); // a step of 1 s would spawn on every draw
    EXPECT_EQ(listed().size(), 10u);

    // Two slots die at once, the higher one written first. Slot 3 is refilled and 7 stays dead,
    // which shows that the lowest free index wins and that one update gives birth to one puff at
    // most.
    puffs()[7].life = 0.0f;
    puffs()[3].life = 0.0f;
    ParticleManager::update(1.0);
    EXPECT_EQ(listed(), (Indices{0, 1, 2, 4, 5, 6, 8, 9}));
    const Particle& born = puffs()[3];
    EXPECT_FLOAT_EQ(born.life, 2.0f);
    EXPECT_EQ(born.velocity, Vector2<float>(0, 20));
    EXPECT_NEAR(born.position.x, 100.0f, 5.0f);
    EXPECT_NEAR(born.position.y, 50.0f, 5.0f);
    EXPECT_EQ(born.color, Vector4<float>(1, 1, 1, 1));
    EXPECT_LE(puffs()[7].life, 0.0f);

    ParticleManager::update(0.0); // listed from the update after its birth; a zero step spawns nothing
    EXPECT_EQ(listed(), (Indices{0, 1, 2, 3, 4, 5, 6, 8, 9}));
    // After its first update a puff's alpha is 0.4 times the life left: 2.0 * 0.4 = 0.8. The alpha
    // of 1 it was born with lasts until then.
    EXPECT_FLOAT_EQ(born.color.w, 0.8f);
}

// Listing goes by the life a puff had before the step. Puff 6 drops from 0.01 to -0.49 in the
// first update and is still listed, with an alpha of zero or less; the second update leaves it
// out. Puff 4 keeps 0.5 s of its 1 s and rises 20 * 0.5 = 10 units.
TEST_F(SmokeTest, PuffsRiseFadeAndAreListedOnceMoreAsTheyDie) {
    ParticleManager::m_active_cannon_position = nullptr;
    puffs()[4].life = 1.0f;
    puffs()[4].velocity = Vector2<float>(0, 20);
    puffs()[4].position = Vector2<float>(10, 10);
    puffs()[6].life = 0.01f;
    ParticleManager::update(0.5);
    EXPECT_EQ(listed(), (Indices{4, 6}));
    EXPECT_EQ(puffs()[4].position, Vector2<float>(10, 20));
    EXPECT_FLOAT_EQ(puffs()[4].color.w, 0.5f * 0.4f);
    EXPECT_LE(puffs()[6].color.w, 0.0f);
    ParticleManager::update(0.5);
    EXPECT_EQ(listed(), (Indices{4}));
    ParticleManager::reset();
    ParticleManager::update(0.02);
    EXPECT_TRUE(listed().empty());
}

TEST_F(SmokeTest, SpawnsFollowTheSeededGenerator) {
    // What a seeded game must see: one draw per frame while a slot is free, two more per spawn.
    rnd::seed(1234);
    std::vector<int> expected_frames;
    std::vector<Vector2<float>> expected_positions;
    for (int frame = 0; frame < 300; ++frame) {
        // Replays the draws without the particle manager. No slot is modelled here, which holds
        // while the spawns are no more than the ten slots, as asserted below.
        if (g_ode_step_size > rnd::randomf(0.0f, 1.0f)) {
            // Named variables fix the order of the two draws; as arguments of one constructor call
            // their order would be unspecified in C++.
            const float u = rnd::randomf(-0.5f, 0.5f);
            const float v = rnd::randomf(-0.5f, 0.5f);
            expected_frames.push_back(frame);
            expected_positions.push_back(Vector2<float>(100.0f + u * 10.0f, 50.0f + v * 10.0f));
        }
    }
    ASSERT_GE(expected_frames.size(), 2u);
    ASSERT_LE(expected_frames.size(), 10u) << "more spawns than slots: pick another seed";

    rnd::seed(1234);
    std::vector<int> frames;
    std::vector<Vector2<float>> positions;
    for (int frame = 0; frame < 300; ++frame) {
        std::vector<float> lives;
        for (int i = 0; i < 10; ++i) {
            lives.push_back(puffs()[i].life);
        }
        ParticleManager::update(g_ode_step_size);
        for (int i = 0; i < 10; ++i) {
            // A birth shows as a slot that was dead before the update and has exactly 2 s after
            // it. A puff that was already alive has lost a step by now.
            if (puffs()[i].life == 2.0f && lives[std::size_t(i)] <= 0.0f) {
                frames.push_back(frame);
                positions.push_back(puffs()[i].position);
            }
        }
    }
    EXPECT_EQ(frames, expected_frames);
    ASSERT_EQ(positions.size(), expected_positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        EXPECT_EQ(positions[i], expected_positions[i]) << i;
    }
}

TEST_F(SmokeTest, WithoutAnActiveCannonNothingSpawnsAndNoNumberIsDrawn) {
    ParticleManager::m_active_cannon_position = nullptr;
    // The first number after the seed is noted and the seed set again. It comes up once more after
    // the 50 updates just if none of them drew a number.
    rnd::seed(99);
    const float first = rnd::randomf(0.0f, 1.0f);
    rnd::seed(99);
    for (int i = 0; i < 50; ++i) {
        ParticleManager::update(1.0);
    }
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(rnd::randomf(0.0f, 1.0f), first);
}

class SmokeDrawTest : public test::ServicesGLTest {};

TEST_F(SmokeDrawTest, LivePuffsAreQueuedAsOneSpriteBatchBelowTheForeground) {
    test::useGameData();
    ParticleManager::reset();
    ParticleManager::update(0.0);
    ParticleManager::render(); // nothing alive: nothing queued
    EXPECT_EQ(g_render_mgr.queuedCount(), 0u);

    ParticleManager::m_cannon_puffs[2].life = 1.0f;
    ParticleManager::m_cannon_puffs[5].life = 1.0f;
    // Writing the lives does not list the puffs; this update puts slots 2 and 5 on the index list.
    ParticleManager::update(0.02);
    // The scale is expected back as the item's attenuation.
    setCameraScale(2.0f);
    ParticleManager::render();
    ASSERT_EQ(g_render_mgr.queuedCount(), 1u);
    std::vector<const ParticleRenderInfo*> drawn;
    g_render_mgr.setDrawObserver([&](const RenderManager::RenderInfo& item) {
        // The cast gives null for an item of another type, which the assertion after the frame
        // catches.
        drawn.push_back(dynamic_cast<const ParticleRenderInfo*>(&item));
        EXPECT_EQ(item.priority, g_foreground_priority - 2);
    });
    g_render_mgr.sync();
    g_render_mgr.render();
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_NE(drawn[0], nullptr);
    EXPECT_EQ(drawn[0]->positions.size(), 2u);
    EXPECT_FLOAT_EQ(drawn[0]->size, 32.0f); // half the 64-pixel smoke texture
    EXPECT_FLOAT_EQ(drawn[0]->attenuation, 2.0f);
    EXPECT_NE(drawn[0]->texture, nullptr);
    ParticleManager::reset();
    ParticleManager::update(0.0);
}

// Sprites take texture coordinates from the point: the left half of a point shows the texture's left
// half, whatever texture-coordinate array an earlier draw left behind.
TEST_F(SmokeDrawTest, SpritesAreTexturedAcrossThePoint) {
    image::Image img;
    image::ImageFormat format;
    format.m_width = 32;
    format.m_height = 32;
    // A row is 32 * 4 = 128 bytes, already a multiple of 4, so there is no padding and (y * 32 +
    // x) * 4 finds the pixel.
    format.m_row_alignment = 4;
    format.m_bytes_per_pixel = 4;
    img.create(format);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            std::uint8_t* p = &img.m_data[std::size_t((y * 32 + x) * 4)];
            p[0] = x < 16 ? 255 : 0;
            p[1] = x < 16 ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    }
    opengl::Texture* halves = opengl::TextureMgr::createTexture();
    ASSERT_TRUE(halves->load(img, false, Vector2<int>(0, 0)));
    m_textures.push_back(halves);

    // A stale texture-coordinate array on unit 0, as a careless earlier draw could leave it.
    static const float stale[2] = {0.9f, 0.9f};
    glClientActiveTexture(GL_TEXTURE0);
    // OpenGL keeps the address and reads the array at draw time, hence the static array. One pair
    // is enough for one point. Its u of 0.9 falls in the green half, so red on the left proves
    // that it was not used.
    glTexCoordPointer(2, GL_FLOAT, 0, stale);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);

    Particle p[1];
    p[0].position = Vector2<float>(240, 160);
    // A 40-pixel point centred on x = 240 spans 220 to 260: 230 is in its left half, 250 in its
    // right half and 270 outside.
    g_render_mgr.queueParticles(0, {0}, p, 1.0f, 40.0f, halves);
    g_render_mgr.sync();
    g_render_mgr.render();
    savePNG("smoke_sprite_halves");
    EXPECT_TRUE(test::pixelNear(pixelAt(230, 160), {255, 0, 0, 255}, 2));
    EXPECT_TRUE(test::pixelNear(pixelAt(250, 160), {0, 255, 0, 255}, 2));
    EXPECT_TRUE(test::pixelNear(pixelAt(270, 160), {0, 0, 0, 255}, 2)) << "the point is 40 pixels wide";
}

} // namespace
