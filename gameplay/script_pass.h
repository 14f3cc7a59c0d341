#pragma once
// Teardown events published while a level chunk or a body "update" pass runs are held back until that
// pass is over. "clearLevel", "loadLevel", "loadLevelFromPath", "loadLevelFromMemory",
// "stopSimulation" and "shutdown" free the objects, the physics world or the Lua state that the running
// chunk or update is walking; published from inside it they take effect when the outermost pass ends,
// in the order they were published. Events held back while those are published (a level loaded that
// way asking for another load) wait for the end of the next outermost pass, so loads never nest.
// The outermost pass is also one budget scope of the script limits (core/lua/limits.h): all the
// script calls of a load or of a frame's body updates share one budget.
// Main thread only.

#include "core/lua/limits.h"

#include <optional>
#include <string>
#include <vector>

namespace zd2 {

class ScriptPass {
public:
    /// Marks a pass as running; passes nest. Leaving the outermost one publishes what was held back.
    ScriptPass();
    ~ScriptPass();
    ScriptPass(const ScriptPass&) = delete;
    ScriptPass& operator=(const ScriptPass&) = delete;

    /// Whether a pass is running.
    static bool isRunning();
    /// Whether the named event frees what a running pass walks.
    static bool isTeardownEvent(const std::string& name);
    /// Holds the publication back when a pass is running and the event is a teardown event: the text
    /// (null for none) is copied and published by name when the outermost pass ends. False when the
    /// caller should publish now.
    static bool deferIfNeeded(const std::string& name, const char* text);
    /// Events held back and not yet published.
    static std::size_t pendingCount();

private:
    struct Pending {
        std::string name;
        std::string text;
        bool has_text = false;
    };
    static void flush();

    std::optional<lbl::ScriptScope> m_budget;

    static int s_depth;
    static bool s_flushing; ///< publishing held-back events; what they hold back waits for a later pass
    static std::vector<Pending> s_pending;
};

} // namespace zd2
