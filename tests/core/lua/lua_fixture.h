#pragma once
// A fresh Lua state per test, with the alert hook recording every message.

#include "core/lua/lbl.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lbl_test {

inline std::vector<std::string>& alerts() {
    static std::vector<std::string> messages;
    return messages;
}

inline void recordAlert(const char* text) {
    alerts().push_back(text);
}

class LuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        alerts().clear();
        ASSERT_TRUE(lbl::Initialize(nullptr, &recordAlert, &lbl::DefAlloc, &lbl::DefFree));
    }
    void TearDown() override { lbl::Shutdown(); }

    /// Runs the text and expects success.
    static void run(const std::string& text) {
        ASSERT_TRUE(lbl::RunString(text.c_str())) << text << alertText();
    }

    /// Runs the statement protected and gives its error message ("" when it succeeded).
    static std::string errorOf(const std::string& statement) {
        std::string chunk = "local ok, e = pcall(function() " + statement +
                            " end)\n"
                            "lastError = ok and '' or tostring(e)";
        EXPECT_TRUE(lbl::RunString(chunk.c_str())) << statement;
        return globalString("lastError");
    }

    static double globalNumber(const char* name) {
        lua_getglobal(lbl::L, name);
        double value = lua_tonumber(lbl::L, -1);
        lua_pop(lbl::L, 1);
        return value;
    }

    static std::string globalString(const char* name) {
        lua_getglobal(lbl::L, name);
        size_t length = 0;
        const char* text = lua_tolstring(lbl::L, -1, &length);
        std::string value = text ? std::string(text, length) : "<not a string>";
        lua_pop(lbl::L, 1);
        return value;
    }

    static std::string alertText() {
        std::string all;
        for (const std::string& message : alerts())
            all += "\nalert: " + message;
        return all;
    }

    /// Registry entries that hold a reference (integer keys whose value is not a free-list link).
    static int liveRefs() {
        int count = 0;
        lua_pushnil(lbl::L);
        while (lua_next(lbl::L, LUA_REGISTRYINDEX)) {
            if (lua_type(lbl::L, -2) == LUA_TNUMBER && lua_type(lbl::L, -1) != LUA_TNUMBER)
                ++count;
            lua_pop(lbl::L, 1);
        }
        return count;
    }
};

} // namespace lbl_test
