/*
 * Reads a device's mixing clock through an extension function looked up at run time, and polls
 * that reading to tell whether it advances.
 */
#include "support/device_clock.h"

#include <chrono>
#include <thread>

namespace test {

ALCint64SOFT deviceClock(ALCdevice* device) {
    const auto get =
        reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
    ALCint64SOFT nanoseconds = 0;
    if (get != nullptr)
        get(device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
    return nanoseconds;
}

bool deviceClockMoves(ALCdevice* device, double seconds) {
    const ALCint64SOFT start = deviceClock(device);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Without the extension function every reading is 0, so the loop runs to the limit and the
    // answer is false.
    while (deviceClock(device) == start) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace test
