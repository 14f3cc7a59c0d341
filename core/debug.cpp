/*
 * Forwards printf-style arguments as a va_list to the platform log at debug level, and defines the
 * global onPrint event.
 */
#include "core/debug.h"

#include "platform/log.h"

#include <cstdarg>

namespace dbg {

evt::Event<char>
    onPrint("onPrint",
            "Signals that a message was printed out using dbg::print(). Passes the message as a const char*");

void print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    platform::logVa(platform::LogLevel::Debug, format, args);
    va_end(args);
}

} // namespace dbg
