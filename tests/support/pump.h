#pragma once
// Waiting in real time for work that finishes on other threads (network answers, workers) and
// reports back through the main run loop.

#include "platform/ui/run_loop.h"

#include <chrono>
#include <functional>
#include <thread>

namespace test {

/// Main run-loop passes until `done` answers true or `seconds` of real time have gone by; false then.
inline bool pumpUntil(const std::function<bool()>& done, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        platform::ui::RunLoop::main().runPass();
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace test
