/*
 * Checks that interface sounds start as they should: a click once, at the listener, and a screen's
 * sound even through links that a level's request may not follow. The click tests note the length
 * of the shared list of temporary sources, act, then examine what was appended. The screen test
 * instead looks up the effect by path and origin after playing it. Listener, search paths, mixer
 * output and the sound switch are global state, so what one test changes can reach the next.
 */
#include "core/event.h"
#include "core/file_mgr.h"
#include "gameplay/level_sounds.h"
#include "media/sound/sound_effect.h"
#include "media/sound/sound_mgr.h"
#include "media/sound/sound_source.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_player.h"
#include "platform/paths.h"
#include "platform/ui/button.h"
#include "platform/ui/window.h"
#include "shell/kit/view_utilities.h"
#include "support/sound_file_writer.h"
#include "support/temp_dir.h"
#include "support/ui_fixture.h"

#include <AL/al.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utility>

namespace {

namespace ui = platform::ui;

// The click is heard where the listener is, wherever the game's camera left it.
class ClickSoundTest : public ui_test::UiFixture {
protected:
    // The listener is moved off the origin because a new OpenAL source sits at (0, 0, 0): a click
    // that never had its position set would otherwise pass.
    void SetUp() override {
        UiFixture::SetUp();
        file::FileMgr::addPath(platform::resourceDir());
        sound::SoundMgr::setListenerPosition(Vector3<float>(3.5f, -1.25f, 0));
    }
    void TearDown() override {
        sound::SoundMgr::setListenerPosition(Vector3<float>(0, 0, 0));
        UiFixture::TearDown();
    }
    /// Sources started by playSound since `before`.
    static std::vector<sound::SoundSource*> startedSince(std::size_t before) {
        // Works on a copy and drops the first `before` entries: with 3 noted and 4 now, one source
        // is left. This relies on new sources being appended and on none being removed in between.
        std::vector<sound::SoundSource*> out(sound::g_temporary_sound_sources.begin(),
                                             sound::g_temporary_sound_sources.end());
        out.erase(out.begin(), out.begin() + std::ptrdiff_t(before));
        return out;
    }
};

TEST_F(ClickSoundTest, PlaysAtTheListenerAtFourFifthsGain) {
    std::size_t before = sound::g_temporary_sound_sources.size();
    playClickSound();
    auto started = startedSince(before);
    ASSERT_EQ(started.size(), 1u);
    sound::SoundSource* source = started.front();
    ASSERT_NE(source->getBuffer(), nullptr) << kClickSoundPath << " did not load";
    EXPECT_FLOAT_EQ(source->getVolume(), 0.8f);
    EXPECT_FALSE(source->getLoops());
    ALfloat x = 0, y = 0, z = 0;
    // The position is read back from OpenAL itself, so it is what the source really plays with.
    alGetSource3f(source->getSourceName(), AL_POSITION, &x, &y, &z);
    EXPECT_FLOAT_EQ(x, 3.5f);
    EXPECT_FLOAT_EQ(y, -1.25f);
    EXPECT_FLOAT_EQ(z, 0);
}

TEST_F(ClickSoundTest, StyledButtonClicksOnceEvenWhenStyledTwice) {
    auto window = std::make_shared<ui::Window>();
    auto button = std::make_shared<ui::Button>(ui::Rect(10, 10, 116, 58));
    // The styling already gives the button its click, so the explicit call after it must not
    // register a second action.
    setButtonDefaultsWithBackground(*button, nullptr, menuFontOfSize(24));
    enableClickSound(*button);
    EXPECT_EQ(button->actionCount(ui::ControlEventTouchUpInside), 1);
    window->addSubview(button);
    std::size_t before = sound::g_temporary_sound_sources.size();
    // The touch is in window coordinates and falls inside the button, which spans 10 to 126 across
    // and 10 to 68 down. Down and up at the same point make one touch up inside.
    window->touchDown({50, 30});
    window->touchUp({50, 30});
    EXPECT_EQ(startedSince(before).size(), 1u);
}

// The screens' sounds are the game's own: they play from a data folder installed with links out of it
// (its snd/ folder, or each sound, linked to a shared store), while a level naming the same paths is
// refused.
class ScreenSoundTest : public ::testing::Test {
protected:
    // This fixture does not build on UiFixture, so it sets up audio itself. The current paths,
    // output and switch are saved before each is changed, for TearDown to put back.
    void SetUp() override {
        test_sound::useHeadlessAudio();
        sound::SoundMgr::init();
        m_search_paths = file::FileMgr::base_paths;
        m_output = platform::AudioMixer::shared().output();
        platform::AudioMixer::shared().setOutput(platform::AudioMixer::Output::Manual);
        m_sound_enabled = std::exchange(sound::sound_enabled, true);
    }
    void TearDown() override {
        sound::sound_enabled = m_sound_enabled;
        platform::AudioMixer::shared().setOutput(m_output);
        file::FileMgr::base_paths = m_search_paths;
    }

private:
    std::set<std::string> m_search_paths;
    platform::AudioMixer::Output m_output = platform::AudioMixer::Output::Manual;
    bool m_sound_enabled = true;
};

TEST_F(ScreenSoundTest, PlayFromADataFolderLinkedToAStoreWhileALevelNamingThemIsRefused) {
    const std::string menuSounds[] = {"snd/enter_main_screen.wav", "snd/enter_options_&_level_screen.wav"};
    test::TempDir store;
    test::TempDir folderLinked;
    test::TempDir eachLinked;
    // Only data is made in the first layout, since symlink fails if data/snd already exists. The
    // second needs a real snd folder to hold its links.
    std::filesystem::create_directories(folderLinked.file("data"));
    std::filesystem::create_directories(eachLinked.file("data/snd"));
    ASSERT_EQ(::symlink(store.path().c_str(), folderLinked.file("data/snd").c_str()), 0);
    for (const std::string& path : menuSounds) {
        // The store stands in for the snd folder itself, so files lie in it under their bare
        // names: data/snd/enter_main_screen.wav leads to enter_main_screen.wav in the store.
        const std::string name = std::filesystem::path(path).filename().string();
        std::filesystem::copy_file(platform::resourceDir() + "/" + path, store.file(name));
        ASSERT_EQ(::symlink(store.file(name).c_str(), eachLinked.file("data/" + path).c_str()), 0);
    }
    const std::pair<const char*, const test::TempDir*> layouts[] = {
        {"snd/ a link to the store", &folderLinked},
        {"each sound a link into the store", &eachLinked},
    };
    for (const auto& [layout, copy] : layouts) {
        // Replaces the whole set of search paths, so a sound can be found only through the links
        // and not in the real resource folder.
        file::FileMgr::base_paths = {copy->file("data")};
        for (const std::string& path : menuSounds) {
            SCOPED_TRACE(std::string(layout) + ": " + path);
            const std::size_t effects = sound::g_sounds.size();
            EXPECT_FALSE(zd2::publishLevelSoundRequest("playSound", path.c_str()));
            // Published by name (as a script may), the request is not the game's own either.
            evt::doPublish("playSound", const_cast<char*>(path.c_str()));
            // Neither refused request may leave an effect behind, or the lookup below could
            // succeed without the screen's own load.
            EXPECT_EQ(sound::g_sounds.size(), effects);

            playScreenSound(path.c_str());
            SoundEffect* effect = sound::findSoundEffect(path, false, sound::SoundOrigin::Game);
            ASSERT_NE(effect, nullptr) << "the menu sound was not found";
            ASSERT_NE(effect->getPlayerWithIndex(0), nullptr) << "the menu sound was not decoded";
            EXPECT_GT(effect->getPlayerWithIndex(0)->duration(), 0.0);
            EXPECT_TRUE(effect->isPlaying());
            // Both layouts use the same paths, so the effect is released to make the second layout
            // load its sound through its own links.
            sound::releaseSoundEffect(path, false, sound::SoundOrigin::Game);
        }
    }
}

} // namespace
