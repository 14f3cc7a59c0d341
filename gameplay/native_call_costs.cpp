#include "gameplay/native_call_costs.h"

namespace zd2 {

namespace {

constexpr CallCost Constant = CallCost::Constant;
constexpr CallCost Linear = CallCost::Linear;
constexpr CallCost Charged = CallCost::Charged;

const NativeCallCost kNativeCallCosts[] = {
    // Lua's base functions a level keeps.
    {"assert", Constant, "raises or answers its arguments"},
    {"error", Constant, "raises its value, with a position"},
    {"ipairs", Constant, "answers its iterator"},
    {"ipairs()", Constant, "one index of the table"},
    {"next", Linear, "a scan past the empty slots of the table, which the memory cap bounds"},
    {"pairs", Constant, "answers next"},
    {"pcall", Constant, "what it calls is bounded by its own entry"},
    {"select", Constant, "its arguments, at most the stack's 8,000"},
    {"tonumber", Linear, "reads the string"},
    {"tostring", Linear, "a number's text, a string as it is; a class's objects by their __tostring"},
    {"type", Constant, "one name"},
    {"unpack", Constant, "at most the stack's 8,000 values; a longer range is refused before it is counted"},
    {"print", Linear, "its arguments as text, one line of the debug log"},

    // Lua's string library (string values' methods are the same functions).
    {"(string).__index", Constant, "one lookup in the string table"},
    {"string.byte", Constant, "at most the stack's 8,000 values; more is refused"},
    {"string.char", Constant, "its arguments, at most the stack's 8,000"},
    {"string.find", Charged,
     "plain text linear in the subject; a pattern refused past 10^8 matcher steps, "
     "the clock looked at after one past 10^6"},
    {"string.format", Linear, "the format and its arguments; widths and precisions take two digits"},
    {"string.gmatch", Charged, "the pattern's steps bounded as for find, before the iterator is made"},
    {"string.gmatch()", Constant, "one match, at most 10^6 matcher steps"},
    {"string.gmatch() of a costly pattern", Charged,
     "one match, at most 10^8 steps; the clock looked at after"},
    {"string.gsub", Charged,
     "the pattern bounded as for find; each escape naming a capture charged for "
     "every match the subject allows; a native replacement charged a call"},
    {"string.len", Constant, "the length the string keeps"},
    {"string.lower", Linear, "one pass over the string"},
    {"string.match", Charged, "the pattern bounded as for find"},
    {"string.rep", Linear, "the result, which the memory cap bounds; none for an empty string or count"},
    {"string.reverse", Linear, "one pass over the string"},
    {"string.sub", Linear, "the part it copies"},
    {"string.upper", Linear, "one pass over the string"},

    // Lua's table library.
    {"table.concat", Linear, "the elements it joins, each present in the table, and the result"},
    {"table.foreach", Charged, "every key of the table; a native visitor charged a call"},
    {"table.foreachi", Charged,
     "a call of the visitor for each index up to the border: a Lua visitor's "
     "instructions, a native one charged a call"},
    {"table.getn", Linear, "the border search: logarithmic, at worst the table's own keys"},
    {"table.insert", Charged, "each element it moves up charged, before the move"},
    {"table.maxn", Linear, "every key of the table"},
    {"table.remove", Charged, "each element it moves down charged, before the move"},
    {"table.setn", Constant, "raises: obsolete"},
    {"table.sort", Charged, "each comparison charged (a Lua comparator's by its instructions)"},

    // Lua's math library.
    {"math.abs", Constant, "one number"},
    {"math.acos", Constant, "one number"},
    {"math.asin", Constant, "one number"},
    {"math.atan", Constant, "one number"},
    {"math.atan2", Constant, "two numbers"},
    {"math.ceil", Constant, "one number"},
    {"math.cos", Constant, "one number"},
    {"math.cosh", Constant, "one number"},
    {"math.deg", Constant, "one number"},
    {"math.exp", Constant, "one number"},
    {"math.floor", Constant, "one number"},
    {"math.fmod", Constant, "two numbers"},
    {"math.frexp", Constant, "one number"},
    {"math.ldexp", Constant, "two numbers"},
    {"math.log", Constant, "one number"},
    {"math.log10", Constant, "one number"},
    {"math.max", Constant, "its arguments, at most the stack's 8,000"},
    {"math.min", Constant, "its arguments, at most the stack's 8,000"},
    {"math.modf", Constant, "one number"},
    {"math.pow", Constant, "two numbers"},
    {"math.rad", Constant, "one number"},
    {"math.random", Constant, "one number"},
    {"math.randomseed", Constant, "one number"},
    {"math.sin", Constant, "one number"},
    {"math.sinh", Constant, "one number"},
    {"math.sqrt", Constant, "one number"},
    {"math.tan", Constant, "one number"},
    {"math.tanh", Constant, "one number"},

    // The binding layer's own class: a script's function held for native code.
    {"Callback.new", Constant, "one object holding the function and its table"},
    {"Callback_MT.__call", Constant, "calls the function it holds, bounded by its own entry"},
    {"Callback_MT.__gc", Constant, "lets its references go"},
    {"Callback_MT.__index", Constant, "one lookup"},
    {"Callback_MT.__newindex", Constant, "raises"},
    {"Callback_MT.__tostring", Constant, "the class's name"},

    // Every class's metatables.
    {"*.__index", Constant, "one lookup in the metatable, or one property's getter"},
    {"*.__newindex", Constant, "one property's setter, or raises"},
    {"*.__tostring", Constant, "the class's name"},
    {"*.__gc", Constant, "one object's destructor"},
};

} // namespace

std::span<const NativeCallCost> nativeCallCosts() {
    return kNativeCallCosts;
}

} // namespace zd2
