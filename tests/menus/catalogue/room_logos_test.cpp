// The shipped rooms' title plates: each room's emblem, the little picture left of its name, is its own.
// A room showing another room's picture (even moved a little on its plate) is found by comparing the
// emblems' dark outlines, shifted against each other, with those of every other room.

#include "platform/paths.h"
#include "platform/ui/image.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Outline = std::set<std::pair<int, int>>;

/// The emblem's place on a 256 × 64 plate: left of the lettering, inside the plate's rim.
constexpr int kLeft = 18, kTop = 12, kRight = 74, kBottom = 53;

/// The pixels of the emblem's dark ink outline.
Outline emblemOutline(const platform::ui::Image& logo) {
    Outline outline;
    const auto& rgba = logo.pixels(); // premultiplied
    for (int y = kTop; y < std::min(kBottom, logo.height()); ++y)
        for (int x = kLeft; x < std::min(kRight, logo.width()); ++x) {
            const std::uint8_t* p = &rgba[std::size_t(y * logo.width() + x) * 4];
            if (p[3] > 200 && p[0] < 75 && p[1] < 60 && p[2] < 55)
                outline.insert({x, y});
        }
    return outline;
}

/// The best overlap (shared ÷ together) of two outlines over shifts of up to 8 pixels either way.
double likeness(const Outline& a, const Outline& b) {
    double best = 0;
    for (int dx = -8; dx <= 8; ++dx)
        for (int dy = -8; dy <= 8; ++dy) {
            std::size_t shared = 0;
            for (const auto& [x, y] : b)
                shared += a.count({x + dx, y + dy});
            const std::size_t together = a.size() + b.size() - shared;
            best = std::max(best, together ? double(shared) / double(together) : 0.0);
        }
    return best;
}

TEST(RoomLogosTest, EveryRoomsEmblemDiffersFromEveryOtherRooms) {
    std::vector<std::pair<std::string, Outline>> rooms;
    for (const auto& entry : std::filesystem::directory_iterator(platform::resourceDir() + "/rooms")) {
        const std::string logo = entry.path().string() + "/Contents/Resources/logo.png";
        if (!std::filesystem::exists(logo))
            continue;
        auto image = platform::ui::Image::fromFile(logo);
        ASSERT_TRUE(image) << logo;
        rooms.emplace_back(entry.path().stem().string(), emblemOutline(*image));
        EXPECT_GT(rooms.back().second.size(), 8u) << rooms.back().first << " has no emblem to compare";
    }
    ASSERT_GE(rooms.size(), 2u);
    for (std::size_t i = 0; i < rooms.size(); ++i)
        for (std::size_t j = i + 1; j < rooms.size(); ++j)
            EXPECT_LT(likeness(rooms[i].second, rooms[j].second), 0.5)
                << rooms[i].first << " and " << rooms[j].first << " show the same emblem";
}

} // namespace
