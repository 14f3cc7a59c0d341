#pragma once
// What the tests of the script limits attack them with: a value that is costly to walk, and a way to run
// an attack that may hold the game for minutes or crash it in a child process (support/ends_in_a_child.h).

#include "core/lua/lbl.h"
#include "support/ends_in_a_child.h"

#include <string>

namespace test {

/// A Lua expression of a table of a few dozen keys whose border, as Lua's search finds it (#t), is 2^29:
/// the powers of two from 2^0 to 2^29, kept in a presized hash part so that they stay out of the array.
/// A function that walks a table up to its border walks half a billion elements.
inline std::string hugeBorderTable() {
    std::string keys;
    for (int i = 1; i <= 40; ++i)
        keys += "k" + std::to_string(i) + " = 0, ";
    return "(function() local t = {" + keys + "} for e = 29, 0, -1 do t[2^e] = e end return t end)()";
}

/// Runs `setup`, then `attack`, as Lua text (lbl::RunString) in a child process under an alarm of
/// `seconds`: Passed when the attack stopped at the script's instruction budget; Failed (the child says
/// why) when the setup failed or the attack ended another way; Hung or Died as the child did.
inline ChildEnd stopsAtTheBudgetInAChild(const std::string& attack, const std::string& setup = "",
                                         unsigned seconds = 30) {
    return endsInAChild(
        [&]() -> std::string {
            if (!setup.empty() &&
                (!lbl::RunString(setup.c_str()) || lbl::CurrentFault() != lbl::ScriptFault::None))
                return "the setup failed: " + setup;
            lbl::RunString(attack.c_str());
            return lbl::CurrentFault() == lbl::ScriptFault::Instructions ? "" : "no fault: " + attack;
        },
        seconds);
}

} // namespace test
