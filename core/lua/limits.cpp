#include "core/lua/limits.h"

#include "core/lua/library_wrap.h"
#include "core/lua/state.h"
#include "platform/clock.h"
#include "platform/processor_alarm.h"

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace lbl {

namespace detail {
volatile std::sig_atomic_t g_timeUp = 0;
} // namespace detail

namespace {

/// Instructions between two calls of the count hook: small enough that instructions doing much work
/// each (a comparison of two long strings) still meet the time check every fraction of a second.
constexpr int kHookStep = 128;
/// Bytes of a chunk's text the compiler is handed at a time: between two pieces the time limit is looked
/// at, and a piece is short enough that the compiler's slowest work on it (its code generator is
/// quadratic in a long chain of `or`) takes a few tens of milliseconds.
constexpr std::size_t kCompilePiece = 256;

ScriptFault s_fault = ScriptFault::None;
int s_scopes = 0;    ///< open budget scopes (ScriptScope and PCall)
int s_protected = 0; ///< protected calls running (PCall, LoadBuffer): the memory cap holds
std::uint64_t s_ticks = 0;
std::uint64_t s_charged = 0;  ///< units charged by native code since the state started (ChargedUnits)
std::uint64_t s_nextLook = 0; ///< s_ticks at which ChargeWork next looks at the clock
double s_started = 0.0;       ///< processor seconds of the scripts' thread when the budget scope opened
double s_wallOrigin = 0.0;    ///< steady-clock seconds since which the scope has used at most the wall time
std::size_t s_inUse = 0;
std::size_t s_objects = 0;
ScriptUsage s_peak{0, 0, 0, 0};

detail::LimitClocks s_clocks{&platform::steadySeconds, &platform::threadProcessorSeconds};

void countHook(lua_State* state, lua_Debug*);

/// The alarm's handler, on the scripts' thread in a signal handler: the next instruction runs the hook,
/// and the next charge or piece of compile reads the flag. Setting the hook is what Lua's own interpreter
/// does from its handler of an interrupt: it stores a few fields.
void onTimeUp() {
    detail::g_timeUp = 1;
    if (L && lua_gethook(L) == &countHook)
        lua_sethook(L, &countHook, LUA_MASKCOUNT, 1);
}

/// The budget's time starts: the processor time of the thread that runs the scripts (see the header).
/// The wall clock is read first, so that the wall time since then bounds the processor time since. The
/// looks at the clock come between instructions and charges; the alarm makes the limit hold however much
/// one of them does (comparing strings of megabytes, a compile). Clocks set by a test have no alarm.
void startClock() {
    detail::g_timeUp = 0;
    s_wallOrigin = s_clocks.wall();
    s_started = s_clocks.processor();
    if (s_clocks.processor == &platform::threadProcessorSeconds)
        platform::armProcessorAlarm(g_scriptLimits.seconds, &onTimeUp);
}

/// Whether the scope has used more than its processor time: the alarm has said so, or the clocks do.
/// The hook and the charges ask often (every 128 instructions or units), and the thread's processor clock
/// is a system call ten times the cost of the monotonic clock's vDSO read: a script looping for
/// milliseconds a frame would spend a fifth of its time reading it. The processor time never grows
/// faster than the wall clock, so while the wall time since s_wallOrigin is within the limit the
/// processor time is too; only past that is the processor clock read, and the origin moved on to where
/// the wall time bounds it again. A scope that waits (a stopped process, a busy machine) costs one more
/// read per wait, never a fault.
bool pastTimeLimit() {
    if (detail::g_timeUp)
        return true;
    const double wall = s_clocks.wall();
    if (wall - s_wallOrigin <= g_scriptLimits.seconds)
        return false;
    const double used = s_clocks.processor() - s_started;
    if (used > g_scriptLimits.seconds)
        return true;
    s_wallOrigin = wall - used;
    return false;
}

/// Every instruction raises the fault once it is set; until then the hook runs every kHookStep.
void setHookRate(lua_State* state) {
    if (state && lua_gethook(state) == &countHook)
        lua_sethook(state, &countHook, LUA_MASKCOUNT, s_fault == ScriptFault::None ? kHookStep : 1);
}

void countHook(lua_State* state, lua_Debug*) {
    if (s_protected == 0)
        return; // Lua run outside the layer's calls (a test's own lua_pcall) is not budgeted
    s_ticks += kHookStep;
    if (s_fault == ScriptFault::None) {
        if (s_ticks > g_scriptLimits.instructions)
            s_fault = ScriptFault::Instructions;
        else if (pastTimeLimit())
            s_fault = ScriptFault::Time;
        else
            return;
    }
    lua_sethook(state, &countHook, LUA_MASKCOUNT, 1);
    // Where the running function is (level 0 in a hook), not its caller as luaL_error would name.
    luaL_where(state, 0);
    lua_pushstring(state, FaultMessage(s_fault));
    lua_concat(state, 2);
    lua_error(state);
}

void openScope() {
    if (s_scopes++ == 0) {
        s_ticks = 0;
        s_nextLook = 0;
        startClock();
        setHookRate(L);
    }
}

/// The outermost scope ends: a pass whose few instructions went around one long native call was never
/// timed by the hook, so the clock is looked at here too, and a pass past the limit ends as any other.
void closeScope() {
    if (--s_scopes != 0)
        return;
    platform::disarmProcessorAlarm();
    s_peak.instructions = std::max(s_peak.instructions, s_ticks);
    if (s_fault == ScriptFault::None && pastTimeLimit()) {
        s_fault = ScriptFault::Time;
        setHookRate(L);
    }
}

/// Counts work done inside one C call; looks at the clock when `look` or once kHookStep units have
/// been counted since the last look, as the hook does between instructions.
bool charge(std::uint64_t instructions, bool look) {
    if (s_protected == 0)
        return true;
    s_charged += instructions;
    if (s_fault == ScriptFault::None) {
        s_ticks += instructions;
        if (s_ticks > g_scriptLimits.instructions) {
            s_fault = ScriptFault::Instructions;
        } else if (look || detail::g_timeUp || s_ticks >= s_nextLook) {
            s_nextLook = s_ticks + kHookStep;
            if (pastTimeLimit())
                s_fault = ScriptFault::Time;
        }
        if (s_fault == ScriptFault::None)
            return true;
    }
    setHookRate(L); // should the script catch the error, its next instruction raises the fault again
    return false;
}

} // namespace

ScriptLimits DefaultScriptLimits() {
    return {20'000'000, std::size_t(32) << 20, 5.0, 20'000, ScriptLimits::kDefaultBlock};
}

ScriptLimits g_scriptLimits = DefaultScriptLimits();

ScriptFault CurrentFault() {
    return s_fault;
}

void ClearFault() {
    s_fault = ScriptFault::None;
    if (s_scopes > 0) {
        // Cleared inside an open pass (a level's load ends in a fault, and the pass that loads it goes
        // on): what is left of the pass starts a budget of its own. Else the alarm's flag, or the clock
        // that passed the limit, would fault again when the pass closes, and the fault would outlive
        // the level into whatever ran next.
        s_peak.instructions = std::max(s_peak.instructions, s_ticks);
        s_ticks = 0;
        s_nextLook = 0;
        startClock();
    } else {
        detail::g_timeUp = 0;
    }
    setHookRate(L);
}

const char* FaultMessage(ScriptFault fault) {
    static char text[160];
    switch (fault) {
    case ScriptFault::None:
        return "no fault";
    case ScriptFault::Instructions:
        std::snprintf(text, sizeof text, "the script went past its budget of %llu instructions",
                      static_cast<unsigned long long>(g_scriptLimits.instructions));
        return text;
    case ScriptFault::Memory:
        std::snprintf(text, sizeof text,
                      "the script went past its memory cap of %zu KB (at most %zu KB in one block)",
                      g_scriptLimits.memory >> 10, g_scriptLimits.block >> 10);
        return text;
    case ScriptFault::Time:
        std::snprintf(text, sizeof text, "the script ran for more than %g seconds", g_scriptLimits.seconds);
        return text;
    case ScriptFault::Objects:
        std::snprintf(text, sizeof text, "the script went past its cap of %zu objects",
                      g_scriptLimits.objects);
        return text;
    }
    return "";
}

ScriptScope::ScriptScope() {
    openScope();
}

ScriptScope::~ScriptScope() {
    closeScope();
}

int PCall(lua_State* state, int nargs, int nresults, int handler) {
    const bool outermost = s_protected == 0;
    const int base = lua_gettop(state) - nargs; // the function's slot
    openScope();
    ++s_protected;
    int status = lua_pcall(state, nargs, nresults, handler);
    --s_protected;
    closeScope();
    if (!outermost || s_fault == ScriptFault::None)
        return status;
    if (status == 0) {
        // The script caught the fault's error and returned (a tail call of pcall does): it still ends.
        lua_settop(state, base - 1);
        lua_pushstring(state, FaultMessage(s_fault));
        status = LUA_ERRRUN;
        Alert(FaultMessage(s_fault));
    } else if (status == LUA_ERRMEM) {
        Alert(FaultMessage(s_fault)); // memory errors skip the handler
    }
    return status;
}

namespace {

/// A chunk's text as the compiler reads it: a piece at a time, none once the pass is past its time.
struct CompileText {
    const char* data;
    std::size_t left;
    bool stopped;
};

const char* nextPiece(lua_State*, void* data, std::size_t* size) {
    auto* text = static_cast<CompileText*>(data);
    if (text->left > 0 && !text->stopped && (s_fault == ScriptFault::Time || pastTimeLimit())) {
        s_fault = ScriptFault::Time;
        text->stopped = true;
    }
    if (text->stopped || text->left == 0) {
        *size = 0;
        return nullptr;
    }
    *size = std::min(text->left, kCompilePiece);
    const char* piece = text->data;
    text->data += *size;
    text->left -= *size;
    return piece;
}

} // namespace

int LoadBuffer(lua_State* state, const char* data, std::size_t length, const char* chunkName) {
    // A compile is timed as a script is: in the pass that asked for it, or in a scope of its own.
    openScope();
    ++s_protected;
    CompileText text{data, length, false};
    int status = lua_load(state, &nextPiece, &text, chunkName);
    --s_protected;
    if (text.stopped) {
        // What the compiler made of the text it was given is neither the chunk nor its fault.
        lua_pop(state, 1);
        lua_pushstring(state, FaultMessage(ScriptFault::Time));
        status = LUA_ERRRUN;
        setHookRate(L);
    }
    closeScope();
    return status;
}

bool ChargeObject() {
    if (s_protected > 0 && s_objects >= g_scriptLimits.objects) {
        if (s_fault == ScriptFault::None)
            s_fault = ScriptFault::Objects;
        setHookRate(L); // the next instruction raises the fault
        return false;
    }
    ++s_objects;
    s_peak.objects = std::max(s_peak.objects, s_objects);
    return true;
}

void RefundObject() {
    if (s_objects > 0)
        --s_objects;
}

std::size_t ObjectsInUse() {
    return s_objects;
}

bool ChargeWork(std::uint64_t instructions) {
    return charge(instructions, false);
}

bool ChargeCall() {
    return charge(1, true);
}

int RaiseFault(lua_State* state) {
    return luaL_error(state, "%s", FaultMessage(s_fault));
}

namespace {

/// The function of upvalue 1, called with every argument after a charge of one instruction.
int chargedCall(lua_State* state) {
    if (!ChargeCall())
        return RaiseFault(state);
    return CallWrapped(state);
}

} // namespace

void ChargeNativeCalls(lua_State* state, int index) {
    if (!lua_iscfunction(state, index))
        return;
    lua_pushvalue(state, index);
    lua_pushcclosure(state, &chargedCall, 1);
    lua_replace(state, index);
}

ScriptUsage PeakUsage() {
    return s_peak;
}

void ResetPeakUsage() {
    s_peak = {0, s_inUse, s_objects, 0};
}

std::size_t MemoryInUse() {
    return s_inUse;
}

namespace detail {

void ResetLimits() {
    s_fault = ScriptFault::None;
    detail::g_timeUp = 0;
    s_charged = 0;
    s_ticks = 0;
    s_inUse = 0;
    s_peak = {0, 0, s_objects, 0};
}

std::uint64_t ChargedUnits() {
    return s_charged;
}

void SetLimitClocks(LimitClocks clocks) {
    s_clocks.wall = clocks.wall ? clocks.wall : &platform::steadySeconds;
    s_clocks.processor = clocks.processor ? clocks.processor : &platform::threadProcessorSeconds;
}

void InstallLimitHook(lua_State* state) {
    lua_sethook(state, &countHook, LUA_MASKCOUNT, kHookStep);
}

bool MayGrow(std::size_t oldSize, std::size_t newSize) {
    if (s_protected == 0 || newSize <= oldSize)
        return true;
    s_peak.block = std::max(s_peak.block, newSize);
    if (newSize <= g_scriptLimits.block && s_inUse - oldSize + newSize <= g_scriptLimits.memory)
        return true;
    s_fault = ScriptFault::Memory;
    return false;
}

void Account(std::size_t oldSize, std::size_t newSize) {
    s_inUse = s_inUse - oldSize + newSize;
    s_peak.memory = std::max(s_peak.memory, s_inUse);
}

} // namespace detail

} // namespace lbl
