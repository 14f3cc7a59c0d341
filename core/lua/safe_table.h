#pragma once
// table.insert, remove, sort, foreach and foreachi and the base library's unpack as the standard
// library has them, less the work that would hold the game inside one C call, where the count hook sees
// no instruction (see limits.h), or crash it:
//
//   - insert counts the elements it moves up as instructions of the budget, before it moves them: a
//     position far below the table's start (-2^31) would otherwise move billions of empty slots;
//   - remove counts the elements it moves down: the border of a table of a few dozen keys, where it
//     moves from, can be past a billion. Both then let the library's own function do the moves, called
//     in their place (an append, which moves nothing, is its two steps written out);
//   - sort counts each comparison it makes without a Lua comparator: crafted data can make its
//     quicksort compare about n^2 / 4 times, half an hour for a table the memory cap allows. A
//     comparison of two strings counts one more for every 32 bytes of the shorter, which `<` may walk
//     a byte at a time (a string of zero bytes), so a sort of long strings meets its budget and its
//     time limit within a comparison. It is the standard quicksort, step for step, with the comparison
//     made in place (no call per comparison);
//   - sort, foreach and foreachi count each call of a native function given as comparator or visitor,
//     and look at the time limit before it (each call may do much work, and no instruction runs
//     between them);
//   - unpack refuses a range longer than the stack takes before counting it in an int, which from 0 to
//     2^31 - 1 wraps and let the standard function write past the stack's end.
//
// A script past its budget stops with the fault's error. Ordinary calls answer as the standard
// functions, argument errors included.

struct lua_State;

namespace lbl {

/// Replaces the five functions of the state's table library and the global unpack.
void InstallSafeTables(lua_State* state);

} // namespace lbl
