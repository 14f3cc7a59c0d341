#include "gameplay/script_pass.h"

#include "core/event.h"

#include <array>
#include <string_view>

namespace zd2 {

int ScriptPass::s_depth = 0;
bool ScriptPass::s_flushing = false;
std::vector<ScriptPass::Pending> ScriptPass::s_pending;

namespace {

constexpr std::array<std::string_view, 6> kTeardownEvents = {
    "clearLevel", "loadLevel", "loadLevelFromPath", "loadLevelFromMemory", "stopSimulation", "shutdown",
};

} // namespace

ScriptPass::ScriptPass() {
    m_budget.emplace();
    ++s_depth;
}

ScriptPass::~ScriptPass() {
    // The pass's budget ends with it: what it held back runs on budgets of its own.
    m_budget.reset();
    if (--s_depth == 0) {
        flush();
    }
}

bool ScriptPass::isRunning() {
    return s_depth > 0;
}

bool ScriptPass::isTeardownEvent(const std::string& name) {
    for (std::string_view teardown : kTeardownEvents) {
        if (name == teardown) {
            return true;
        }
    }
    return false;
}

bool ScriptPass::deferIfNeeded(const std::string& name, const char* text) {
    if (!isRunning() || !isTeardownEvent(name)) {
        return false;
    }
    Pending pending;
    pending.name = name;
    pending.has_text = text != nullptr;
    if (text != nullptr) {
        pending.text = text;
    }
    s_pending.push_back(std::move(pending));
    return true;
}

std::size_t ScriptPass::pendingCount() {
    return s_pending.size();
}

void ScriptPass::flush() {
    // Each published event may run a new chunk (a level load) that holds back more events of its own.
    // Those wait for the end of a later pass (the next frame's): publishing them now, from inside this
    // publication, would nest one load in another without end for a level that loads itself.
    if (s_flushing) {
        return;
    }
    s_flushing = true;
    std::vector<Pending> due;
    due.swap(s_pending);
    for (Pending& next : due) {
        evt::doPublish(next.name, next.has_text ? next.text.data() : nullptr);
    }
    s_flushing = false;
}

} // namespace zd2
