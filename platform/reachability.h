#pragma once
// Whether the internet can be reached, and over what: the desktop form of a phone's reachability flags
// for the address 0.0.0.0, read from the machine's network interfaces and routing table.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// One network interface as the machine reports it.
struct NetworkInterface {
    std::string name;
    bool up = false; ///< administratively up and running
    bool loopback = false;
    bool mobileBroadband = false; ///< a cellular modem (kernel device type "wwan")
};

/// The interfaces and which of them carry a default route.
struct NetworkSnapshot {
    std::vector<NetworkInterface> interfaces;
    std::vector<std::string> defaultRouteInterfaces;
};

/// Reachability flags, as a phone's reachability query reports them.
enum ReachabilityFlag : unsigned {
    kReachabilityReachable = 1u << 1,
    kReachabilityConnectionRequired = 1u << 2,
    kReachabilityConnectionOnTraffic = 1u << 3,
    kReachabilityInterventionRequired = 1u << 4,
    kReachabilityConnectionOnDemand = 1u << 5,
    kReachabilityIsWWAN = 1u << 18,
};

/// The flags of a snapshot: reachable when a default route leaves through an interface that is up
/// (loopback never counts); over a cellular route (WWAN) when every such interface is mobile broadband.
unsigned reachabilityFlags(const NetworkSnapshot& snapshot);

/// The machine's snapshot now (getifaddrs, /proc/net/route, /sys/class/net); null when the interfaces
/// cannot be listed.
std::optional<NetworkSnapshot> readNetworkSnapshot();

/// The reachability of the internet in general. The source of snapshots is replaceable (tests hand in
/// a fake interface list). Main thread only.
class Reachability {
public:
    using Source = std::function<std::optional<NetworkSnapshot>()>;

    /// Reads the machine's interfaces.
    Reachability();
    explicit Reachability(Source source);

    /// The flags now; false when they cannot be read.
    bool getFlags(unsigned& flags) const;

private:
    Source m_source;
};

} // namespace platform
