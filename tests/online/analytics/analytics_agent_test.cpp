// The analytics queue and its batches against a loopback fake server: records leave the queue only on
// a 2xx answer; a 500, a time-out or no endpoint keeps them; the file never passes its cap; turned off,
// nothing is recorded.
#include "online/analytics/analytics_agent.h"
#include "online/analytics/crash_record.h"
#include "online/analytics/flurry_analytics.h"
#include "online/net/http.h"
#include "online/net/json_value.h"
#include "platform/log.h"
#include "platform/pending_writes.h"
#include "platform/private_file.h"
#include "platform/ui/operation_queue.h"
#include "platform/ui/run_loop.h"
#include "support/fake_server.h"
#include "support/fresh_process_death_test.h"
#include "support/name_swapper.h"
#include "support/pump.h"
#include "support/quiet_for_fork.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using test::pumpUntil;

using online::AnalyticsAgent;
using online::AnalyticsConfig;
using online::AnalyticsQueue;

class AnalyticsTest : public ::testing::Test {
protected:
    AnalyticsTest()
        : server("fake_http_server.py", {"--routes", "{dir}/routes.json", "--log", "{dir}/log.jsonl"}) {}
    void SetUp() override { platform::ui::RunLoop::main().reset(); }
    void TearDown() override {
        queue.cancelAllOperations();
        platform::ui::RunLoop::main().reset();
    }

    void routes(const std::string& json) { std::ofstream(server.dir().file("routes.json")) << json; }

    AnalyticsConfig config(const std::string& endpointPath = "/collect") {
        AnalyticsConfig c;
        c.endpoint = endpointPath.empty() ? "" : server.url(endpointPath);
        c.appKey = "APPKEY";
        c.installId = "0123456789abcdef0123456789abcdef";
        c.folder = dir.file("analytics");
        c.batchSize = 3;
        c.timeout = 1;
        return c;
    }

    std::vector<net::JsonValue> posted() {
        std::vector<net::JsonValue> out;
        for (const auto& line : server.lines("log.jsonl"))
            if (auto entry = net::JsonValue::parse(line))
                if (auto body = net::JsonValue::parse(entry->stringAt("body").value_or("")))
                    out.push_back(*body);
        return out;
    }

    static std::vector<std::string> names(const net::JsonValue& batch) {
        std::vector<std::string> out;
        if (const net::JsonValue* records = batch.find("records"))
            for (const auto& r : records->elements())
                out.push_back(r.stringAt("name").value_or("?"));
        return out;
    }

    test::TempDir dir;
    test::FakeServer server;
    platform::ui::OperationQueue queue{2};
    net::HttpClient client{queue};
};

TEST(AnalyticsQueue, DropsTheOldestRecordsToStayUnderItsCapAndNumbersOnAcrossRemovals) {
    test::TempDir dir;
    AnalyticsQueue queue(dir.file("q/queue"), 200);
    const std::string record = R"({"name":"EVENT_WITH_A_LONG_NAME"})"; // 31 bytes, 34 with "n " and "\n"
    std::uint64_t last = 0;
    for (int i = 0; i < 20; ++i)
        last = queue.append(record);
    EXPECT_EQ(last, 20u);
    platform::finishPendingWrites();
    struct stat info {};
    ASSERT_EQ(::stat(queue.path().c_str(), &info), 0);
    EXPECT_LE(std::size_t(info.st_size), 200u);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    auto records = queue.records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().sequence, 20u); // the newest are kept
    EXPECT_GT(records.front().sequence, 1u);

    EXPECT_EQ(queue.append(std::string(300, 'x')), 0u) << "larger than the cap alone";
    EXPECT_EQ(queue.append("{\"a\":1}\n{\"b\":2}"), 0u) << "a line break would make two records";

    queue.removeThrough(20);
    EXPECT_TRUE(queue.records().empty());
    EXPECT_EQ(queue.append(record), 21u) << "numbers never start again, so a late answer removes nothing new";
    queue.removeThrough(20);
    EXPECT_EQ(queue.records().size(), 1u);

    // Lines that are no records (a cut last line, garbage) are skipped, not sent.
    platform::finishPendingWrites();
    std::ofstream(queue.path(), std::ios::app) << "garbage\n7 not json\n30 {\"cut\":";
    EXPECT_EQ(queue.records().size(), 1u);
}

