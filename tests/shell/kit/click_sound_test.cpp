#include "core/file_mgr.h"
#include "media/sound/sound_mgr.h"
#include "media/sound/sound_source.h"
#include "platform/paths.h"
#include "platform/ui/button.h"
#include "platform/ui/window.h"
#include "shell/kit/view_utilities.h"
#include "support/ui_fixture.h"

#include <AL/al.h>
#include <gtest/gtest.h>

namespace {

namespace ui = platform::ui;

// The click is heard where the listener is, wherever the game's camera left it.
class ClickSoundTest : public ui_test::UiFixture {
protected:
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
    alGetSource3f(source->getSourceName(), AL_POSITION, &x, &y, &z);
    EXPECT_FLOAT_EQ(x, 3.5f);
    EXPECT_FLOAT_EQ(y, -1.25f);
    EXPECT_FLOAT_EQ(z, 0);
}

TEST_F(ClickSoundTest, StyledButtonClicksOnceEvenWhenStyledTwice) {
    auto window = std::make_shared<ui::Window>();
    auto button = std::make_shared<ui::Button>(ui::Rect(10, 10, 116, 58));
    setButtonDefaultsWithBackground(*button, nullptr, menuFontOfSize(24));
    enableClickSound(*button);
    EXPECT_EQ(button->actionCount(ui::ControlEventTouchUpInside), 1);
    window->addSubview(button);
    std::size_t before = sound::g_temporary_sound_sources.size();
    window->touchDown({50, 30});
    window->touchUp({50, 30});
    EXPECT_EQ(startedSince(before).size(), 1u);
}

} // namespace
