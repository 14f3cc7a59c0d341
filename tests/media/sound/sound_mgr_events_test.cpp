/*
 * Drives the sound manager through published events and checks the effects, players and music
 * state that follow. An effect request takes hold during the publish call, finding or making a
 * looping or non-looping entry in the shared registry. A music request only records a target and
 * resets a progress value; later SoundMgr::update calls move the fade, switch tracks past halfway
 * and set the volume. Tests of a fade therefore publish, then update, then read the globals. Fade
 * time passes only through update, while renderPlayers draws samples from the mixer.
 */
#include "media/sound/sound_effect.h"
#include "media/sound/sound_mgr.h"
#include "platform/audio/audio_player.h"
#include "platform/audio/audio_session.h"
#include "sound_test_fixture.h"

#include <algorithm>

namespace {

using sound::g_curr_background_music;
using sound::g_music_transition_progress;
using sound::SoundMgr;

const char* const kRequestEvents[] = {
    "playSound",           "prepareSound",           "releaseSound", "playSoundLoop",
    "prepareSoundLoop",    "releaseSoundLoop",       "enableSound",  "disableSound",
    "playBackgroundMusic", "releaseBackgroundMusic", "vibrate"};

class SoundEventsTest : public test_sound::SoundTest {
protected:
    // The payload is a bare pointer to the path's characters. Callers may pass a literal, whose
    // temporary string dies when the call returns, so a subscriber that keeps the path, as a music
    // request does, needs its own copy.
    static void publish(const char* name, const std::string& path) {
        evt::doPublish(name, const_cast<char*>(path.c_str()));
    }
    // Null for a missing effect as well as a missing player, so tests that dereference the result
    // rely on the effect having been asserted first.
    static platform::AudioPlayer* player(SoundEffect* effect, int index = 0) {
        return effect ? effect->getPlayerWithIndex(index) : nullptr;
    }
    /// The volume of the music's first player, or -1 when there is no music.
    static float musicVolume() {
        // A fade really does reach volume 0 at its middle, so "no music" needs a value outside the
        // range.
        platform::AudioPlayer* p = player(g_curr_background_music);
        return p ? p->volume() : -1.0f;
    }
    /// Advances the sound manager by `seconds` in steps of the game's frame.
    static void run(double seconds) {
        // Adding 0.5 rounds to the nearest whole number of frames. 0.38 seconds is 19 updates;
        // plain truncation would give 18 if the quotient fell just below 19.
        for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i) {
            SoundMgr::update(0.02);
        }
    }
    // The expected volume at progress p: 1 at both ends and 0 at the middle, squared. At p = 0.25
    // it is (2 * 0.25) squared, or 0.25.
    static double fadeVolume(double p) { return (2 * std::fabs(0.5 - p)) * (2 * std::fabs(0.5 - p)); }

    /// Two music tracks, with A playing at full volume.
    void startTrackA() {
        trackA = constant("music/track_a.wav", 44100, 0.5f);
        trackB = constant("music/track_b.wav", 44100, 0.25f);
        publish("playBackgroundMusic", trackA);
        // With no music before it, a track starts at progress 0.9 and gains 0.005 an update, so it
        // is done after 20 updates; these are 25.
        run(0.5);
        ASSERT_NE(g_curr_background_music, nullptr);
        ASSERT_EQ(sound::g_curr_background_music_name, trackA);
        ASSERT_EQ(g_music_transition_progress, 1.0f);
    }

    std::string trackA;
    std::string trackB;
};

TEST_F(SoundEventsTest, InitSubscribesEveryRequestOnce) {
    SoundMgr::init();
    // With a second subscriber each request would run twice, and one playSound would start two
    // players.
    for (const char* name : kRequestEvents) {
        SCOPED_TRACE(name);
        EXPECT_EQ(evt::getEvt(name).subscriberCount(), 1u);
    }
    EXPECT_TRUE(SoundMgr::vibrationSupported());
    EXPECT_TRUE(platform::audio_session::isInitialized());
    EXPECT_FALSE(sound::iPod_music_is_playing);
    EXPECT_EQ(platform::audio_session::category(), platform::AudioSessionCategory::SoloAmbient);
}

