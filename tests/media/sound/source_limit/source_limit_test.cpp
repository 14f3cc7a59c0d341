// OpenAL makes only so many sources; the ones it refuses must be harmless, not hold stray names.

#include "media/sound/openal.h"
#include "media/sound/sound_mgr.h"
#include "media/sound/sound_source.h"
#include "support/sound_file_writer.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

using sound::SoundMgr;
using sound::SoundSource;

TEST(SourceLimit, RefusedSourcesHaveNoNameAndPlayNothing) {
    test_sound::useHeadlessAudio();
    std::vector<SoundSource*> sources;
    for (int i = 0; i < 300; ++i) {
        sources.push_back(SoundMgr::getSoundSource());
    }
    std::set<unsigned> names;
    int refused = 0;
    for (SoundSource* source : sources) {
        ASSERT_NE(source, nullptr);
        if (source->getSourceName() == 0) {
            ++refused;
        } else {
            names.insert(source->getSourceName());
        }
    }
    EXPECT_GT(refused, 0) << "OpenAL Soft makes 256 sources by default";
    EXPECT_EQ(names.size() + refused, sources.size()) << "every source OpenAL made is distinct";

    SoundSource* dead = sources.back();
    ASSERT_EQ(dead->getSourceName(), 0u);
    dead->setVolume(0.5f);
    dead->play();
    EXPECT_FALSE(dead->isPlaying());
    EXPECT_EQ(dead->getVolume(), 0.5f);

    // Pooled and handed out again, it still has no name while OpenAL has no source to spare.
    SoundMgr::releaseSoundSource(dead);
    EXPECT_EQ(SoundMgr::getSoundSource(), dead);
    EXPECT_EQ(dead->getSourceName(), 0u);
    EXPECT_FALSE(dead->isPlaying());
}

} // namespace
