/*
 * Checks a bounded queue of stereo frames by itself and then as a source of a mixer. Frames are
 * written in, and mixInto or the mixer's render takes them out only while the stream plays.
 * Distinct sample values show lost, repeated or reordered frames.
 */
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_stream.h"

#include <gtest/gtest.h>

namespace {

using platform::AudioMixer;
using platform::AudioStream;

// Interleaved stereo with the right channel negated, so swapped channels show: ramp(50, 80) starts
// 80, -80, 81, -81.
std::vector<float> ramp(std::size_t frames, float start) {
    std::vector<float> out(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        out[2 * i] = start + float(i);
        out[2 * i + 1] = -(start + float(i));
    }
    return out;
}

TEST(AudioStream, HoldsNoMoreThanItsCapacityAndPlaysInOrderAcrossTheWrap) {
    AudioStream stream(100);
    auto first = ramp(80, 0);
    EXPECT_EQ(stream.write(first.data(), 80), 80u);
    auto second = ramp(50, 80);
    EXPECT_EQ(stream.write(second.data(), 50), 20u) << "what does not fit is refused";
    EXPECT_EQ(stream.buffered(), 100u);
    EXPECT_EQ(stream.space(), 0u);

    std::vector<float> out(2 * 60, 0.0f);
    stream.mixInto(out.data(), 60);
    EXPECT_EQ(out[0], 0.0f) << "silent until it plays";
    EXPECT_EQ(stream.buffered(), 100u);

    stream.setPlaying(true);
    stream.mixInto(out.data(), 60);
    EXPECT_EQ(out[2 * 59], 59.0f);
    EXPECT_EQ(out[2 * 59 + 1], -59.0f);
    // The first 20 frames of `second` were accepted earlier, so writing resumes at frame 100. With
    // 40 still queued this makes 70, valued 60 to 129.
    EXPECT_EQ(stream.write(second.data() + 2 * 20, 30), 30u) << "room again after playing";
    std::vector<float> rest(2 * 80, 0.0f);
    stream.mixInto(rest.data(), 80);
    for (int i = 0; i < 70; ++i) {
        ASSERT_EQ(rest[2 * i], float(60 + i)) << i;
    }
    EXPECT_EQ(rest[2 * 70], 0.0f) << "an empty queue is silence";
    // 60 + 70 frames: neither the call made before playing nor the 10 silent frames count.
    EXPECT_EQ(stream.framesPlayed(), 130);
}

TEST(AudioStream, AMixerAddsItsStreamsToThePlayersAndForgetsThemWhenDetached) {
    AudioMixer mixer(AudioMixer::Output::Manual);
    auto stream = std::make_shared<AudioStream>(1000);
    std::vector<float> half(2 * 1000, 0.5f);
    stream->write(half.data(), 1000);
    stream->setPlaying(true);
    stream->setVolume(0.5f);
    mixer.attachStream(stream);
    mixer.attachStream(stream);
    std::vector<float> out(2 * 10);
    mixer.render(out.data(), 10);
    EXPECT_FLOAT_EQ(out[0], 0.25f) << "mixed once, at its volume";
    mixer.detachStream(stream.get());
    // `out` still holds 0.25, so the zero below also shows that render overwrites its buffer.
    mixer.render(out.data(), 10);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(stream->buffered(), 990u);
}

} // namespace
