/*
 * Identifies the machine once at construction and answers connectivity questions on demand. The
 * constructor turns the machine name and processor count into a code and performance class that
 * stay fixed, while each connectivity call reads the reachability flags again and reduces them to
 * 0, 1 or 2, which the string form then names.
 */
#include "shell/device_information_application_addon.h"

#include "platform/device.h"

namespace {

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

bool isPhoneFamily(const std::string& machine) {
    return startsWith(machine, "iPhone") || startsWith(machine, "iPod") || startsWith(machine, "iPad");
}

} // namespace

std::shared_ptr<DeviceInformationApplicationAddon>
DeviceInformationApplicationAddon::sharedDeviceInformation() {
    static std::shared_ptr<DeviceInformationApplicationAddon> shared =
        std::make_shared<DeviceInformationApplicationAddon>(
            platform::machineName(), platform::processorCount(), std::make_unique<platform::Reachability>());
    return shared;
}

DeviceInformationApplicationAddon::DeviceInformationApplicationAddon(
    std::string machine, int processors, std::unique_ptr<platform::Reachability> reachability)
    : m_rawDeviceModel(std::move(machine)), m_reachabilityRef(std::move(reachability)) {
    Model model = modelForMachine(m_rawDeviceModel, processors);
    m_deviceModel = model.code;
    m_devicePerformanceProfile = model.performance;
}

// Exact names must be tested before their prefix, or "iPhone1,1" would get the catch-all 4/30
// instead of 1/1. "iPad1,1" matches no row and ends at 9/30.
DeviceInformationApplicationAddon::Model
DeviceInformationApplicationAddon::modelForMachineName(const std::string& machine) {
    if (machine == "iPhone1,1")
        return {1, 1};
    if (machine == "iPhone1,2")
        return {2, 1};
    if (machine == "iPhone2,1")
        return {3, 10};
    if (startsWith(machine, "iPhone"))
        return {4, 30};
    if (machine == "iPod1,1")
        return {5, 1};
    if (machine == "iPod2,1")
        return {6, 3};
    if (machine == "iPod3,1")
        return {7, 10};
    if (startsWith(machine, "iPod"))
        return {8, 30};
    if (machine == "i386")
        return {0, 100};
    return {9, 30};
}

DeviceInformationApplicationAddon::Model
DeviceInformationApplicationAddon::modelForMachine(const std::string& machine, int processors) {
    if (isPhoneFamily(machine))
        return modelForMachineName(machine);
    // Names outside the phone family make no difference here: two processors give 0/100, one gives
    // 0/10.
    return {0, processors >= 2 ? 100 : kDemandingPerformance};
}

int DeviceInformationApplicationAddon::connectivityForFlags(unsigned flags) {
    if (!(flags & platform::kReachabilityReachable))
        return 0;
    int value = (flags & platform::kReachabilityConnectionRequired) ? 0 : 1;
    // A connection that comes up by itself counts as present: required plus on-demand turns the 0
    // above into 1, but with intervention required it stays 0.
    if ((flags & (platform::kReachabilityConnectionOnDemand | platform::kReachabilityConnectionOnTraffic)) &&
        !(flags & platform::kReachabilityInterventionRequired))
        value = 1;
    // Tested last, so the cellular flag overrides both results above once the network is
    // reachable.
    if (flags & platform::kReachabilityIsWWAN)
        value = 2;
    return value;
}

int DeviceInformationApplicationAddon::deviceConnectivity() const {
    unsigned flags = 0;
    if (!m_reachabilityRef || !m_reachabilityRef->getFlags(flags))
        return 0;
    return connectivityForFlags(flags);
}

std::string DeviceInformationApplicationAddon::deviceConnectivityString() const {
    switch (deviceConnectivity()) {
    case 0:
        return "Unreachable";
    case 1:
        return "WiFi";
    case 2:
        return "WWAN";
    default:
        return "Unknown";
    }
}
