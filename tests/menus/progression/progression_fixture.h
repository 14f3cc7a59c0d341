#pragma once
// An award list written by a test, kept with its unlocks in a temporary folder, and screens that only
// say what they are.

#include "menus/catalogue/level_data_source.h"
#include "menus/progression/game_transition_view_controller.h"
#include "menus/screen_routes.h"
#include "platform/plist/serialization.h"
#include "platform/plist/value.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace progression_test {

using platform::plist::Dictionary;
using platform::plist::Value;

struct FixtureAward {
    std::string name;
    long long index;
};

/// Writes awards.plist with the awards in English and returns its path.
inline std::string writeAwardList(const test::TempDir& dir, const std::vector<FixtureAward>& awards,
                                  const std::string& file = "awards.plist") {
    platform::plist::Array list;
    for (const FixtureAward& award : awards) {
        Dictionary entry;
        entry["name"] = Value::string(award.name);
        entry["description"] = Value::string("About " + award.name);
        entry["fbShare"] = Value::string("I earned " + award.name);
        entry["index"] = Value::int64(award.index);
        list.push_back(Value::dictionary(entry));
    }
    Dictionary root;
    root["en"] = Value::array(list);
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(platform::plist::serialize(Value::dictionary(root), platform::plist::Format::Xml, bytes));
    return dir.write(file, std::string(bytes.begin(), bytes.end()));
}

/// A screen of a chain that records what it is and what it was made for.
class FakeScreen : public GameTransitionViewControllerTarget {
public:
    FakeScreen(std::string kind, std::vector<unsigned> awards = {}, int room = -1)
        : kind(std::move(kind)), awards(std::move(awards)), room(room) {}
    std::shared_ptr<platform::ui::ViewController> transitionViewController() override { return nullptr; }

    std::string kind;
    std::vector<unsigned> awards;
    int room;
};

inline ScreenRoutes fakeScreens() {
    ScreenRoutes screens;
    screens.newAwards = [](const std::vector<unsigned>& awards) {
        return std::make_shared<FakeScreen>("awards", awards);
    };
    screens.roomScore = [](std::shared_ptr<LevelDataSource>, unsigned room) {
        return std::make_shared<FakeScreen>("room", std::vector<unsigned>{}, int(room));
    };
    screens.gameOver = [] { return std::make_shared<FakeScreen>("gameover"); };
    return screens;
}

/// The chain a result stands for: "awards > room > gameover > L(2,0)", "L(0,3)" or "none".
inline std::string describe(const GameTransitionResult& result) {
    std::string out;
    GameTransitionResult current = result;
    while (auto screen = current.screen()) {
        out += static_cast<FakeScreen&>(*screen).kind + " > ";
        current = screen->next();
    }
    if (auto level = current.level())
        return out + "L(" + std::to_string(level->level) + "," + std::to_string(level->room) + ")";
    return out + "none";
}

} // namespace progression_test
