/*
 * Checks when the sound add-on silences the sound manager and how it feeds it time. Inactivity, a
 * movie and a full-screen advertisement each hold a reason of their own, and sound returns only
 * when no reason is left. The tests raise these by publishing the events the add-on listens to,
 * then read the manager's static suspended state. The timing tests move a manual clock and watch
 * the add-on's updates, so no real time passes.
 */
#include "core/timer.h"
#include "media/sound/sound_mgr.h"
#include "platform/ui/movie_player.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/run_loop.h"
#include "shell/base_application_controller.h"
#include "shell/sound_manager_application_addon.h"
#include "support/manual_clock.h"
#include "support/ui_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Reason = SoundManagerApplicationAddon::Reason;

class SoundAddonTest : public ui_test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        addon = std::make_unique<SoundManagerApplicationAddon>();
        addon->heavyInitialization();
        // The sound manager's state is static, so each test starts it unsuspended whatever ran
        // before.
        sound::SoundMgr::resume();
        ASSERT_FALSE(sound::SoundMgr::isSuspended());
    }
    void TearDown() override {
        // The add-on goes first, and the resume after it keeps a test that ended suspended from
        // affecting the next one.
        addon.reset();
        sound::SoundMgr::resume();
        UiFixture::TearDown();
    }
    // The add-on is not registered with this controller; it hears of the change through the
    // activity event the controller publishes.
    void resign() { controller.applicationWillResignActive(*app); }
    void becomeActive() { controller.applicationDidBecomeActive(*app); }
    static void movieFinished() {
        platform::ui::NotificationCenter::defaultCenter().post(platform::ui::MoviePlayer::kPlaybackDidFinishNotification);
    }
    static bool suspended() { return sound::SoundMgr::isSuspended(); }

    BaseApplicationController controller;
    std::unique_ptr<platform::ui::Application> app =
        std::make_unique<platform::ui::Application>(nullptr, platform::ui::Application::Options{});
    std::unique_ptr<SoundManagerApplicationAddon> addon;
};

TEST_F(SoundAddonTest, EachReasonSuspendsAndTheLastOneToEndResumes) {
    resign();
    EXPECT_TRUE(suspended());
    // Comparing the whole value shows that inactivity is the only reason held.
    EXPECT_EQ(addon->suspendReasons(), unsigned(SoundManagerApplicationAddon::kApplicationInactive));
    becomeActive();
    EXPECT_FALSE(suspended());

    // The end movie plays; the window loses focus and gets it back during the movie.
    misc::onWillPlayMovie.publish();
    EXPECT_TRUE(suspended());
    resign();
    becomeActive();
    EXPECT_TRUE(suspended()) << "becoming active during the movie must not bring the music back over it";
    movieFinished();
    EXPECT_FALSE(suspended());
}

TEST_F(SoundAddonTest, AMovieDuringAnAdvertisementLeavesTheSoundToTheAdvertisementsEnd) {
    adsupport::onAdTakingFullscreenFocus.publish();
    EXPECT_TRUE(suspended());
    misc::onWillPlayMovie.publish();
    movieFinished();
    EXPECT_TRUE(suspended()) << "the movie's end does not resume while the advertisement holds the screen";
    adsupport::onAdResigningFullscreenFocus.publish();
    EXPECT_FALSE(suspended());
    // Ends without a start change nothing.
    movieFinished();
    // Ending a reason that is not held must leave the set at 0, not upset it for the next start.
    adsupport::onAdResigningFullscreenFocus.publish();
    becomeActive();
    EXPECT_FALSE(suspended());
    EXPECT_EQ(addon->suspendReasons(), 0u);
}

TEST_F(SoundAddonTest, ItsTimerUpdatesTheSoundEveryFifthOfASecond) {
    clock.replacePlatformClock(); // the game's clock is the run loop's
    timer::init();
    std::vector<double> updates; // run-loop seconds of each update the timer made
    double seen = addon->lastUpdate();
    for (int i = 0; i < 200; ++i) {
        step(0.01);
        // A changed time of last update is the only sign that the timer fired within this step.
        if (addon->lastUpdate() != seen) {
            seen = addon->lastUpdate();
            updates.push_back(clock.now());
        }
    }
    // Two seconds hold ten updates, at 0.2, 0.4 and so on to 2.0; rounding may push the last one
    // past the loop, so nine also pass.
    ASSERT_GE(updates.size(), 9u) << "two seconds";
    EXPECT_LE(updates.size(), 10u);
    // The tolerance is one step of 0.01 plus a little for rounding, since an update can only be
    // noticed at the end of a step.
    EXPECT_NEAR(updates.front(), 0.2, 0.011);
    for (std::size_t i = 1; i < updates.size(); ++i)
        EXPECT_NEAR(updates[i] - updates[i - 1], 0.2, 0.011) << i;
    addon->applicationWillTerminate(*app);
    // Half a second is room for two more updates if the timer were still running.
    for (int i = 0; i < 50; ++i)
        step(0.01);
    EXPECT_EQ(addon->lastUpdate(), seen) << "no update after the end";
}

TEST_F(SoundAddonTest, UpdatesPassOnAtMostAFifthOfASecond) {
    clock.replacePlatformClock();
    timer::init();
    EXPECT_TRUE(addon->isUpdating());
    EXPECT_DOUBLE_EQ(addon->updateSoundManager(), 0.2) << "the first update";
    // Only the clock moves here and the update is called directly, so the result is the time since
    // the previous call: 0.05.
    clock.advance(0.05);
    EXPECT_NEAR(addon->updateSoundManager(), 0.05, 1e-3);
    // A gap of 7 seconds is passed on as 0.2, so a long absence does not reach the sound manager
    // as one huge step.
    clock.advance(7.0); // the application was away
    EXPECT_DOUBLE_EQ(addon->updateSoundManager(), 0.2);
    addon->applicationWillTerminate(*app);
    EXPECT_FALSE(addon->isUpdating());
}

} // namespace
