/*
 * Keeps one function pointer per slot and calls the filled ones in index order when "luaReady" is
 * published. Slots are read at that moment, so filling them after subscribing still works.
 */
#include "core/lua_ready.h"

#include "core/event.h"

namespace evt {

namespace {

constexpr int kSlots = static_cast<int>(LuaReadySlot::Count);

std::array<LuaSetup, kSlots>& table() {
    // Built on first use and zeroed, so an unfilled slot reads as null.
    static std::array<LuaSetup, kSlots> setups{};
    return setups;
}

void onLuaReady(void*, void*) {
    runLuaReadySetups();
}

} // namespace

const char* luaReadySlotName(LuaReadySlot slot) {
    static constexpr const char* names[kSlots] = {"body",           "bomb",  "cannon", "geom",
                                                  "gravity well",   "joint", "object", "object manager",
                                                  "gravity region", "portal"};
    int i = static_cast<int>(slot);
    // Count itself is out of range and gives "unknown".
    return i >= 0 && i < kSlots ? names[i] : "unknown";
}

void setLuaReadySetup(LuaReadySlot slot, LuaSetup setup) {
    int i = static_cast<int>(slot);
    if (i >= 0 && i < kSlots) {
        table()[i] = setup;
    }
}

LuaSetup getLuaReadySetup(LuaReadySlot slot) {
    int i = static_cast<int>(slot);
    return i >= 0 && i < kSlots ? table()[i] : nullptr;
}

void runLuaReadySetups() {
    // Walks the table itself, not a copy: a set-up that fills a later slot gets it run in this
    // pass.
    for (LuaSetup setup : table()) {
        if (setup != nullptr) {
            setup();
        }
    }
}

void subscribeLuaReadySetups() {
    subscribe("luaReady", Callback::fromFunction(&onLuaReady, nullptr));
}

} // namespace evt
