#pragma once
// The player data store over a real kit: the local kit in a folder, or the HTTP kit against the fake
// server of our protocol on loopback. Login and logout go through the kit and then the events the
// network add-on publishes; the remote copy is read and written through the kit, as another computer
// would.

#include "core/event.h"
#include "core/storage/hashed_verification_backend.h"
#include "online/plus/http_kit.h"
#include "online/plus/local_kit.h"
#include "online/net/http.h"
#include "online/settings/token_store.h"
#include "online/plus/plus_backend2.h"
#include "online/plus/plus_backend2_bridge.h"
#include "platform/private_file.h"
#include "platform/plist/serialization.h"
#include "platform/ui/operation_queue.h"
#include "platform/ui/run_loop.h"
#include "support/fake_server.h"
#include "support/temp_dir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace plusdata_test {

using platform::plist::Dictionary;
using platform::plist::Value;

enum class KitKind { Local, Http };

inline std::string kitKindName(const ::testing::TestParamInfo<KitKind>& info) {
    return info.param == KitKind::Local ? "LocalKit" : "FakeServer";
}

class KitDelegate : public plus::KitDelegate {
public:
    std::string clientKey() override { return "ck"; }
    online::Secret clientSecret() override { return online::Secret("cs"); }
    bool currentUserMayLogOut() override { return true; }
};

/// Reads a hashed file without touching it: a copy is opened, so a file that fails its check is not
/// moved aside by the look. Nothing when the file is missing or does not load.
inline std::optional<Dictionary> loadHashedFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    if (platform::readFileContents(path, bytes) != platform::ReadStatus::Ok)
        return std::nullopt;
    test::TempDir scratch;
    const std::string copy = scratch.write("copy.plist", std::string(bytes.begin(), bytes.end()));
    storage::HashedVerificationBackend store(copy, 1, true);
    if (!std::filesystem::exists(copy))
        return std::nullopt; // moved aside: it did not pass its check
    return store.m_data->m_root;
}

/// The scores group of a root, level name to score (integers only).
inline std::map<std::string, int> scoresIn(const Dictionary& root) {
    std::map<std::string, int> out;
    auto it = root.find("scores");
    if (it != root.end() && it->second.dictionaryValue())
        for (const auto& [level, value] : *it->second.dictionaryValue())
            if (value.isNumber())
                out[level] = value.intValue();
    return out;
}

inline std::string lastLevelIn(const Dictionary& root) {
    auto it = root.find("lastLevel");
    if (it == root.end() || !it->second.dictionaryValue())
        return "";
    auto name = it->second.dictionaryValue()->find("levelName");
    return name != it->second.dictionaryValue()->end() && name->second.stringValue() ? *name->second.stringValue()
                                                                                      : "";
}

class StoreFixture : public ::testing::TestWithParam<KitKind> {
protected:
    void SetUp() override {
        platform::ui::RunLoop::main().reset();
        if (GetParam() == KitKind::Http) {
            m_server = std::make_unique<test::FakeServer>(
                "fake_plus_server.py", std::vector<std::string>{"--client-key", "ck", "--client-secret", "cs", "--log",
                                                                "{dir}/log.jsonl", "--control", "{dir}/control.json"});
            ASSERT_TRUE(m_server->running());
            m_client = std::make_unique<net::HttpClient>(m_queue);
            auto kit = std::make_shared<plus::HttpKit>(m_server->url("/"), online::TokenStore(m_dir.file("tokens")),
                                                       *m_client, m_dir.file("kit"));
            kit->setDelegate(m_delegate);
            kit->setTimeout(5);
            m_kit = kit;
        } else {
            m_kit = std::make_shared<plus::LocalKit>(m_dir.file("kit"));
        }
        m_kit->launch();
        plus::Kit::setShared(m_kit);
    }
    void TearDown() override {
        m_store.reset();
        plus::Kit::setShared(nullptr);
        m_kit.reset();
        if (m_client) {
            m_client->cancelAll();
            m_queue.waitUntilAllOperationsAreFinished();
        }
        platform::ui::RunLoop::main().reset();
    }

    std::string docs() const { return m_dir.file("docs"); }
    std::string folder() const { return docs() + "/plusbackend2"; }
    std::string defaultFile() const { return folder() + "/default.data.plist"; }
    std::string playerFile(const std::string& name) {
        return folder() + "/" + PlusBackend2Bridge::cacheFileFromPlayerId(m_users.at(name).id);
    }

    /// Makes the store as the game does (the merge rules of the player data) and lets its start-up run.
    void open() {
        m_store = std::make_unique<storage::PlusBackend2>("userdata", "plusbackend2", 1, docs());
        m_store->setDefaultResolutionStrategy(storage::ConflictResolutionStrategyNewest);
        m_store->setResolutionStrategy(nullptr, storage::ConflictResolutionStrategyNewest);
        m_store->setResolutionStrategy("statistics", storage::ConflictResolutionStrategyHighest);
        m_store->setResolutionStrategy("scores", storage::ConflictResolutionStrategyLowest);
        settle();
    }

