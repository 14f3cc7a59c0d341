#include "platform/ui/freed_memory.h"

#include "platform/ui/run_loop.h"

#include <malloc.h>

namespace platform::ui {

namespace {

const char g_key = 0; ///< the pending give-back's identity in the run loop

} // namespace

void FreedMemory::giveBackAfterThisPass() {
    RunLoop& loop = RunLoop::main();
    if (!loop.isMainThread()) {
        loop.postToMain(giveBackAfterThisPass);
        return;
    }
    if (loop.pendingPerforms(&g_key) == 0)
        loop.performAfter(0, giveBack, &g_key, "give back freed memory");
}

void FreedMemory::giveBack() {
    malloc_trim(0);
}

} // namespace platform::ui
