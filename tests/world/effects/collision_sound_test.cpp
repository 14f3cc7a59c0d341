/*
 * Plays impacts through playCollisionSound and reads the outcome from the shared sources returned
 * by getEnvironmentImpactSources, where source 0 holds the first body's sound and source 1 the
 * second's. One test checks the recording, pitch and volume an impact gets; the other checks the
 * conditions that keep it silent. Both depend on global state: the camera, the
 * g_collision_sounds_playing hook and the per-frame call counter. The sources are fetched after a
 * first impact, because that impact creates them.
 */
#include "core/file_mgr.h"
#include "effects_fixture.h"
#include "services/camera.h"
#include "media/sound/sound_mgr.h"
#include "media/sound/sound_source.h"

#include <cstdlib>
#include <string>

namespace effects_test {
namespace {

using namespace zd2;

/// Impact sounds on OpenAL (the null device in tests) with the game's collision sounds from the data
/// folder and a 480 × 320 view centred on (240, 160).
class CollisionSoundPlayTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        setScreenSize(480, 320);
        setCameraScale(1.0f);
        setCameraPosition(Vector2<float>(240, 160));
        // The hook is a global function pointer, so it is cleared on both sides of a test;
        // otherwise one test's answer could silence the next.
        g_collision_sounds_playing = nullptr;
    }
    void TearDown() override {
        g_collision_sounds_playing = nullptr;
        EffectsTest::TearDown();
    }
    /// An impact at the centre of the view, 1 world unit per second along the normal.
    static void impact(Body* body1, Body* body2, Vector3<float> at = {0.75f, 0.5f, 0}) {
        // At 320 pixels to the world unit, the default point (0.75, 0.5) is pixel (240, 160), the
        // view's centre.
        const float depth = 0;
        playCollisionSound(nullptr, body1, body2, {1, 0, 0}, {0, 0, 0}, at, {1, 0, 0}, depth, false);
    }
    /// Whether the buffer is one of the files "snd/<prefix>NN.wav" for the numbers given.
    static bool isOneOf(sound::SoundBuffer* buffer, const std::string& prefix,
                        std::initializer_list<int> numbers) {
        // Buffers are compared by address, so a match relies on the manager returning the same
        // buffer for a path that is already loaded. Number 3 is padded to "03". Each lookup is
        // paired with a release.
        bool found = false;
        for (int n : numbers) {
            const std::string path = prefix + (n < 10 ? "0" : "") + std::to_string(n) + ".wav";
            sound::SoundBuffer* candidate = sound::SoundMgr::getSoundBuffer("snd/" + path);
            found = found || (candidate && candidate == buffer);
            sound::SoundMgr::releaseSoundBuffer(candidate);
        }
        return found;
    }
};

TEST_F(CollisionSoundPlayTest, MaterialChoosesTheSetAndExposureThePitch) {
    Body* metal = makeBody(Body::NORMAL, 1, {240, 160}, {40, 40}, Geom::CIRCLE);
    metal->m_material_type = Body::METAL;
    Body* wood = makeBody(Body::NORMAL, 1, {300, 160}, {200, 200}, Geom::CIRCLE);
    g_object_mgr.attachObjectsToPhysics();
    impact(metal, wood);
    sound::SoundSource* const* sources = getEnvironmentImpactSources();
    ASSERT_NE(sources[0], nullptr);
    ASSERT_NE(sources[1], nullptr);
    EXPECT_TRUE(isOneOf(sources[0]->getBuffer(), "collision_environment_environment_metal_", {1, 2, 3}));
    EXPECT_TRUE(isOneOf(sources[1]->getBuffer(), "collision_environment_environment_", {1, 3, 4, 7, 8}));
    EXPECT_FLOAT_EQ(sources[0]->getPitch(), impactPitch(metal));
    EXPECT_FLOAT_EQ(sources[1]->getPitch(), impactPitch(wood));
    EXPECT_GT(sources[0]->getPitch(), sources[1]->getPitch()) << "the smaller body sounds higher";
    // g = (1 - 0.15625) / 0.625; the volume is a tenth of it.
    EXPECT_NEAR(sources[0]->getVolume(), 0.1f * (1 - 0.15625f) / 0.625f, 1e-6f);
}

TEST_F(CollisionSoundPlayTest, SilentWhenSlowOffScreenOrNotPlaying) {
    Body* wood = makeBody(Body::NORMAL, 1, {240, 160});
    g_object_mgr.attachObjectsToPhysics();
    impact(wood, nullptr); // makes the sources
    sound::SoundSource* const* sources = getEnvironmentImpactSources();
    // The first impact may still be sounding, and the checks below could not tell it from a new
    // one.
    for (int i = 0; i < 5; ++i)
        sources[i]->stop();

    const float depth = 0;
    // The same head-on impact at a tenth of the speed: 0.1 along the normal.
    playCollisionSound(nullptr, wood, nullptr, {0.1f, 0, 0}, {0, 0, 0}, {0.75f, 0.5f, 0}, {1, 0, 0}, depth,
                       false);
    impact(wood, nullptr, {5.0f, 0.5f, 0}); // 1600 pixels away: off screen
    g_collision_sounds_playing = [] { return false; };
    impact(wood, nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(sources[i]->isPlaying()) << i;

    g_collision_sounds_playing = [] { return true; };
    // Setting the counter by hand replaces 50 real calls. The same impact plays again once it is
    // back at 0.
    g_playCollisionSound_called_per_frame = 50;
    impact(wood, nullptr);
    EXPECT_FALSE(sources[0]->isPlaying()) << "at most 50 contact points a frame";
    g_playCollisionSound_called_per_frame = 0;
    impact(wood, nullptr);
    EXPECT_TRUE(sources[0]->isPlaying());
}

} // namespace
} // namespace effects_test
