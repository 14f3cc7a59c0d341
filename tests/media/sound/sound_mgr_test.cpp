/*
 * These tests drive the sound manager over a loopback device, so a sound advances only when a test
 * renders, and finished sources and unused buffers are collected only when it calls update. The
 * usual path is to write a small file, fetch or play it, render past its end, call update, then
 * read the manager's own tables for reference counts, pooled sources and temporary sources. Those
 * tables outlive each test, so tests that depend on the pool or on the order of freeing first
 * empty what earlier ones left behind.
 */
#include "media/sound/sound_buffer.h"
#include "media/sound/sound_mgr.h"
#include "media/sound/sound_source.h"
#include "platform/log.h"
#include "sound_test_fixture.h"
#include "support/ends_in_a_child.h"

#include <algorithm>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using sound::g_name_to_sound_buffer;
using sound::g_released_sound_sources_pool;
using sound::g_sound_sources_ref_count;
using sound::g_temporary_sound_sources;
using sound::SoundBuffer;
using sound::SoundMgr;
using sound::SoundSource;

// Adds helpers that bring the shared tables to a known state. A source pushed to `drained` is
// given back in TearDown, so a test that takes one out of the pool can hand over the duty to
// release it.
class SoundMgrTest : public test_sound::SoundTest {
protected:
    /// Frees every unused buffer other tests left, so that a test sees only its own being freed.
    static void freeUnusedBuffers() {
        // One update frees at most one unused buffer, so a single call would not do; 1000 calls
        // clear up to 1000 of them. Passing 0.0 lets no time go by. Buffers still held or marked
        // as preloaded stay.
        for (int i = 0; i < 1000; ++i) {
            SoundMgr::update(0.0);
        }
    }
    /// Takes every pooled source out, so that the pool holds only what the test releases.
    void drainPool() {
        // getSoundSource takes from the pool while it has an entry, so each turn shortens the pool
        // by one and the loop ends. Each source taken counts as handed out until TearDown releases
        // it.
        while (!g_released_sound_sources_pool.empty()) {
            drained.push_back(SoundMgr::getSoundSource());
        }
    }
    void TearDown() override {
        // Without this the drained sources would stay counted as in use, and later tests would
        // need new ones from OpenAL's limited supply.
        for (SoundSource* source : drained) {
            SoundMgr::releaseSoundSource(source);
        }
        SoundTest::TearDown();
    }
    // Tells apart three states: -1 is not in the table, 0 is loaded but unused, and above 0 is
    // held. The key is the bare file name without its folder. It uses find because operator[]
    // would insert the very entry whose absence is tested.
    static int countOf(const std::string& name) {
        auto it = g_name_to_sound_buffer.find(name);
        return it == g_name_to_sound_buffer.end() ? -1 : it->second.ref_count;
    }
    static ALint bufferInfo(const SoundBuffer* buffer, ALenum what) {
        // OpenAL leaves the value alone when it rejects a query, so -1 marks a failure and cannot
        // pass for a real size or rate.
        ALint value = -1;
        alGetBufferi(buffer->getBufferName(), what, &value);
        return value;
    }

    std::vector<SoundSource*> drained;
};

TEST_F(SoundMgrTest, BuffersAreSharedByFileNameAndCounted) {
    // Same file name in two folders, with different lengths, so that the size shows which file was
    // decoded.
    std::string first = constant("a/shared_name.wav", 100, 0.5f);
    std::string second = constant("b/shared_name.wav", 300, 0.25f);

    SoundBuffer* a = SoundMgr::getSoundBuffer(first);
    SoundBuffer* b = SoundMgr::getSoundBuffer(second);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b) << "the same file name shares the first buffer loaded";
    EXPECT_EQ(a->getPath(), first);
    // 100 mono frames of 2 bytes give 200; the second file would have given 600.
    EXPECT_EQ(bufferInfo(a, AL_SIZE), 200);
    EXPECT_EQ(countOf("shared_name.wav"), 2);

    SoundMgr::releaseSoundBuffer(a);
    SoundMgr::releaseSoundBuffer(b);
    // The count is already 0 here, but the buffer still exists, because unused buffers are freed
    // by update and not by the release itself.
    SoundMgr::releaseSoundBuffer(b); // one release too many
    SoundMgr::releaseSoundBuffer(nullptr);
    EXPECT_EQ(countOf("shared_name.wav"), 0) << "counts never go negative";
    freeUnusedBuffers();
    EXPECT_EQ(countOf("shared_name.wav"), -1);
}

