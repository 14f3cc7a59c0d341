// The player data store's guards: player file names, links that lead elsewhere, remote copies it must
// not take in, answers that arrive too late, and files that load after the program is killed at any
// moment.
#include "core/storage/digest.h"
#include "core/storage/salt.h"
#include "online/plus/plist_file.h"
#include "platform/base64.h"
#include "platform/log.h"
#include "plus_backend2_fixture.h"
#include "support/quiet_for_fork.h"

#include <csignal>
#include <optional>
#include <poll.h>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace plusdata_test {
namespace {

TEST(PlusBackend2Files, PlayerFileNamesComeFromTheIdAndNeverCollide) {
    const struct {
        const char* id;
        const char* file; ///< "" when the id is refused
    } cases[] = {
        {"ab", "gamer-ab.plist"},
        {"a_b", "gamer-a_5fb.plist"},
        {"a-b", "gamer-a_2db.plist"},
        {"a_5fb", "gamer-a_5f5fb.plist"},
        {"_", "gamer-_5f.plist"},
        {"-", "gamer-_2d.plist"},
        {"__", "gamer-_5f_5f.plist"},
        {"Ab", "gamer-Ab.plist"},
        {"0123456789abcdef", "gamer-0123456789abcdef.plist"},
        {"", ""},
        {"a/b", ""},
        {"..", ""},
        {"a b", ""},
        {"default.data", ""},
    };
    std::set<std::string> names;
    for (const auto& c : cases) {
        const std::string name = PlusBackend2Bridge::cacheFileFromPlayerId(c.id);
        EXPECT_EQ(name, c.file) << c.id;
        if (!name.empty()) {
            EXPECT_TRUE(names.insert(name).second) << "two ids share " << name;
            EXPECT_EQ(name.find('/'), std::string::npos);
        }
    }
}

/// Signs the data of player `id`'s file of the local kit as the kit does: the salted checksum of the
/// player's own saves over the id (its length first), "data" and "ts". Written out here, so that a
/// change of the kit's form, which would set every player's copy aside, is seen.
void signKitFile(const std::string& id, Dictionary& root) {
    const std::int64_t ts = 1700000000;
    const Dictionary covered = {{"1 id length", Value::int32(static_cast<std::int32_t>(id.size()))},
                                {"2 id", Value::string(id)},
                                {"3 data", root["data"]}};
    const std::optional<md5::Hash> digest = storage::computeChecksum(covered, ts, salt::getSalt(1));
    ASSERT_TRUE(digest);
    root["ts"] = Value::int64(ts);
    root["checksum"] = Value::data({digest->bytes.begin(), digest->bytes.end()});
}

class PlusBackend2Guards : public StoreFixture {};
/// Cases that need the local kit's files (placed by hand, or used by a child process).
class PlusBackend2LocalGuards : public StoreFixture {};
/// Cases that need the server's slow answers.
class PlusBackend2ServerGuards : public StoreFixture {};

TEST_P(PlusBackend2Guards, ALinkThatLeadsOutOfTheFolderIsSetAsideAndNeverFollowed) {
    for (const char* target :
         {"../outside.plist", "/tmp/elsewhere.plist", "..", "sub/file.plist", "default.data.plist"}) {
        SCOPED_TRACE(target);
        const std::string outside = m_dir.write("docs/outside.plist", "precious");
        std::filesystem::create_directories(folder());
        std::filesystem::remove(defaultFile());
        std::filesystem::create_symlink(target, defaultFile());
        platform::LogCapture log;
        open();
        EXPECT_TRUE(m_store->anonymous());
        EXPECT_EQ(m_store->activePath(), defaultFile());
        EXPECT_TRUE(log.contains("not to a player's file beside it"));
        EXPECT_EQ(defaultLink(), "-") << "the link was moved aside";
        m_store->write(3, "L1", "scores");
        m_store->flush();
        EXPECT_EQ(defaultLink(), "");
        std::ifstream in(outside);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
        m_store.reset();
        for (const auto& entry : std::filesystem::directory_iterator(folder()))
            std::filesystem::remove(entry.path());
    }
}

TEST_P(PlusBackend2ServerGuards, AFetchAnsweredAfterTheSessionEndedChangesNothing) {
    open();
    m_store->write(4, "L1", "scores");
    m_store->flush();
    kitLogin("Ann");
    std::ofstream(m_server->dir().file("control.json"))
        << R"({"rules": [{"method": "GET", "path_prefix": "/v1/players", "delay": 0.5}]})";
    evt::publish("onPlusLogin");
    EXPECT_TRUE(m_store->requestsUnderway());
    logout();
    // The late answer ("nothing stored") arrives while nobody is logged in; nothing may follow.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(900);
    while (std::chrono::steady_clock::now() < end) {
        platform::ui::RunLoop::main().runPass();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(m_store->received());
    EXPECT_TRUE(m_store->anonymous());
    EXPECT_EQ(m_store->read(0, "L1", "scores"), 0) << "logged out: the empty anonymous store";
    std::ofstream(m_server->dir().file("control.json")) << "{}";
    EXPECT_FALSE(remoteBytes("Ann").has_value()) << "nothing was uploaded for Ann";
}

TEST_P(PlusBackend2Guards, UploadsGoOneAtATimeAndTheLastChangeArrives) {
    open();
    login("Ann");
    ASSERT_TRUE(m_store->received());
    for (int score = 20; score > 10; --score) {
        m_store->write(score, "L1", "scores");
        m_store->flush(); // no waiting: later saves find an upload underway
    }
    settle();
    EXPECT_FALSE(m_store->uploadPending());
    auto copy = remote("Ann");
    ASSERT_TRUE(copy);
    EXPECT_EQ(scoresIn(*copy)["L1"], 11);
}

TEST_P(PlusBackend2Guards, AWriteWithoutAFlushAndAFlushWithoutAWriteUploadNothing) {
    open();
    login("Ann");
    double firstTime = 0;
    ASSERT_TRUE(remote("Ann", &firstTime));
    m_store->write(7, "L1", "scores");
    settle();
    EXPECT_FALSE(remote("Ann").value().count("scores")) << "written, not flushed";
    m_store->flush();
    settle();
    double secondTime = 0;
    EXPECT_EQ(scoresIn(remote("Ann", &secondTime).value())["L1"], 7);
    m_store->flush();
    settle();
    double thirdTime = 0;
    remote("Ann", &thirdTime);
    EXPECT_EQ(thirdTime, secondTime) << "an unchanged store is not uploaded again";
}

TEST_P(PlusBackend2Guards, ADamagedPlayerFileIsSetAsideTheLinkNeverDanglesAndTheCopyRestoresIt) {
    open();
    login("Ann");
    m_store->write(3, "L1", "scores");
    m_store->flush();
    settle();
    logout();
    std::ofstream(playerFile("Ann"), std::ios::trunc) << "damaged";
    login("Ann");
    EXPECT_EQ(defaultLink(), PlusBackend2Bridge::cacheFileFromPlayerId(m_users["Ann"].id));
    auto root = loadHashedFile(playerFile("Ann"));
    ASSERT_TRUE(root) << "a new file stands where the link leads";
    EXPECT_EQ(scoresIn(*root)["L1"], 3) << "filled again from her remote copy";
    EXPECT_EQ(m_store->read(0, "L1", "scores"), 3);
    bool setAside = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder()))
        setAside = setAside || entry.path().filename().string().find(".corrupt.") != std::string::npos;
    EXPECT_TRUE(setAside) << "the damaged file is kept aside";
}

