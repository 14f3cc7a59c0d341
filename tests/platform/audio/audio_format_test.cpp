#include "platform/audio/audio_format.h"
#include "platform/log.h"
#include "support/fresh_process_death_test.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <malloc.h>

namespace {

/// Bytes the allocator has handed out and not had back.
long long heapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

// A refused file is logged once by name, with at most 256 bytes of it, and names without end are
// logged and remembered only up to the bound: a level that names a new lying file at every frame
// grows neither the log nor the memory. In a fresh process, so that names other tests logged count
// for nothing.
TEST(RefusedAudioLog, LogsEachNameOnceUpToTheBound) {
    test::FreshProcessDeathTest fresh;
    EXPECT_EXIT(
        {
            platform::LogCapture log;
            const long long held = heapInUse();
            const std::string longName = "snd/" + std::string(5000, 'x') + ".wav";
            for (int i = 0; i < 3; ++i)
                platform::logRefusedAudioFile(longName, "its sample rate 1 Hz is outside");
            const std::string shown = longName.substr(0, platform::kLoggedRefusalNameBytes);
            const bool once =
                log.count("audio: refused sound file " + shown + ": its sample rate 1 Hz") == 1 &&
                log.count(longName.substr(0, platform::kLoggedRefusalNameBytes + 1)) == 0;
            for (int i = 0; i < 20000; ++i)
                platform::logRefusedAudioFile("snd/" + std::to_string(i) + std::string(200, 'x'), "why");
            const bool bounded =
                log.count("audio: refused sound file ") == int(platform::kMaxLoggedRefusals) &&
                heapInUse() - held < (1 << 20);
            std::_Exit(once && bounded ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
