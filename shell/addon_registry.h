#pragma once
// The program's add-ons in their fixed order, registered when the controller asks for them.

#include "core/event.h"
#include "shell/application_controller_addon.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class BaseApplicationController;

/// One add-on of the table: its class name (for logs and tests) and what makes or fetches its instance.
struct AddonRegistration {
    std::string name;
    std::function<std::shared_ptr<ApplicationControllerAddon>()> make;
};

/// An explicit, ordered table of add-ons. While it lives it answers "onRegisterApplicationAddons":
/// every entry's add-on is registered with the controller of the payload, in table order. The order
/// of every later hook call follows from it, so it never depends on the order in which files of the
/// program were initialised. Main thread only.
class AddonRegistry {
public:
    explicit AddonRegistry(std::vector<AddonRegistration> table);
    ~AddonRegistry();
    AddonRegistry(const AddonRegistry&) = delete;
    AddonRegistry& operator=(const AddonRegistry&) = delete;

    const std::vector<AddonRegistration>& table() const { return m_table; }
    /// Registers every entry's add-on with the controller, in order (an entry making null is skipped).
    void registerAll(BaseApplicationController& controller) const;

private:
    void onRegister(void* controller);

    std::vector<AddonRegistration> m_table;
    evt::Subscription m_subscription;
};