TEST_F(SoundEventsTest, EffectRequestsDriveThePool) {
    std::string path = constant("snd/button.wav", 441);
    publish("playSound", path);
    SoundEffect* effect = sound::findSoundEffect(path, false);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(player(effect)->isPlaying());
    // The relative name reaches the same effect. Nothing has been rendered, so the first player is
    // still busy and a second is added.
    publish("playSound", "snd/button.wav");
    EXPECT_EQ(effect->getPlayerCount(), 2);

    evt::publish("disableSound");
    publish("playSound", path);
    EXPECT_EQ(effect->getPlayerCount(), 2) << "effects off: nothing plays";
    // Both players are still busy, so preparing has to add a third, which stays idle.
    publish("prepareSound", path);
    EXPECT_EQ(effect->getPlayerCount(), 3) << "but preparing still works";
    EXPECT_FALSE(player(effect, 2)->isPlaying());
    evt::publish("enableSound");

    publish("releaseSound", path);
    EXPECT_EQ(sound::findSoundEffect(path, false), nullptr);

    // Paths that do not resolve, and no payload at all, do nothing.
    std::size_t effects = sound::g_sounds.size();
    for (const char* name :
         {"playSound", "prepareSound", "releaseSound", "playSoundLoop", "playBackgroundMusic"}) {
        publish(name, "snd/not_there.wav");
        evt::publish(name);
    }
    // The size is compared so that a failed request that left an entry under any key would show.
    EXPECT_EQ(sound::g_sounds.size(), effects);
}

TEST_F(SoundEventsTest, LoopRequestsUseTheLoopingEffect) {
    std::string path = constant("snd/engine_loop.wav", 100);
    publish("prepareSoundLoop", path);
    publish("playSoundLoop", path);
    SoundEffect* effect = sound::findSoundEffect(path, true);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(sound::findSoundEffect(path, false), nullptr);
    EXPECT_EQ(effect->getPlayerCount(), 1) << "the prepared player is the one that plays";
    // The sound is only 100 frames long, so this runs well past its end and only a looping player
    // is still playing.
    renderPlayers(1000);
    EXPECT_TRUE(player(effect)->isPlaying());
    publish("releaseSoundLoop", path);
    EXPECT_EQ(sound::findSoundEffect(path, true), nullptr);
}

TEST_F(SoundEventsTest, VibrateOnlyAsksThePlatform) {
    // The count is a running total, so only the difference across the publish matters.
    int before = platform::vibrationCount();
    evt::publish("vibrate");
    EXPECT_EQ(platform::vibrationCount(), before + 1);
}

TEST_F(SoundEventsTest, FirstTrackStartsAlmostAtOnce) {
    std::string track = constant("music/first.wav", 44100);
    publish("playBackgroundMusic", track);
    // There is nothing to fade out, so progress starts beyond the switch point at 0.5. The request
    // itself makes no effect; the next update does.
    EXPECT_EQ(g_music_transition_progress, 0.9f);
    EXPECT_EQ(g_curr_background_music, nullptr);
    SoundMgr::update(0.02);
    ASSERT_NE(g_curr_background_music, nullptr);
    EXPECT_TRUE(player(g_curr_background_music)->isPlaying());
    // One update adds 0.02 * 0.25 = 0.005 to 0.9, and (2 * 0.405) squared is about 0.656.
    EXPECT_NEAR(musicVolume(), fadeVolume(0.905), 1e-4); // about two thirds
    // These 19 updates make 20 in all, and 0.9 + 20 * 0.005 is 1.
    run(0.38);
    EXPECT_NEAR(g_music_transition_progress, 1.0f, 1e-6);
    EXPECT_NEAR(musicVolume(), 1.0f, 1e-6);

    // Asking again for the same track changes nothing.
    float progress = g_music_transition_progress;
    // A request that was acted on would set progress back to 0.
    publish("playBackgroundMusic", track);
    EXPECT_EQ(g_music_transition_progress, progress);
}

