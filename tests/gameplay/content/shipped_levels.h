#pragma once
// The level files the game ships: every level of every room bundle, and the benchmark levels.

#include "platform/paths.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace content_test {

struct ShippedLevel {
    std::string name; ///< file name without ".lvl": the level's name in its room
    std::string room; ///< bundle name without ".bundle"; "bench" for benchmark levels
    std::string path; ///< absolute path of the file
    bool tutorial() const { return room == "Tutorial"; }
};

inline std::string roomsDir() {
    return platform::resourceDir() + "/rooms";
}

inline void PrintTo(const ShippedLevel& level, std::ostream* out) {
    *out << level.room << "/" << level.name;
}

/// Every shipped level, rooms in name order, then the benchmark levels.
inline std::vector<ShippedLevel> shippedLevels() {
    namespace fs = std::filesystem;
    std::vector<ShippedLevel> levels;
    auto addFolder = [&](const fs::path& folder, const std::string& room) {
        std::error_code ec;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (entry.path().extension() == ".lvl")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
            levels.push_back({file.stem().string(), room, fs::absolute(file).string()});
    };
    std::error_code ec;
    std::vector<fs::path> bundles;
    for (const auto& entry : fs::directory_iterator(roomsDir(), ec))
        if (entry.path().extension() == ".bundle")
            bundles.push_back(entry.path());
    std::sort(bundles.begin(), bundles.end());
    for (const fs::path& bundle : bundles)
        addFolder(bundle / "Contents" / "Resources" / "levels", bundle.stem().string());
    addFolder(fs::path(platform::resourceDir()) / "bench", "bench");
    return levels;
}

/// The path of the level of that name in that room, or "" when there is none.
inline std::string shippedLevelPath(const std::string& room, const std::string& name) {
    for (const ShippedLevel& level : shippedLevels())
        if (level.room == room && level.name == name)
            return level.path;
    return "";
}

/// The rooms in the order the game offers them (by the "priority" of each bundle's Info.plist).
inline std::vector<std::string> roomsInPlayOrder() {
    namespace fs = std::filesystem;
    std::vector<std::pair<long, std::string>> rooms;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(roomsDir(), ec)) {
        if (entry.path().extension() != ".bundle")
            continue;
        std::ifstream in(entry.path() / "Contents" / "Info.plist");
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        long priority = 2147483647;
        const std::size_t key = text.find("<key>priority</key>");
        const std::size_t value = key == std::string::npos ? key : text.find("<integer>", key);
        if (value != std::string::npos)
            priority = std::strtol(text.c_str() + value + 9, nullptr, 10);
        rooms.push_back({priority, entry.path().stem().string()});
    }
    std::sort(rooms.begin(), rooms.end());
    std::vector<std::string> out;
    for (const auto& room : rooms)
        out.push_back(room.second);
    return out;
}

/// A test name part from a level name: letters and digits only.
inline std::string testName(const ShippedLevel& level) {
    std::string out;
    for (char c : level.room + "_" + level.name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += c;
    return out;
}

} // namespace content_test
