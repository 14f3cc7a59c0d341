// The menu's ragdoll on a manual clock: its frames, its wave timer, its voice pools, pokes counted and
// reported, taps during a sequence dropped, and the twentieth poke's award shown once.

#include "../catalogue/fake_level_data_source.h"
#include "../progression/progression_fixture.h"
#include "core/file_mgr.h"
#include "core/random.h"
#include "core/storage/file_backend.h"
#include "media/sound/sound_buffer.h"
#include "media/sound/sound_source.h"
#include "menus/main_menu/talking_animated_ragdoll_view.h"
#include "menus/progression/awards.h"
#include "menus/screen_routes.h"
#include "shell/kit/asset_provider.h"
#include "support/menus/menu_screen_test.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

namespace ui = platform::ui;
using catalogue_test::FakeLevelDataSource;
using menus_test::NamedScreen;
using menus_test::TextRecorder;
using Ragdoll = TalkingAnimatedRagdollView;

/// The ragdoll's award screen: a screen of the chain that remembers what it was given.
class AwardScreen : public NamedScreen, public GameTransitionViewControllerTarget {
public:
    explicit AwardScreen(std::vector<unsigned> awards) : NamedScreen("awards"), awards(std::move(awards)) {}
    std::shared_ptr<ui::ViewController> transitionViewController() override { return ptr(); }
    std::vector<unsigned> awards;
};

/// A screen showing the ragdoll as the menu does, in the left panel's place.
class Host : public NamedScreen {
public:
    Host() : NamedScreen("menu") {}
};

class RagdollTest : public menus_test::MenuScreenTest {
protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        file::FileMgr::init();
        rnd::seed(7);
        routes().ragdollAward = [this](const std::vector<unsigned>& list) {
            auto screen = std::make_shared<AwardScreen>(list);
            awardScreens.push_back(screen);
            return screen;
        };
        navigation->pushViewController(host, false);
        ragdoll = std::make_shared<Ragdoll>(ui::Rect(), host, catalogue);
        ragdoll->setFrame(ui::Rect(75, 162, 68, 109));
        host->view()->addSubview(ragdoll);
        ragdoll->setAwards(&awards);
    }

    /// A tap on the ragdoll's picture.
    void poke() { tap({98, 240}); }
    /// Pokes and lets the flinch end.
    void pokeAndWait() {
        poke();
        step(0.6);
    }
    /// Pokes and answers the line it speaks; the line before is cut short first, so that a line still
    /// playing never keeps the poke silent.
    std::string spoken() {
        if (auto source = ragdoll->soundSource())
            source->stop();
        pokeAndWait();
        auto source = ragdoll->soundSource();
        return source && source->getBuffer() ? source->getBuffer()->getPath() : std::string("(silent)");
    }
    static bool isComplaint(const std::string& path) {
        return path.find("snd/ragdoll_poked_") != std::string::npos;
    }

    std::shared_ptr<Host> host = std::make_shared<Host>();
    std::shared_ptr<FakeLevelDataSource> catalogue =
        std::make_shared<FakeLevelDataSource>(std::vector<catalogue_test::FakeRoom>{{"Tutorial", {"First"}}});
    test::TempDir awardDir;
    Awards awards{progression_test::writeAwardList(awardDir, {{"Crack Shot", 0}, {"Stop Poking Me", 31}}),
                  awardDir.file("unlocks")};
    std::shared_ptr<Ragdoll> ragdoll;
    std::vector<std::shared_ptr<AwardScreen>> awardScreens;
    TextRecorder analytics{"sendAnalyticsEvent"};
};

TEST_F(RagdollTest, FramesAreCutFromTheStripAndTheViewTakesOneFramesSize) {
    ASSERT_EQ(ragdoll->frames().size(), 15u);
    for (const auto& frame : ragdoll->frames()) {
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->size(), (ui::Size{48, 64}));
    }
    auto plain = std::make_shared<AnimatedRagdollView>(ui::Rect(10, 20, 300, 300));
    EXPECT_EQ(plain->frame(), ui::Rect(10, 20, 48, 64)) << "the size asked for is ignored";
    // Grown by its owner, the picture keeps to the bottom-left corner.
    EXPECT_EQ(ragdoll->imageView()->frame(), ui::Rect(0, 45, 48, 64));
}

TEST_F(RagdollTest, TheSharperStripGivesTheSameFramesInPoints) {
    ragdoll.reset();
    host->view()->subviews().back()->removeFromSuperview();
    AssetProvider::assetProvider().purgeUnusedAssets();
    ui::Image::setPreferredScale(2);
    auto sharp = std::make_shared<AnimatedRagdollView>(ui::Rect());
    ui::Image::setPreferredScale(1);
    ASSERT_TRUE(sharp->frames()[14]);
    EXPECT_EQ(sharp->frames()[14]->size(), (ui::Size{48, 64}));
    EXPECT_EQ(sharp->frames()[14]->scale(), 2);
    EXPECT_EQ(sharp->bounds().size, (ui::Size{48, 64}));
    sharp.reset();
    AssetProvider::assetProvider().purgeUnusedAssets();
}

