/*
 * Checks the conversions between game and screen coordinates with the view rectangle and matrices
 * behind them, the start values of the globals, the lengthening of an impulse, and the requests
 * made by the background music switch. The camera, screen size and music track are process-wide
 * state, so the fixtures put them back after each test. The music tests listen to the events the
 * switch sends and compare them, in order, with the calls made.
 */
#include "core/event.h"
#include "services/background_music.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/impulse_direction.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace zd2;

// Every test starts from the start-up camera and leaves it so.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { restore(); }
    void TearDown() override { restore(); }
    // The three setters write shared state, so restoring before as well as after a test keeps it
    // independent of what ran earlier.
    static void restore() {
        setScreenSize(480, 320);
        setCameraScale(1.0f);
        setCameraPosition(Vector2<float>(240.0f, 160.0f));
    }
};

// The tolerance is absolute because a round trip divides by the scale and multiplies again, which
// can leave a small rounding error.
void expectVec(const Vector2<float>& actual, float x, float y, const char* what) {
    EXPECT_NEAR(actual.x, x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, y, 1e-3f) << what;
}

// A view rectangle holds edges, not a size: left, bottom, right and top in x, y, z and w.
void expectRect(const Vector4<float>& r, float l, float b, float rt, float t) {
    EXPECT_FLOAT_EQ(r.x, l);
    EXPECT_FLOAT_EQ(r.y, b);
    EXPECT_FLOAT_EQ(r.z, rt);
    EXPECT_FLOAT_EQ(r.w, t);
}