/// Remote copies the store cannot merge (served by the local kit's file or by the fake server): the
/// local progress stays, the player is told once, and the next save replaces the broken copy.
TEST_P(PlusBackend2Guards, AnUnreadableRemoteCopyIsToldOnceAndReplacedByTheNextSave) {
    auto binary = [](Value root) {
        std::vector<unsigned char> out;
        platform::plist::serialize(root, platform::plist::Format::Binary, out);
        return out;
    };
    Dictionary big;
    big["scores"] = Value::dictionary({{"L1", Value::int32(1)}});
    big["blob"] = Value::data(std::vector<unsigned char>(storage::PlusBackend2::kMaxRemoteBytes, 7));
    Dictionary stringTime;
    stringTime[kPlusTimestampKey] = Value::string("yesterday");
    Dictionary nanTime;
    nanTime[kPlusTimestampKey] = Value::real64(std::nan(""));
    const std::string text = "not a property list";
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"stored but empty", {}},
        {"not a property list", {text.begin(), text.end()}},
        {"an array", binary(Value::array({Value::int32(1)}))},
        {"a timestamp that is text", binary(Value::dictionary(stringTime))},
        {"a timestamp that is not a number", binary(Value::dictionary(nanTime))},
        {"too large", binary(Value::dictionary(big))},
    };
    open();
    std::vector<std::string> notices;
    m_store->setPlayerNotice(
        [&](const std::string&, const std::string& message) { notices.push_back(message); });
    m_store->write(5, "L1", "scores");
    m_store->flush();
    login("Ann");
    int score = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (GetParam() == KitKind::Http) {
            std::ofstream(m_server->dir().file("control.json"))
                << R"({"rules": [{"method": "GET", "path_prefix": "/v1/players/)" << m_users["Ann"].id
                << R"(/data", "body": "{\"key\": \"userdata\", \"data\": \")"
                << platform::base64Encode(c.bytes) << R"(\"}"}]})";
        } else {
            // Placed straight into the local kit's file, signed as the kit signs: the kit itself refuses to
            // store some of these.
            Dictionary kitFile;
            kitFile["data"] = Value::dictionary({{"userdata", Value::data(c.bytes)}});
            signKitFile(m_users["Ann"].id, kitFile);
            std::vector<unsigned char> xml;
            ASSERT_TRUE(
                platform::plist::serialize(Value::dictionary(kitFile), platform::plist::Format::Xml, xml));
            ASSERT_TRUE(
                platform::writeFileAtomically(m_dir.file("kit/player-" + m_users["Ann"].id + ".plist"), xml));
        }
        platform::LogCapture log;
        evt::publish("onPlusLogin");
        settle();
        EXPECT_TRUE(log.contains("Error during PlusBackend2::_onPlusReceivedUserData"))
            << log.messages().size();
        EXPECT_EQ(m_store->read(0, "L1", "scores"), score) << "the local progress stays";
        heal();
        if (GetParam() == KitKind::Local) {
            EXPECT_EQ(remoteBytes("Ann"), c.bytes) << "nothing is sent before the next save";
        }
        m_store->write(--score, "L1", "scores");
        m_store->flush();
        settle();
        auto copy = remote("Ann");
        ASSERT_TRUE(copy) << "the save replaced the broken copy";
        EXPECT_EQ(scoresIn(*copy)["L1"], score);
        EXPECT_FALSE(m_store->uploadPending());
    }
    EXPECT_EQ(notices.size(), 1u) << "the player is told once";
    ASSERT_FALSE(notices.empty());
    EXPECT_NE(notices[0].find("could not be read"), std::string::npos) << notices[0];
}

