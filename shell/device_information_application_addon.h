#pragma once
// What device the game runs on: a model code, a coarse performance class and the current connectivity.

#include "platform/reachability.h"
#include "shell/application_controller_addon.h"

#include <memory>
#include <string>

/// The device information, shared: everybody reaches the one instance through
/// `sharedDeviceInformation`, and the add-on table registers that same instance. Main thread only.
class DeviceInformationApplicationAddon : public ApplicationControllerAddon {
public:
    /// A model code and its performance class.
    struct Model {
        int code = 9;
        int performance = 30;
    };
    /// Consumers take their more demanding variants from this performance class on.
    static constexpr int kDemandingPerformance = 10;

    /// The single instance for this machine, made on first use.
    static std::shared_ptr<DeviceInformationApplicationAddon> sharedDeviceInformation();

    /// For the machine name and processor count given (tests); `reachability` null means offline.
    DeviceInformationApplicationAddon(std::string machine, int processors,
                                      std::unique_ptr<platform::Reachability> reachability);

    /// The phone family's table, top to bottom: "iPhone1,1" 1/1, "iPhone1,2" 2/1, "iPhone2,1" 3/10,
    /// other "iPhone…" 4/30, "iPod1,1" 5/1, "iPod2,1" 6/3, "iPod3,1" 7/10, other "iPod…" 8/30,
    /// "i386" (the desktop simulator) 0/100, anything else 9/30.
    static Model modelForMachineName(const std::string& machine);
    /// A desktop counts as the simulator, the fastest class; a single processor is still demanding
    /// enough but not the fastest. Phone names go by the table.
    static Model modelForMachine(const std::string& machine, int processors);

    const std::string& rawDeviceModel() const { return m_rawDeviceModel; }
    int deviceModel() const { return m_deviceModel; }
    int devicePerformance() const { return m_devicePerformanceProfile; }
    /// Asked afresh: 0 no connection, 1 Wi-Fi or any connection without the cellular radio, 2 cellular.
    int deviceConnectivity() const;
    /// Where the connectivity is read from from now on (tests stand in a network of their own); null
    /// means offline.
    void setReachability(std::unique_ptr<platform::Reachability> reachability) {
        m_reachabilityRef = std::move(reachability);
    }
    /// "Unreachable", "WiFi", "WWAN", or "Unknown".
    std::string deviceConnectivityString() const;
    /// The connectivity value of a set of reachability flags.
    static int connectivityForFlags(unsigned flags);

    void heavyInitialization() override {}

private:
    std::string m_rawDeviceModel;
    int m_deviceModel = 9;
    int m_devicePerformanceProfile = 30;
    std::unique_ptr<platform::Reachability> m_reachabilityRef; ///< may be null: always offline
};
