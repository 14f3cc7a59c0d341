// Without an audio device OpenAL cannot be set up; every sound call must then simply do nothing.

#include "media/sound/openal.h"
#include "media/sound/sound_buffer.h"
#include "media/sound/sound_mgr.h"
#include "media/sound/sound_source.h"
#include "support/sound_file_writer.h"
#include "platform/log.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using sound::SoundMgr;

TEST(NoOpenALDevice, EverySoundCallHasNoEffect) {
    // A backend list naming no real backend leaves OpenAL Soft without a device.
    setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
    test::TempDir dir;
    std::string path = dir.file("no_device.wav");
    ASSERT_TRUE(test_sound::writeConstant(path, 1, 22050, 100, 0.5f));

    // The capture has to be in place before the first set-up call, because the error is logged
    // there and counted below.
    platform::LogCapture log;
    SoundMgr::setOpenALSoundEnabled(true);
    // The flag is true although the context is null: it says that set-up was tried, not that it
    // worked.
    EXPECT_TRUE(sound::openal_intialized);
    EXPECT_EQ(sound::g_alc_context, nullptr);
    EXPECT_TRUE(log.contains("error initializing OpenAL"));
    SoundMgr::setOpenALSoundEnabled(true); // set-up is not retried
    EXPECT_EQ(log.count("error initializing OpenAL"), 1);

    sound::SoundBuffer* buffer = SoundMgr::getSoundBuffer(path);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->getBufferName(), 0u);
    // The buffer is registered under its bare file name, not its full path. Indexing would add an
    // entry if there were none, so the count of 1 is the proof, not the lookup.
    EXPECT_EQ(sound::g_name_to_sound_buffer["no_device.wav"].ref_count, 1);

    sound::SoundSource* source = SoundMgr::playSound(path, true, false);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->getSourceName(), 0u);
    EXPECT_FALSE(source->isPlaying());
    source->setVolume(0.5f);
    source->setPosition(Vector3<float>(1, 2, 3));
    SoundMgr::setListenerPosition(Vector3<float>(1, 2, 3));
    SoundMgr::suspendOpenAL();
    SoundMgr::resumeOpenAL();

    // One update drops the source that never played. From here on `source` serves only as a key
    // and must not be dereferenced.
    SoundMgr::update(0.02);
    EXPECT_EQ(sound::g_sound_sources_ref_count.count(source), 0u) << "a source that cannot play is pooled";
    // This gives back the reference taken by getSoundBuffer; the entry is looked for only after
    // another update.
    SoundMgr::releaseSoundBuffer(buffer);
    SoundMgr::update(0.02);
    EXPECT_EQ(sound::g_name_to_sound_buffer.count("no_device.wav"), 0u);
}

} // namespace
