// Lua 5.1's pattern matching, from its lstrlib.c (5.1.5), with the matcher's steps charged and its
// nesting bounded (pattern_matcher.h). Names follow Lua's, so that each function can be read beside its
// original.
//
// Copyright (C) 1994-2012 Lua.org, PUC-Rio.
//
// Permission is hereby granted, free of charge, to any person obtaining a copy of this software and
// associated documentation files (the "Software"), to deal in the Software without restriction,
// including without limitation the rights to use, copy, modify, merge, publish, distribute, sublicense,
// and/or sell copies of the Software, and to permit persons to whom the Software is furnished to do so,
// subject to the following conditions:
//
// The above copyright notice and this permission notice shall be included in all copies or substantial
// portions of the Software.
//
// THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT
// LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN
// NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY,
// WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE
// SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.

#include "core/lua/pattern_matcher.h"

#include "core/lua/limits.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctype.h> // the C library's character tables, __ctype_b_loc and __ctype_tolower_loc
#include <lua.hpp>

namespace lbl {

namespace {

constexpr std::ptrdiff_t kCapUnfinished = -1;
constexpr std::ptrdiff_t kCapPosition = -2;
constexpr char kEscape = '%';
/// Lua's test for a pattern that find may search as plain text.
const char* const kSpecials = "^$*+?.([%-";
/// Nested calls of match() one match may make, as Lua 5.2 allows (its MAXCCALLS).
constexpr int kMaxMatchDepth = 200;
/// Steps counted between two charges: few enough that the time limit is looked at every few
/// microseconds of matching, many enough that the charge costs nothing beside the steps.
constexpr std::int64_t kStepsPerCharge = 1024;

inline int uchar(char c) {
    return static_cast<unsigned char>(c);
}

struct MatchState {
    const char* src_init; ///< start of the subject
    const char* src_end;  ///< its end (the '\0' Lua keeps after every string)
    lua_State* L;
    int level;                     ///< captures open or closed so far
    int depthLeft;                 ///< nested calls of match() left before "pattern too complex"
    std::int64_t stepsLeft;        ///< steps to count before the next charge
    const unsigned short* classes; ///< the C library's class of each character, for the thread's locale
    const std::int32_t* lower;     ///< and each character's lower case
    struct {
        const char* init;
        std::ptrdiff_t len; ///< its length, or kCapUnfinished, kCapPosition
    } capture[LUA_MAXCAPTURES];
};

/// The tables the C library's isalpha, tolower and the others read for the thread's locale (its own inline
/// forms read them so): a class test is one load instead of a call into the library for every character.
/// Read again after a replacement function, which could set another locale.
void readCharacterTables(MatchState* ms) {
    ms->classes = *__ctype_b_loc();
    ms->lower = *__ctype_tolower_loc();
}

void startState(MatchState* ms, lua_State* L, const char* s, std::size_t length) {
    readCharacterTables(ms);
    ms->src_init = s;
    ms->src_end = s + length;
    ms->L = L;
    ms->level = 0;
    ms->depthLeft = kMaxMatchDepth;
    ms->stepsLeft = kStepsPerCharge;
}

/// Charges the steps counted since the last charge; raises the fault when the budget or the time is past.
[[gnu::noinline]] void chargeSteps(MatchState* ms) {
    const std::uint64_t counted = std::uint64_t(kStepsPerCharge - ms->stepsLeft);
    ms->stepsLeft = kStepsPerCharge;
    if (!ChargeWork(counted))
        RaiseFault(ms->L);
}

/// The alarm's flag is read at every count: once the time is up, the next step faults, however few the
/// steps counted since the last charge.
inline void countSteps(MatchState* ms, std::int64_t steps) {
    ms->stepsLeft -= steps;
    if (ms->stepsLeft <= 0 || TimeIsUp())
        chargeSteps(ms);
}

/// At the end of a call: what was counted since the last charge.
inline void chargeRest(MatchState* ms) {
    if (ms->stepsLeft != kStepsPerCharge)
        chargeSteps(ms);
}

/// Lua 5.1 reads a negative position from the end of the subject.
std::ptrdiff_t posrelat(std::ptrdiff_t pos, std::size_t len) {
    if (pos < 0)
        pos += std::ptrdiff_t(len) + 1;
    return pos >= 0 ? pos : 0;
}

int check_capture(MatchState* ms, int l) {
    l -= '1';
    if (l < 0 || l >= ms->level || ms->capture[l].len == kCapUnfinished)
        return luaL_error(ms->L, "invalid capture index");
    return l;
}

int capture_to_close(MatchState* ms) {
    int level = ms->level;
    for (level--; level >= 0; level--)
        if (ms->capture[level].len == kCapUnfinished)
            return level;
    return luaL_error(ms->L, "invalid pattern capture");
}

/// Counts the bytes of a set it walks to find the set's end.
const char* classend(MatchState* ms, const char* p) {
    switch (*p++) {
    case kEscape:
        if (*p == '\0')
            luaL_error(ms->L, "malformed pattern (ends with " LUA_QL("%%") ")");
        return p + 1;
    case '[':
        if (*p == '^')
            p++;
        {
            const char* const from = p;
            do { // look for a ']'
                if (*p == '\0')
                    luaL_error(ms->L, "malformed pattern (missing " LUA_QL("]") ")");
                if (*(p++) == kEscape && *p != '\0')
                    p++; // skip escapes (e.g. '%]')
            } while (*p != ']');
            countSteps(ms, p - from);
        }
        return p + 1;
    default:
        return p;
    }
}

/// c and cl are characters as unsigned chars, inside the tables' range.
int match_class(const MatchState* ms, int c, int cl) {
    int res;
    switch (ms->lower[cl]) {
    case 'a':
        res = ms->classes[c] & _ISalpha;
        break;
    case 'c':
        res = ms->classes[c] & _IScntrl;
        break;
    case 'd':
        res = ms->classes[c] & _ISdigit;
        break;
    case 'l':
        res = ms->classes[c] & _ISlower;
        break;
    case 'p':
        res = ms->classes[c] & _ISpunct;
        break;
    case 's':
        res = ms->classes[c] & _ISspace;
        break;
    case 'u':
        res = ms->classes[c] & _ISupper;
        break;
    case 'w':
        res = ms->classes[c] & _ISalnum;
        break;
    case 'x':
        res = ms->classes[c] & _ISxdigit;
        break;
    case 'z':
        res = (c == 0);
        break;
    default:
        return cl == c;
    }
    return (ms->classes[cl] & _ISlower) ? res : !res;
}

/// Counts the bytes of the set it walks.
int matchbracketclass(MatchState* ms, int c, const char* p, const char* ec) {
    const char* const from = p;
    int sig = 1;
    int res = -1;
    if (*(p + 1) == '^') {
        sig = 0;
        p++; // skip the '^'
    }
    while (++p < ec) {
        if (*p == kEscape) {
            p++;
            if (match_class(ms, c, uchar(*p))) {
                res = sig;
                break;
            }
        } else if (*(p + 1) == '-' && p + 2 < ec) {
            p += 2;
            if (uchar(*(p - 2)) <= c && c <= uchar(*p)) {
                res = sig;
                break;
            }
        } else if (uchar(*p) == c) {
            res = sig;
            break;
        }
    }
    countSteps(ms, p - from);
    return res >= 0 ? res : !sig;
}

int singlematch(MatchState* ms, int c, const char* p, const char* ep) {
    switch (*p) {
    case '.':
        return 1; // matches any char
    case kEscape:
        return match_class(ms, c, uchar(*(p + 1)));
    case '[':
        return matchbracketclass(ms, c, p, ep - 1);
    default:
        return uchar(*p) == c;
    }
}

const char* match(MatchState* ms, const char* s, const char* p);

/// Counts the bytes it walks.
const char* matchbalance(MatchState* ms, const char* s, const char* p) {
    if (*p == 0 || *(p + 1) == 0)
        luaL_error(ms->L, "unbalanced pattern");
    if (*s != *p)
        return nullptr;
    const int b = *p;
    const int e = *(p + 1);
    int cont = 1;
    const char* const from = s;
    const char* res = nullptr;
    while (++s < ms->src_end) {
        if (*s == e) {
            if (--cont == 0) {
                res = s + 1;
                break;
            }
        } else if (*s == b) {
            cont++;
        }
    }
    countSteps(ms, s - from);
    return res; // null: the string ends out of balance
}

/// Counts each repetition as it finds it (a set's bytes too, in singlematch); each try after them is a
/// step of match().
const char* max_expand(MatchState* ms, const char* s, const char* p, const char* ep) {
    std::ptrdiff_t i = 0; // counts maximum expand for item
    while ((s + i) < ms->src_end && singlematch(ms, uchar(*(s + i)), p, ep)) {
        i++;
        countSteps(ms, 1);
    }
    // keeps trying to match with the maximum repetitions
    while (i >= 0) {
        const char* res = match(ms, (s + i), ep + 1);
        if (res)
            return res;
        i--; // else didn't match; reduce 1 repetition to try again
    }
    return nullptr;
}

const char* min_expand(MatchState* ms, const char* s, const char* p, const char* ep) {
    for (;;) {
        const char* res = match(ms, s, ep + 1);
        if (res != nullptr)
            return res;
        else if (s < ms->src_end && singlematch(ms, uchar(*s), p, ep))
            s++; // try with one more repetition
        else
            return nullptr;
    }
}

const char* start_capture(MatchState* ms, const char* s, const char* p, std::ptrdiff_t what) {
    const int level = ms->level;
    if (level >= LUA_MAXCAPTURES)
        luaL_error(ms->L, "too many captures");
    ms->capture[level].init = s;
    ms->capture[level].len = what;
    ms->level = level + 1;
    const char* res = match(ms, s, p);
    if (res == nullptr) // match failed?
        ms->level--;    // undo capture
    return res;
}

const char* end_capture(MatchState* ms, const char* s, const char* p) {
    const int l = capture_to_close(ms);
    ms->capture[l].len = s - ms->capture[l].init; // close capture
    const char* res = match(ms, s, p);
    if (res == nullptr)
        ms->capture[l].len = kCapUnfinished; // match failed: undo capture
    return res;
}

/// Counts the bytes it compares.
const char* match_capture(MatchState* ms, const char* s, int l) {
    l = check_capture(ms, l);
    const std::size_t len = std::size_t(ms->capture[l].len);
    if (std::size_t(ms->src_end - s) >= len) {
        countSteps(ms, std::int64_t(len));
        if (std::memcmp(ms->capture[l].init, s, len) == 0)
            return s + len;
    }
    return nullptr;
}

/// Lua 5.1's match, with each item it tries counted as a step and its nesting bounded as Lua 5.2 bounds
/// it: every way out goes through the end, where the level is given back.
const char* match(MatchState* ms, const char* s, const char* p) {
    if (ms->depthLeft-- == 0)
        luaL_error(ms->L, "pattern too complex");
init: // using goto's to optimize tail recursion
    countSteps(ms, 1);
    switch (*p) {
    case '(':
        // start capture; "()" is a position capture
        if (*(p + 1) == ')')
            s = start_capture(ms, s, p + 2, kCapPosition);
        else
            s = start_capture(ms, s, p + 1, kCapUnfinished);
        break;
    case ')': // end capture
        s = end_capture(ms, s, p + 1);
        break;
    case kEscape:
        switch (*(p + 1)) {
        case 'b': // balanced string?
            s = matchbalance(ms, s, p + 2);
            if (s == nullptr)
                break;
            p += 4;
            goto init; // else return match(ms, s, p+4);
        case 'f': {
            // frontier
            p += 2;
            if (*p != '[')
                luaL_error(ms->L, "missing " LUA_QL("[") " after " LUA_QL("%%f") " in pattern");
            const char* ep = classend(ms, p); // points to what is next
            const char previous = (s == ms->src_init) ? '\0' : *(s - 1);
            if (matchbracketclass(ms, uchar(previous), p, ep - 1) ||
                !matchbracketclass(ms, uchar(*s), p, ep - 1)) {
                s = nullptr;
                break;
            }
            p = ep;
            goto init; // else return match(ms, s, ep);
        }
        default:
            if (ms->classes[uchar(*(p + 1))] & _ISdigit) { // capture results (%0-%9)?
                s = match_capture(ms, s, uchar(*(p + 1)));
                if (s == nullptr)
                    break;
                p += 2;
                goto init; // else return match(ms, s, p+2)
            }
            goto dflt; // case default
        }
        break;
    case '\0': // end of pattern: match succeeded
        break;
    case '$':
        // the '$' as the last char in pattern: the end of the subject
        if (*(p + 1) == '\0') {
            if (s != ms->src_end)
                s = nullptr;
            break;
        }
        goto dflt;
    default:
    dflt:
        // a pattern item: a single-character class and its optional suffix
        {
            const char* ep = classend(ms, p); // points to what is next
            const int m = s < ms->src_end && singlematch(ms, uchar(*s), p, ep);
            switch (*ep) {
            case '?': { // optional
                const char* res;
                if (m && ((res = match(ms, s + 1, ep + 1)) != nullptr)) {
                    s = res;
                    break;
                }
                p = ep + 1;
                goto init; // else return match(ms, s, ep+1);
            }
            case '*': // 0 or more repetitions
                s = max_expand(ms, s, p, ep);
                break;
            case '+': // 1 or more repetitions
                s = m ? max_expand(ms, s + 1, p, ep) : nullptr;
                break;
            case '-': // 0 or more repetitions (minimum)
                s = min_expand(ms, s, p, ep);
                break;
            default:
                if (!m) {
                    s = nullptr;
                    break;
                }
                s++;
                p = ep;
                goto init; // else return match(ms, s+1, ep);
            }
        }
    }
    ms->depthLeft++;
    return s;
}

void push_onecapture(MatchState* ms, int i, const char* s, const char* e) {
    if (i >= ms->level) {
        // no captures (ms->level == 0 too): the whole match
        if (i == 0)
            lua_pushlstring(ms->L, s, std::size_t(e - s)); // add whole match
        else
            luaL_error(ms->L, "invalid capture index");
    } else {
        const std::ptrdiff_t l = ms->capture[i].len;
        if (l == kCapUnfinished)
            luaL_error(ms->L, "unfinished capture");
        if (l == kCapPosition)
            lua_pushinteger(ms->L, ms->capture[i].init - ms->src_init + 1);
        else
            lua_pushlstring(ms->L, ms->capture[i].init, std::size_t(l));
    }
}

int push_captures(MatchState* ms, const char* s, const char* e) {
    const int nlevels = (ms->level == 0 && s) ? 1 : ms->level;
    luaL_checkstack(ms->L, nlevels, "too many captures");
    for (int i = 0; i < nlevels; i++)
        push_onecapture(ms, i, s, e);
    return nlevels; // number of strings pushed
}

int str_find_aux(lua_State* L, bool find) {
    std::size_t l1 = 0;
    std::size_t l2 = 0;
    const char* s = luaL_checklstring(L, 1, &l1);
    const char* p = luaL_checklstring(L, 2, &l2);
    std::ptrdiff_t init = posrelat(luaL_optinteger(L, 3, 1), l1) - 1;
    if (init < 0)
        init = 0;
    else if (std::size_t(init) > l1)
        init = std::ptrdiff_t(l1);
    if (find && (lua_toboolean(L, 4) ||                    // explicit request?
                 std::strpbrk(p, kSpecials) == nullptr)) { // or no special characters?
        // A plain search, linear in the subject where Lua's lmemfind compares the pattern at every place
        // its first byte occurs; the same answer.
        const void* found = memmem(s + init, l1 - std::size_t(init), p, l2);
        if (found) {
            const std::ptrdiff_t at = static_cast<const char*>(found) - s;
            lua_pushinteger(L, at + 1);
            lua_pushinteger(L, at + std::ptrdiff_t(l2));
            return 2;
        }
    } else {
        MatchState ms;
        const bool anchor = (*p == '^');
        if (anchor)
            p++;
        const char* s1 = s + init;
        startState(&ms, L, s, l1);
        do {
            ms.level = 0;
            const char* res = match(&ms, s1, p);
            if (res != nullptr) {
                chargeRest(&ms);
                if (find) {
                    lua_pushinteger(L, s1 - s + 1); // start
                    lua_pushinteger(L, res - s);    // end
                    return push_captures(&ms, nullptr, nullptr) + 2;
                }
                return push_captures(&ms, s1, res);
            }
        } while (s1++ < ms.src_end && !anchor);
        chargeRest(&ms);
    }
    lua_pushnil(L); // not found
    return 1;
}

int gmatch_aux(lua_State* L) {
    MatchState ms;
    std::size_t ls = 0;
    const char* s = lua_tolstring(L, lua_upvalueindex(1), &ls);
    const char* p = lua_tostring(L, lua_upvalueindex(2));
    startState(&ms, L, s, ls);
    for (const char* src = s + std::size_t(lua_tointeger(L, lua_upvalueindex(3))); src <= ms.src_end; src++) {
        ms.level = 0;
        const char* e = match(&ms, src, p);
        if (e != nullptr) {
            lua_Integer newstart = e - s;
            if (e == src)
                newstart++; // empty match? go at least one position
            lua_pushinteger(L, newstart);
            lua_replace(L, lua_upvalueindex(3));
            chargeRest(&ms);
            return push_captures(&ms, src, e);
        }
    }
    chargeRest(&ms);
    return 0; // not found
}

/// The replacement text is walked at every match, and what an escape adds may be nothing (an empty
/// capture): its length is charged each time.
void add_s(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
    std::size_t l = 0;
    const char* news = lua_tolstring(ms->L, 3, &l);
    countSteps(ms, std::int64_t(l));
    for (std::size_t i = 0; i < l; i++) {
        if (news[i] != kEscape) {
            luaL_addchar(b, news[i]);
        } else {
            i++; // skip ESC
            if (!(ms->classes[uchar(news[i])] & _ISdigit)) {
                luaL_addchar(b, news[i]);
            } else if (news[i] == '0') {
                luaL_addlstring(b, s, std::size_t(e - s));
            } else {
                push_onecapture(ms, news[i] - '1', s, e);
                luaL_addvalue(b); // add capture to accumulated result
            }
        }
    }
}

void add_value(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
    lua_State* L = ms->L;
    switch (lua_type(L, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
        add_s(ms, b, s, e);
        return;
    case LUA_TFUNCTION: {
        // A native function runs no instruction for the hook to count: each call is charged, the clock
        // looked at before it.
        if (lua_iscfunction(L, 3) && !ChargeCall())
            RaiseFault(L);
        lua_pushvalue(L, 3);
        const int n = push_captures(ms, s, e);
        lua_call(L, n, 1);
        readCharacterTables(ms);
        break;
    }
    case LUA_TTABLE:
        push_onecapture(ms, 0, s, e);
        lua_gettable(L, 3); // may call a metamethod
        readCharacterTables(ms);
        break;
    }
    if (!lua_toboolean(L, -1)) { // nil or false?
        lua_pop(L, 1);
        lua_pushlstring(L, s, std::size_t(e - s)); // keep original text
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(b); // add result to accumulator
}

int str_gsub(lua_State* L) {
    std::size_t srcl = 0;
    const char* src = luaL_checklstring(L, 1, &srcl);
    const char* p = luaL_checkstring(L, 2);
    const int tr = lua_type(L, 3);
    const int max_s = luaL_optint(L, 4, lua_Integer(srcl) + 1);
    const bool anchor = (*p == '^');
    if (anchor)
        p++;
    int n = 0;
    MatchState ms;
    luaL_Buffer b;
    luaL_argcheck(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                  "string/function/table expected");
    luaL_buffinit(L, &b);
    startState(&ms, L, src, srcl);
    while (n < max_s) {
        ms.level = 0;
        const char* e = match(&ms, src, p);
        if (e) {
            n++;
            add_value(&ms, &b, src, e);
        }
        if (e && e > src) // non empty match?
            src = e;      // skip it
        else if (src < ms.src_end)
            luaL_addchar(&b, *src++);
        else
            break;
        if (anchor)
            break;
    }
    luaL_addlstring(&b, src, std::size_t(ms.src_end - src));
    luaL_pushresult(&b);
    lua_pushinteger(L, n); // number of substitutions
    chargeRest(&ms);
    return 2;
}

} // namespace

int StringFind(lua_State* state) {
    return str_find_aux(state, true);
}

int StringMatch(lua_State* state) {
    return str_find_aux(state, false);
}

int StringGmatch(lua_State* state) {
    luaL_checkstring(state, 1);
    luaL_checkstring(state, 2);
    lua_settop(state, 2);
    lua_pushinteger(state, 0);
    lua_pushcclosure(state, &gmatch_aux, 3);
    return 1;
}

int StringGsub(lua_State* state) {
    return str_gsub(state);
}

} // namespace lbl
