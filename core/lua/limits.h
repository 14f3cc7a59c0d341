#pragma once
// What a script may take of the game while it runs: a budget of VM instructions and of processor time
// per budget scope, a cap on the bytes the Lua state holds, and a cap on the game's objects that scripts
// make through its bindings and that live outside the state. A script past any of them stops with a
// Lua error, and the fault stays set (every further script call fails at its first instruction) until
// the game clears it, so that one looping body cannot cost a budget per body per frame.
//
// A budget scope is the outermost ScriptScope, or the outermost PCall or LoadBuffer when no scope is
// open: the game opens one per script pass (a level load, a frame's body updates), so that all the calls
// and compiles of a pass share one budget. The time limit is the processor time of the thread running
// the scripts, never the wall clock: a machine loaded by other programs or a stopped process (SIGSTOP,
// Ctrl-Z, a debugger) stretches the wall clock and must not fail a level. It is looked at by the count
// hook (every 128 instructions), by native work's charges (once 128 units have been counted since the
// last look, and before every call ChargeCall counts), between the pieces of text the compiler is handed
// (256 bytes each), and when the scope closes, so that a pass past it faults however few its instructions.
// Between those looks, one instruction or charge can do much work (comparing strings of megabytes, a
// compiler pass over a long expression): an alarm on the thread's processor time fires when the scope's
// time is up, and from then the next instruction, charge or piece of compile faults. The instruction
// budget is what levels are measured against, and it is the same on every machine; the time limit is the
// backstop. The memory cap, and the cap on one block that bounds what one instruction can do (a table's
// rehash), hold only inside PCall and LoadBuffer, the protected calls, where the memory error Lua raises
// when an allocation is refused unwinds to the call; outside them native code pushes values unprotected
// and is never refused.
//
// Main thread only, like the rest of the layer.

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <lua.hpp>

namespace lbl {

struct ScriptLimits {
    std::uint64_t instructions; ///< VM instructions per budget scope
    std::size_t memory;         ///< bytes the state may hold while a script runs
    double seconds;             ///< processor seconds of the scripts' thread per budget scope
    std::size_t objects;        ///< the game's objects alive at once (ChargeObject)
    /// The largest block the state may ask for while a script runs. It bounds what one VM instruction
    /// can do: a table's rehash walks every key's chain, and keys a script makes to collide in the hash
    /// the rehash picks make that quadratic in the table's size, inside one instruction that neither the
    /// count hook nor the alarm can interrupt. No node vector above 2^14 nodes (40 bytes each), no string
    /// or array above this size; far above what any level takes (measured by the content tests).
    std::size_t block = kDefaultBlock;

