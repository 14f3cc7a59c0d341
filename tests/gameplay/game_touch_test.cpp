// The HUD buttons under touches: hit areas (edges, flipped HUD, missing texture), the hold rule and
// sliding off, on the real HUD textures with a hand-set clock.

#include "core/timer.h"
#include "core/file_mgr.h"
#include "core/lua/lbl.h"
#include "gameplay/zd2lua.h"
#include "platform/paths.h"
#include "support/gameplay/game_env.h"
#include "gameplay/game.h"
#include "gameplay/hud.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/render_manager.h"
#include "media/opengl/texture.h"
#include "media/opengl/texture_object.h"
#include "support/gl_fixture.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

namespace zd2 {
namespace {

using test::EventRecorder;

// Sends touches to the HUD buttons through the same events the game listens to, then reads back
// the lit and pressed flags or counts the button events. The tests change global textures, fonts
// and overrides, so each puts back what it replaced.
class GameTouchTest : public ::test::GameGLTest {
protected:
    void SetUp() override {
        ::test::GameGLTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, which matters because the
        // bodies dereference this texture.
        ASSERT_NE(g_game.m_menu_button_texture, nullptr);
        // The HUD at the bottom, not flipped, whatever the options say.
        g_game.m_hud_flip = false;
        g_game.m_hud_on_top = false;
    }
    // The touch lives on the stack and is good only for the length of the call. It is given no
    // time of its own, so a hold made with this helper is measured by the clock.
    void touch(const char* event, Vector2<float> p) {
        Touch t{p.x, p.y, 1};
        evt::doPublish(event, &t);
    }
};

TEST_F(GameTouchTest, ButtonAreasIncludeTheirEdgesAndFollowTheFlip) {
    const Vector2<int> size = g_game.m_menu_button_texture->m_object->getSize();
    const float w = static_cast<float>(size.x);
    // The area reaches 8 beyond half the texture's height each way, and 16 beyond its width in
    // all. A texture 64 wide, for example, would answer from 400 to 480 unflipped, both ends
    // included, and miss at 399 and 481.
    const float half = static_cast<float>(size.y / 2 + 8);
    for (bool flip : {false, true}) {
        for (bool top : {false, true}) {
            g_game.m_hud_flip = flip;
            g_game.m_hud_on_top = top;
            const int h = hudDisplaySize(g_game.m_menu_button_texture).y;
            const float cy = top ? static_cast<float>(318 - h / 2) : static_cast<float>(h / 2 + 2);
            const float x0 = flip ? 8.0f : 400.0f;
            const struct {
                Vector2<float> p;
                bool hits;
            } cases[] = {
                {{x0, cy}, true},
                {{x0 - 1.0f, cy}, false},
                {{x0 + w + 16.0f, cy}, true},
                {{x0 + w + 17.0f, cy}, false},
                {{x0, cy + half}, true},
                {{x0, cy + half + 1.0f}, false},
                {{x0, cy - half}, true},
                {{x0, cy - half - 1.0f}, false},
            };
            for (const auto& c : cases) {
                EXPECT_EQ(g_game.pickMenuButton(c.p), c.hits)
                    << "flip " << flip << " top " << top << " at " << c.p.x << "," << c.p.y;
            }
        }
    }
    // Flipped, the reset button sits at 96.
    g_game.m_hud_flip = true;
    g_game.m_hud_on_top = false;
    // The reset button is centred by the menu button's height, so that texture is measured for
    // both.
    const int rh = hudDisplaySize(g_game.m_menu_button_texture).y;
    EXPECT_TRUE(g_game.pickResetButton({96.0f, static_cast<float>(rh / 2 + 2)}));
    EXPECT_FALSE(g_game.pickResetButton({95.0f, static_cast<float>(rh / 2 + 2)}));
}

TEST_F(GameTouchTest, AMissingButtonTextureLeavesOnlyTheWidenedMargin) {
    opengl::Texture* kept = g_game.m_reset_button_texture;
    // Without a texture the button's own size counts as 0 and only the margin is left: 16 wide
    // from 344, so 360 hits and 361 misses, and 8 up or down from the centre. The checks do not
    // stop the test, so the texture is always put back.
    g_game.m_reset_button_texture = nullptr;
    const float cy = static_cast<float>(hudDisplaySize(g_game.m_menu_button_texture).y / 2 + 2);
    EXPECT_TRUE(g_game.pickResetButton({344.0f + 16.0f, cy + 8.0f}));
    EXPECT_FALSE(g_game.pickResetButton({344.0f + 17.0f, cy}));
    EXPECT_FALSE(g_game.pickResetButton({344.0f, cy + 9.0f}));
    g_game.m_reset_button_texture = kept;
}

TEST_F(GameTouchTest, AButtonFiresOnlyAfterTheHoldAndOnlyWhenReleasedOnIt) {
    // Days of uptime: the press time must keep its milliseconds.
    ::test::ManualClock clock(3.0 * 86400.0);
    clock.replacePlatformClock();
    timer::init();
    // Five days are 432000 s, where neighbouring floats lie 0.03125 s apart. A press time kept as
    // a float could not tell the 0.010 s tap from the 0.020 s hold below.
    clock.advance(5.0 * 86400.0);
    // The state is set directly, since the buttons need the game to be playing but no level or
    // physics.
    g_game.m_state = Game::PLAYING;
    EventRecorder menu("onMenuButton");
    const float cy = static_cast<float>(hudDisplaySize(g_game.m_menu_button_texture).y / 2 + 2);
    // The menu area starts at 400 when not flipped and the reset area at 344, so the first point
    // is on the menu button and the second is on neither.
    const Vector2<float> on(410.0f, cy);
    const Vector2<float> off(200.0f, 160.0f);

    touch("onTouchDown", on);
    EXPECT_TRUE(g_game.m_menu_lit);
    clock.advance(0.010);
    touch("onTouchUp", on);
    EXPECT_EQ(menu.count(), 0u) << "a tap shorter than the hold";
    EXPECT_FALSE(g_game.m_menu_pressed);

    touch("onTouchDown", on);
    clock.advance(0.020);
    touch("onTouchUp", on);
    EXPECT_EQ(menu.count(), 1u);

    touch("onTouchDown", on);
    // The light follows the finger while the press stays open, so coming back lights the button
    // again.
    touch("onTouchMoved", off);
    EXPECT_FALSE(g_game.m_menu_lit) << "sliding off unlights the button";
    touch("onTouchMoved", on);
    EXPECT_TRUE(g_game.m_menu_lit);
    touch("onTouchMoved", off);
    // Half a second is far more than the hold needs, so only the place of the release can refuse
    // this press.
    clock.advance(0.5);
    touch("onTouchUp", off);
    EXPECT_EQ(menu.count(), 1u) << "a release off the button cancels it";
    EXPECT_FALSE(g_game.m_menu_lit);
}

TEST_F(GameTouchTest, TheHoldIsMeasuredBetweenTheEventsAndACancelledPressAnswersNothing) {
    ::test::ManualClock clock(100.0);
    clock.replacePlatformClock();
    timer::init();
    // A minute on the clock leaves room for event times up to a second before now.
    clock.advance(60.0);
    g_game.m_state = Game::PLAYING;
    EventRecorder menu("onMenuButton");
    EventRecorder reset("onResetButton");
    const float cy = static_cast<float>(hudDisplaySize(g_game.m_menu_button_texture).y / 2 + 2);
    const Vector2<float> onMenu(410.0f, cy);
    const Vector2<float> onReset(350.0f, cy);
    // Unlike the fixture's touch, this one gives the event its own time as the fourth value.
    auto at = [](const char* event, Vector2<float> p, double time) {
        Touch t{p.x, p.y, 1, time};
        evt::doPublish(event, &t);
    };
    // Handled in one frame (the clock stands still), the events keep the time between them.
    const double now = timer::getTime();
    // The counts add up over the cases: 0.05 s is long enough and makes 1, 0.01 s is too short and
    // leaves it at 1, and 0.5 s makes 2.
    const struct {
        double down, up;
        std::size_t presses; ///< menu presses counted after the case
    } holds[] = {{now - 0.06, now - 0.01, 1}, {now - 0.02, now - 0.01, 1}, {now - 0.5, now, 2}};
    for (const auto& hold : holds) {
        at("onTouchDown", onMenu, hold.down);
        at("onTouchUp", onMenu, hold.up);
        EXPECT_EQ(menu.count(), hold.presses) << "held " << hold.up - hold.down << " s";
    }

    // A press whose touch is cancelled lets its button go without an answer, held or not.
    for (Vector2<float> button : {onMenu, onReset}) {
        // The press is a full second old when it is cancelled, so a release at that moment would
        // have counted.
        at("onTouchDown", button, now - 1.0);
        at("onTouchCancel", button, now);
    }
    EXPECT_EQ(menu.count(), 2u);
    EXPECT_EQ(reset.count(), 0u);
    EXPECT_FALSE(g_game.m_menu_pressed || g_game.m_menu_lit || g_game.m_reset_pressed || g_game.m_reset_lit);
}

TEST_F(GameTouchTest, WithoutItsFontAHudNumberIsEmptyNotTheLastText) {
    const double dt = 0.02;
    g_game.m_ragdolls_fired = 5;
    g_game.update(&dt);
    EXPECT_GT(hudDisplaySize(g_game.m_score_text_texture).x, 0);

    const std::string font = g_hud_font.m_font_name;
    g_hud_font.m_font_name = "NoSuchFontAnywhere";
    // The number has to change as well, from 5 to 7, to make the update render its text anew under
    // the missing font.
    g_game.m_ragdolls_fired = 7;
    g_game.update(&dt);
    // The font goes back before the check, so a failure cannot leave later tests without it.
    g_hud_font.m_font_name = font;
    EXPECT_EQ(hudDisplaySize(g_game.m_score_text_texture), Vector2<int>(0, 0));
    g_game.m_ragdolls_fired = 0;
}

TEST_F(GameTouchTest, TitlesRenderWithTheOneTitleFontAtTheScreensWidth) {
    g_game.m_level_name = "Swing Time";
    const int width = g_game.getTitleImage(nullptr).m_format.m_width;
    EXPECT_GT(width, 0);
    EXPECT_LE(width, g_screen_size.x) << "a title fits the screen";

    // The title's look is the one global font: change it and every title follows.
    const image::FontFormat kept = g_title_font;
    g_title_font.m_font_size = 20;
    const int smaller = g_game.getTitleImage(nullptr).m_format.m_width;
    g_title_font.m_font_name = "NoSuchFontAnywhere";
    const int none = g_game.getTitleImage(nullptr).m_format.m_width;
    // All three widths are taken before the font is restored and checked after it, so the global
    // is whole again whatever the checks find.
    g_title_font = kept;
    EXPECT_GT(smaller, 0);
    EXPECT_LT(smaller, width);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(g_title_font.m_max_width, 0.0f) << "each render sets its own width on a copy";
}

/// HUD items queued for the state's fade factors. Counted in the queue, not drawn: tests without a
/// context leave items in the queue whose textures are gone.
std::size_t hudItems() {
    // The fade factors are worked out from the state and the transition timer at this moment, so a
    // test sets both before it calls.
    const HudFade fade = hudFade(g_game.m_state, g_game.m_transition_timer);
    const std::size_t before = g_render_mgr.queuedCount();
    g_game.prepareHud(fade.buttons, fade.score);
    return g_render_mgr.queuedCount() - before;
}

TEST_F(GameTouchTest, TheHudShowsByStateAndOverride) {
    g_game.m_state = Game::IDLE;
    EXPECT_EQ(hudItems(), 0u) << "nothing of the HUD while idle, the menu included";

    g_game.m_state = Game::PLAYING;
    // Reset, two panels, score icon and number, best icon and number, menu.
    EXPECT_EQ(hudItems(), 8u);

    g_overrides = OVERRIDE_HIDE_HUD;
    EXPECT_EQ(hudItems(), 1u) << "a hidden HUD keeps the menu button";
    g_overrides = 0;

    g_game.m_state = Game::LEVEL_OUTRO;
    // Halfway through the outro the buttons have faded out. That takes the reset button, the menu
    // button and one panel from the eight items of play, leaving five, and the firework makes six.
    g_game.m_transition_timer = 0.5f * g_level_outro_duration;
    g_game.m_new_best = true;
    // A new best starts this timer at 1.25 and it counts down; a value just below zero stands for
    // the time after that, when the firework shows.
    g_game.m_best_animation_timer = -0.1f;
    // The buttons and their panel have gone; score side and the firework remain.
    EXPECT_EQ(hudItems(), 6u);
    g_game.m_new_best = false;
    g_game.m_best_animation_timer = 0.0f;
}

// The phase runs downwards from 0. At -0.75 green and blue are gone and the button is 1.5 times
// its size, at -0.375 both changes are half done, and by -1.5 it looks as it did at the start, so
// the pulse can repeat without a jump.
TEST(ResetPulseTest, NormalThenRedAndLargerThenNormal) {
    const struct {
        double phase;
        float green_blue;
        float scale;
    } cases[] = {{0.0, 1.0f, 1.0f}, {-0.375, 0.5f, 1.25f}, {-0.75, 0.0f, 1.5f}, {-1.5, 1.0f, 1.0f}};
    for (const auto& c : cases) {
        const ResetPulse pulse = resetPulse(c.phase);
        EXPECT_NEAR(pulse.color.x, 1.0f, 1e-5f);
        EXPECT_NEAR(pulse.color.y, c.green_blue, 1e-5f) << "phase " << c.phase;
        EXPECT_NEAR(pulse.color.z, c.green_blue, 1e-5f) << "phase " << c.phase;
        EXPECT_NEAR(pulse.color.w, 1.0f, 1e-5f);
        EXPECT_NEAR(pulse.scale, c.scale, 1e-5f) << "phase " << c.phase;
    }
}

} // namespace
} // namespace zd2