TEST_F(SoundEventsTest, CrossfadeFadesOutThenSwitchesPastHalfway) {
    startTrackA();
    SoundEffect* a = g_curr_background_music;
    publish("playBackgroundMusic", trackB);
    EXPECT_EQ(g_music_transition_progress, 0.0f);

    struct Step {
        double seconds; ///< dt accumulated so far
        const std::string* track;
        double volume;
    };
    // Progress grows by 0.25 a second, so the fade lasts four seconds. The steps at 1.98 and 2.02
    // lie just either side of 0.5, where the track changes while it is almost silent.
    const Step steps[] = {
        {1.0, &trackA, fadeVolume(0.25)},
        {1.98, &trackA, fadeVolume(0.495)},
        {2.02, &trackB, fadeVolume(0.505)},
        {3.0, &trackB, fadeVolume(0.75)},
        {4.0, &trackB, 1.0},
    };
    double done = 0.0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.seconds);
        // Step times are totals, so only the part not yet run is added: 0.98 seconds, or 49
        // updates, for the second step.
        run(step.seconds - done);
        done = step.seconds;
        EXPECT_NEAR(g_music_transition_progress, std::min(1.0, step.seconds * 0.25), 1e-4);
        EXPECT_EQ(sound::g_curr_background_music_name, *step.track);
        EXPECT_NEAR(musicVolume(), step.volume, 1e-3);
    }
    EXPECT_EQ(sound::findSoundEffect(trackA, true), nullptr) << "the old track was released at the switch";
    // Only the address in `a` is compared; the effect it pointed to has been released.
    EXPECT_NE(g_curr_background_music, a);
    // The new track is what the player hears: 0.25 at full volume.
    EXPECT_NEAR(renderPlayers(10)[0], 0.25f, 1e-3);
}

TEST_F(SoundEventsTest, RequestingTheOldTrackAgainFadesBackWithoutASwitch) {
    startTrackA();
    SoundEffect* a = g_curr_background_music;
    publish("playBackgroundMusic", trackB);
    run(1.0);
    EXPECT_NEAR(musicVolume(), fadeVolume(0.25), 1e-3);
    publish("playBackgroundMusic", trackA);
    EXPECT_EQ(g_music_transition_progress, 0.0f);
    // An update of zero seconds applies the volume without moving the fade. Progress is 0 again,
    // so the volume jumps from 0.25 to 1.
    SoundMgr::update(0.0);
    EXPECT_NEAR(musicVolume(), 1.0f, 1e-6) << "back at full volume";
    // The whole curve still runs, down to silence at 0.5 and up again, but the same effect stays
    // current because the target is the track already playing.
    for (double p : {0.25, 0.5, 0.75, 1.0}) {
        run(1.0);
        EXPECT_EQ(g_curr_background_music, a);
        EXPECT_NEAR(musicVolume(), fadeVolume(p), 1e-3);
    }
}

TEST_F(SoundEventsTest, VolumeIsOnlySentWhenSomethingChanged) {
    startTrackA();
    SoundMgr::setBackgroundMusicVolume(0.3f);
    SoundMgr::update(0.0);
    EXPECT_NEAR(musicVolume(), 0.3f, 1e-6);
    // This value is set behind the manager's back as a marker: it survives the next update only if
    // that update sends no volume.
    g_curr_background_music->setVolume(0.123f);
    SoundMgr::update(0.0);
    EXPECT_EQ(musicVolume(), 0.123f) << "nothing changed, nothing re-sent";
    SoundMgr::setBackgroundMusicVolume(0.5f);
    SoundMgr::update(0.0);
    EXPECT_NEAR(musicVolume(), 0.5f, 1e-6);
}

TEST_F(SoundEventsTest, MusicIgnoresTheListenerGain) {
    startTrackA();
    evt::publish("disableSound");
    renderPlayers(10);
    // Track A is a constant 0.5, so a sample of 0.5 means the music is at full volume.
    EXPECT_NEAR(renderPlayers(10)[0], 0.5f, 1e-3) << "effects off leaves the music playing";
}

