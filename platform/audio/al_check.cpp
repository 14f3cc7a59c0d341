/*
 * Turns the pending OpenAL error into one debug log line with its text and hex code, or "?" when
 * OpenAL has no text.
 */
#include "platform/audio/al_check.h"

#include "platform/log.h"

#include <AL/al.h>

namespace platform {

bool checkOpenALError(const char* call, const char* file, int line) {
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR)
        return false;
    const ALchar* text = alGetString(error);
    log(LogLevel::Debug, "Error: OpenAL %s (0x%x) in %s at %s:%d", text ? text : "?", unsigned(error), call, file,
        line);
    return true;
}

} // namespace platform
