/*
 * Checks that the set-ups registered per LuaReadySlot run in slot order when "luaReady" is
 * published. Each one is an instance of record, which appends its slot's name to the shared
 * g_order, so that vector shows the real order of calls.
 */
#include "core/event.h"
#include "core/lua_ready.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_order;

template <evt::LuaReadySlot S> void record() {
    g_order.push_back(evt::luaReadySlotName(S));
}

TEST(LuaReady, SetUpsRunInTheFixedClassOrderWhateverTheFillOrder) {
    using S = evt::LuaReadySlot;
    // Filled backwards, with one slot left empty and one replaced.
    evt::setLuaReadySetup(S::Portal, &record<S::Portal>);
    evt::setLuaReadySetup(S::GravityRegion, &record<S::GravityRegion>);
    evt::setLuaReadySetup(S::ObjectManager, &record<S::ObjectManager>);
    evt::setLuaReadySetup(S::Object, &record<S::Object>);
    evt::setLuaReadySetup(S::GravityWell, &record<S::GravityWell>);
    evt::setLuaReadySetup(S::Geom, &record<S::Geom>);
    evt::setLuaReadySetup(S::Cannon, &record<S::Cannon>);
    evt::setLuaReadySetup(S::Bomb, &record<S::Bomb>);
    evt::setLuaReadySetup(S::Body, &record<S::Portal>);
    evt::setLuaReadySetup(S::Body, &record<S::Body>);
    EXPECT_EQ(evt::getLuaReadySetup(S::Joint), nullptr);

    evt::subscribeLuaReadySetups();
    evt::subscribeLuaReadySetups(); // once only
    g_order.clear();
    evt::publish("luaReady");
    // No "joint" appears because its slot is empty, and "body" comes first because the second
    // registration replaced the first. A double subscription would list the names twice.
    EXPECT_EQ(g_order, (std::vector<std::string>{"body", "bomb", "cannon", "geom", "gravity well", "object",
                                                 "object manager", "gravity region", "portal"}));
    // Registrations outlive the test, so they are cleared for whatever runs later in this process.
    for (int i = 0; i < static_cast<int>(S::Count); ++i) {
        evt::setLuaReadySetup(static_cast<S>(i), nullptr);
    }
}

} // namespace
