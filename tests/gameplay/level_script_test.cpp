/*
 * Feeds short level texts to parseLevelScript and compares the texts of the onLevelMetadata events
 * it raises with the list each case expects, order included.
 */
#include "core/file_mgr.h"
#include "core/lua/lbl.h"
#include "gameplay/zd2lua.h"
#include "platform/paths.h"
#include "support/gameplay/game_env.h"
#include "gameplay/level_script.h"

#include <gtest/gtest.h>

namespace zd2 {
namespace {

struct HeaderCase {
    const char* what;
    std::string text;
    // An empty list means no event at all, while {""} means one event with an empty text, as for
    // the line "--=".
    std::vector<std::string> published;
};

// GoogleTest finds this by argument-dependent lookup and shows the description in place of the
// struct's raw bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.what;
}

class LevelHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(LevelHeaderTest, PublishesTheHeaderLinesHoldingAnEqualsSign) {
    // Must exist before the parse, since the events are raised during that call.
    test::EventRecorder metadata("onLevelMetadata");
    parseLevelScript(GetParam().text);
    EXPECT_EQ(metadata.texts(), GetParam().published) << GetParam().what;
}

// Test names come from the index (the "LF" row is case0), because GoogleTest names can't hold the
// spaces and punctuation of the descriptions; inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelHeaderTest,
    ::testing::Values(
        HeaderCase{"LF", "-- author=somebody\n-- difficulty=3\nx = 1\n", {"author=somebody", "difficulty=3"}},
        HeaderCase{"CRLF",
                   "-- author=somebody\r\n-- difficulty=3\r\nx = 1\r\n",
                   {"author=somebody", "difficulty=3"}},
        HeaderCase{"last line without LF is not seen", "-- a=1\n-- b=2", {"a=1"}},
        HeaderCase{"whole text one line without LF", "-- a=1", {}},
        HeaderCase{"line without = publishes nothing", "-- just a comment\n-- a=1\n", {"a=1"}},
        HeaderCase{"bare --= gives an empty text", "--=\n-- a=1\n", {"", "a=1"}},
        HeaderCase{"first line not a comment", "x = 1\n-- a=1\n", {}},
        HeaderCase{"header ends at the first code line", "-- a=1\nx = 1\n-- b=2\n", {"a=1"}},
        HeaderCase{"a blank line after LF is passed over", "-- a=1\n\n-- b=2\n", {"a=1", "b=2"}},
        HeaderCase{"the character after the dashes is skipped", "--xkey=v\n", {"key=v"}},
        HeaderCase{"empty text", "", {}}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return "case" + std::to_string(info.index); });

} // namespace
} // namespace zd2