TEST_F(RagdollTest, WavesComeAtTheGivenDelayThenEvery2point5To6Seconds) {
    ragdoll->startWaveTimer(2.5);
    step(2.4);
    EXPECT_FALSE(ragdoll->isAnimating());
    step(0.1);
    EXPECT_TRUE(ragdoll->isAnimating()) << "the first wave after 2.5 s";
    EXPECT_EQ(ragdoll->waveCount(), 1);
    EXPECT_TRUE(ragdoll->hasWaveTimer());
    std::vector<double> waves{clock.now()};
    while (waves.size() < 12) {
        const int before = ragdoll->waveCount();
        step(0.05);
        if (ragdoll->waveCount() != before)
            waves.push_back(clock.now());
    }
    for (std::size_t i = 1; i < waves.size(); ++i) {
        EXPECT_GE(waves[i] - waves[i - 1], 2.5 - 0.051) << i;
        EXPECT_LT(waves[i] - waves[i - 1], 6.0 + 0.051) << i;
    }
    ragdoll->cancelWaveTimer();
    const int count = ragdoll->waveCount();
    step(10);
    EXPECT_EQ(ragdoll->waveCount(), count) << "cancelled: no more waves";
}

TEST_F(RagdollTest, AWaveLastsOneAndAHalfSecondsAndIgnoresAnotherWave) {
    ragdoll->wave();
    ragdoll->wave();
    EXPECT_EQ(ragdoll->waveCount(), 1) << "a wave during a wave does nothing";
    runUntil(clock.now() + 1.45);
    EXPECT_TRUE(ragdoll->isAnimating());
    step(0.1);
    EXPECT_FALSE(ragdoll->isAnimating());
    ragdoll->wave();
    EXPECT_EQ(ragdoll->waveCount(), 2);
}

TEST_F(RagdollTest, AGoneViewNeverWaves) {
    auto plain = std::make_shared<AnimatedRagdollView>(ui::Rect());
    plain->startWaveTimer(1);
    std::weak_ptr<AnimatedRagdollView> weak = plain;
    plain.reset();
    EXPECT_TRUE(weak.expired());
    step(2); // the run loop's timer finds nobody
}

TEST_F(RagdollTest, VoicePoolsHoldTheOneLinersAndTwiceEachComplaint) {
    const auto& lines = ragdoll->soundFiles();
    const auto& pokes = ragdoll->pokeSpecificSoundFiles();
    ASSERT_EQ(lines.size(), 5u);
    for (const auto& path : lines)
        EXPECT_NE(path.find("snd/one_liners_ragdoll_"), std::string::npos) << path;
    ASSERT_EQ(pokes.size(), 4 * 2 + 5u);
    for (std::size_t i = 0; i < 8; i += 2) {
        EXPECT_NE(pokes[i].find("snd/ragdoll_poked_"), std::string::npos);
        EXPECT_EQ(pokes[i], pokes[i + 1]);
    }
    EXPECT_TRUE(std::equal(lines.begin(), lines.end(), pokes.begin() + 8));
}

TEST_F(RagdollTest, EverySecondWaveSpeaksWhenNoLineIsPlaying) {
    ragdoll->wave();
    EXPECT_NE(ragdoll->soundSource(), nullptr) << "the first wave speaks";
    sound::SoundSource* first = ragdoll->soundSource();
    step(1.6);
    ragdoll->wave();
    EXPECT_EQ(ragdoll->soundSource(), first) << "the second is silent";
    EXPECT_EQ(ragdoll->waveCount(), 2);
    // Off screen nothing is said.
    ragdoll->removeFromSuperview();
    step(1.6);
    ragdoll->playSoundWithCountModifier(0, ragdoll->soundFiles());
    EXPECT_EQ(ragdoll->soundSource(), first);
}

TEST_F(RagdollTest, PokesCountAndReportAndTapsDuringASequenceAreDropped) {
    pokeAndWait();
    pokeAndWait();
    EXPECT_EQ(zd2::UserData().totalRagdollPokeCount(), 2);
    EXPECT_EQ(analytics.texts(), (std::vector<std::string>{"RAGDOLL_POKE?COUNT=1", "RAGDOLL_POKE?COUNT=2"}));
    // The flinch lasts half a second; a tap during it is nothing.
    poke();
    step(0.2);
    poke();
    EXPECT_EQ(zd2::UserData().totalRagdollPokeCount(), 3);
    step(0.5);
    // And a tap during a wave is nothing at all: no count, no report.
    ragdoll->wave();
    poke();
    EXPECT_EQ(zd2::UserData().totalRagdollPokeCount(), 3);
    EXPECT_EQ(analytics.texts().size(), 3u);
}