// The screen size read here is one the camera tests change; it holds in either order because their
// fixture puts 480 by 320 back.
TEST(GameGlobals, StartValues) {
    EXPECT_EQ(g_screen_size, Vector2<int>(480, 320));
    EXPECT_EQ(g_screen_ref_size, Vector2<int>(480, 320));
    EXPECT_EQ(g_game_size, Vector2<int>(960, 640));
    EXPECT_EQ(g_gravity, Vector3<float>(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(g_v_to_light, Vector3<float>(-0.4f, 1.0f, 0.1f));
    EXPECT_EQ(g_selected_color, Vector4<float>(0.2f, 0.4f, 0.8f, 1.0f));
    EXPECT_EQ(g_selected_prmary_color, Vector4<float>(1.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(g_ode_step_size, 0.02f);
    EXPECT_DOUBLE_EQ(g_max_framerate, 0.025);
    EXPECT_EQ(g_background_priority, -10000);
    EXPECT_EQ(g_foreground_priority, 10000);
    EXPECT_EQ(g_hud_font.m_font_name, "TimesNewRomanPS-BoldMT");
    EXPECT_EQ(g_hud_font.m_font_size, 22);
    EXPECT_EQ(g_hud_font.m_glyph_offset, -29);
    EXPECT_EQ(g_hud_font.m_shadow_offset, Vector2<int>(2, 2));
    EXPECT_FLOAT_EQ(g_hud_font.m_shadow_blur, 3.0f);
    EXPECT_EQ(g_hud_font.m_stroke_color, Color<float>(0, 0, 0, 0));
    EXPECT_EQ(g_hud_font.m_shadow_color, Color<float>(0, 0, 0, 1));
}

TEST_F(CameraTest, StartUpCameraMapsScreenOntoItself) {
    expectVec(calcScreenCoord({240, 160}), 240, 160, "centre");
    expectVec(calcScreenCoord({0, 0}), 0, 0, "corner");
    expectVec(calcGameCoord({480, 320}), 480, 320, "far corner");
    expectRect(getViewRect(), 0, 0, 480, 320);
    // The projection divides by half the reference size, so a point 240 units right of the camera
    // centre lands at 1, the right edge.
    const Matrix4<float> p = getProjectionMatrix();
    EXPECT_FLOAT_EQ(p(0, 0), 1.0f / 240.0f);
    EXPECT_FLOAT_EQ(p(1, 1), 1.0f / 160.0f);
    EXPECT_FLOAT_EQ(p(2, 2), 0.01f);
    EXPECT_FLOAT_EQ(p(3, 3), 1.0f);
    EXPECT_EQ(getViewMatrix(), Matrix4<float>::translation(-240, -160, 0));
}

// At scale 2 the view spans 960 by 640 units, so a camera centred at (480, 320) shows exactly the
// range from (0, 0) to (960, 640).
TEST_F(CameraTest, ZoomedOutCameraShowsTheWholeWorld) {
    setCameraPosition({480, 320});
    setCameraScale(2.0f);
    expectRect(getViewRect(), 0, 0, 960, 640);
    expectVec(calcGameCoord({0, 0}), 0, 0, "bottom left");
    expectVec(calcScreenCoord({960, 640}), 480, 320, "top right");
    // The view matrix only moves by the camera centre; the scale sits in the projection. For the
    // corner, 960 - 480 = 480, and 480 / (240 * 2) = 1.
    EXPECT_EQ(getViewInverseMatrix(), Matrix4<float>::translation(480, 320, 0));
    // Projection × view maps the visible corners to the edges of normalised device space.
    const Vector4<float> corner = getProjectionMatrix() * getViewMatrix() * Vector4<float>(960, 640, 0, 1);
    EXPECT_FLOAT_EQ(corner.x, 1.0f);
    EXPECT_FLOAT_EQ(corner.y, 1.0f);
    EXPECT_FLOAT_EQ(corner.w, 1.0f);
}

TEST_F(CameraTest, ConversionsAreInverseAtAnyCamera) {
    struct Case {
        Vector2<float> centre;
        float scale;
        Vector2<float> game;
    };
    // The second case works out as x = 240 + (-150 + 100) / 0.5 = 140 and y = 160 + (80 - 50) /
    // 0.5 = 220 on screen.
    const Case cases[] = {
        {{240, 160}, 1.0f, {17, 301}}, {{-100, 50}, 0.5f, {-150, 80}}, {{700, 400}, 1.75f, {1000, 200}}};
    for (const Case& c : cases) {
        setCameraPosition(c.centre);
        setCameraScale(c.scale);
        const Vector2<float> screen = calcScreenCoord(c.game);
        expectVec(calcGameCoord(screen), c.game.x, c.game.y, "round trip");
        // The screen's centre always shows the camera centre.
        expectVec(calcGameCoord({240, 160}), c.centre.x, c.centre.y, "centre");
    }
}

// The view rectangle follows the screen size: 240 ± 960 / 2 gives -240 and 720. The projection
// stays on the reference size, so game x 480 still projects to the right edge, which is now pixel
// 960.
TEST_F(CameraTest, ScreenSizeWidensTheViewButNotTheProjection) {
    const Matrix4<float> before = getProjectionMatrix();
    setScreenSize(960, 640);
    EXPECT_EQ(getProjectionMatrix(), before);
    expectRect(getViewRect(), -240, -160, 720, 480);
    expectVec(calcScreenCoord({480, 320}), 960, 640, "pixels double");
    EXPECT_EQ(getViewport(), Vector4<float>(0, 0, 960, 640));
}

TEST_F(CameraTest, UnusableScalePositionOrScreenSizeIsIgnored) {
    // Values other than the start-up ones are set first, so an ignored call can be told from one
    // that resets the camera.
    setCameraScale(1.5f);
    setCameraPosition({300.0f, 200.0f});
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    for (const Vector2<float> bad : {Vector2<float>(kNaN, kNaN), Vector2<float>(kNaN, 0.0f),
                                     Vector2<float>(0.0f, -kInf), Vector2<float>(kInf, 0.0f)}) {
        setCameraPosition(bad);
        expectVec(getCameraPosition(), 300.0f, 200.0f, "unusable centre");
    }
    for (float bad :
         {0.0f, -2.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        setCameraScale(bad);
        EXPECT_FLOAT_EQ(getCameraScale(), 1.5f) << bad;
    }
    // One bad dimension must refuse the whole call, leaving the other unchanged too.
    setScreenSize(0, 320);
    setScreenSize(480, -1);
    EXPECT_EQ(g_screen_size, Vector2<int>(480, 320));
    const Vector2<float> g = calcGameCoord({100, 100});
    EXPECT_TRUE(std::isfinite(g.x) && std::isfinite(g.y));
}

// The direction is kept and 48 is added to the length: (3, 4) has length 5, so the result has
// length 53, about (31.8, 42.4). A zero vector has no direction to lengthen.
TEST(ImpulseDirection, LengthensBy48AndLeavesZeroAlone) {
    const Vector2<float> a = adjustImpulseDirection({3, 4});
    EXPECT_FLOAT_EQ(a.x, 3.0f / 5.0f * 53.0f);
    EXPECT_FLOAT_EQ(a.y, 4.0f / 5.0f * 53.0f);
    const Vector2<float> zero = adjustImpulseDirection({0, 0});
    EXPECT_EQ(zero, Vector2<float>(0, 0));
}

// Records the music requests the sound manager would get.
class MusicSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture itself is the user pointer, which lets the static callbacks reach its list
        // of requests.
        m_play = evt::Subscription("playBackgroundMusic", evt::Callback::fromFunction(&onPlay, this));
        m_release =
            evt::Subscription("releaseBackgroundMusic", evt::Callback::fromFunction(&onRelease, this));
    }
    void TearDown() override {
        // The subscriptions go first, so the requests caused by the resets below are not recorded.
        m_play.reset();
        m_release.reset();
        enableBackgroundMusic(false);
        setBackgroundMusicTrack("");
    }
    static void onPlay(void* user, void* payload) {
        static_cast<MusicSwitchTest*>(user)->requests.push_back(
            "play:" + std::string(static_cast<const char*>(payload)));
    }
    static void onRelease(void* user, void*) {
        static_cast<MusicSwitchTest*>(user)->requests.push_back("release");
    }

    std::vector<std::string> requests;
    evt::Subscription m_play;
    evt::Subscription m_release;
};

TEST_F(MusicSwitchTest, SwitchPlaysOrReleasesTheRememberedTrack) {
    enableBackgroundMusic(true); // no track yet: an empty name
    setBackgroundMusicTrack("music/a.mp3");
    enableBackgroundMusic(false);
    setBackgroundMusicTrack("music/b.mp3"); // switch off: remembered, music released
    enableBackgroundMusic(true);
    // One entry for each call, in order: enabling plays the current track, a new track plays at
    // once while the switch is on, and both disabling and setting a track while off send a
    // release.
    const std::vector<std::string> expected = {"play:", "play:music/a.mp3", "release", "release",
                                               "play:music/b.mp3"};
    EXPECT_EQ(requests, expected);
    EXPECT_EQ(getBackgroundMusicTrack(), "music/b.mp3");
}

} // namespace
