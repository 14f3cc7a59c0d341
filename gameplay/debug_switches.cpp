/*
 * Lets a level flip debug drawing switches by name and puts the earlier settings back afterwards.
 * publishLevelSwitch saves a switch's value before the level's first change and then publishes;
 * restoreDebugSwitches publishes the saved values. Subscribers to the same event names drop a
 * saved value when someone else publishes, which s_levelPublishing tells apart.
 */
#include "gameplay/debug_switches.h"

#include "core/event.h"
#include "gameplay/zd2lua.h"
#include "services/render_manager.h"
#include "world/body.h"
#include "world/geom.h"
#include "world/gravity_region.h"
#include "world/gravity_well.h"
#include "world/joint.h"
#include "world/ragdoll.h"

#include <array>
#include <cstddef>

namespace zd2 {

namespace {

constexpr std::size_t kSwitches = 7;
constexpr std::array<const char*, kSwitches> kNames = {
    "showBodies", "showLockedBodies", "showJoints", "showGhostGeoms", "showForceFields", "showGravityRegions",
    "showGrid",
};

/// The switch of each name, in the order of kNames.
const std::array<evt::AutoSwitch*, kSwitches>& values() {
    static const std::array<evt::AutoSwitch*, kSwitches> all = {
        &g_render_bodies,     &g_mark_locked_bodies,     &g_render_joints,  &g_render_ghost_geoms,
        &g_show_force_fields, &g_render_gravity_regions, &g_show_gridlines,
    };
    return all;
}

struct Kept {
    bool changed = false; ///< by the level, since anyone else last set it
    bool own = false;     ///< the setting before the level changed it
};

// Indexed like kNames, values() and g_watch, so a switch needs the same position in each. Defined
// before g_watch, whose callbacks point into it.
std::array<Kept, kSwitches> s_kept;
bool s_levelPublishing = false;

int indexOf(const std::string& name) {
    for (std::size_t i = 0; i < kSwitches; ++i) {
        if (name == kNames[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Clearing the mark makes restoreDebugSwitches skip this switch, so the outside setting survives
// the level.
void onPublished(void* user, void*) {
    if (!s_levelPublishing) {
        static_cast<Kept*>(user)->changed = false;
    }
}

evt::AutoSubscriber watch(std::size_t i) {
    return evt::AutoSubscriber(kNames[i], evt::Callback::fromFunction(&onPublished, &s_kept[i]));
}

// Whoever else publishes a switch (the developer) sets it for good.
const std::array<evt::AutoSubscriber, kSwitches> g_watch = {watch(0), watch(1), watch(2), watch(3),
                                                            watch(4), watch(5), watch(6)};

} // namespace

bool isDebugSwitch(const std::string& name) {
    return indexOf(name) >= 0;
}

void publishLevelSwitch(const char* name, const char* text) {
    const int i = indexOf(name != nullptr ? name : "");
    if (i < 0) {
        return;
    }
    Kept& kept = s_kept[static_cast<std::size_t>(i)];
    // Only the first change saves: if the switch was on and the level sends "0", "1", "0", the
    // restore still publishes "1".
    if (!kept.changed) {
        kept.own = values()[static_cast<std::size_t>(i)]->getValue();
        kept.changed = true;
    }
    // Set around the publish so that onPublished, when called during it, keeps the mark made just
    // above.
    s_levelPublishing = true;
    publishEvent(name, text);
    s_levelPublishing = false;
}

void restoreDebugSwitches() {
    for (std::size_t i = 0; i < kSwitches; ++i) {
        if (s_kept[i].changed) {
            s_kept[i].changed = false;
            // Published without the level flag, so it counts as an outside setting. The payload is
            // a string literal behind the cast: subscribers must not write to it.
            evt::doPublish(kNames[i], const_cast<char*>(s_kept[i].own ? "1" : "0"));
        }
    }
}

} // namespace zd2
