#pragma once
// Small room bundles written by the tests, integrity tables computed from them, and a player data store
// in a temporary folder.

#include "core/md5.h"
#include "core/storage/file_backend.h"
#include "gameplay/user_data.h"
#include "menus/catalogue/integrity_tables.h"
#include "platform/plist/serialization.h"
#include "platform/plist/value.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace catalogue_test {

using platform::plist::Dictionary;
using platform::plist::Value;

inline Value text(const std::string& s) {
    return Value::string(s);
}
inline Value integer(long long n) {
    return Value::int64(n);
}

inline std::string xmlPlist(const Dictionary& dictionary) {
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(
        platform::plist::serialize(Value::dictionary(dictionary), platform::plist::Format::Xml, bytes));
    return std::string(bytes.begin(), bytes.end());
}

/// One level of a fixture room: its name, its order number (none: not in metadata.plist) and its file.
struct FixtureLevel {
    std::string name;
    std::optional<int> order;
    std::string script = "-- a fixture level\n";
};

/// Info.plist of a fixture room: an ordinary room with the id, always unlocked.
inline Dictionary roomInfo(const std::string& id, int priority) {
    Dictionary info;
    info["id"] = text(id);
    info["priority"] = integer(priority);
    return info;
}

inline Dictionary unlockRule(const std::string& prefix, Dictionary arguments = {}) {
    Dictionary rule;
    rule["classPrefix"] = text(prefix);
    rule["arguments"] = Value::dictionary(std::move(arguments));
    return rule;
}

/// Integrity tables computed from the room bundles of a folder as they are now.
class ComputedTables {
public:
    explicit ComputedTables(const std::string& roomsFolder) {
        namespace fs = std::filesystem;
        for (const auto& entry : fs::directory_iterator(roomsFolder)) {
            if (entry.path().extension() != ".bundle")
                continue;
            integrity::RoomHash room{};
            room.name = keep(entry.path().stem().string());
            copy(room.infoDigest, entry.path() / "Contents/Info.plist");
            copy(room.orderDigest, entry.path() / "Contents/Resources/levels/metadata.plist");
            for (const auto& file : fs::directory_iterator(entry.path() / "Contents/Resources/levels")) {
                if (file.path().extension() != ".lvl")
                    continue;
                ++room.levelCount;
                integrity::LevelHash level{};
                level.name = keep(file.path().stem().string());
                copy(level.digest, file.path());
                m_levels.push_back(level);
            }
            m_rooms.push_back(room);
        }
        auto byName = [](const auto& a, const auto& b) { return std::strcmp(a.name, b.name) < 0; };
        std::sort(m_levels.begin(), m_levels.end(), byName);
        std::sort(m_rooms.begin(), m_rooms.end(), byName);
        m_tables = {m_levels, m_rooms};
    }
    ComputedTables(const ComputedTables&) = delete;
    ComputedTables& operator=(const ComputedTables&) = delete;

    const integrity::Tables& tables() const { return m_tables; }

private:
    const char* keep(std::string name) {
        m_names.push_back(std::move(name));
        return m_names.back().c_str();
    }
    static void copy(std::uint8_t (&out)[16], const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        const md5::Hash hash = in || in.eof() ? md5::makeHash(bytes) : md5::Hash{};
        std::memcpy(out, hash.bytes.data(), 16);
    }

    std::vector<integrity::LevelHash> m_levels;
    std::vector<integrity::RoomHash> m_rooms;
    std::deque<std::string> m_names; ///< stable addresses for the tables' names
    integrity::Tables m_tables;
};

/// A folder of room bundles made by a test, with integrity tables that vouch for them as written.
class FixtureRooms {
public:
    const std::string& folder() const { return m_folder; }
    std::string bundle(const std::string& name) const { return m_folder + "/" + name + ".bundle"; }
    std::string levelFile(const std::string& bundleName, const std::string& level) const {
        return bundle(bundleName) + "/Contents/Resources/levels/" + level + ".lvl";
    }
    /// Writes a file inside the rooms folder.
    std::string write(const std::string& relative, const std::string& bytes) const {
        return m_dir.write("rooms/" + relative, bytes);
    }

    /// Writes a bundle; `strings` is the English Localizable.strings text (none: no table).
    void addBundle(const std::string& name, const Dictionary& info, const std::vector<FixtureLevel>& levels,
                   std::optional<std::string> strings = std::nullopt) {
        const std::string root = name + ".bundle/Contents/";
        write(root + "Info.plist", xmlPlist(info));
        Dictionary order;
        for (const FixtureLevel& level : levels) {
            write(root + "Resources/levels/" + level.name + ".lvl", level.script);
            if (level.order)
                order[level.name] = integer(*level.order);
        }
        write(root + "Resources/levels/metadata.plist", xmlPlist(order));
        if (strings)
            write(root + "Resources/en.lproj/Localizable.strings", *strings);
    }

    /// Tables that vouch for the files as they are now, installed until the returned object goes.
    std::unique_ptr<integrity::ScopedTables> vouch() {
        m_computed = std::make_unique<ComputedTables>(m_folder);
        return std::make_unique<integrity::ScopedTables>(m_computed->tables());
    }

private:
    test::TempDir m_dir;
    std::string m_folder = m_dir.mkdir("rooms");
    std::unique_ptr<ComputedTables> m_computed;
};

/// The player's data in a temporary file for the life of the object.
class FixturePlayer {
public:
    FixturePlayer() { zd2::UserData::init(new storage::FileBackend(m_dir.file("userdata.plist"), true)); }
    ~FixturePlayer() { zd2::UserData::release(); }
    FixturePlayer(const FixturePlayer&) = delete;
    FixturePlayer& operator=(const FixturePlayer&) = delete;

    /// Stores a best score as the game does: kept when better, "userDataBestScoreChanged" published.
    void win(const std::string& roomId, const std::string& level, int score) {
        zd2::UserData().setBestScore(roomId, level, score);
    }
    /// Writes a score behind the catalogue's back: no event.
    void writeQuietly(const std::string& level, int score) {
        zd2::UserData::getStore()->write(score, level.c_str(), "scores");
    }

    /// Modified level or room files detected so far.
    int tamperCount() const { return zd2::UserData::getStore()->read(0, "count", "reticulated_splines"); }

private:
    test::TempDir m_dir;
};

/// Records the analytics texts published while it lives.
class AnalyticsRecorder {
public:
    AnalyticsRecorder() : m_subscription("sendAnalyticsEvent", evt::Callback::fromFunction(&record, this)) {}
    const std::vector<std::string>& texts() const { return m_texts; }

private:
    static void record(void* self, void* payload) {
        static_cast<AnalyticsRecorder*>(self)->m_texts.push_back(payload ? static_cast<const char*>(payload)
                                                                         : "");
    }
    std::vector<std::string> m_texts;
    evt::Subscription m_subscription;
};

} // namespace catalogue_test
