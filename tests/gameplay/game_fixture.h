#pragma once
// Helpers of the game tests: a recorder of published events and a fixture that starts Lua the way the
// game does (search path on the resource directory, the game's Lua class, the support module) and
// leaves the game idle and empty afterwards.

#include "core/event.h"
#include "core/file_mgr.h"
#include "core/lua/lbl.h"
#include "gameplay/game.h"
#include "gameplay/zd2lua.h"
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zd2::test {

/// Records every publication of one event: its text payload, or "<null>".
class EventRecorder {
public:
    explicit EventRecorder(const std::string& name)
        : m_subscription(name, evt::Callback::fromFunction(&EventRecorder::record, this)) {}

    const std::vector<std::string>& texts() const { return m_texts; }
    std::size_t count() const { return m_texts.size(); }

private:
    static void record(void* user, void* payload) {
        auto* self = static_cast<EventRecorder*>(user);
        self->m_texts.push_back(payload != nullptr ? static_cast<const char*>(payload) : "<null>");
    }
    std::vector<std::string> m_texts;
    evt::Subscription m_subscription;
};

/// Starts Lua with the game's class and global `game`, searching only the resource directory.
class GameLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        file::FileMgr::base_paths.clear();
        file::FileMgr::addPath(platform::resourceDir());
        g_game.subscribeHandlers();
        initializeLua();
        ASSERT_NE(lbl::L, nullptr);
    }
    void TearDown() override {
        g_game.stopSimulation();
        g_game.clearLevel();
        g_game.m_best_score = 0;
        lbl::Shutdown();
    }

    /// Runs Lua text and answers the global `result` as text ("" when not a string or number).
    std::string runForResult(const std::string& text) {
        if (!lbl::RunString(text.c_str())) {
            return "<failed>";
        }
        lua_getglobal(lbl::L, "result");
        const char* value = lua_tostring(lbl::L, -1);
        std::string out = value != nullptr ? value : "";
        lua_pop(lbl::L, 1);
        return out;
    }
};

} // namespace zd2::test
