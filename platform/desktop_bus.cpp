#include "platform/desktop_bus.h"

#include <SDL.h>

namespace platform {

void connectDesktopBus() {
    // Starting no part at all still sets up the bus; the video and audio starts later find it made.
    SDL_Init(0);
}

} // namespace platform
