/*
 * Checks that log messages are formatted and passed to the current sink, that a capture takes them
 * over for its scope, and that none is lost when threads log at once.
 */
#include "platform/log.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(Log, CaptureSeesEveryLevelAndRestoresThePreviousSink) {
    std::vector<std::pair<platform::LogLevel, std::string>> outer;
    platform::LogSink previous = platform::setLogSink(
        [&outer](platform::LogLevel level, std::string_view message) { outer.emplace_back(level, message); });
    {
        platform::LogCapture capture;
        platform::log("saved %d files", 3);
        platform::log(platform::LogLevel::Debug, "quiet %s", "detail");
        platform::log(platform::LogLevel::Error, "%s", "Failed to save!");
        EXPECT_EQ(capture.messages(),
                  (std::vector<std::string>{"saved 3 files", "quiet detail", "Failed to save!"}));
        // Matches text inside a message: "saved 3 files" and "Failed to save!" count, "quiet
        // detail" does not.
        EXPECT_EQ(capture.count("save"), 2);
        capture.clear();
        EXPECT_TRUE(capture.messages().empty());
    }
    platform::log(platform::LogLevel::Warning, "after");
    // A single entry shows that the three captured messages bypassed this sink and that it was
    // back once the capture's scope ended.
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_EQ(outer[0].first, platform::LogLevel::Warning);
    EXPECT_EQ(outer[0].second, "after");
    // The sink holds a reference to the local vector, so it must be replaced before the test
    // returns.
    platform::setLogSink(std::move(previous));
}

TEST(Log, MessagesFromSeveralThreadsAreAllKept) {
    platform::LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i) {
                platform::log("thread %d message %d", t, i);
            }
        });
    }
    // Joining first means all 4 x 100 messages are logged before they are counted.
    for (std::thread& th : threads) {
        th.join();
    }
    EXPECT_EQ(capture.messages().size(), 400u);
}

TEST(Log, LevelNames) {
    EXPECT_STREQ(platform::logLevelName(platform::LogLevel::Debug), "debug");
    EXPECT_STREQ(platform::logLevelName(platform::LogLevel::Error), "error");
}

} // namespace