    /// Runs the main run loop until the store awaits no answer (real time: the server answers).
    void settle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            for (int i = 0; i < 3; ++i)
                platform::ui::RunLoop::main().runPass();
            if (m_store && !m_store->requestsUnderway())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (std::chrono::steady_clock::now() < end);
        ADD_FAILURE() << "the store still waits for the network";
    }

    /// Logs the kit in as `name` without telling the store (another device, or the network on its own).
    void kitLogin(const std::string& name) {
        if (m_kit->currentUser() && m_kit->currentUser()->gamerName == name)
            return;
        std::optional<plus::KitResult> result;
        auto attempt = [&](bool create) {
            result.reset();
            m_kit->login({name, GetParam() == KitKind::Http ? "pw" : "", create},
                         [&](const plus::KitResult& r) { result = r; });
            pumpUntil([&] { return result.has_value(); });
        };
        attempt(false);
        if (!result || !result->ok())
            attempt(true);
        ASSERT_TRUE(result && result->ok()) << (result ? result->message : "no answer");
        m_users[name] = *m_kit->currentUser();
    }
    void kitLogout() {
        m_kit->logout();
        platform::ui::RunLoop::main().runPass();
    }
    /// The player logs in: the kit, then "onPlusLogin" as the network add-on publishes it.
    void login(const std::string& name) {
        kitLogin(name);
        evt::publish("onPlusLogin");
        settle();
    }
    void logout() {
        kitLogout();
        evt::publish("onPlusLogout");
        settle();
    }

    void pumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end) {
            platform::ui::RunLoop::main().runPass();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    /// Runs `fn` with the kit logged in as `name`, then puts the kit back as it was, all unseen by the
    /// store.
    void asPlayer(const std::string& name, const std::function<void(const plus::User&)>& fn) {
        const std::optional<std::string> before =
            m_kit->currentUser() ? std::optional(m_kit->currentUser()->gamerName) : std::nullopt;
        kitLogin(name);
        fn(*m_kit->currentUser());
        if (!before)
            kitLogout();
        else
            kitLogin(*before);
    }

    /// The remote copy's bytes as the network holds them; nothing when nothing is stored.
    std::optional<std::vector<unsigned char>> remoteBytes(const std::string& name) {
        std::optional<plus::DataAnswer> answer;
        asPlayer(name, [&](const plus::User& user) {
            m_kit->fetchData(user, "userdata", [&](const plus::DataAnswer& a) { answer = a; });
            pumpUntil([&] { return answer.has_value(); });
        });
        EXPECT_TRUE(answer && answer->result.ok()) << "the check's own fetch failed";
        if (!answer || !answer->stored)
            return std::nullopt;
        return answer->bytes;
    }
    /// The remote copy parsed, with its timestamp; nothing when nothing is stored or it does not parse.
    std::optional<Dictionary> remote(const std::string& name, double* time = nullptr) {
        auto bytes = remoteBytes(name);
        if (!bytes)
            return std::nullopt;
        Value root;
        if (!platform::plist::parse(bytes->data(), bytes->size(), root) || !root.isDictionary())
            return std::nullopt;
        Dictionary dict = *root.dictionaryValue();
        auto ts = dict.find(kPlusTimestampKey);
        if (time)
            *time = ts != dict.end() ? ts->second.doubleValue() : -1;
        if (ts != dict.end())
            dict.erase(ts);
        return dict;
    }
    void putRemoteBytes(const std::string& name, std::vector<unsigned char> bytes) {
        asPlayer(name, [&](const plus::User& user) {
            std::optional<plus::KitResult> result;
            m_kit->storeData(user, "userdata", std::move(bytes), 0, [&](const plus::KitResult& r) { result = r; });
            pumpUntil([&] { return result.has_value(); });
            ASSERT_TRUE(result && result->ok());
        });
    }
    void putRemote(const std::string& name, const Dictionary& root, double time) {
        std::vector<unsigned char> bytes;
        std::string error;
        ASSERT_TRUE(PlusBackend2Bridge::encodeRemoteCopy(root, time, bytes, error)) << error;
        putRemoteBytes(name, std::move(bytes));
    }

    /// Makes the network fail the player's data requests (fetches, uploads or both) until `heal`.
    void breakRequests(const char* method) {
        if (GetParam() == KitKind::Http) {
            std::ofstream(m_server->dir().file("control.json"))
                << R"({"rules": [{"method": ")" << method << R"(", "path_prefix": "/v1/players", "status": 500}]})";
            return;
        }
        // The local kit fails every request on a damaged player file (and never writes over it).
        const std::string path = m_dir.file("kit/player-" + m_kit->currentUser()->id + ".plist");
        std::vector<unsigned char> bytes;
        platform::readFileContents(path, bytes);
        m_saved_kit_file = {path, std::string(bytes.begin(), bytes.end())};
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "damaged";
    }
    void heal() {
        if (GetParam() == KitKind::Http) {
            std::ofstream(m_server->dir().file("control.json")) << "{}";
        } else if (m_saved_kit_file) {
            std::ofstream(m_saved_kit_file->first, std::ios::binary | std::ios::trunc) << m_saved_kit_file->second;
            m_saved_kit_file.reset();
        }
    }

    /// "" for a plain file, "-" for nothing, else the link's target.
    std::string defaultLink() const {
        std::error_code error;
        const auto status = std::filesystem::symlink_status(defaultFile(), error);
        if (error || !std::filesystem::exists(status))
            return "-";
        if (!std::filesystem::is_symlink(status))
            return "";
        return std::filesystem::read_symlink(defaultFile(), error).string();
    }

    test::TempDir m_dir;
    std::unique_ptr<test::FakeServer> m_server;
    platform::ui::OperationQueue m_queue{2};
    std::unique_ptr<net::HttpClient> m_client;
    std::shared_ptr<KitDelegate> m_delegate = std::make_shared<KitDelegate>();
    std::shared_ptr<plus::Kit> m_kit;
    std::unique_ptr<storage::PlusBackend2> m_store;
    std::map<std::string, plus::User> m_users;
    std::optional<std::pair<std::string, std::string>> m_saved_kit_file;
};

} // namespace plusdata_test
