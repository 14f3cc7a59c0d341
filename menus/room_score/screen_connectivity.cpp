/*
 * Answers from a replaceable source, or from the device information while none is set.
 */
#include "menus/room_score/screen_connectivity.h"

#include "shell/device_information_application_addon.h"

namespace {
// A local static, so it is constructed before its first use.
std::function<int()>& source() {
    static std::function<int()> s;
    return s;
}
} // namespace

int screenConnectivity() {
    if (source())
        return source()();
    return DeviceInformationApplicationAddon::sharedDeviceInformation()->deviceConnectivity();
}

void setScreenConnectivitySource(std::function<int()> s) {
    source() = std::move(s);
}
