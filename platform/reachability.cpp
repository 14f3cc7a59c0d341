/*
 * Works out reachability in two steps: it gathers a snapshot of interfaces and default routes from
 * the system, then judges that snapshot without asking the system again. `getFlags` calls the
 * stored source, by default `readNetworkSnapshot`, and passes the result to `reachabilityFlags`,
 * which matches routes to interfaces by name. No result is kept between calls.
 */
#include "platform/reachability.h"

#include <algorithm>
#include <fstream>
#include <ifaddrs.h>
#include <net/if.h>
#include <sstream>

namespace platform {

namespace {

bool isMobileBroadband(const std::string& name) {
    // A file that cannot be opened yields no lines, so its interface counts as not mobile.
    std::ifstream uevent("/sys/class/net/" + name + "/uevent");
    std::string line;
    while (std::getline(uevent, line))
        if (line == "DEVTYPE=wwan")
            return true;
    return false;
}

/// Interfaces with a default route (destination 0.0.0.0, mask 0.0.0.0, flag RTF_UP) in /proc/net/route.
std::vector<std::string> defaultRoutes() {
    std::vector<std::string> names;
    // An unreadable table gives an empty list, which ends as flags 0, not as a failed reading.
    std::ifstream table("/proc/net/route");
    std::string line;
    std::getline(table, line); // header
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, mask;
        unsigned flags = 0;
        int refcnt = 0, use = 0, metric = 0;
        // The flags column is hexadecimal without a prefix, and `std::hex` sticks to the stream,
        // so `std::dec` must follow for the counters: "0003" reads as 3, whose lowest bit is set.
        if (!(fields >> iface >> destination >> gateway >> std::hex >> flags >> std::dec >> refcnt >> use >>
              metric >> mask))
            continue;
        if (destination == "00000000" && mask == "00000000" && (flags & 0x1u))
            names.push_back(iface);
    }
    return names;
}

} // namespace

unsigned reachabilityFlags(const NetworkSnapshot& snapshot) {
    bool reachable = false;
    bool wired = false;
    for (const std::string& route : snapshot.defaultRouteInterfaces) {
        auto it = std::find_if(snapshot.interfaces.begin(), snapshot.interfaces.end(),
                               [&](const NetworkInterface& i) { return i.name == route; });
        // Interfaces and routes are read one after the other, so a route may name an interface the
        // list lacks.
        if (it == snapshot.interfaces.end() || !it->up || it->loopback)
            continue;
        reachable = true;
        // One usable route over anything else clears WWAN: a modem alone gives 0x40002, a modem
        // and a cable give 0x2.
        if (!it->mobileBroadband)
            wired = true;
    }
    if (!reachable)
        return 0;
    return kReachabilityReachable | (wired ? 0u : unsigned(kReachabilityIsWWAN));
}

std::optional<NetworkSnapshot> readNetworkSnapshot() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return std::nullopt;
    NetworkSnapshot snapshot;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name)
            continue;
        std::string name = a->ifa_name;
        auto it = std::find_if(snapshot.interfaces.begin(), snapshot.interfaces.end(),
                               [&](const NetworkInterface& i) { return i.name == name; });
        if (it != snapshot.interfaces.end())
            continue; // one entry per address family; the flags are the interface's
        NetworkInterface iface;
        iface.name = name;
        iface.up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
        iface.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
        iface.mobileBroadband = isMobileBroadband(name);
        snapshot.interfaces.push_back(iface);
    }
    ::freeifaddrs(list);
    snapshot.defaultRouteInterfaces = defaultRoutes();
    return snapshot;
}

Reachability::Reachability() : m_source(&readNetworkSnapshot) {}

Reachability::Reachability(Source source) : m_source(std::move(source)) {}

// On a false return `flags` keeps the caller's value.
bool Reachability::getFlags(unsigned& flags) const {
    if (!m_source)
        return false;
    std::optional<NetworkSnapshot> snapshot = m_source();
    if (!snapshot)
        return false;
    flags = reachabilityFlags(*snapshot);
    return true;
}

} // namespace platform