/// Kills a program using the store at random moments of saving, uploading, logging in and out; every
/// file left must load, the link must lead to one, and no file is ever found damaged.
TEST_P(PlusBackend2LocalGuards, KillingTheProgramAnywhereLeavesFilesThatLoad) {
    std::filesystem::create_directories(folder());
    std::mt19937 random(1234);
    constexpr int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // The child reports each finished save, so that the last round, at least, is killed after one:
        // on a busy machine every random moment can fall before the first save, and the store would
        // then have nothing to carry on from.
        int saved[2];
        ASSERT_EQ(::pipe(saved), 0);
        // The child saves, taking the file writer's lock, and runs the main run loop.
        std::optional<test::QuietForFork> quiet(std::in_place);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(saved[0]);
            storage::PlusBackend2 store("userdata", "plusbackend2", 1, docs());
            store.setResolutionStrategy("scores", storage::ConflictResolutionStrategyLowest);
            const char* names[] = {"Ann", "Bob"};
            for (int i = 0;; ++i) {
                if (i % 7 == 0) {
                    bool done = false;
                    m_kit->login({names[(i / 7) % 2], "", false},
                                 [&](const plus::KitResult&) { done = true; });
                    while (!done)
                        platform::ui::RunLoop::main().runPass();
                    evt::publish("onPlusLogin");
                } else if (i % 7 == 4) {
                    m_kit->logout();
                    evt::publish("onPlusLogout");
                }
                store.write(100000 - i - round * 1000, ("L" + std::to_string(i % 13)).c_str(), "scores");
                store.write(i, "totalResets", "statistics");
                store.flush();
                for (int pass = 0; pass < 3; ++pass)
                    platform::ui::RunLoop::main().runPass();
                const char byte = 1;
                [[maybe_unused]] const ssize_t written = ::write(saved[1], &byte, 1);
            }
        }
        quiet.reset();
        ASSERT_GT(pid, 0);
        ::close(saved[1]);
        if (round == kRounds - 1) {
            pollfd ready{saved[0], POLLIN, 0};
            EXPECT_EQ(::poll(&ready, 1, 20000), 1) << "the last child saved nothing in 20 s";
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(1000, 40000)(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(saved[0]); // only now: a child writing to a closed pipe would die at that write

        for (const auto& entry : std::filesystem::directory_iterator(folder())) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find(".corrupt."), std::string::npos) << name << ": a file was found damaged";
            if (name.find(".tmp.") != std::string::npos || name[0] == '.')
                continue; // a temporary file of a save or link cut short; never read
            if (entry.is_symlink()) {
                EXPECT_EQ(name, "default.data.plist");
                const std::string target = std::filesystem::read_symlink(entry.path()).string();
                EXPECT_EQ(target.find('/'), std::string::npos);
                EXPECT_TRUE(loadHashedFile(folder() + "/" + target)) << "the link leads to a file that loads";
            } else {
                EXPECT_TRUE(loadHashedFile(entry.path().string())) << name << " loads";
            }
        }
        std::filesystem::create_directories(m_dir.file("kit")); // a child killed early made none yet
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.file("kit"))) {
            const std::string name = entry.path().filename().string();
            if (name.find(".tmp.") != std::string::npos)
                continue;
            std::vector<unsigned char> bytes;
            Value root;
            ASSERT_EQ(platform::readFileContents(entry.path().string(), bytes), platform::ReadStatus::Ok);
            EXPECT_TRUE(platform::plist::parse(bytes.data(), bytes.size(), root))
                << name << " (the kit's) loads";
        }
    }
    // And the store carries on from what was left.
    m_kit = std::make_shared<plus::LocalKit>(m_dir.file("kit"));
    m_kit->launch();
    plus::Kit::setShared(m_kit);
    open();
    login("Ann");
    EXPECT_TRUE(m_store->received());
    EXPECT_NE(m_store->read(0, "L0", "scores"), 0);
}

