/*
 * Checks how the device add-on turns a machine name into a model code and a performance class, and
 * network state into a connectivity code. Names and processor counts are passed to the
 * constructor, and network state comes from a reader function, so most cases do not depend on the
 * machine running them. The shared instance and the last test do read the real machine.
 * Connectivity is checked at two levels: from interfaces with their default routes, and from the
 * reachability flags alone.
 */
#include "platform/device.h"
#include "shell/device_information_application_addon.h"

#include <gtest/gtest.h>

namespace {

using platform::NetworkInterface;
using platform::NetworkSnapshot;

TEST(DeviceInformation, MachineNamesGoByTheTableTopToBottom) {
    struct Case {
        const char* machine;
        int code;
        int performance;
    };
    // Each row holds a name, its code and its performance. A bare "iPhone" without a model number
    // gets 4 and 30, the same as "iPhone3,1", and "i386" gets code 0 with the desktop's 100.
    const Case cases[] = {
        {"iPhone1,1", 1, 1}, {"iPhone1,2", 2, 1}, {"iPhone2,1", 3, 10}, {"iPhone3,1", 4, 30},
        {"iPod1,1", 5, 1},   {"iPod2,1", 6, 3},   {"iPod3,1", 7, 10},   {"iPod4,1", 8, 30},
        {"i386", 0, 100},    {"iPad1,1", 9, 30},  {"iPhone", 4, 30},    {"", 9, 30},
    };
    for (const Case& c : cases) {
        auto model = DeviceInformationApplicationAddon::modelForMachineName(c.machine);
        EXPECT_EQ(model.code, c.code) << c.machine;
        EXPECT_EQ(model.performance, c.performance) << c.machine;
    }
}

TEST(DeviceInformation, ADesktopIsTheFastestClassAndPhoneNamesKeepTheirRows) {
    DeviceInformationApplicationAddon desktop("x86_64", 8, nullptr);
    EXPECT_EQ(desktop.rawDeviceModel(), "x86_64");
    EXPECT_EQ(desktop.deviceModel(), 0);
    EXPECT_EQ(desktop.devicePerformance(), 100);
    // An unlisted name also gets code 0, but with a single processor its performance drops from
    // 100 to the demanding class.
    DeviceInformationApplicationAddon single("aarch64", 1, nullptr);
    EXPECT_EQ(single.deviceModel(), 0);
    EXPECT_EQ(single.devicePerformance(), DeviceInformationApplicationAddon::kDemandingPerformance)
        << "one processor: just the demanding class";
    // The processor count does not touch a listed phone: with one processor it keeps the 3 from
    // its row.
    DeviceInformationApplicationAddon phone("iPod2,1", 1, nullptr);
    EXPECT_EQ(phone.deviceModel(), 6);
    EXPECT_EQ(phone.devicePerformance(), 3);
    // The shared one describes the running machine, a desktop, by its own name and processors.
    auto shared = DeviceInformationApplicationAddon::sharedDeviceInformation();
    // Both calls must give the same instance, not two equal ones.
    EXPECT_EQ(shared, DeviceInformationApplicationAddon::sharedDeviceInformation());
    EXPECT_EQ(shared->rawDeviceModel(), platform::machineName());
    EXPECT_EQ(shared->deviceModel(), 0);
    // The expected value is worked out from the real processor count, so the test holds on
    // machines with one processor as well as on larger ones.
    EXPECT_EQ(shared->devicePerformance(),
              platform::processorCount() >= 2 ? 100 : DeviceInformationApplicationAddon::kDemandingPerformance);
}

// With the defaults left alone this is an ordinary interface, neither mobile nor loopback; the
// name does not set those flags.
NetworkInterface iface(const char* name, bool up, bool mobile = false, bool loopback = false) {
    NetworkInterface i;
    i.name = name;
    i.up = up;
    i.mobileBroadband = mobile;
    i.loopback = loopback;
    return i;
}

TEST(DeviceInformation, ConnectivityFromTheInterfacesAndTheirDefaultRoutes) {
    struct Case {
        const char* what;
        NetworkSnapshot snapshot;
        int connectivity;
        const char* text;
    };
    // Each snapshot lists the interfaces first and then the names of those with a default route.
    // Code 1 needs a route on a listed interface that is up and is neither loopback nor mobile, so
    // a wired one also reads "WiFi". With routes on both wwan0 and eth0 the result is 1 although
    // wwan0 comes first; mobile broadband alone gives 2.
    const Case cases[] = {
        {"nothing but loopback", {{iface("lo", true, false, true)}, {}}, 0, "Unreachable"},
        {"a wired interface without a default route", {{iface("eth0", true)}, {}}, 0, "Unreachable"},
        {"a default route on a wired interface",
         {{iface("lo", true, false, true), iface("eth0", true)}, {"eth0"}},
         1,
         "WiFi"},
        {"a default route on wireless", {{iface("wlan0", true)}, {"wlan0"}}, 1, "WiFi"},
        {"a default route on an interface that is down",
         {{iface("eth0", false)}, {"eth0"}},
         0,
         "Unreachable"},
        {"a default route through mobile broadband", {{iface("wwan0", true, true)}, {"wwan0"}}, 2, "WWAN"},
        {"mobile broadband beside a wired route",
         {{iface("wwan0", true, true), iface("eth0", true)}, {"wwan0", "eth0"}},
         1,
         "WiFi"},
        {"a route on an interface not listed", {{iface("eth0", true)}, {"tun7"}}, 0, "Unreachable"},
        {"a default route on loopback", {{iface("lo", true, false, true)}, {"lo"}}, 0, "Unreachable"},
    };
    for (const Case& c : cases) {
        NetworkSnapshot snapshot = c.snapshot;
        DeviceInformationApplicationAddon device(
            "x86_64", 4,
            std::make_unique<platform::Reachability>([snapshot] { return std::optional(snapshot); }));
        EXPECT_EQ(device.deviceConnectivity(), c.connectivity) << c.what;
        EXPECT_EQ(device.deviceConnectivityString(), c.text) << c.what;
    }
    // An empty optional stands for a snapshot that could not be read, and it counts as
    // unreachable, as does having no reachability object at all.
    DeviceInformationApplicationAddon unreadable("x86_64", 4, std::make_unique<platform::Reachability>([] {
                                                     return std::optional<NetworkSnapshot>();
                                                 }));
    EXPECT_EQ(unreadable.deviceConnectivity(), 0);
    DeviceInformationApplicationAddon none("x86_64", 4, nullptr);
    EXPECT_EQ(none.deviceConnectivity(), 0);
}

TEST(DeviceInformation, ConnectivityOfReachabilityFlags) {
    using namespace platform;
    struct Case {
        unsigned flags;
        int connectivity;
    };
    // Without the reachable flag the result is 0, even with the WWAN flag set. A required
    // connection also gives 0 unless it can come up on demand or on traffic, and a needed
    // intervention cancels that again. Reachable together with WWAN gives 2 even when a connection
    // is required.
    const Case cases[] = {
        {0, 0},
        {kReachabilityConnectionRequired, 0},
        {kReachabilityReachable, 1},
        {kReachabilityReachable | kReachabilityConnectionRequired, 0},
        {kReachabilityReachable | kReachabilityConnectionRequired | kReachabilityConnectionOnDemand, 1},
        {kReachabilityReachable | kReachabilityConnectionRequired | kReachabilityConnectionOnTraffic, 1},
        {kReachabilityReachable | kReachabilityConnectionRequired | kReachabilityConnectionOnDemand |
             kReachabilityInterventionRequired,
         0},
        {kReachabilityReachable | kReachabilityIsWWAN, 2},
        {kReachabilityReachable | kReachabilityConnectionRequired | kReachabilityIsWWAN, 2},
        {kReachabilityIsWWAN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceInformationApplicationAddon::connectivityForFlags(c.flags), c.connectivity)
            << c.flags;
}

// Reads the real network state, so it relies on the machine having a loopback interface, though
// not on any outside connection.
TEST(DeviceInformation, TheMachinesOwnSnapshotCanBeRead) {
    auto snapshot = platform::readNetworkSnapshot();
    // Fatal, because the snapshot is dereferenced next.
    ASSERT_TRUE(snapshot.has_value());
    bool loopback = false;
    for (auto& i : snapshot->interfaces)
        loopback = loopback || i.loopback;
    EXPECT_TRUE(loopback);
}

} // namespace
