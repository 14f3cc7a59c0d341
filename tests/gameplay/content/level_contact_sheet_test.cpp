// The first frame of play of every room level, the one a player aims from, side by side on one
// contact sheet (test output level_contact_sheet.png: a row per room in play order, its levels in
// their order) for a person to look at, each frame also saved on its own (first_frame_<level>.png).
// Each frame must show the level's bullseye: a player never aims at a target off screen.

#include "level_player.h"
#include "platform/ui/image.h"
#include "services/camera.h"
#include "shipped_levels.h"
#include "world/body.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>

namespace content_test {
namespace {

/// The levels of a room in play order (the order numbers of its levels/metadata.plist).
std::vector<ShippedLevel> roomInOrder(const std::string& room) {
    std::vector<std::pair<long, ShippedLevel>> found;
    for (const ShippedLevel& level : shippedLevels()) {
        if (level.room != room)
            continue;
        std::ifstream in(std::filesystem::path(level.path).parent_path() / "metadata.plist");
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::size_t key = text.find("<key>" + level.name + "</key>");
        const std::size_t value = key == std::string::npos ? key : text.find("<integer>", key);
        found.push_back({value == std::string::npos ? 1000 : std::strtol(text.c_str() + value + 9, nullptr, 10), level});
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ShippedLevel> out;
    for (const auto& entry : found)
        out.push_back(entry.second);
    return out;
}

class LevelContactSheetTest : public LevelPlayer {};

TEST_F(LevelContactSheetTest, EveryLevelsFirstFrameShowsItsBullseye) {
    constexpr int kColumns = 6, kThumbW = 240, kThumbH = 160;
    const std::vector<std::string> rooms = roomsInPlayOrder();
    ASSERT_FALSE(rooms.empty());
    std::vector<std::uint8_t> sheet(std::size_t(kColumns * kThumbW) * std::size_t(rooms.size() * kThumbH) * 4, 40);
    for (std::size_t row = 0; row < rooms.size(); ++row) {
        const std::vector<ShippedLevel> levels = roomInOrder(rooms[row]);
        for (std::size_t column = 0; column < levels.size() && column < std::size_t(kColumns); ++column) {
            const ShippedLevel& level = levels[column];
            startLevel(level.path);
            ASSERT_TRUE(playIntro(400, false)) << level.name;
            snapshot("first_frame_" + testName(level));

            zd2::Object* target = zd2::g_object_mgr.getObjectWithName("target");
            if (zd2::asBody(target)) {
                const Vector2<float> at = zd2::calcScreenCoord(zd2::Body::getPosition(target));
                EXPECT_TRUE(at.x > 0 && at.x < float(width()) && at.y > 0 && at.y < float(height()))
                    << level.name << ": the bullseye is off screen at (" << at.x << ", " << at.y << ")";
            }

            // Half size into the sheet: each thumbnail pixel the mean of four.
            const std::vector<std::uint8_t> frame = readPixels();
            for (int y = 0; y < kThumbH; ++y)
                for (int x = 0; x < kThumbW; ++x)
                    for (int c = 0; c < 4; ++c) {
                        int sum = 0;
                        for (int dy = 0; dy < 2; ++dy)
                            for (int dx = 0; dx < 2; ++dx)
                                sum += frame[(std::size_t(2 * y + dy) * std::size_t(width()) + std::size_t(2 * x + dx)) * 4 + std::size_t(c)];
                        const std::size_t sx = column * kThumbW + std::size_t(x), sy = row * kThumbH + std::size_t(y);
                        sheet[(sy * std::size_t(kColumns * kThumbW) + sx) * 4 + std::size_t(c)] =
                            c == 3 ? 255 : std::uint8_t(sum / 4);
                    }
        }
    }
    platform::ui::Image::Ptr image =
        platform::ui::Image::fromPremultiplied(kColumns * kThumbW, int(rooms.size()) * kThumbH, std::move(sheet));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->savePNG(test::testOutputPath("level_contact_sheet.png")));
}

} // namespace
} // namespace content_test