TEST_F(SoundEventsTest, ResumeBringsTheMusicBackAtTheMusicVolume) {
    startTrackA();
    SoundMgr::setBackgroundMusicVolume(0.3f);
    SoundMgr::update(0.0);
    // Suspending releases the music's effect, so pointers to it taken earlier are stale. Resuming
    // makes it anew from the name that was kept.
    SoundMgr::suspend();
    EXPECT_EQ(g_curr_background_music, nullptr);
    EXPECT_EQ(sound::findSoundEffect(trackA, true), nullptr);
    EXPECT_FALSE(platform::audio_session::isActive());
    SoundMgr::resume();
    ASSERT_NE(g_curr_background_music, nullptr);
    EXPECT_TRUE(player(g_curr_background_music)->isPlaying());
    // No update has run since the resume, so resume itself has to set the music volume.
    EXPECT_NEAR(musicVolume(), 0.3f, 1e-6);
    EXPECT_TRUE(platform::audio_session::isActive());
}

TEST_F(SoundEventsTest, SuspendingDuringAFadeMakesTheNewTrackCurrent) {
    startTrackA();
    publish("playBackgroundMusic", trackB);
    // One second brings progress to 0.25, short of the switch: A is still current and B only the
    // target.
    run(1.0);
    SoundMgr::suspend();
    EXPECT_EQ(sound::g_curr_background_music_name, trackB);
    EXPECT_TRUE(sound::g_background_music_name_transition_to.empty());
    SoundMgr::resume();
    ASSERT_NE(g_curr_background_music, nullptr);
    EXPECT_EQ(sound::findSoundEffect(trackB, true), g_curr_background_music);
    // This is the plain music volume, not the fade's, since no update has applied the curve yet.
    EXPECT_EQ(musicVolume(), 1.0f);
    // The fade goes on to its end, and B keeps playing through it.
    run(3.0);
    // Progress has passed 0.5 with no target name set, and the switch there must not replace B
    // with nothing.
    EXPECT_EQ(sound::g_curr_background_music_name, trackB);
    ASSERT_NE(g_curr_background_music, nullptr);
    EXPECT_TRUE(player(g_curr_background_music)->isPlaying());
    EXPECT_NEAR(musicVolume(), 1.0f, 1e-4);
}

TEST_F(SoundEventsTest, InterruptionsSuspendAndResume) {
    startTrackA();
    platform::audio_session::simulateInterruption(platform::kAudioSessionBeginInterruption);
    EXPECT_TRUE(SoundMgr::isSuspended());
    SoundMgr::suspend();                              // already suspended: nothing
    platform::audio_session::simulateInterruption(7); // unknown state: ignored
    EXPECT_TRUE(SoundMgr::isSuspended());
    // One end undoes both the interruption and the extra suspend call: suspension is a state, not
    // a count.
    platform::audio_session::simulateInterruption(platform::kAudioSessionEndInterruption);
    EXPECT_FALSE(SoundMgr::isSuspended());
    EXPECT_NE(g_curr_background_music, nullptr);
}

TEST_F(SoundEventsTest, ReleasingMusicStopsItAtOnce) {
    startTrackA();
    // No update follows, so the release itself has to stop the player and clear both names.
    evt::publish("releaseBackgroundMusic");
    EXPECT_EQ(g_curr_background_music, nullptr);
    EXPECT_TRUE(sound::g_curr_background_music_name.empty());
    EXPECT_TRUE(sound::g_background_music_name_transition_to.empty());
    EXPECT_EQ(sound::findSoundEffect(trackA, true), nullptr);
    EXPECT_EQ(renderPlayers(10)[0], 0.0f);
}

TEST_F(SoundEventsTest, ReleasingTheMusicLoopByPathLeavesNoDanglingEffect) {
    startTrackA();
    // Music lives in the same registry as looping effects, so this request can destroy the effect
    // the music pointer refers to; the pointer must be cleared with it.
    publish("releaseSoundLoop", trackA);
    EXPECT_EQ(g_curr_background_music, nullptr);
    run(1.0); // would touch the destroyed effect
    EXPECT_EQ(renderPlayers(10)[0], 0.0f);
}

TEST_F(SoundEventsTest, NoMusicWhileOtherAudioPlays) {
    sound::iPod_music_is_playing = true;
    publish("playBackgroundMusic", constant("music/ignored.wav", 100));
    run(0.5);
    EXPECT_EQ(g_curr_background_music, nullptr);
    // The request is dropped when it arrives, not kept for when the other audio stops.
    EXPECT_TRUE(sound::g_background_music_name_transition_to.empty());
}

} // namespace
