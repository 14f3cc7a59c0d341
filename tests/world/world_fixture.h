#pragma once
// A fresh Lua state per test with the level-object classes set up, the alert hook recording messages.

#include "core/lua/lbl.h"
#include "core/lua_ready.h"
#include "world/world_lua.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace world_test {

inline std::vector<std::string>& alerts() {
    static std::vector<std::string> messages;
    return messages;
}

inline void recordAlert(const char* text) {
    alerts().push_back(text ? text : "");
}

class LuaWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        alerts().clear();
        ASSERT_TRUE(lbl::Initialize(nullptr, &recordAlert, &lbl::DefAlloc, &lbl::DefFree));
        zd2::registerWorldLuaSetups();
        evt::runLuaReadySetups();
    }
    void TearDown() override { lbl::Shutdown(); }

    static void run(const std::string& text) {
        ASSERT_TRUE(lbl::RunString(text.c_str())) << text << alertText();
    }

    /// Runs the statements protected and gives the error message ("" when they succeeded).
    static std::string errorOf(const std::string& statement) {
        std::string chunk = "local ok, e = pcall(function() " + statement +
                            " end)\n"
                            "lastError = ok and '' or tostring(e)";
        EXPECT_TRUE(lbl::RunString(chunk.c_str())) << statement << alertText();
        return globalString("lastError");
    }

    static double globalNumber(const char* name) {
        lua_getglobal(lbl::L, name);
        double value = lua_tonumber(lbl::L, -1);
        lua_pop(lbl::L, 1);
        return value;
    }

    static bool globalBool(const char* name) {
        lua_getglobal(lbl::L, name);
        bool value = lua_toboolean(lbl::L, -1) != 0;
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

    /// Stores a native object as a Lua global, in the pointer form level objects reach scripts in.
    template <class T> static void setGlobalObject(const char* name, T* object) {
        lbl::Marshal<zd2::Object*>::pfnOut(lbl::L, object);
        lua_setglobal(lbl::L, name);
    }

    static std::string alertText() {
        std::string all;
        for (const std::string& message : alerts())
            all += "\nalert: " + message;
        return all;
    }
};

} // namespace world_test
