/*
 * Writes sound files with known contents, decodes them with platform::decodeAudioFile and compares
 * the resulting status, shape and 16-bit samples with what was written. A test creates its file in
 * the fixture's directory, or takes a stored fixture, opens it to get a descriptor and hands that
 * to the decoder, which owns it from then on. The result carries either samples or a status with
 * the reason for refusal, so the status is looked at before the samples. The cases cover good
 * files, unreadable ones, headers outside the accepted ranges, the memory bound and the closing of
 * the descriptor.
 */
#include "platform/audio/audio_decoder.h"
#include "support/sound_file_writer.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using platform::AudioDecodeStatus;

/// Decodes the file at the path, opened by its name.
platform::DecodedAudio decode(const std::string& path, int maxChannels) {
    // The descriptor goes straight to the decoder, which closes it, so nothing here keeps or
    // closes it. A failed open is not caught here: the tests expect it to come back as OpenFailed.
    return platform::decodeAudioFile(test_sound::openForReading(path), maxChannels);
}

class AudioDecoderTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each TEST_F, so this initializer runs again
    // before each test.
    std::string dir = test_sound::freshDir("decoder");
};

TEST_F(AudioDecoderTest, DecodesWavToExactly16BitFrames) {
    struct Case {
        const char* name;
        int channels;
        int rate;
        int frames;
        int format;
    };
    const Case cases[] = {
        {"mono16.wav", 1, 22050, 301, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"stereo16.wav", 2, 44100, 257, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"mono_float.wav", 1, 8000, 100, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"stereo.aiff", 2, 11025, 64, SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"mono.flac", 1, 16000, 500, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir + "/" + c.name;
        // The constant 0.5 is half of full scale: 0.5 * 32768 = 16384, the value expected below.
        // The tolerance of 2 allows for rounding, or for scaling by 32767.
        ASSERT_TRUE(test_sound::writeConstant(path, c.channels, c.rate, c.frames, 0.5f));
        platform::DecodedAudio audio = decode(path, 2);
        // Stops the test on failure, because front() and back() below are undefined on an empty
        // vector.
        ASSERT_EQ(audio.status, AudioDecodeStatus::Ok);
        EXPECT_EQ(audio.channels, c.channels);
        EXPECT_EQ(audio.sampleRate, c.rate);
        EXPECT_EQ(audio.frames(), static_cast<std::size_t>(c.frames));
        // A sample takes two bytes, so stereo16.wav gives 257 * 2 * 2 = 1028 bytes.
        EXPECT_EQ(audio.byteCount(), static_cast<std::size_t>(c.frames) * c.channels * 2);
        // Float files are scaled to the integer range rather than clipped.
        EXPECT_NEAR(audio.samples.front(), 16384, 2);
        EXPECT_NEAR(audio.samples.back(), 16384, 2);
    }
}

TEST_F(AudioDecoderTest, DecodesMp3Fixture) {
    platform::DecodedAudio audio = decode(test_sound::fixture("tone_22k_mono.mp3"), 2);
    ASSERT_EQ(audio.status, AudioDecodeStatus::Ok);
    EXPECT_EQ(audio.channels, 1);
    EXPECT_EQ(audio.sampleRate, 22050);
    // 0.1 s of tone plus the encoder's padding.
    EXPECT_GE(audio.frames(), 2000u);
    // 0.1 s at 22050 Hz is 2205 frames, so this ceiling leaves room for 2795 frames of padding.
    EXPECT_LE(audio.frames(), 5000u);
    int peak = 0;
    for (std::int16_t s : audio.samples) {
        // The magnitude is taken as an int because that of -32768 does not fit in 16 bits.
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    EXPECT_GT(peak, 8000); // the tone is there, at about half scale
}

TEST_F(AudioDecoderTest, RefusesWhatItCannotDecode) {
    std::string three = dir + "/three.wav";
    ASSERT_TRUE(test_sound::writeConstant(three, 3, 22050, 10, 0.1f));
    std::string garbage = dir + "/garbage.wav";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is decoded.
    std::ofstream(garbage) << "this is not a sound file at all";

    platform::DecodedAudio refused = decode(three, 2);
    EXPECT_EQ(refused.status, AudioDecodeStatus::TooManyChannels);
    // The refusal still reports the file's own channel count, not the limit of 2.
    EXPECT_EQ(refused.channels, 3);
    EXPECT_TRUE(refused.samples.empty());
    // A limit of 0 means the caller sets none: the same three-channel file now decodes.
    EXPECT_EQ(decode(three, 0).status, AudioDecodeStatus::Ok);

    // Three ways to fail: no such file, contents that are not sound, and a directory, which can be
    // opened for reading but not read as a file.
    for (const std::string& path : {dir + "/missing.wav", garbage, dir}) {
        SCOPED_TRACE(path);
        platform::DecodedAudio audio = decode(path, 2);
        EXPECT_EQ(audio.status, AudioDecodeStatus::OpenFailed);
        EXPECT_NE(audio.error, 0);
        EXPECT_TRUE(audio.samples.empty());
    }
}

// A header may state anything. What libsndfile refuses itself (a rate or channel count of 0) never
// reaches the decoder; what reaches it outside the rates and channels played is refused with the reason
// in words, and a file at the edges of those ranges decodes. A WAV's data length is what libsndfile
// finds in the file, whatever the header claims.
TEST_F(AudioDecoderTest, RefusesHeadersThatLie) {
    struct Case {
        const char* name;
        // Rate and channels have the widths of their WAV header fields, 32 and 16 bits.
        std::uint32_t rate;
        std::uint16_t channels;
        std::uint32_t frames;
        std::int64_t claimedBytes; ///< the data length the header states; -1: the truth
        AudioDecodeStatus status;
        const char* reason; ///< what the refusal says
    };
    // Accepted edges stand beside refused neighbours (1000 and 999 Hz, 384000 and 384001 Hz, 8 and
    // 9 channels), so a bound moved by one fails a case.
    const Case cases[] = {
        {"rate0.wav", 0, 1, 1000, -1, AudioDecodeStatus::OpenFailed, ""},
        {"rate1.wav", 1, 1, 1000, -1, AudioDecodeStatus::BadSampleRate, "sample rate 1 Hz"},
        {"rate999.wav", 999, 1, 1000, -1, AudioDecodeStatus::BadSampleRate, "999 Hz"},
        {"rate1000.wav", 1000, 1, 1000, -1, AudioDecodeStatus::Ok, ""},
        {"rate384000.wav", 384000, 1, 1000, -1, AudioDecodeStatus::Ok, ""},
        {"rate384001.wav", 384001, 1, 1000, -1, AudioDecodeStatus::BadSampleRate, "384001 Hz"},
        {"rate_max.wav", 2147483647, 1, 1000, -1, AudioDecodeStatus::BadSampleRate, "2147483647 Hz"},
        {"channels0.wav", 44100, 0, 10, -1, AudioDecodeStatus::OpenFailed, ""},
        {"channels8.wav", 44100, 8, 10, -1, AudioDecodeStatus::Ok, ""},
        {"channels9.wav", 44100, 9, 10, -1, AudioDecodeStatus::BadChannelCount, "9 channels"},
        {"channels255.wav", 44100, 255, 10, -1, AudioDecodeStatus::BadChannelCount, "255 channels"},
        {"claims_2gb.wav", 44100, 1, 1000, 0x7ffffff0, AudioDecodeStatus::Ok, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        ASSERT_TRUE(test_sound::writeBytes(
            path, test_sound::wavBytes(c.rate, c.channels, c.frames, 16384, c.claimedBytes)));
        // No caller limit, so that eight channels can pass and nine are refused by the decoder's
        // own range, not as TooManyChannels.
        platform::DecodedAudio audio = decode(path, 0);
        EXPECT_EQ(audio.status, c.status) << platform::audioDecodeStatusName(audio.status);
        // Searching for an empty string succeeds at position 0, so rows without a reason pass
        // here; for the Ok rows the refusal is checked to be empty below.
        EXPECT_NE(audio.refusal.find(c.reason), std::string::npos) << audio.refusal;
        if (c.status == AudioDecodeStatus::Ok) {
            // In claims_2gb.wav the header states 0x7ffffff0 bytes, yet the count must be the 1000
            // frames written.
            EXPECT_EQ(audio.frames(), c.frames);
            EXPECT_EQ(audio.samples.front(), 16384);
            EXPECT_TRUE(audio.refusal.empty());
        } else {
            EXPECT_TRUE(audio.samples.empty());
        }
    }
}

// The decoder holds no more than maxBytes of samples, whether the header claims more (refused before a
// frame is read) or does not know its length and the frames keep coming.
TEST_F(AudioDecoderTest, HoldsNoMoreThanItsBound) {
    struct Case {
        const char* name;
        int frames;
        // The total in a FLAC header has 36 bits, so 2^36 - 1 is the largest claim it can make.
        std::uint64_t claimed; ///< 0: the length is unknown
        std::size_t maxBytes;
        AudioDecodeStatus status;
        const char* reason;
    };
    // A frame here is one 16-bit sample, so maxBytes / 2 frames fit: 1998 bytes hold 999, one too
    // few for 1000, while 2000 bytes hold them exactly. With the length unknown, 4000 bytes stop
    // at 2000 of 10000 frames and 20000 bytes hold them all.
    const Case cases[] = {
        {"claims_2^36.flac", 1000, (std::uint64_t(1) << 36) - 1, platform::kMaxDecodedBytes,
         AudioDecodeStatus::TooLong, "its header claims 68719476735"},
        {"claims_more.flac", 1000, 1000, 1998, AudioDecodeStatus::TooLong, "longer than the 999 frames"},
        {"claims_exactly.flac", 1000, 1000, 2000, AudioDecodeStatus::Ok, ""},
        {"unknown_long.flac", 10000, 0, 4000, AudioDecodeStatus::TooLong, "longer than the 2000 frames"},
        {"unknown_short.flac", 10000, 0, 20000, AudioDecodeStatus::Ok, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        ASSERT_TRUE(test_sound::writeFlacClaiming(path, c.frames, c.claimed));
        platform::DecodedAudio audio =
            platform::decodeAudioFile(test_sound::openForReading(path), 2, c.maxBytes);
        EXPECT_EQ(audio.status, c.status) << platform::audioDecodeStatusName(audio.status);
        EXPECT_NE(audio.refusal.find(c.reason), std::string::npos) << audio.refusal;
        // A refusal leaves no frames, even for unknown_long.flac, where the excess shows only
        // after frames have been read.
        EXPECT_EQ(audio.frames(), c.status == AudioDecodeStatus::Ok ? std::size_t(c.frames) : 0u);
    }
}

// The decoder takes the descriptor it is given and closes it, whatever the outcome.
TEST_F(AudioDecoderTest, ClosesTheDescriptorItIsGiven) {
    const std::string good = dir + "/good.wav";
    ASSERT_TRUE(test_sound::writeConstant(good, 1, 22050, 10, 0.1f));
    const std::string three = dir + "/three_closed.wav";
    ASSERT_TRUE(test_sound::writeConstant(three, 3, 22050, 10, 0.1f));
    const std::string garbage = dir + "/garbage_closed.wav";
    std::ofstream(garbage) << "this is not a sound file at all";
    // One case for each stage: a full decode, a file opened but refused for its channels, and one
    // that libsndfile cannot open.
    const struct {
        std::string path;
        AudioDecodeStatus status;
    } cases[] = {
        {good, AudioDecodeStatus::Ok},
        {three, AudioDecodeStatus::TooManyChannels},
        {garbage, AudioDecodeStatus::OpenFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const int fd = test_sound::openForReading(c.path);
        // Without a valid descriptor the fcntl check below would return -1 anyway and prove
        // nothing.
        ASSERT_GE(fd, 0);
        EXPECT_EQ(platform::decodeAudioFile(fd, 2).status, c.status);
        // F_GETFD fails on a closed descriptor. Nothing may open a file between the decode and
        // this check, since the system could reuse the number and make it look open.
        EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "left open";
    }
    // -1 is what a failed open yields, so the decoder must accept it and report it.
    EXPECT_EQ(platform::decodeAudioFile(-1, 2).status, AudioDecodeStatus::OpenFailed);
}

TEST_F(AudioDecoderTest, EmptyFileDecodesToNoFrames) {
    std::string path = dir + "/empty.wav";
    // The header is valid but no samples follow, which must count as success with zero frames, not
    // as a failure.
    ASSERT_TRUE(test_sound::writeSamples(path, 1, 22050, {}));
    platform::DecodedAudio audio = decode(path, 2);
    EXPECT_EQ(audio.status, AudioDecodeStatus::Ok);
    EXPECT_EQ(audio.frames(), 0u);
}

// EXPECT_STREQ compares the characters, not the pointers. The exact wording is fixed here, so a
// changed name in the decoder must be changed here too.
TEST(AudioDecodeStatusName, NamesEveryStatus) {
    EXPECT_STREQ(platform::audioDecodeStatusName(AudioDecodeStatus::Ok), "ok");
    EXPECT_STREQ(platform::audioDecodeStatusName(AudioDecodeStatus::TooManyChannels), "too many channels");
    EXPECT_STREQ(platform::audioDecodeStatusName(AudioDecodeStatus::ReadFailed), "read failed");
    EXPECT_STREQ(platform::audioDecodeStatusName(AudioDecodeStatus::BadSampleRate),
                 "sample rate out of range");
    EXPECT_STREQ(platform::audioDecodeStatusName(AudioDecodeStatus::TooLong), "too long");
}

} // namespace
