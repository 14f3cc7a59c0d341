#include "core/lua/safe_string.h"

#include "core/lua/library_wrap.h"
#include "core/lua/limits.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <lua.hpp>

namespace lbl {

namespace {

constexpr double kMaxPatternSteps = 1e8;
/// Steps of the matcher past which one call may take more than about a millisecond.
constexpr double kLookAfterSteps = 1e6;
constexpr int kMaxPatternNesting = 200;
constexpr double kMaxRepBytes = double(1u << 30);
/// Lua's own test for a pattern that find may search as plain text.
const char* const kSpecials = "^$*+?.([%-";

/// One past the single-character class at p, as Lua's matcher reads it; null when it is malformed (the
/// original function then raises its own error).
const char* classEnd(const char* p, const char* end) {
    if (p >= end)
        return nullptr;
    const char c = *p++;
    if (c == '%')
        return p < end ? p + 1 : nullptr;
    if (c == '[') {
        if (p < end && *p == '^')
            ++p;
        do { // the first character is in the set even when it is ']'
            if (p >= end)
                return nullptr;
            if (*p++ == '%' && p < end)
                ++p;
        } while (p < end && *p != ']');
        return p < end ? p + 1 : nullptr;
    }
    return p;
}

/// What of a pattern decides how long Lua's matcher can take.
struct Shape {
    int quantified = 0; ///< items with '*', '+' or '-': each may try every length of the subject
    int optional = 0;   ///< items with '?': each tries both ways
    int linear = 0;     ///< %b and back-references: each visit may walk the subject
    int captures = 0;   ///< '(' and ')': each is a level of the matcher's recursion
};

/// The shape of the pattern from p to end, read as Lua's matcher reads it (up to a malformed part).
Shape shapeOf(const char* p, const char* end) {
    Shape shape;
    while (p < end) {
        if (*p == '(' || *p == ')') {
            ++shape.captures;
            ++p;
            continue;
        }
        if (*p == '$' && p + 1 == end)
            break;
        if (*p == '%' && p + 1 < end) {
            if (p[1] == 'b') {
                ++shape.linear;
                p += 4;
                continue;
            }
            if (p[1] == 'f') {
                p = classEnd(p + 2, end);
                if (!p)
                    break;
                continue;
            }
            if (std::isdigit(static_cast<unsigned char>(p[1]))) {
                ++shape.linear;
                p += 2;
                continue;
            }
        }
        const char* ep = classEnd(p, end);
        if (!ep)
            break;
        if (ep < end && *ep == '?') {
            ++shape.optional;
            ++ep;
        } else if (ep < end && (*ep == '*' || *ep == '+' || *ep == '-')) {
            ++shape.quantified;
            ++ep;
        }
        p = ep;
    }
    return shape;
}

/// Raises "pattern too complex" unless matching the pattern (argument 2) over the subject (argument 1)
/// is bounded; answers whether the bound is high enough that the call may take more than about a
/// millisecond. `anchors`: a leading '^' anchors the match (find, match, gsub; not gmatch).
bool checkPattern(lua_State* state, bool anchors) {
    std::size_t subjectLength = 0;
    std::size_t patternLength = 0;
    luaL_checklstring(state, 1, &subjectLength);
    const char* pattern = luaL_checklstring(state, 2, &patternLength);
    // As Lua's matcher, which stops at the first zero byte of the pattern.
    const char* end = pattern + std::strlen(pattern);
    const bool anchored = anchors && *pattern == '^';
    const Shape shape = shapeOf(pattern + (anchored ? 1 : 0), end);
    const double n = double(subjectLength);
    double steps = anchored ? 1.0 : n + 1.0;
    steps *= double(patternLength) + 1.0 + n * shape.linear;
    for (int i = 0; i < shape.quantified && steps <= kMaxPatternSteps; ++i)
        steps *= n + 2.0;
    for (int i = 0; i < shape.optional && steps <= kMaxPatternSteps; ++i)
        steps *= 2.0;
    if (shape.quantified + shape.optional + shape.captures > kMaxPatternNesting || steps > kMaxPatternSteps)
        luaL_error(state, "pattern too complex for a subject of %d bytes", static_cast<int>(subjectLength));
    return steps > kLookAfterSteps;
}

/// The original function's answers; when `look`, the clock is looked at after it. A loop of such calls
/// runs a few instructions a call, so the hook alone would let dozens of them by between its looks.
int callAndLook(lua_State* state, bool look) {
    const int results = CallWrapped(state);
    if (look && !ChargeCall())
        return RaiseFault(state);
    return results;
}

/// gmatch's iterator (upvalue 1), looking at the clock after each match it looks for.
int lookingIterator(lua_State* state) {
    return callAndLook(state, true);
}

int safeRep(lua_State* state) {
    std::size_t length = 0;
    luaL_checklstring(state, 1, &length);
    const lua_Integer count = luaL_checkinteger(state, 2);
    if (length == 0 || count <= 0) {
        lua_pushliteral(state, "");
        return 1;
    }
    if (double(length) * double(count) > kMaxRepBytes)
        return luaL_error(state, "resulting string too large");
    return CallWrapped(state);
}

int safeFind(lua_State* state) {
    std::size_t subjectLength = 0;
    std::size_t patternLength = 0;
    const char* subject = luaL_checklstring(state, 1, &subjectLength);
    const char* pattern = luaL_checklstring(state, 2, &patternLength);
    lua_Integer init = luaL_optinteger(state, 3, 1);
    if (!lua_toboolean(state, 4) && std::strpbrk(pattern, kSpecials) != nullptr)
        return callAndLook(state, checkPattern(state, true));
    // Plain text, from init (negative counts from the end) as the standard find reads it.
    if (init < 0)
        init += static_cast<lua_Integer>(subjectLength) + 1;
    std::size_t from = init > 1 ? static_cast<std::size_t>(init - 1) : 0;
    if (from > subjectLength)
        from = subjectLength;
    const void* found = memmem(subject + from, subjectLength - from, pattern, patternLength);
    if (!found) {
        lua_pushnil(state);
        return 1;
    }
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(found) - subject);
    lua_pushinteger(state, static_cast<lua_Integer>(at + 1));
    lua_pushinteger(state, static_cast<lua_Integer>(at + patternLength));
    return 2;
}

int safeMatch(lua_State* state) {
    luaL_optinteger(state, 3, 1);
    return callAndLook(state, checkPattern(state, true));
}

int safeGmatch(lua_State* state) {
    const bool look = checkPattern(state, false);
    const int results = CallWrapped(state);
    if (look) {
        lua_pushcclosure(state, &lookingIterator, 1);
    }
    return results;
}

int safeGsub(lua_State* state) {
    const int replacement = lua_type(state, 3);
    luaL_argcheck(state,
                  replacement == LUA_TNUMBER || replacement == LUA_TSTRING || replacement == LUA_TFUNCTION ||
                      replacement == LUA_TTABLE,
                  3, "string/function/table expected");
    std::size_t subjectLength = 0;
    luaL_checklstring(state, 1, &subjectLength);
    const int most = luaL_optint(state, 4, int(subjectLength) + 1); // as the standard function reads it
    const bool look = checkPattern(state, true);
    if (replacement == LUA_TSTRING) {
        // The replacement text is walked byte by byte at every match, and what it adds (an empty capture
        // adds nothing) need not meet the memory cap before the walk has held the game for minutes: its
        // length is charged once for every match the subject allows, before the work.
        const std::uint64_t length = lua_objlen(state, 3);
        const std::uint64_t matches =
            std::uint64_t(std::clamp<std::int64_t>(most, 0, std::int64_t(subjectLength) + 1));
        if (!ChargeWork(length * matches))
            return RaiseFault(state);
    }
    // A native replacement is called once a match with no instruction between: each call is charged.
    ChargeNativeCalls(state, 3);
    return callAndLook(state, look);
}

} // namespace

void InstallSafeStrings(lua_State* state) {
    WrapLibrary(state, "string",
                {{"rep", &safeRep},
                 {"find", &safeFind},
                 {"match", &safeMatch},
                 {"gmatch", &safeGmatch},
                 {"gfind", &safeGmatch}, // the older name of gmatch, kept by the library
                 {"gsub", &safeGsub}});
}

} // namespace lbl