TEST_F(SoundMgrTest, DecodesIntoBuffersOfExactlyTheFramesRead) {
    std::string stereo = dir.file("stereo_exact.wav");
    // Samples are interleaved, so 333 stereo frames take 666 values.
    ASSERT_TRUE(test_sound::writeSamples(stereo, 2, 22050, std::vector<float>(2 * 333, 0.1f)));
    struct Case {
        std::string path;
        ALint channels;
        ALint frequency;
        ALint minBytes;
        ALint maxBytes;
    };
    // Sizes are frames times channels times 2 bytes: 301 mono frames give 602, 333 stereo frames
    // give 1332. The MP3 is only bounded, between 4000 and 10000 bytes, since that format pads its
    // audio to whole blocks.
    const Case cases[] = {
        {constant("mono_exact.wav", 301, 0.5f, 11025), 1, 11025, 602, 602},
        {stereo, 2, 22050, 4 * 333, 4 * 333},
        {test_sound::fixture("tone_22k_mono.mp3"), 1, 22050, 2 * 2000, 2 * 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SoundBuffer* buffer = SoundMgr::getSoundBuffer(c.path);
        ASSERT_NE(buffer, nullptr);
        ASSERT_NE(buffer->getBufferName(), 0u);
        EXPECT_EQ(bufferInfo(buffer, AL_CHANNELS), c.channels);
        EXPECT_EQ(bufferInfo(buffer, AL_BITS), 16);
        EXPECT_EQ(bufferInfo(buffer, AL_FREQUENCY), c.frequency);
        EXPECT_GE(bufferInfo(buffer, AL_SIZE), c.minBytes);
        EXPECT_LE(bufferInfo(buffer, AL_SIZE), c.maxBytes);
        SoundMgr::releaseSoundBuffer(buffer);
    }
}

TEST_F(SoundMgrTest, MissingAndUndecodableFiles) {
    platform::LogCapture log;
    // A missing file gives null and leaves no table entry, so each request looks for it afresh,
    // yet only the first is logged.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(SoundMgr::getSoundBuffer("snd/no_such_sound.wav"), nullptr);
    }
    EXPECT_EQ(countOf("no_such_sound.wav"), -1);
    EXPECT_EQ(log.count("Cannot find sound file: snd/no_such_sound.wav"), 1) << "logged once";

    std::string garbage = dir.write("garbage_sound.wav", "RIFF but not really a sound");
    // Unlike a missing file, one that exists but cannot be decoded gives a real, counted buffer
    // whose OpenAL name is 0. It must be released like any other.
    SoundBuffer* broken = SoundMgr::getSoundBuffer(garbage);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->getBufferName(), 0u);
    EXPECT_EQ(countOf("garbage_sound.wav"), 1);
    EXPECT_TRUE(log.contains("ExtAudioFileOpenURL FAILED"));
    EXPECT_TRUE(log.contains("Error loading sound file: " + garbage));

    std::string three = dir.file("three_channels.wav");
    ASSERT_TRUE(test_sound::writeConstant(three, 3, 22050, 10, 0.1f));
    SoundBuffer* refused = SoundMgr::getSoundBuffer(three);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->getBufferName(), 0u);
    EXPECT_TRUE(log.contains("channel count is more than 2"));

    // A buffer without sound still plays (silently) and its source comes back to the pool.
    drainPool();
    SoundSource* source = SoundMgr::playSound(garbage, false, false);
    ASSERT_NE(source, nullptr);
    // Nothing was rendered: with no sound attached the source is not playing, so the first update
    // already collects it.
    SoundMgr::update(0.0);
    ASSERT_FALSE(g_released_sound_sources_pool.empty());
    EXPECT_EQ(g_released_sound_sources_pool.front(), source);
    SoundMgr::releaseSoundBuffer(broken);
    SoundMgr::releaseSoundBuffer(refused);
}

