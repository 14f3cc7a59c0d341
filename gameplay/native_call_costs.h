#pragma once
// How much work one call of each native function a level's script can reach may do. A native function
// runs as one step of the script, where the instruction budget and the time limit (core/lua/limits.h)
// see nothing: each must be bounded before it ships, in one of three ways:
//
//   - Constant: bounded whatever the arguments (at most the stack's 8,000 values counts as constant);
//   - Linear: linear in a size a cap already bounds: the length of a string or table the Lua state holds
//     (the memory cap), the level's objects (the object cap);
//   - Charged: its work is counted against the script's budget (lbl::ChargeWork, one unit an
//     instruction) as it is done or before, so that the budget and the time limit stop it however large
//     its arguments; what it does besides is bounded as a row of the other two classes says.
//
// Lua's own reading of an argument is left out of every class: a number given as text ("12", or a
// megabyte of digits) is read by Lua's conversion, linear in the text, in every function that takes a
// number, as in the script's own arithmetic on it, which is one instruction.
//
// Functions a level can reach only through another (a method stored in its class table and in the
// class's metatables, lbl::ObjectIndex in every metatable) are named once. A name "*.field" stands for
// that field of every class's metatables. The tests hold this table to what a level's environment really
// reaches, try each row's class on sized calls (tests/gameplay/native_call_costs_test.cpp), and call each
// function with extreme arguments (native_extremes_test.cpp).

#include <span>

namespace zd2 {

enum class CallCost { Constant, Linear, Charged };

struct NativeCallCost {
    const char* name; ///< as a level reaches it: "unpack", "Body.getPosition", "Object_MTP.setProperty"
    CallCost cost;
    const char* bound; ///< what bounds one call
};

/// Every native function a level's script can reach.
std::span<const NativeCallCost> nativeCallCosts();

} // namespace zd2
