#pragma once
// table.insert, sort, foreach and foreachi as the standard library has them, less the work that would
// hold the game inside one C call, where the count hook sees no instruction (see limits.h):
//
//   - insert counts the elements it moves up as instructions of the budget, before it moves them: a
//     position far below the table's start (-2^31) would otherwise move billions of empty slots;
//   - sort counts each comparison it makes without a Lua comparator: crafted data can make its
//     quicksort compare about n^2 / 4 times, half an hour for a table the memory cap allows;
//   - sort, foreach and foreachi count each call of a native function given as comparator or visitor,
//     and look at the time limit before it (each call may do much work, and no instruction runs
//     between them).
//
// A script past its budget stops with the fault's error. Ordinary calls answer as the standard
// functions, argument errors included.

struct lua_State;

namespace lbl {

/// Replaces the four functions of the state's table library (the originals stay as upvalues).
void InstallSafeTables(lua_State* state);

} // namespace lbl
