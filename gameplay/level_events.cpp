#include "gameplay/level_events.h"

#include "core/debug.h"
#include "gameplay/debug_switches.h"
#include "gameplay/level_sounds.h"
#include "gameplay/zd2lua.h"

#include <array>
#include <string_view>

namespace zd2 {

namespace {

/// Besides the sound-effect requests (see level_sounds.h) and the debug display switches (see
/// debug_switches.h).
constexpr std::array<std::string_view, 4> kLevelEvents = {
    "vibrate",
    // The camera and the crosshair, published by nothing in the game but for scripts.
    "cameraZoomIn", "cameraZoomOut", "resetCrosshair",
};

} // namespace

bool levelMayPublish(const std::string& name) {
    if (isLevelSoundRequest(name.c_str()) || isDebugSwitch(name)) {
        return true;
    }
    for (std::string_view allowed : kLevelEvents) {
        if (name == allowed) {
            return true;
        }
    }
    return false;
}

/// What a warning shows of a name or path a level handed over: a level may hand over megabytes, and the
/// log line would copy them all.
constexpr int kLoggedLength = 256;

bool publishLevelEvent(const char* name, const char* text) {
    const std::string event = name != nullptr ? name : "";
    bool published = false;
    if (!levelMayPublish(event)) {
        dbg::print("Warning: a level may not publish \"%.*s\"; not published\n", kLoggedLength,
                   event.c_str());
    } else if (isLevelSoundRequest(event.c_str())) {
        published = publishLevelSoundRequest(event.c_str(), text);
        if (!published) {
            dbg::print("Warning: \"%s\" of \"%.*s\" refused: no sound file of the game's data, or the level "
                       "holds %zu sounds already\n",
                       event.c_str(), kLoggedLength, text != nullptr ? text : "", kMaxLevelSounds);
        }
    } else if (isDebugSwitch(event)) {
        publishLevelSwitch(event.c_str(), text);
        published = true;
    } else {
        publishEvent(event.c_str(), text);
        published = true;
    }
    return published;
}

} // namespace zd2