/// The local kit keeps the player's copy of their progress in a file anyone can edit; the store merges
/// that copy into the signed save at each start.
class PlusBackend2KitCopyGuards : public StoreFixture {
protected:
    /// Ann's progress (L1 in 5 shots) saved and mirrored to the kit; then the program ends.
    void annSavedAndGone() {
        open();
        login("Ann");
        m_store->write(5, "L1", "scores");
        m_store->flush();
        settle();
        m_store.reset();
    }
    std::string kitFile() { return m_dir.file("kit/player-" + m_users.at("Ann").id + ".plist"); }
    /// Edits the progress in the kit's copy by hand; without `keepSignature` the file is left unsigned.
    void editKitCopy(const std::function<void(Dictionary&)>& edit, bool keepSignature) {
        Dictionary root;
        ASSERT_EQ(plus::readPlistFile(kitFile(), root), plus::PlistRead::Ok);
        Dictionary& data = *root["data"].dictionaryValue();
        const std::vector<unsigned char>& bytes = *data["userdata"].dataValue();
        Value copy;
        ASSERT_TRUE(platform::plist::parse(bytes.data(), bytes.size(), copy));
        edit(*copy.dictionaryValue());
        std::vector<unsigned char> edited;
        ASSERT_TRUE(platform::plist::serialize(copy, platform::plist::Format::Binary, edited));
        data["userdata"] = Value::data(std::move(edited));
        if (!keepSignature) {
            root.erase("ts");
            root.erase("checksum");
        }
        ASSERT_TRUE(plus::writePlistFile(kitFile(), root));
    }
    /// The next start, still logged in: what the player is told goes to `notices`.
    void nextStart(std::vector<std::string>& notices) {
        m_store = std::make_unique<storage::PlusBackend2>("userdata", "plusbackend2", 1, docs());
        m_store->setPlayerNotice(
            [&](const std::string&, const std::string& message) { notices.push_back(message); });
        m_store->setResolutionStrategy("scores", storage::ConflictResolutionStrategyLowest);
        settle();
    }
    /// Copies of the kit's file kept aside because its data could not be trusted.
    int keptAside() const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.file("kit")))
            count += entry.path().filename().string().find(".untrusted.corrupt.") != std::string::npos;
        return count;
    }
    static void betterScores(Dictionary& copy) {
        copy["scores"] = Value::dictionary({{"L1", Value::int32(1)}, {"L2", Value::int32(1)}});
    }
};

