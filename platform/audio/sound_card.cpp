/*
 * Tries the cheapest evidence first and stops at the first hit: device nodes, then a server named
 * by the environment, then a socket in the runtime directory.
 */
#include "platform/audio/sound_card.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace platform {

bool soundOutputAvailable() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Through ec a missing directory is a plain false, not an exception.
    if (fs::is_directory("/dev/snd", ec) && !fs::is_empty("/dev/snd", ec))
        return true;
    const char* server = std::getenv("PULSE_SERVER");
    if (server != nullptr && *server != '\0')
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0')
        return false;
    for (const char* socket : {"/pulse/native", "/pipewire-0"}) {
        if (fs::exists(std::string(runtime) + socket, ec))
            return true;
    }
    return false;
}

} // namespace platform
