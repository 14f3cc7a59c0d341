#pragma once
// The string functions that could hold the game inside one C call, where no instruction runs for the
// count hook to see (limits.h), or overflow its stack, in forms that answer as the standard library's
// own but count their work:
//
//   - rep of an empty string or a count of 0 or less gives "" at once (Lua's own loop would go round
//     the count, however large); a result above 1 GB is refused;
//   - find, match, gmatch (and its older name gfind) and gsub are Lua 5.1's pattern matching step for
//     step, with each step of the matcher charged as an instruction as it runs, gsub's replacement text
//     charged at every match it makes and a native replacement a call each; the matcher's nesting is
//     bounded at 200 levels ("pattern too complex"), and find's plain search is linear
//     (pattern_matcher.h). They are plain C functions, not wrappers, so that their errors name the
//     script's line as the standard library's do.
//
// Installed into the state's string table, which the methods of string values resolve in (through the
// sandbox's copy of it for level scripts, sandbox.h): they take the same functions.

struct lua_State;

namespace lbl {

/// Replaces rep (the original stays as its upvalue), find, match, gmatch, gfind and gsub of the state's
/// string table; a name the table lacks stays absent.
void InstallSafeStrings(lua_State* state);

} // namespace lbl
