/*
 * Answers the registration event by making each table entry's add-on and handing it to the
 * publishing controller.
 */
#include "shell/addon_registry.h"

#include "shell/base_application_controller.h"

// m_table is declared before m_subscription, so it is filled before the callback can run and is
// destroyed after it.
AddonRegistry::AddonRegistry(std::vector<AddonRegistration> table)
    : m_table(std::move(table)), m_subscription(g_onRegisterApplicationAddons.getEvt(),
                                                evt::memberCallback(this, &AddonRegistry::onRegister)) {}

AddonRegistry::~AddonRegistry() = default;

void AddonRegistry::registerAll(BaseApplicationController& controller) const {
    for (const AddonRegistration& entry : m_table)
        if (entry.make)
            controller.registerAddon(entry.make());
}

void AddonRegistry::onRegister(void* controller) {
    if (controller)
        registerAll(*static_cast<BaseApplicationController*>(controller));
}
