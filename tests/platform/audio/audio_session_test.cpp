/*
 * Checks the audio session's defaults, interruption callbacks and settings, then the vibration
 * counter and device model. Session state sits behind free functions and outlives a test, so the
 * first test resets it before reading defaults and again at its end. The vibration test compares
 * against an earlier count instead of assuming zero.
 */
#include "platform/audio/audio_session.h"
#include "platform/audio/vibration.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

namespace session = platform::audio_session;

TEST(AudioSession, DesktopDefaultsAndSimulatedInterruptions) {
    session::resetForTesting();
    EXPECT_FALSE(session::isInitialized());
    EXPECT_FALSE(session::otherAudioIsPlaying());
    EXPECT_EQ(session::category(), platform::AudioSessionCategory::SoloAmbient);
    session::simulateInterruption(platform::kAudioSessionBeginInterruption); // no listener: nothing

    // The listener captures this vector by reference, so no interruption may reach it once the
    // test has returned.
    std::vector<int> states;
    EXPECT_TRUE(session::initialize([&](int state) { states.push_back(state); }));
    session::simulateInterruption(platform::kAudioSessionBeginInterruption);
    session::simulateInterruption(platform::kAudioSessionEndInterruption);
    // Begin arrives as 1 and end as 0, in that order. A begin kept from before initialize would
    // show as an extra leading 1.
    EXPECT_EQ(states, (std::vector<int>{1, 0}));

    session::setCategory(platform::AudioSessionCategory::Ambient);
    session::setActive(true);
    session::setOtherAudioIsPlayingForTesting(true);
    EXPECT_EQ(session::category(), platform::AudioSessionCategory::Ambient);
    EXPECT_TRUE(session::isActive());
    EXPECT_TRUE(session::otherAudioIsPlaying());

    session::resetForTesting();
    EXPECT_FALSE(session::otherAudioIsPlaying());
    EXPECT_FALSE(session::isActive());
}

TEST(AudioSession, CategoryNames) {
    EXPECT_STREQ(platform::audioSessionCategoryName(platform::AudioSessionCategory::SoloAmbient),
                 "solo ambient");
    EXPECT_STREQ(platform::audioSessionCategoryName(platform::AudioSessionCategory::Ambient), "ambient");
}

TEST(Vibration, OnlyCountsOnADesktop) {
    int before = platform::vibrationCount();
    platform::vibrate();
    EXPECT_EQ(platform::vibrationCount(), before + 1);

    EXPECT_FALSE(platform::deviceModel().empty());
    platform::setDeviceModelForTesting("iPhone3,1");
    EXPECT_EQ(platform::deviceModel(), "iPhone3,1");
    platform::setDeviceModelForTesting("");
    EXPECT_NE(platform::deviceModel(), "iPhone3,1");
}

} // namespace
