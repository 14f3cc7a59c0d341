#include "services/ode_init.h"

#include <atomic>
#include <mutex>
#include <ode/ode.h>

namespace zd2 {

namespace {

std::once_flag g_ode_once;
std::atomic<bool> ode_initialized{false};

} // namespace

void initODEForCurrentThread() {
    // The main thread and the physics thread may start at the same moment; dInitODE2 must run once.
    std::call_once(g_ode_once, [] {
        dInitODE2(0);
        ode_initialized = true;
    });
    dAllocateODEDataForThread(dAllocateMaskAll);
}

bool odeInitialized() {
    return ode_initialized;
}

} // namespace zd2
