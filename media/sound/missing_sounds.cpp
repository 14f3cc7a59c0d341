/*
 * Logs missing sounds once each, using a bounded set of names.
 */
#include "media/sound/missing_sounds.h"

#include "core/debug.h"

#include <set>

namespace sound {

void logMissingSound(const std::string& path) {
    static std::set<std::string> logged;
    if (logged.size() >= kMaxLoggedMissingSounds) {
        return;
    }
    // Cut before the lookup, so paths alike in their first 256 bytes count as one.
    const std::string name = path.substr(0, kLoggedSoundNameBytes);
    if (logged.insert(name).second) {
        dbg::print("%s%s", "Cannot find sound file: ", name.c_str());
    }
}

} // namespace sound
