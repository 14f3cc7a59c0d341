#include "platform/renderer_threads.h"

#include <cstdlib>
#include <string>
#include <thread>

namespace platform {

void chooseRendererThreads() {
    if (std::getenv("LP_NUM_THREADS") != nullptr)
        return;
    // The renderer's own choice is one thread per core: already few enough on a small machine.
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores <= kMostRendererThreads)
        return;
    setenv("LP_NUM_THREADS", std::to_string(kMostRendererThreads).c_str(), 0);
}

} // namespace platform