// A file whose header states a rate, channel count or length outside what is played never reaches
// OpenAL: its buffer stays silent, and it is logged once however often its buffer is made again. A
// real file beside them still decodes.
TEST_F(SoundMgrTest, HeadersThatLieAreRefusedAndLoggedOnce) {
    using test_sound::wavBytes;
    platform::LogCapture log;
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes; ///< empty: a FLAC that claims 2^36 - 1 frames
        const char* reason;
    };
    const Case cases[] = {
        {"liar_rate_max.wav", wavBytes(2147483647, 1, 1000), "sample rate 2147483647 Hz"},
        {"liar_rate1.wav", wavBytes(1, 2, 1000), "sample rate 1 Hz"},
        {"liar_channels255.wav", wavBytes(22050, 255, 10), "255 channels"},
        {"liar_length.flac", {}, "its header claims 68719476735"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        // An empty byte list selects the FLAC writer. The 64-bit type is needed because shifting a
        // plain int by 36 places would overflow.
        ASSERT_TRUE(c.bytes.empty() ? test_sound::writeFlacClaiming(path, 1000, (std::uint64_t(1) << 36) - 1)
                                    : test_sound::writeBytes(path, c.bytes));
        for (int round = 0; round < 3; ++round) {
            SoundBuffer* buffer = SoundMgr::getSoundBuffer(path);
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(buffer->getBufferName(), 0u);
            SoundMgr::releaseSoundBuffer(buffer);
            // The release leaves the count at 0 and the updates then drop the entry, so the next
            // round really decodes the file again. The single log line therefore has to be
            // remembered outside the buffer.
            freeUnusedBuffers(); // made again from the file at the next request
            EXPECT_EQ(countOf(c.name), -1);
        }
        EXPECT_EQ(log.count("audio: refused sound file " + path + ": "), 1);
        EXPECT_EQ(log.count(c.reason), 1);
    }

    SoundBuffer* honest = SoundMgr::getSoundBuffer(constant("honest_beside_liars.wav", 100, 0.5f, 22050));
    ASSERT_NE(honest, nullptr);
    EXPECT_NE(honest->getBufferName(), 0u);
    EXPECT_EQ(bufferInfo(honest, AL_FREQUENCY), 22050);
    SoundMgr::releaseSoundBuffer(honest);
}

TEST_F(SoundMgrTest, UnusedBuffersAreFreedOnePerUpdateInNameOrder) {
    // Leftovers whose names sort before these would use up the counted updates below.
    freeUnusedBuffers();
    // Made in the order c, a, b, so that freeing by name cannot be mistaken for freeing by age.
    for (const char* name : {"order_c.wav", "order_a.wav", "order_b.wav"}) {
        SoundMgr::releaseSoundBuffer(SoundMgr::getSoundBuffer(constant(name, 10)));
    }
    // '0' sorts before 'a', so this buffer comes first among the four; being held, it must be
    // passed over without costing an update.
    SoundBuffer* held = SoundMgr::getSoundBuffer(constant("order_0_held.wav", 10));
    SoundMgr::update(0.0);
    EXPECT_EQ(countOf("order_a.wav"), -1);
    EXPECT_EQ(countOf("order_b.wav"), 0);
    SoundMgr::update(0.0);
    EXPECT_EQ(countOf("order_b.wav"), -1);
    EXPECT_EQ(countOf("order_c.wav"), 0);
    SoundMgr::update(0.0);
    EXPECT_EQ(countOf("order_c.wav"), -1);
    EXPECT_EQ(countOf("order_0_held.wav"), 1);
    SoundMgr::releaseSoundBuffer(held);
}

