/*
 * Answers the device queries from process-wide state: a non-empty override wins over the name
 * built from uname, and a vibration request only raises a counter.
 */
#include "platform/audio/vibration.h"

#include <sys/utsname.h>

namespace platform {

namespace {

std::string& modelOverride() {
    static std::string model;
    return model;
}

int& count() {
    static int n = 0;
    return n;
}

} // namespace

std::string deviceModel() {
    if (!modelOverride().empty()) {
        return modelOverride();
    }
    utsname name{};
    // If uname fails, name holds nothing to build from.
    if (uname(&name) != 0) {
        return "Linux";
    }
    return std::string(name.sysname) + " " + name.machine;
}

void setDeviceModelForTesting(const std::string& model) {
    modelOverride() = model;
}

void vibrate() {
    ++count();
}

int vibrationCount() {
    return count();
}

} // namespace platform