    static constexpr std::size_t kDefaultBlock = std::size_t(1) << 20;
};

/// The limits the game runs with: far above what the shipped levels take (measured by the content
/// tests), low enough that a runaway script ends in a fraction of a second and a few tens of MB.
ScriptLimits DefaultScriptLimits();
/// The limits in force; tests lower them.
extern ScriptLimits g_scriptLimits;

enum class ScriptFault {
    None,
    Instructions, ///< went past its instruction budget
    Memory,       ///< an allocation would have taken the state past its memory cap
    Time,         ///< ran past its time limit
    Objects,      ///< would have made more of the game's objects than the cap
};

/// The fault of the last script that went past a limit, until ClearFault.
ScriptFault CurrentFault();
/// Lets scripts run again after a fault (the game does so when it ends or loads a level). Inside an
/// open budget scope, the rest of the scope starts a budget and a time limit of its own.
void ClearFault();
/// "the script went past its budget of N instructions" and the like.
const char* FaultMessage(ScriptFault fault);

/// A budget scope: every script call while the outermost one is open shares one budget.
class ScriptScope {
public:
    ScriptScope();
    ~ScriptScope();
    ScriptScope(const ScriptScope&) = delete;
    ScriptScope& operator=(const ScriptScope&) = delete;
};

/// lua_pcall under the limits. The outermost call reports a fault through the alert hook when the
/// error did not reach the handler (a memory error never does) and fails even when the script caught
/// the error itself and returned: then the results are replaced by the message, as for an error.
int PCall(lua_State* state, int nargs, int nresults, int handler);
/// luaL_loadbuffer under the memory cap and the time limit: a compile stopped at the time limit fails
/// with the fault's message (LUA_ERRRUN), whatever the text it had read so far would have made.
int LoadBuffer(lua_State* state, const char* data, std::size_t length, const char* chunkName);

/// The game's objects scripts make through its bindings that live outside the state, whose memory the
/// cap on the state does not see: level objects (the object manager charges them), and any other kind
/// a binding makes (a sound player would be charged alike). Each counts one from the charge until its
/// keeper frees it and refunds it. While a script runs (inside PCall or LoadBuffer) a charge past the
/// cap is refused: the fault is set, the script stops at its next instruction, and the keeper makes
/// nothing. Native code outside them is counted but never refused.
bool ChargeObject();
/// One charged object is gone.
void RefundObject();
/// Charged objects alive now.
std::size_t ObjectsInUse();

/// Work native code does for a script inside one C call, where no instruction runs for the count hook
/// to see: a library's loop over a table, its comparisons, the moves it makes. Counted as that many
/// instructions of the budget; the time limit is looked at as the hook looks at it, once a hook step's
/// worth has been counted since the last look (the first charge of a scope looks). False once the script
/// is past either: the fault is set and the caller stops before the work, raising it (RaiseFault).
/// Outside the protected calls nothing is counted, as for the hook.
bool ChargeWork(std::uint64_t instructions);
/// One call of a native function a library makes on a script's behalf (a sort's comparator, a gsub's
/// replacement): charged as an instruction, and the time limit looked at before every call, since each
/// may itself do much work.
bool ChargeCall();
/// Raises the current fault's message as the Lua error of a native function whose charge was refused.
int RaiseFault(lua_State* state);
/// Replaces the native function at the (absolute) index with one that charges each call as an
/// instruction before calling it with the same arguments and answering its results: for the functions a
/// library calls back many times within one C call (a sort's comparator, a gsub's replacement). A Lua
/// function stays as it is (the hook counts its instructions), as does anything that is not a function.
void ChargeNativeCalls(lua_State* state, int index);

/// The most a budget scope took, the most the state held and the most objects alive, since
/// ResetPeakUsage.
struct ScriptUsage {
    std::uint64_t instructions; ///< counted in steps of the count hook (128 instructions)
    std::size_t memory;
    std::size_t objects;
    std::size_t block; ///< the largest block a script asked for
};
ScriptUsage PeakUsage();
void ResetPeakUsage();
/// Bytes the state of this layer holds now.
std::size_t MemoryInUse();

namespace detail {
/// Set by the processor-time alarm, from its signal handler, once the budget scope has used its time.
extern volatile std::sig_atomic_t g_timeUp;
} // namespace detail

/// Whether the alarm has said the scope's time is up: one load, cheap enough for native work to read at
/// every step it counts, so that the step after the time is up faults (through its next ChargeWork).
inline bool TimeIsUp() {
    return detail::g_timeUp != 0;
}

namespace detail {
/// The two clocks the time limit reads: the wall clock, which bounds the other and is cheap to read,
/// and the processor time of the scripts' thread, which the limit measures. Tests put clocks of their
/// own in their place; a null member restores the real one.
struct LimitClocks {
    double (*wall)();
    double (*processor)();
};
void SetLimitClocks(LimitClocks clocks);
/// A new state of this layer starts: counters, fault and peaks from zero (the objects alive stay counted:
/// they are not the state's).
void ResetLimits();
/// Units charged through ChargeWork and ChargeCall inside the protected calls since the state started,
/// refused charges included: how tests tell that a function charges its work.
std::uint64_t ChargedUnits();
/// Installs the count hook on the state (part of Initialize).
void InstallLimitHook(lua_State* state);
/// Whether the allocator may grow a block from oldSize to newSize bytes; false records a memory fault.
bool MayGrow(std::size_t oldSize, std::size_t newSize);
/// The allocator changed a block from oldSize to newSize bytes (0: freed).
void Account(std::size_t oldSize, std::size_t newSize);
} // namespace detail

} // namespace lbl