TEST_F(SoundMgrTest, SourcesAreCountedResetAndPooledInReleaseOrder) {
    drainPool();
    SoundSource* a = SoundMgr::getSoundSource();
    SoundSource* b = SoundMgr::getSoundSource();
    ASSERT_NE(a, b);
    EXPECT_NE(a->getSourceName(), 0u);
    EXPECT_EQ(g_sound_sources_ref_count[a], 1);

    SoundBuffer* buffer = SoundMgr::getSoundBuffer(constant("pooled_source.wav", 100));
    a->setBuffer(buffer);
    // One hold is the test's own from getSoundBuffer, the other was added by setBuffer.
    EXPECT_EQ(countOf("pooled_source.wav"), 2) << "an attached buffer is held by the source";
    a->setLoops(true);
    a->setPitch(1.5f);
    a->setVolume(0.25f);
    a->setPosition(Vector3<float>(1.0f, 2.0f, 3.0f));

    // Stands in for a second holder: the first release must only lower the count, and the source
    // reaches the pool at the second.
    g_sound_sources_ref_count[a] = 2;
    SoundMgr::releaseSoundSource(a);
    EXPECT_EQ(g_sound_sources_ref_count[a], 1);
    EXPECT_TRUE(g_released_sound_sources_pool.empty());

    SoundMgr::releaseSoundSource(a);
    SoundMgr::releaseSoundSource(b);
    // A second pool entry for the same source would later hand it to two owners; the pool size of
    // 2 below rules that out.
    SoundMgr::releaseSoundSource(b); // not handed out any more: ignored
    EXPECT_EQ(g_sound_sources_ref_count.count(a), 0u);
    EXPECT_EQ(g_released_sound_sources_pool.size(), 2u);
    EXPECT_EQ(a->getBuffer(), nullptr);
    // Going back to the pool dropped the source's hold on the buffer, leaving the test's own.
    EXPECT_EQ(countOf("pooled_source.wav"), 1);
    EXPECT_FALSE(a->getLoops());
    EXPECT_EQ(a->getPitch(), 1.0f);
    EXPECT_EQ(a->getVolume(), 1.0f);
    // Asks OpenAL itself, since the reset must reach the real source and not just the object's
    // fields. Starting from -1 keeps a failed query from looking like a reset position.
    ALfloat x = -1, y = -1, z = -1;
    alGetSource3f(a->getSourceName(), AL_POSITION, &x, &y, &z);
    EXPECT_EQ(Vector3<float>(x, y, z), Vector3<float>(0, 0, 0));
    ALint attached = -1;
    alGetSourcei(a->getSourceName(), AL_BUFFER, &attached);
    EXPECT_EQ(attached, 0);

    EXPECT_EQ(SoundMgr::getSoundSource(), a) << "the source released longest ago comes back first";
    EXPECT_EQ(SoundMgr::getSoundSource(), b);
    drained.push_back(a);
    drained.push_back(b);
    SoundMgr::releaseSoundBuffer(buffer);
}

TEST_F(SoundMgrTest, PlaySoundReturnsItsSourceOnceStopped) {
    drainPool();
    // 441 frames last 10 ms at 44100 Hz, so the 4096 rendered below, about 93 ms, run well past
    // the end of the sound that does not loop.
    SoundSource* once = SoundMgr::playSound(constant("fire_and_forget.wav", 441), false, false);
    SoundSource* looping = SoundMgr::playSound(constant("fire_and_forget_loop.wav", 441), true, false);
    ASSERT_TRUE(once && looping);
    EXPECT_TRUE(once->isPlaying());
    EXPECT_EQ(countOf("fire_and_forget.wav"), 1) << "only the source holds the buffer";
    EXPECT_EQ(std::count(g_temporary_sound_sources.begin(), g_temporary_sound_sources.end(), once), 1);

    SoundMgr::update(0.0);
    EXPECT_EQ(g_sound_sources_ref_count.count(once), 1u) << "still playing";

    renderOpenAL(4096);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_TRUE(looping->isPlaying());
    SoundMgr::update(0.0);
    EXPECT_EQ(g_sound_sources_ref_count.count(once), 0u);
    EXPECT_EQ(g_released_sound_sources_pool.front(), once);
    // Either 0 or -1 is right: the update that collects the source may free its buffer in the same
    // call.
    EXPECT_LE(countOf("fire_and_forget.wav"), 0) << "nobody holds the buffer any more";
    EXPECT_EQ(g_sound_sources_ref_count.count(looping), 1u) << "a looping source stays until stopped";

    looping->stop();
    SoundMgr::update(0.0);
    EXPECT_EQ(g_sound_sources_ref_count.count(looping), 0u);
}