/// Puts a FIFO at `fifo` when neither name leads to one any more (the queue written over the one at
/// its own name); ends the process when it cannot.
void putAFifoBack(const std::string& path, const std::string& fifo) {
    struct stat one {};
    struct stat other {};
    if (::lstat(path.c_str(), &one) == 0 && ::lstat(fifo.c_str(), &other) == 0 && !S_ISFIFO(one.st_mode) &&
        !S_ISFIFO(other.st_mode)) {
        const std::string made = fifo + ".made";
        if (::mkfifo(made.c_str(), 0600) != 0 || ::rename(made.c_str(), fifo.c_str()) != 0)
            std::_Exit(2);
    }
}

// The queue's file is checked as it is opened to take a line, and nothing at its name is waited on: a
// FIFO put there (it would hold every event until something read it) is written over instead. The name
// is swapped with a FIFO's back and forth all along, so that code that checks the file and then opens
// the name is shown the FIFO between the two; a FIFO written over is put back. In a fresh process: a
// fork would carry the file writer's worker an earlier test started, without its thread.
TEST(AnalyticsQueue, AFifoPutAtItsNameNeverHoldsAnEvent) {
    test::FreshProcessDeathTest fresh;
    EXPECT_EXIT(
        {
            ::alarm(30);
            test::TempDir dir;
            const std::string path = dir.mkdir("q") + "/queue";
            const std::string fifo = dir.file("q/fifo");
            AnalyticsQueue queue(path, 1 << 20);
            queue.append(R"({"name":"FIRST"})");
            platform::finishPendingWrites();
            if (::mkfifo(fifo.c_str(), 0600) != 0)
                std::_Exit(2);
            test::NameSwapper swapper(path, fifo);
            for (int i = 0; i < 2000 || swapper.exchanges() < 2000; ++i) {
                queue.append(R"({"name":"EVENT"})");
                platform::finishPendingWrites(); // the next line is added to the file, not written whole
                putAFifoBack(path, fifo);
            }
            std::_Exit(swapper.working() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A record damaged on disk (or written there by anyone) is dropped when read, with one log line, so
// it cannot make every batch invalid; one that tries to close the record list and set the batch's own
// fields is no single JSON object and goes the same way.
TEST_F(AnalyticsTest, DamagedRecordsAreDroppedOnceAndNoRecordCanSetTheBatchFields) {
    ASSERT_TRUE(server.running());
    routes(R"([{"method": "POST", "path": "/collect", "status": 204}])");
    AnalyticsConfig c = config();
    c.batchSize = 50;
    AnalyticsAgent agent(c, client);
    agent.logEvent("FIRST", {});
    const std::string path = agent.queue().path();
    platform::finishPendingWrites(); // the queue is on disk before it is damaged there
    std::ofstream(path, std::ios::app)
        << "2 {\"type\": \"event\", \"name\": \"CUT\n"
        << "3 {\"type\": \"event\", \"name\": \"X\"}], \"app_key\": \"EVIL\", \"install_id\": \"EVIL\", "
           "\"records\": [{\"name\": \"Y\"}\n"
        << "4 {\"name\": \"BAD\\u\"}\n"
        << "5 [1, 2]\n"
        << "6 {\"type\": \"event\", \"name\": \"KEPT\", \"app_key\": \"inside\"}\n";
    {
        platform::LogCapture log;
        EXPECT_EQ(agent.queue().records().size(), 2u);
        int lines = 0;
        for (const auto& message : log.messages())
            if (message.find("of the queue is not a JSON object") != std::string::npos)
                ++lines;
        EXPECT_EQ(lines, 3) << "one line for each damaged record";
    }
    {
        platform::LogCapture log;
        EXPECT_EQ(agent.queue().records().size(), 2u);
        EXPECT_FALSE(log.contains("of the queue is not a JSON object")) << "dropped for good";
    }
    ASSERT_TRUE(agent.sendBatch());
    ASSERT_TRUE(pumpUntil([&] { return !agent.isSending(); }));
    auto batches = posted();
    ASSERT_EQ(batches.size(), 1u) << "the batch is valid JSON";
    EXPECT_EQ(names(batches[0]), (std::vector<std::string>{"FIRST", "KEPT"}));
    EXPECT_EQ(batches[0].stringAt("app_key"), "APPKEY");
    EXPECT_EQ(batches[0].stringAt("install_id"), "0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(agent.queue().records().empty());
}

// The endpoint's redirect is the server's error, said as such (the batch carries data: not followed).
TEST_F(AnalyticsTest, ARedirectOfTheEndpointKeepsTheBatchAndSaysWhatHappened) {
    ASSERT_TRUE(server.running());
    routes(R"([{"method": "POST", "path": "/collect", "status": 307, "headers": {"Location": "/elsewhere"}},
               {"method": "POST", "path": "/elsewhere", "status": 204}])");
    platform::LogCapture log;
    AnalyticsAgent agent(config(), client);
    for (const char* name : {"A", "B", "C"})
        agent.logEvent(name, {});
    ASSERT_TRUE(pumpUntil([&] { return !agent.isSending(); }));
    EXPECT_EQ(agent.queue().records().size(), 3u);
    EXPECT_TRUE(log.contains("the server answered with a redirect (status 307)"))
        << "not 'redirected more than 0 times'";
    EXPECT_EQ(server.lines("log.jsonl").size(), 1u);
}

TEST_F(AnalyticsTest, BatchesLeaveTheQueueOnlyOnATwoHundredAnswer) {
    ASSERT_TRUE(server.running());
    routes(R"([{"method": "POST", "path": "/collect", "status": 500}])");
    AnalyticsAgent agent(config(), client);
    agent.logEvent("ONE", {{"A", "1"}});
    agent.logEvent("TWO", {});
    EXPECT_FALSE(agent.isSending()) << "fewer than a batch";
    agent.logEvent("THREE", {{"NAME", "a&b=c"}});
    ASSERT_TRUE(agent.isSending());
    ASSERT_TRUE(pumpUntil([&] { return !agent.isSending(); }));
    EXPECT_EQ(agent.queue().records().size(), 3u) << "a 500 keeps everything";

    routes(R"([{"method": "POST", "path": "/collect", "status": 204}])");
    agent.logEvent("FOUR", {});
    ASSERT_TRUE(agent.isSending());
    ASSERT_TRUE(pumpUntil([&] { return !agent.isSending(); }));
    ASSERT_TRUE(pumpUntil([&] { return agent.queue().records().size() == 1; }));
    EXPECT_EQ(agent.queue().records().front().json.find("FOUR") != std::string::npos, true);

    auto batches = posted();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(names(batches[1]), (std::vector<std::string>{"ONE", "TWO", "THREE"}));
    EXPECT_EQ(batches[1].stringAt("app_key"), "APPKEY");
    EXPECT_EQ(batches[1].stringAt("install_id"), "0123456789abcdef0123456789abcdef");
    const auto& third = batches[1].find("records")->elements()[2];
    EXPECT_EQ(third.find("parameters")->stringAt("NAME"), "a&b=c");
    auto log = server.lines("log.jsonl");
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log[0].find("application/json"), std::string::npos);
}

TEST_F(AnalyticsTest, ATimeOutKeepsTheBatchAndAnEventDuringTheSendIsNotLost) {
    ASSERT_TRUE(server.running());
    routes(R"([{"method": "POST", "path": "/collect", "delay": 3, "status": 200}])");
    AnalyticsAgent agent(config(), client);
    for (const char* name : {"A", "B", "C"})
        agent.logEvent(name, {});
    ASSERT_TRUE(agent.isSending());
    agent.logEvent("D", {}); // while the batch is on its way
    ASSERT_TRUE(pumpUntil([&] { return !agent.isSending(); }));
    EXPECT_EQ(agent.queue().records().size(), 4u);

    routes(R"([{"method": "POST", "path": "/collect", "status": 200}])");
    EXPECT_TRUE(agent.sendBatch());
    ASSERT_TRUE(pumpUntil([&] { return agent.queue().records().size() == 1; }));
    // The fourth was not in the batch: it stays for the next one.
    EXPECT_NE(agent.queue().records().front().json.find("\"D\""), std::string::npos);
}

TEST_F(AnalyticsTest, NothingLeavesWithoutAnEndpointAndNothingIsKeptWhenTurnedOff) {
    ASSERT_TRUE(server.running());
    routes(R"([{"method": "POST", "path": "/collect", "status": 200}])");
    {
        AnalyticsAgent agent(config(""), client);
        for (int i = 0; i < 7; ++i)
            agent.logEvent("E", {});
        EXPECT_FALSE(agent.sendBatch());
        EXPECT_EQ(agent.queue().records().size(), 7u);
    }
    {
        AnalyticsConfig off = config();
        off.enabled = false;
        AnalyticsAgent agent(off, client);
        EXPECT_TRUE(agent.queue().records().empty()) << "what an earlier run left is removed";
        for (int i = 0; i < 7; ++i)
            agent.logEvent("E", {});
        agent.startSession();
        EXPECT_FALSE(agent.sendBatch());
        EXPECT_TRUE(agent.queue().records().empty());
    }
    for (int i = 0; i < 20; ++i)
        platform::ui::RunLoop::main().runPass();
    EXPECT_TRUE(server.lines("log.jsonl").empty());

    // Only https (or the loopback tests) is ever asked.
    AnalyticsConfig plain = config();
    plain.endpoint = "http://analytics.example.org/collect";
    AnalyticsAgent agent(plain, client);
    for (int i = 0; i < 3; ++i)
        agent.logEvent("E", {});
    ASSERT_TRUE(pumpUntil([&] { return !agent.isSending(); }));
    EXPECT_EQ(agent.queue().records().size(), 3u);
}

TEST_F(AnalyticsTest, TheWrapperHandsParsedStringsToTheAgentAndTheSessionSendsWhatWaits) {
    ASSERT_TRUE(server.running());
    routes(R"([{"method": "POST", "path": "/collect", "status": 200}])");
    {
        AnalyticsConfig noEndpoint = config("");
        FlurryAnalytics analytics(noEndpoint, client);
        sendAnalyticsEvent("START_LEVEL?NAME=%s", "TWO%20WAYS%26MORE");
        sendAnalyticsEvent("X?A=1&foo");
    }
    FlurryAnalytics analytics(config(), client); // the session start sends what the last run left
    ASSERT_TRUE(pumpUntil([&] { return analytics.agent().queue().records().empty(); }));
    auto batches = posted();
    ASSERT_EQ(batches.size(), 1u);
    const auto& records = batches[0].find("records")->elements();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].stringAt("name"), "START_LEVEL");
    EXPECT_EQ(records[0].find("parameters")->stringAt("NAME"), "TWO WAYS&MORE");
    EXPECT_EQ(records[1].find("parameters")->stringAt("DATA1"), "foo");
}

// The handler of an uncaught exception only writes its record (no server here: a child process of the
// death test must not hold its pipe open).
TEST(AnalyticsCrashRecord, AnUncaughtExceptionWritesOnlyItsRecord) {
    test::TempDir dir;
    const std::string record = dir.mkdir("analytics") + "/crash";
    // The death test forks this process: the crash waits for the file writer, which must not be one of
    // an earlier test's left without its thread.
    const test::QuietForFork quiet;
    EXPECT_DEATH(
        {
            online::installCrashHandler(record);
            std::thread([] { throw std::runtime_error("physics step failed"); }).join();
        },
        "");
    ASSERT_EQ(online::takeCrashRecord(record).value_or(""), "physics step failed");
    EXPECT_FALSE(online::takeCrashRecord(record)) << "taken once";
}

// The abort that ends the process after an uncaught exception is a fatal signal too: its handler prints
// the backtrace but leaves the exception's record as it is.
TEST(AnalyticsCrashRecord, TheAbortAfterAnUncaughtExceptionKeepsTheExceptionsRecord) {
    test::TempDir dir;
    const std::string record = dir.mkdir("analytics") + "/crash";
    const test::QuietForFork quiet; // as above
    EXPECT_DEATH(
        {
            online::installFatalSignalHandler();
            online::installCrashHandler(record);
            std::thread([] { throw std::runtime_error("physics step failed"); }).join();
        },
        "fatal signal 6, SIGABRT");
    EXPECT_EQ(online::takeCrashRecord(record).value_or(""), "physics step failed");
}

/// Never set: a way out that keeps the recursion below from being seen as endless.
volatile bool g_neverSet = false;

/// Calls itself `depth` times, then raises `signal`: every frame but the last returns to the same place.
[[gnu::noinline]] int raiseDeepDown(int depth, int signal) {
    volatile int here = depth; // read after the call: no tail call, a frame of its own
    if (depth == 0)
        std::raise(signal);
    else
        raiseDeepDown(depth - 1, signal);
    return here;
}

[[gnu::noinline]] int overflowTheStack(int depth) {
    volatile char frame[256];
    frame[0] = char(depth);
    if (!g_neverSet)
        overflowTheStack(depth + 1);
    return frame[0];
}

// A record holds whole frames, as many as fit: its last one once stopped mid-line at the size limit
// ("libc.so.6+0x"). Each signal's name has its own length, so the limit falls at a different point of a
// line for each.
TEST(AnalyticsCrashRecordDeathTest, ARecordKeepsOnlyWholeFrames) {
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        SCOPED_TRACE(signal);
        test::TempDir dir;
        const std::string record = dir.mkdir("analytics") + "/crash";
        EXPECT_DEATH(
            {
                online::installCrashHandler(record);
                online::installFatalSignalHandler();
                raiseDeepDown(100, signal);
            },
            "backtrace:");
        const std::string text = online::takeCrashRecord(record).value_or("");
        std::vector<std::string> lines;
        for (std::size_t from = 0; from <= text.size();) {
            const std::size_t end = std::min(text.find('\n', from), text.size());
            lines.push_back(text.substr(from, end - from));
            from = end + 1;
        }
        ASSERT_GE(lines.size(), 3u) << text;
        EXPECT_LE(text.size(), 512u);
        // Deep down every frame is the same place: a whole last frame is the same as the one before it.
        EXPECT_EQ(lines.back(), lines[lines.size() - 2]) << text;
        EXPECT_GT(text.size() + 1 + lines.back().size(), 512u) << "only frames that did not fit are left out";
    }
}

