#pragma once
// The ending on the real game: the game screen's fixture (offscreen context, game view, window under a
// navigation controller, one hand-stepped clock) with the window made key for the movie, the program's
// sound add-on, a presenter that notes what the ending screens hand back, and counters of the notices
// the sound add-on hears.

#include "menus/ending/credits_game_menu_view_controller.h"
#include "menus/ending/game_over_credits_view_controller.h"
#include "menus/ending/game_over_view_controller.h"
#include "menus/game/game_fixture.h"
#include "platform/ui/movie_player.h"
#include "platform/ui/notification_center.h"
#include "services/background_music.h"
#include "gameplay/game_options.h"
#include "media/sound/sound_mgr.h"
#include "shell/base_application_controller.h"
#include "shell/sound_manager_application_addon.h"

#include <any>

namespace ending_test {

using namespace game_test;

/// The credits' recorded shots, tried in turn until the level is won (screen points, origin bottom left).
struct CreditsShots {
    std::string level;
    std::vector<std::pair<float, float>> taps;
};
inline const std::vector<CreditsShots>& creditsShots() {
    static const std::vector<CreditsShots> all = {
        {"Credits Roll", {{340, 180}, {320, 180}, {360, 200}}},
        {"Credits Workshop", {{260, 160}, {320, 160}, {240, 160}}},
        {"Credits Art and Sound", {{320, 160}, {300, 160}, {340, 180}}},
        {"Credits Thank You", {{330, 200}, {315, 200}, {345, 215}}},
    };
    return all;
}

/// A presenter that only notes each hand-back: the screen's class and what it said follows.
class RecordingPresenter : public GameTransitionViewControllerDelegate {
public:
    struct Call {
        GameTransitionViewControllerTarget* screen;
        GameTransitionResult next;
    };
    void transitionViewControllerFinished(GameTransitionViewControllerTarget& screen,
                                          GameTransitionResult next) override {
        calls.push_back({&screen, std::move(next)});
    }
    std::vector<Call> calls;
};

class EndingTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        window->makeKeyAndVisible(); // the movie plays on the key window
        auto& center = ui::NotificationCenter::defaultCenter();
        center.addObserver(this, ui::MoviePlayer::kPlaybackDidFinishNotification,
                           [this](const ui::Notification& n) {
                               finishedNotices.push_back(
                                   std::any_cast<ui::MovieFinishReason>(n.userInfo.at(ui::MoviePlayer::kFinishReasonKey)));
                           });
        m_movieBegin = evt::Subscription(misc::onWillPlayMovie.getEvt(),
                                         evt::Callback::fromFunction(&EndingTest::countMovieBegin, this));
        routes().credits = [] { return GameOverCreditsViewController::create(); };
        routes().creditsMenu = [](LevelDataSource::Ptr credits) -> std::shared_ptr<GameMenuViewController> {
            return CreditsGameMenuViewController::create(std::move(credits));
        };
        presenter = std::make_shared<RecordingPresenter>();
        evt::publish("releaseBackgroundMusic");
        soundAddon = std::make_unique<SoundManagerApplicationAddon>();
        soundAddon->heavyInitialization();
        sound::SoundMgr::resume();
    }
    void TearDown() override {
        soundAddon.reset();
        sound::SoundMgr::resume();
        ui::NotificationCenter::defaultCenter().removeObserver(this);
        m_movieBegin = {};
        evt::publish("releaseBackgroundMusic");
        GameScreenTest::TearDown();
    }

    /// The sound is away for the movie (and for nothing else).
    bool soundAwayForMovie() const {
        return soundAddon->suspendReasons() == SoundManagerApplicationAddon::kMoviePlaying &&
               sound::SoundMgr::isSuspended();
    }
    bool soundOn() const { return soundAddon->suspendReasons() == 0 && !sound::SoundMgr::isSuspended(); }

    /// A picture of one colour at the screen's size, standing for the finished level's screenshot.
    static ui::Image::Ptr picture(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::vector<std::uint8_t> pixels(480 * 320 * 4);
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = r;
            pixels[i + 1] = g;
            pixels[i + 2] = b;
            pixels[i + 3] = 255;
        }
        return ui::Image::fromPremultiplied(480, 320, std::move(pixels));
    }

    /// A game-over screen over a picture, presented by `presenter`, pushed without animation.
    std::shared_ptr<GameOverViewController> pushGameOver(const std::string& moviePath = {}) {
        auto screen = GameOverViewController::create();
        screen->setBackgroundImage(picture(200, 60, 40));
        screen->setTransitionDelegate(presenter);
        if (!moviePath.empty())
            screen->setMoviePathForTesting(moviePath);
        navigation->pushViewController(screen, false);
        return screen;
    }

    /// Passes until the level named `name` plays (its intro over).
    bool playing(const std::string& name, int limit = 400) {
        return passUntil(
            [&] { return zd2::g_game.getState() == zd2::Game::PLAYING && zd2::g_game.m_level_name == name; },
            limit);
    }

    /// Wins the credits level now playing with its recorded shots (one after another until one wins) and
    /// passes through its outro until "levelRemoved".
    bool winCreditsLevel(const std::string& name, EventLog& log) {
        const auto found = std::find_if(creditsShots().begin(), creditsShots().end(),
                                        [&](const CreditsShots& s) { return s.level == name; });
        if (found == creditsShots().end())
            return false;
        const std::size_t wins = log.starting("levelComplete").size();
        const std::size_t removed = log.starting("levelRemoved").size();
        bool won = false;
        for (const auto& [x, y] : found->taps) {
            passes(20);
            shoot(x, y);
            won = passUntil([&] { return log.starting("levelComplete").size() > wins; }, 250);
            if (won)
                break;
        }
        return won && passUntil([&] { return log.starting("levelRemoved").size() > removed; }, 600);
    }

    std::shared_ptr<RecordingPresenter> presenter;
    std::unique_ptr<SoundManagerApplicationAddon> soundAddon;
    std::vector<ui::MovieFinishReason> finishedNotices;
    int movieBegins = 0;

private:
    static void countMovieBegin(void* user, void*) { ++static_cast<EndingTest*>(user)->movieBegins; }
    evt::Subscription m_movieBegin;
};

} // namespace ending_test