TEST_F(SoundMgrTest, KeptBuffersSurviveEveryUpdate) {
    // The last argument asks for the buffer to be kept. The source is not released here, because
    // the manager collects it once it has stopped.
    SoundMgr::playSound(constant("kept_sound.wav", 100), false, true);
    renderOpenAL(1024);
    freeUnusedBuffers();
    ASSERT_EQ(countOf("kept_sound.wav"), 0);
    // operator[] is harmless here, as the assertion above proved that the entry exists.
    EXPECT_TRUE(g_name_to_sound_buffer["kept_sound.wav"].buffer->isPreloaded());
}

TEST_F(SoundMgrTest, ReleasingAPlaySoundSourceCannotReleaseItTwice) {
    drainPool();
    SoundSource* source = SoundMgr::playSound(constant("released_by_caller.wav", 441), false, false);
    ASSERT_NE(source, nullptr);
    // This must also take the source off the temporary list. If it stayed there, the update below
    // would find it stopped and release it again, from under its new owner.
    SoundMgr::releaseSoundSource(source); // a caller's mistake: the manager owns it
    SoundSource* reused = SoundMgr::getSoundSource();
    ASSERT_EQ(reused, source);
    drained.push_back(reused);
    renderOpenAL(1024);
    SoundMgr::update(0.0);
    EXPECT_EQ(g_sound_sources_ref_count[reused], 1) << "its new owner keeps it";
}

TEST_F(SoundMgrTest, PreloadingKeepsEveryMatchingFile) {
    // A folder of the test's own: the game's data/ is on the search path too, and the first search
    // path holding a folder of that name is the one scanned.
    constant("test_preload/snd/preload_one.wav", 10);
    constant("test_preload/snd/preload_two.wav", 10);
    // This holds valid WAV data, so only its name, which does not match the pattern, keeps it out.
    constant("test_preload/snd/skipped.txt", 10);
    SoundMgr::preloadSoundBuffers("test_preload/snd", "preload_*");
    freeUnusedBuffers();
    for (const char* name : {"preload_one.wav", "preload_two.wav"}) {
        SCOPED_TRACE(name);
        // Preloading leaves no hold behind: the count is 0, and it is the preloaded mark that
        // saves the buffer from the updates.
        ASSERT_EQ(countOf(name), 0);
        EXPECT_TRUE(g_name_to_sound_buffer[name].buffer->isPreloaded());
        EXPECT_NE(g_name_to_sound_buffer[name].buffer->getBufferName(), 0u);
    }
    EXPECT_EQ(countOf("skipped.txt"), -1);
}