TEST_F(RagdollTest, ThePlayersFirstFivePokesEverSpeakOneLinersAndLaterOnesMostlyComplain) {
    const auto& oneLiners = ragdoll->soundFiles();
    for (int stored = 0; stored < 5; ++stored) {
        const std::string line = spoken();
        EXPECT_NE(std::find(oneLiners.begin(), oneLiners.end(), line), oneLiners.end())
            << "stored count " << stored << ": " << line;
    }
    int complaints = 0;
    const auto& pool = ragdoll->pokeSpecificSoundFiles();
    for (int i = 0; i < 12; ++i) {
        const std::string line = spoken();
        EXPECT_NE(std::find(pool.begin(), pool.end(), line), pool.end()) << line;
        complaints += isComplaint(line);
    }
    EXPECT_GE(complaints, 4) << "complaints are eight of the poke pool's thirteen lines";

    // The count is the player's, kept over runs: a new ragdoll for a player with five pokes complains.
    if (auto source = ragdoll->soundSource())
        source->stop();
    ragdoll->removeFromSuperview();
    ragdoll = std::make_shared<Ragdoll>(ui::Rect(), host, catalogue);
    ragdoll->setFrame(ui::Rect(75, 162, 68, 109));
    ragdoll->setAwards(&awards);
    host->view()->addSubview(ragdoll);
    complaints = 0;
    for (int i = 0; i < 4; ++i)
        complaints += isComplaint(spoken());
    EXPECT_GE(complaints, 1) << "no fresh five one-liners for a new run";
}

// Only the poke pool holds complaints: a dozen pokes made with the same count before them tell the pools
// apart (a dozen draws from the poke pool without one would come about once in 100000 runs).
TEST_F(RagdollTest, APokeDrawsItsLineFromThePoolOfTheCountBeforeIt) {
    const struct {
        int before; ///< pokes since start-up
        bool pokePool;
    } counts[] = {{0, false}, {4, false}, {5, true}, {6, true}, {12, true}};
    test::TempDir restarted;
    for (const auto& c : counts) {
        int complained = 0;
        for (int i = 0; i < 12; ++i) {
            zd2::UserData::release(); // the count starts over with the player's data
            zd2::UserData::init(new storage::FileBackend(restarted.file("userdata.plist"), true));
            for (int poke = 0; poke < c.before; ++poke)
                zd2::UserData().incrementRagdollPokeCount();
            complained += isComplaint(spoken());
        }
        if (c.pokePool)
            EXPECT_GT(complained, 0) << c.before << " pokes before: the poke pool";
        else
            EXPECT_EQ(complained, 0) << c.before << " pokes before: the one-liners only";
    }
}

TEST_F(RagdollTest, TheTwentiethPokeUnlocksTheAwardOnceAndShowsItsScreen) {
    for (int i = 0; i < 19; ++i)
        pokeAndWait();
    EXPECT_TRUE(awardScreens.empty());
    EXPECT_FALSE(awards.awardIsUnlocked(1));
    pokeAndWait();
    EXPECT_TRUE(awards.awardIsUnlocked(1));
    ASSERT_EQ(awardScreens.size(), 1u);
    EXPECT_EQ(awardScreens[0]->awards, std::vector<unsigned>{1}) << "the award's list position, found by index 31";
    EXPECT_EQ(stack(), (std::vector<std::string>{"splash", "menu", "awards"}));
    EXPECT_EQ(awardScreens[0]->transitionDelegate().get(),
              static_cast<GameTransitionViewControllerDelegate*>(ragdoll.get()));
    EXPECT_EQ(analytics.texts().back(), "RAGDOLL_POKE?COUNT=20");

    // Its back button hands it back to the ragdoll, which pops it.
    awardScreens[0]->transitionDelegate()->transitionViewControllerFinished(*awardScreens[0], {});
    EXPECT_EQ(stack(), (std::vector<std::string>{"splash", "menu"}));
    for (int i = 0; i < 5; ++i)
        pokeAndWait();
    EXPECT_EQ(awardScreens.size(), 1u) << "never again";
    EXPECT_EQ(zd2::UserData().totalRagdollPokeCount(), 25);
}

TEST_F(RagdollTest, TheAwardIsFoundByItsNumberWhateverItsName) {
    test::TempDir dir;
    Awards translated(progression_test::writeAwardList(dir, {{"Arrête de me toucher", 31}, {"Tireur", 0}}),
                      dir.file("unlocks"));
    ragdoll->setAwards(&translated);
    for (int i = 0; i < 20; ++i)
        pokeAndWait();
    EXPECT_TRUE(translated.awardIsUnlocked(0));
    ASSERT_EQ(awardScreens.size(), 1u);
    EXPECT_EQ(awardScreens[0]->awards, std::vector<unsigned>{0});
}

TEST_F(RagdollTest, WithoutAnAwardScreenTheAwardIsStillUnlocked) {
    routes().ragdollAward = nullptr;
    for (int i = 0; i < 20; ++i)
        pokeAndWait();
    EXPECT_TRUE(awards.awardIsUnlocked(1));
    EXPECT_EQ(stack(), (std::vector<std::string>{"splash", "menu"}));
}

} // namespace
