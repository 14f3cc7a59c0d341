#pragma once
// string.find, match, gmatch (and its older name gfind) and gsub: Lua 5.1's pattern matching
// (lstrlib.c), its matcher step for step, so that every result, capture, count and error message is the
// standard library's, with the work one call does counted as it is done:
//
//   - each step of the matcher (each pattern item it tries at a place of the subject, each repetition
//     a repeated item walks) and each byte it walks (a set's bytes, to find its end and to match a
//     character against it, a %b balance, a back-reference compared) counts as an instruction of the
//     budget. The count is charged once 1,024 steps have gathered, and at once when the alarm has said
//     the time is up (it is read at every count), and the rest when the call ends: a pattern that
//     backtracks for minutes, or a set of megabytes tried at every place, stops at the budget or within
//     a step of the time limit, whatever its shape; nothing is refused before the work;
//   - the matcher nests a C call for each quantified item or capture it is inside; as in Lua 5.2, past
//     200 levels the call fails with "pattern too complex" rather than overflowing the C stack;
//   - gsub charges its replacement text's length at every match it makes (the text is walked at each,
//     and an escape naming an empty capture adds nothing to the result, so the memory cap need not stop
//     it), and a native function as replacement a call each, the clock looked at before it;
//   - find's plain search (the plain flag, or a pattern without special characters) is linear in the
//     subject, where Lua's own search can compare the pattern at every place.
//
// Plain C functions, registered as they are: their errors name the script's line, as the standard
// library's do. No C++ object with a destructor lives across a call that can raise.

struct lua_State;

namespace lbl {

int StringFind(lua_State* state);
int StringMatch(lua_State* state);
/// Answers the iterator, which charges the steps of each match it looks for.
int StringGmatch(lua_State* state);
int StringGsub(lua_State* state);

} // namespace lbl