// A FIFO among the game's sound files, or a link to one, is no sound: preloading the folder does not
// wait on it (in a child process, which a FIFO waited on keeps until the alarm ends it).
TEST_F(SoundMgrTest, PreloadingNeverWaitsOnAFifo) {
    // The link's target lives in a separate folder, so the scan meets that FIFO through the link
    // alone.
    test::TempDir store;
    std::filesystem::create_directories(dir.file("fifo_preload/snd"));
    ASSERT_EQ(::mkfifo(dir.file("fifo_preload/snd/pipe_here.wav").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(store.file("pipe.wav").c_str(), 0600), 0);
    ASSERT_EQ(::symlink(store.file("pipe.wav").c_str(), dir.file("fifo_preload/snd/pipe_linked.wav").c_str()),
              0);
    const test::ChildEnd end = test::endsInAChild(
        []() -> std::string {
            SoundMgr::preloadSoundBuffers("fifo_preload/snd", "pipe_*");
            const bool silent = g_name_to_sound_buffer["pipe_here.wav"].buffer->getBufferName() == 0 &&
                                g_name_to_sound_buffer["pipe_linked.wav"].buffer->getBufferName() == 0;
            return silent ? "" : "a FIFO gave a sound";
        },
        10);
    EXPECT_EQ(end, test::ChildEnd::Passed) << "preloading neither waits on a FIFO nor takes a sound from one";
}

TEST_F(SoundMgrTest, NothingIsKeptUpWhileSuspended) {
    drainPool();
    SoundSource* source = SoundMgr::playSound(constant("suspended_sound.wav", 100), false, false);
    // 1024 frames outlast the 100 of the sound, so the source is ready to be collected and only
    // the suspension can hold it back.
    renderOpenAL(1024);
    // The name sorts early, which puts this buffer near the front of those an update would free.
    SoundBuffer* unused = SoundMgr::getSoundBuffer(constant("aaa_suspended_unused.wav", 10));
    SoundMgr::releaseSoundBuffer(unused);
    float progress = sound::g_music_transition_progress;

    SoundMgr::suspend();
    EXPECT_TRUE(SoundMgr::isSuspended());
    // A full second is passed, unlike the 0.0 elsewhere, so that a music transition moving on
    // could show.
    SoundMgr::update(1.0);
    EXPECT_EQ(g_sound_sources_ref_count.count(source), 1u);
    EXPECT_EQ(countOf("aaa_suspended_unused.wav"), 0);
    EXPECT_EQ(sound::g_music_transition_progress, progress);

    SoundMgr::resume();
    EXPECT_FALSE(SoundMgr::isSuspended());
    SoundMgr::update(0.0);
    EXPECT_EQ(g_sound_sources_ref_count.count(source), 0u);
}

TEST_F(SoundMgrTest, EffectsOffSilencesTheListenerOnly) {
    drainPool();
    SoundMgr::setListenerPosition(Vector3<float>(0, 0, 0));
    SoundSource* source = SoundMgr::playSound(constant("listener_gain.wav", 4410, 0.5f), true, false);
    ASSERT_NE(source, nullptr);
    // A constant of 0.5 is about 16384 in 16 bits, which leaves wide room above 1000. The offset
    // counts interleaved samples, so 1024 skips the first 512 stereo frames.
    EXPECT_GT(rms(renderOpenAL(2048), 1024), 1000.0);

    evt::publish("disableSound");
    EXPECT_FALSE(SoundMgr::soundIsEnabled());
    // OpenAL applies the change from its next update on; after that only its dither is left.
    renderOpenAL(4096);
    EXPECT_LT(rms(renderOpenAL(2048)), 2.0);
    EXPECT_TRUE(source->isPlaying()) << "sources keep playing silently";

    evt::publish("enableSound");
    renderOpenAL(2048);
    EXPECT_GT(rms(renderOpenAL(2048)), 1000.0);
    // A looping source does not end by itself; it has to be stopped before update can collect it,
    // or it would sound on into later tests.
    source->stop();
    SoundMgr::update(0.0);
}

TEST_F(SoundMgrTest, GainHalvesTwoWorldUnitsAway) {
    drainPool();
    SoundSource* source = SoundMgr::playSound(constant("distance.wav", 4410, 0.5f), true, false);
    ASSERT_NE(source, nullptr);
    // Away from the origin on purpose: measured from the origin the two distances would be about
    // 11.2 and 11.4, and the gain would hardly change.
    SoundMgr::setListenerPosition(Vector3<float>(10, 5, 0));
    source->setPosition(Vector3<float>(10, 5, -1));
    // Skips 4096 of 8192 interleaved samples, the first 2048 frames, so that a gain still settling
    // after the move stays out of the average.
    double near = rms(renderOpenAL(4096), 4096);
    source->setPosition(Vector3<float>(10, 5, -2)); // 640 pixels in front of the listener
    double far = rms(renderOpenAL(4096), 4096);
    EXPECT_GT(near, 1000.0);
    // One unit away against two: a gain falling as 1/distance goes from 1 to 1/2.
    EXPECT_NEAR(far / near, 0.5, 0.02);
    source->stop();
    // The listener is shared by the whole process, so it goes back to the origin for the tests
    // that follow.
    SoundMgr::setListenerPosition(Vector3<float>(0, 0, 0));
    SoundMgr::update(0.0);
}

} // namespace
