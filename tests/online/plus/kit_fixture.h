/*
 * Turns the kit's callback answers into plain return values for the tests. A waiting helper starts
 * a request, runs the main run loop until the callback has filled a local optional, then returns
 * that answer, or a fallback once the time is up. The run loop and the notification center are
 * shared by the whole process, so the fixture resets the loop around each test and the recorder
 * removes its observers when it dies.
 */
#pragma once
// What the kit tests share: a delegate with settable answers, a recorder of the kit's notices, and
// pumping of the main run loop until an answer has come.

#include "online/plus/kit.h"
#include "online/plus/notifications.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/run_loop.h"
#include "support/pump.h"

#include <any>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace kit_test {

class TestDelegate : public plus::KitDelegate {
public:
    std::string key = "ck";
    std::string secret = "cs";
    bool mayLogOut = true;
    // Counts how often the log-out question was put, so a test can tell when a page asks it.
    int logOutQuestions = 0;
    std::string clientKey() override { return key; }
    online::Secret clientSecret() override { return online::Secret(secret); }
    bool currentUserMayLogOut() override {
        ++logOutQuestions;
        return mayLogOut;
    }
};

/// Records the kit's login and logout notices as "login" and "logout:player" / "logout:connection".
class NoticeRecorder {
public:
    NoticeRecorder() {
        auto& center = platform::ui::NotificationCenter::defaultCenter();
        center.addObserver(this, plus::kUserLoggedInNotification, [this](const platform::ui::Notification&) {
            notices.push_back("login");
        });
        center.addObserver(this, plus::kUserLoggedOutNotification, [this](const platform::ui::Notification& n) {
            auto it = n.userInfo.find(plus::kLogoutReasonKey);
            // The pointer form of any_cast gives null for another type instead of throwing, so a
            // missing or mistyped reason is recorded as "logout:?" and shows up in the comparison.
            const auto* reason = it != n.userInfo.end() ? std::any_cast<plus::LogoutReason>(&it->second) : nullptr;
            notices.push_back(std::string("logout:") + (reason ? plus::logoutReasonName(*reason) : "?"));
        });
    }
    // The observers hold this recorder's address; left registered, the next notice would write
    // into a destroyed vector.
    ~NoticeRecorder() { platform::ui::NotificationCenter::defaultCenter().removeObserver(this); }
    std::vector<std::string> notices;
};

class KitFixture : public ::testing::Test {
protected:
    // Work left in the shared loop by an earlier test must not run in this one, where the objects
    // it captured may be gone.
    void SetUp() override { platform::ui::RunLoop::main().reset(); }
    void TearDown() override { platform::ui::RunLoop::main().reset(); }

    /// Main run-loop passes until `done` or `seconds` of real time (network answers need real time).
    static bool pumpUntil(const std::function<bool()>& done, double seconds = 10) {
        return test::pumpUntil(done, seconds);
    }
    /// A few passes, for answers that need no network.
    static void pump(int passes = 3) {
        // Runs a fixed number of passes and checks nothing, so it also suits a test that expects
        // no answer.
        for (int i = 0; i < passes; ++i)
            platform::ui::RunLoop::main().runPass();
    }

    /// Logs in and waits for the answer.
    static plus::KitResult loginAndWait(plus::Kit& kit, plus::LoginRequest request) {
        std::optional<plus::KitResult> result;
        kit.login(request, [&](const plus::KitResult& r) { result = r; });
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one. A timeout is recorded here and the caller still gets a failed
        // result.
        EXPECT_TRUE(pumpUntil([&] { return result.has_value(); }));
        return result.value_or(plus::KitResult::failure(plus::KitError::Network, "no answer"));
    }
    static plus::DataAnswer fetchAndWait(plus::Kit& kit, const plus::User& user, const std::string& key) {
        std::optional<plus::DataAnswer> answer;
        kit.fetchData(user, key, [&](const plus::DataAnswer& a) { answer = a; });
        EXPECT_TRUE(pumpUntil([&] { return answer.has_value(); }));
        // After a timeout this is a default answer; the failed expectation above is what tells it
        // from a real one.
        return answer.value_or(plus::DataAnswer{});
    }
    static plus::KitResult storeAndWait(plus::Kit& kit, const plus::User& user, const std::string& key,
                                        std::vector<unsigned char> bytes) {
        std::optional<plus::KitResult> result;
        kit.storeData(user, key, std::move(bytes), 0, [&](const plus::KitResult& r) { result = r; });
        EXPECT_TRUE(pumpUntil([&] { return result.has_value(); }));
        return result.value_or(plus::KitResult::failure(plus::KitError::Network, "no answer"));
    }
    static plus::ScoresAnswer scoresAndWait(plus::Kit& kit, unsigned board, unsigned limit, unsigned offset) {
        std::optional<plus::ScoresAnswer> answer;
        kit.fetchTopScores(board, limit, offset, [&](const plus::ScoresAnswer& a) { answer = a; });
        EXPECT_TRUE(pumpUntil([&] { return answer.has_value(); }));
        return answer.value_or(plus::ScoresAnswer{});
    }
};

// Copies by the string's length and does not stop at a zero byte, so binary test data survives if
// the string was built with an explicit length.
inline std::vector<unsigned char> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

} // namespace kit_test
