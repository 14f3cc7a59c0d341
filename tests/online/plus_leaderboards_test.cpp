// Leaderboards: a submission never runs inside the caller (the game posts from inside a frame), and a
// best-score request is answered later, only to a delegate that still lives.

#include "online/kit/kit_fixture.h"
#include "online/kit/local_kit.h"
#include "online/plus_leaderboards.h"
#include "shell/device_information_application_addon.h"
#include "support/temp_dir.h"

namespace {

// Drives PlusLeaderboards against a local kit and looks at both ends. The fixture installs one
// LocalKit as the shared kit and keeps the same object, so scoresOn can ask it directly what
// arrived. Answers travelling the other way land in Listener, which turns each callback into a
// line of text. Deferred work needs a pumped run loop, so results are checked after pump().
class Listener : public PlusLeaderboardsDelegate {
public:
    void plusLeaderboardRetrievedTopScore(unsigned score, unsigned index) override {
        heard.push_back("score " + std::to_string(score) + " on " + std::to_string(index));
    }
    void plusLeaderboardFailedToRetrieveTopScoreForLeaderboardIndex(unsigned index) override {
        heard.push_back("failed " + std::to_string(index));
    }
    std::vector<std::string> heard;
};

class PlusLeaderboardsTest : public kit_test::KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        kit = std::make_shared<plus::LocalKit>(dir.file("plus"));
        kit->setDelegate(delegate);
        plus::Kit::setShared(kit);
    }
    void TearDown() override {
        plus::Kit::setShared(nullptr);
        KitFixture::TearDown();
    }
    /// The scores of a leaderboard as the kit keeps them.
    std::vector<std::uint64_t> scoresOn(unsigned index) {
        // The optional tells "no answer yet" from "an answer with no scores": an empty leaderboard
        // still ends the wait, while a timeout fails the expectation.
        std::optional<plus::ScoresAnswer> answer;
        kit->fetchTopScores(index, 10, 0, [&](const plus::ScoresAnswer& a) { answer = a; });
        EXPECT_TRUE(pumpUntil([&] { return answer.has_value(); }));
        std::vector<std::uint64_t> points;
        if (answer)
            for (const auto& item : answer->items)
                points.push_back(item.points);
        return points;
    }

    // Declared before the kit so that it is destroyed after it: the kit's file lives in this
    // directory.
    test::TempDir dir;
    std::shared_ptr<kit_test::TestDelegate> delegate = std::make_shared<kit_test::TestDelegate>();
    std::shared_ptr<plus::LocalKit> kit;
};

TEST_F(PlusLeaderboardsTest, AScoreGoesToTheKitOnALaterPassOnlyForAPlayerWithAConnection) {
    PlusLeaderboards leaderboards;
    leaderboards.setScore(12, 3);
    pump();
    EXPECT_TRUE(scoresOn(3).empty()) << "nobody logged in";

    ASSERT_TRUE(loginAndWait(*kit, {"Ann", "", true}).ok());
    leaderboards.setScore(9, 3);
    EXPECT_TRUE(scoresOn(3).empty()) << "not during the call";
    pump();
    const bool connected = DeviceInformationApplicationAddon::sharedDeviceInformation()->deviceConnectivity() != 0;
    // The expected list follows the machine's own connectivity: {9} when it is nonzero, empty when
    // it is 0. The 12 sent before the login must not turn up in either case.
    EXPECT_EQ(scoresOn(3), connected ? std::vector<std::uint64_t>{9} : std::vector<std::uint64_t>{});
}

TEST_F(PlusLeaderboardsTest, ABestScoreRequestFailsLaterAndOnlyToALivingDelegate) {
    PlusLeaderboards leaderboards;
    auto listener = std::make_shared<Listener>();
    leaderboards.setDelegate(listener);
    EXPECT_TRUE(leaderboards.requiresLoginToViewLeaderboards());
    leaderboards.retrieveTopScoreForLeaderboardIndex(500);
    EXPECT_TRUE(listener->heard.empty()) << "never during the call";
    pump();
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"failed 500"}));

    leaderboards.retrieveTopScoreForLeaderboardIndex(4);
    // Has to come after the request and before the pump, so that the answer is still pending when
    // its listener dies.
    listener.reset();
    pump(); // the answer finds nobody and goes nowhere
}

} // namespace