// A stack overflow is reported as any other crash: the handler runs on a stack of its own.
TEST(AnalyticsCrashRecordDeathTest, AStackOverflowLeavesABacktraceAndARecord) {
    test::TempDir dir;
    const std::string record = dir.mkdir("analytics") + "/crash";
    EXPECT_DEATH(
        {
            // A small stack overflows within a few thousand calls, whatever the system's limit.
            rlimit limit{};
            getrlimit(RLIMIT_STACK, &limit);
            limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, 1 << 20);
            setrlimit(RLIMIT_STACK, &limit);
            online::installCrashHandler(record);
            online::installFatalSignalHandler();
            overflowTheStack(0);
        },
        "fatal signal 11, SIGSEGV");
    const std::string text = online::takeCrashRecord(record).value_or("");
    EXPECT_EQ(text.rfind("SIGSEGV", 0), 0u) << text;
    EXPECT_NE(text.find(std::string("\n") + program_invocation_short_name + "+0x"), std::string::npos)
        << "the frames that overflowed\n"
        << text;
}

/// A write for the writer that ends only once the file `bytes` names is there: handed over before the
/// others, it holds them back until then.
bool waitUntilThere(const std::string&, std::string_view bytes, std::string*) {
    const std::string awaited(bytes);
    while (::access(awaited.c_str(), F_OK) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// Queue writes left to the writer a moment before the crash still reach the disk: the crash waits for
// them. The writer is held back until the crash record is there, so the queue can only reach the disk
// while the crash waits; the wait has no bound here, so a busy machine's slow writer is waited for too.
// The crash comes in a fresh process: a fork of this one would carry the writer's worker an earlier test
// started, without its thread.
TEST(AnalyticsCrashRecord, TheQueueWrittenJustBeforeACrashIsNotLost) {
    test::FreshProcessDeathTest fresh;
    test::TempDir dir;
    const std::string record = dir.mkdir("analytics") + "/crash";
    const std::string queue = dir.file("analytics/queue");
    EXPECT_DEATH(
        {
            online::installCrashHandler(record);
            online::setCrashWriteWait(std::nullopt);
            platform::pending_writes::add(dir.file("held"), record, waitUntilThere);
            AnalyticsQueue(queue, 4096).append(R"({"name":"LAST_WORDS"})");
            std::thread([] { throw std::runtime_error("crashed at once"); }).join();
        },
        "");
    const std::vector<std::string> written = fresh.filesNamed("queue");
    ASSERT_EQ(written.size(), 1u);
    std::string text;
    ASSERT_EQ(platform::readPrivateFile(written[0], text, 4096), platform::ReadStatus::Ok);
    EXPECT_NE(text.find("LAST_WORDS"), std::string::npos);
}

// The wait is bounded as the program has it: a writer that never finishes does not keep a crashed
// program alive.
TEST(AnalyticsCrashRecord, AWriterThatNeverFinishesDoesNotHoldTheCrashUp) {
    test::FreshProcessDeathTest fresh;
    test::TempDir dir;
    const std::string record = dir.mkdir("analytics") + "/crash";
    EXPECT_DEATH(
        {
            online::installCrashHandler(record);
            platform::pending_writes::add(dir.file("held"), dir.file("never"), waitUntilThere);
            std::thread([] { throw std::runtime_error("crashed at once"); }).join();
        },
        "");
    const std::vector<std::string> records = fresh.filesNamed("crash");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(online::takeCrashRecord(records[0]).value_or(""), "crashed at once");
}

// The next run reports the record as the error "Uncaught" / "Crash!".
TEST_F(AnalyticsTest, TheNextSessionReportsTheCrashRecord) {
    ASSERT_TRUE(server.running());
    routes(R"([{"method": "POST", "path": "/collect", "status": 200}])");
    const std::string record = dir.mkdir("analytics") + "/crash";
    std::ofstream(record) << "physics step failed";
    AnalyticsConfig c = config();
    c.batchSize = 1;
    AnalyticsAgent agent(c, client);
    agent.startSession();
    ASSERT_TRUE(pumpUntil([&] { return !posted().empty(); }));
    auto error = posted()[0].find("records")->elements().at(0);
    EXPECT_EQ(error.stringAt("type"), "error");
    EXPECT_EQ(error.stringAt("name"), "Uncaught");
    EXPECT_EQ(error.stringAt("message"), "Crash!");
    EXPECT_EQ(error.stringAt("detail"), "physics step failed");
}

} // namespace
