// "levelRemoved" is published by the game from inside a frame's update, so the game screen's answer
// (the next level loaded in place, a screen pushed, the screen popped, the frame driver stopped) runs in
// the middle of a frame driven by the game view's timer. The rest of that frame must stay consistent:
// nothing of the removed level is touched afterwards, and the frame finishes drawing.

#include "game_fixture.h"
#include "gameplay/game_world.h"
#include "platform/log.h"
#include "services/render_manager.h"

#include <GLES/gl.h>
#include <algorithm>

namespace game_test {
namespace {

/// Notes, at every "levelRemoved", whether the game view's frame was running, and what the game held.
class RemovalProbe {
public:
    RemovalProbe() : m_subscription("levelRemoved", evt::Callback::fromFunction(&RemovalProbe::onRemoved, this)) {}
    int count = 0;
    long frameAtRemoval = -1;

private:
    static void onRemoved(void* self, void*) {
        auto* probe = static_cast<RemovalProbe*>(self);
        ++probe->count;
        probe->frameAtRemoval = g_glView ? g_glView->frameCount() : -1;
    }
    evt::Subscription m_subscription;
};

class LevelRemovedTest : public GameScreenTest {
protected:
    /// Plays the level's intro, fires one ragdoll, declares the level won and runs frames (through the
    /// game view's driver) until the game has published "levelRemoved". False when it never came.
    bool winAndRunToRemoval(RemovalProbe& probe) {
        if (!passUntil([] { return zd2::g_game.getState() == zd2::Game::PLAYING; }))
            return false;
        passes(3);
        shoot(360, 192);
        pass();
        zd2::g_game.targetHitEvent.publish();
        return passUntil([&] { return probe.count > 0; }, 1000);
    }

    /// Every fly-in of the running intro belongs to a geom of the level the game holds now.
    static bool introTouchesOnlyLiveGeoms() {
        const std::vector<zd2::Object*> live = zd2::game_world::geoms();
        for (const auto& anim : zd2::g_game.m_trans_anims)
            if (std::find(live.begin(), live.end(), anim.geom) == live.end())
                return false;
        return true;
    }

    platform::LogCapture log;
};

TEST_F(LevelRemovedTest, TheNextLevelLoadedInsideTheFrameStartsCleanlyAndTheFrameFinishes) {
    auto strategy = std::make_unique<ScriptedStrategy>();
    strategy->completed = LevelIndexPath{0, 1};
    auto game = pushGame(0, std::move(strategy));
    RemovalProbe probe;
    ASSERT_TRUE(winAndRunToRemoval(probe));

    // The removal came from the driver's frame, and within it the next level was loaded and started.
    EXPECT_EQ(probe.frameAtRemoval, gameView->frameCount() - 1) << "published during a driven frame";
    EXPECT_EQ(top(), game.get());
    EXPECT_EQ(game->currentLevel(), (LevelIndexPath{0, 1}));
    EXPECT_EQ(zd2::g_game.m_level_name, "Walls Are Meant to Fall");
    EXPECT_EQ(zd2::g_game.getState(), zd2::Game::LEVEL_INTRO);
    EXPECT_EQ(zd2::g_game.m_ragdolls_fired, 0);
    EXPECT_FALSE(zd2::g_game.m_trans_anims.empty());
    EXPECT_TRUE(introTouchesOnlyLiveGeoms());
    EXPECT_DOUBLE_EQ(game->levelStartTime(), timer::getTime());
    EXPECT_TRUE(gameView->isAnimating());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The next level plays on from there.
    ASSERT_TRUE(passUntil([] { return zd2::g_game.getState() == zd2::Game::PLAYING; }));
    EXPECT_TRUE(introTouchesOnlyLiveGeoms());
    for (const std::string& message : log.messages())
        EXPECT_EQ(message.find("rror"), std::string::npos) << message;
}

TEST_F(LevelRemovedTest, AScreenAnsweredInsideTheFrameStopsTheDriverAndIsPushedAfterTheFrame) {
    auto screen = chainScreen();
    screen->setNext(LevelIndexPath{0, 1});
    auto strategy = std::make_unique<ScriptedStrategy>();
    strategy->completed = asTarget(screen);
    auto game = pushGame(0, std::move(strategy));

    // Count the frames the driver runs from here on, and what is on top while they run.
    RemovalProbe probe;
    ASSERT_TRUE(winAndRunToRemoval(probe));
    const long frames = gameView->frameCount();
    EXPECT_FALSE(gameView->isAnimating()) << "stopped inside the frame";
    EXPECT_EQ(zd2::g_game.getState(), zd2::Game::IDLE);
    EXPECT_EQ(zd2::g_game.m_level_name, "First Shot") << "the won level stays until the chain ends";

    // The pass after the frame: the screen is up over a picture of the game; no game frame ran since.
    EXPECT_EQ(top(), game.get());
    pass();
    ASSERT_EQ(top(), screen->controller.get());
    passes(10);
    EXPECT_EQ(gameView->frameCount(), frames);
    ASSERT_NE(screen->backgroundImage(), nullptr);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The chain ends in the next level, which plays on the game screen.
    static_cast<GameTransitionViewControllerDelegate&>(*game).transitionViewControllerFinished(*screen, screen->next());
    EXPECT_EQ(top(), game.get());
    EXPECT_EQ(zd2::g_game.m_level_name, "Walls Are Meant to Fall");
    ASSERT_TRUE(passUntil([] { return zd2::g_game.getState() == zd2::Game::PLAYING; }));
    EXPECT_TRUE(introTouchesOnlyLiveGeoms());
}

TEST_F(LevelRemovedTest, NothingAnsweredInsideTheFramePopsTheScreenWithTheLevelReloaded) {
    auto game = pushGame(0, std::make_unique<ScriptedStrategy>());
    std::weak_ptr<GameViewController> weak = game;
    game.reset(); // only the navigation stack holds the screen: the pop inside the frame lets it go
    RemovalProbe probe;
    ASSERT_TRUE(winAndRunToRemoval(probe));

    EXPECT_FALSE(gameView->isAnimating());
    EXPECT_EQ(zd2::g_game.m_level_name, "First Shot");
    EXPECT_EQ(zd2::g_game.getState(), zd2::Game::LEVEL_INTRO) << "reloaded, nothing of the won level left";
    EXPECT_TRUE(introTouchesOnlyLiveGeoms());
    passes(20);
    EXPECT_EQ(top(), below.get());
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(gameView->isUserInteractionEnabled()) << "the shared game view takes touches again";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
} // namespace game_test
