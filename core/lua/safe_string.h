#pragma once
// string.rep, find, match, gmatch and gsub as the standard library has them, less the calls that would
// hold the game inside one C call, where no instruction budget is counted, or overflow its stack:
//
//   - rep of an empty string or a count of 0 or less gives "" at once (Lua's own loop would go round
//     the count, however large); a result above 1 GB is refused;
//   - a plain find (the plain flag, or a pattern without special characters) searches in linear time;
//   - a pattern is matched only when its shape bounds the work: the steps Lua's backtracking matcher
//     may take over the subject (each '*', '+' or '-' item can try every length, each '?' both ways)
//     must stay under 10^8, and its nesting (quantified items and captures) under 200. Ordinary
//     patterns over the short strings of a level are far inside both; others fail with "pattern too
//     complex";
//   - a call whose pattern allows more than about a millisecond of matching looks at the time limit
//     after it (and gmatch's iterator after each match it looks for), since a loop of such calls runs
//     only a few instructions between them;
//   - gsub walks its replacement text at every match, and an escape naming an empty capture adds
//     nothing to the result, so the memory cap need not stop it: the replacement's length is charged
//     an instruction a byte for every match the subject allows, before the work;
//   - a native function given as gsub's replacement is charged an instruction a call (limits.h).
//
// Installed into the state's string table, which the methods of string values resolve in (through the
// sandbox's copy of it for level scripts, sandbox.h): they take the same functions.

struct lua_State;

namespace lbl {

/// Replaces the five functions of the state's string table (the originals stay as upvalues).
void InstallSafeStrings(lua_State* state);

} // namespace lbl
