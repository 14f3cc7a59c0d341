#pragma once
// The engine's debug print. Messages go to the platform log at debug level, which the default sink
// discards (set ZD_DEBUG_LOG=1 to see them on stderr); tests install a capture sink to read them.
// Nothing may depend on the output.

#include "core/event.h"

namespace dbg {

/// "onPrint": declared for completeness; nothing publishes or subscribes it.
extern evt::Event<char> onPrint;

/// printf-style debug message.
void print(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace dbg