TEST_P(PlusBackend2KitCopyGuards, ScoresAddedByHandToTheKitsCopyAreNotMergedAndThePlayerIsToldOnce) {
    annSavedAndGone();
    editKitCopy(betterScores, true);
    std::vector<std::string> notices;
    nextStart(notices);
    ASSERT_TRUE(m_store->received());
    EXPECT_EQ(m_store->read(0, "L2", "scores"), 0) << "a level never played stays unplayed";
    EXPECT_EQ(m_store->read(0, "L1", "scores"), 5) << "the player's own best stays";
    EXPECT_EQ(scoresIn(loadHashedFile(playerFile("Ann")).value()), (std::map<std::string, int>{{"L1", 5}}));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("could not be read"), std::string::npos);
    EXPECT_EQ(keptAside(), 1) << "the edited file is kept for a look";
    EXPECT_FALSE(remoteBytes("Ann")) << "nothing of it is handed out again";

    m_store->write(4, "L1", "scores");
    m_store->flush();
    settle();
    EXPECT_EQ(scoresIn(remote("Ann").value()), (std::map<std::string, int>{{"L1", 4}}))
        << "the next save replaced it";
    m_store.reset();
    nextStart(notices);
    EXPECT_EQ(notices.size(), 1u) << "the copy the game signed is taken in without a word";
    EXPECT_EQ(m_store->read(0, "L1", "scores"), 4);
}

/// Copies written before the kit signed them cannot be told from edited ones: none is taken in. Each
/// only ever mirrored the signed save on this computer, so nothing of the player's is lost and nobody
/// is told; the copy is kept aside and replaced at once.
TEST_P(PlusBackend2KitCopyGuards, ACopyFromBeforeTheKitSignedItIsSetAsideUntoldAndReplaced) {
    annSavedAndGone();
    editKitCopy(betterScores, false);
    std::vector<std::string> notices;
    nextStart(notices);
    EXPECT_EQ(m_store->read(0, "L2", "scores"), 0);
    EXPECT_EQ(m_store->read(0, "L1", "scores"), 5);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(keptAside(), 1);
    EXPECT_EQ(scoresIn(remote("Ann").value()), (std::map<std::string, int>{{"L1", 5}})) << "replaced, signed";
    EXPECT_FALSE(m_store->uploadPending());
}

/// The kit's copy is tied to its player: Bob's file copied over Ann's would give her his scores. It is
/// not merged, and she is told as of a copy changed by hand.
TEST_P(PlusBackend2KitCopyGuards, AnotherPlayersCopyIsNotMerged) {
    annSavedAndGone();
    Dictionary bobs;
    betterScores(bobs);
    putRemote("Bob", bobs, 2e9); // signed by the kit for Bob, on this computer
    std::filesystem::copy_file(m_dir.file("kit/player-" + m_users.at("Bob").id + ".plist"), kitFile(),
                               std::filesystem::copy_options::overwrite_existing);
    std::vector<std::string> notices;
    nextStart(notices);
    ASSERT_TRUE(m_store->received());
    EXPECT_EQ(m_store->read(0, "L2", "scores"), 0) << "Bob's level stays unplayed for Ann";
    EXPECT_EQ(m_store->read(0, "L1", "scores"), 5) << "Ann's own best stays";
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("could not be read"), std::string::npos);
    EXPECT_EQ(keptAside(), 1);
    EXPECT_EQ(scoresIn(remote("Bob").value()), (std::map<std::string, int>{{"L1", 1}, {"L2", 1}}))
        << "Bob's own copy is his still";
}

INSTANTIATE_TEST_SUITE_P(Kits, PlusBackend2KitCopyGuards, ::testing::Values(KitKind::Local), kitKindName);
INSTANTIATE_TEST_SUITE_P(Kits, PlusBackend2Guards, ::testing::Values(KitKind::Local, KitKind::Http),
                         kitKindName);
INSTANTIATE_TEST_SUITE_P(Kits, PlusBackend2LocalGuards, ::testing::Values(KitKind::Local), kitKindName);
INSTANTIATE_TEST_SUITE_P(Kits, PlusBackend2ServerGuards, ::testing::Values(KitKind::Http), kitKindName);

} // namespace
} // namespace plusdata_test
