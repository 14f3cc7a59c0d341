/*
 * Pairs each add-on's name with a lambda that supplies the object, so building the table
 * constructs no add-on; that waits until a lambda is called.
 */
#include "app/zandoro2_addons.h"

#include "online/facebook/facebook_application_addon.h"
#include "online/plus/full_version_plus_application_addon.h"
#include "online/library/vantrel_library_application_addon.h"
#include "online/twitter/twitter_application_addon.h"
#include "shell/device_information_application_addon.h"
#include "shell/gl_view_fix_addon.h"
#include "shell/sound_manager_application_addon.h"

// Entry order is hook order, so moving a line changes which add-on is called first. Entries using
// `make_shared` yield a new object on every call, while the others go through the class's own
// static accessor, so keep that form when editing them.
std::vector<AddonRegistration> zandoro2AddonTable() {
    return {
        {"FullVersionPlusApplicationAddon",
         [] { return std::make_shared<FullVersionPlusApplicationAddon>(); }},
        {"VantrelLibraryApplicationAddon", [] { return VantrelLibraryApplicationAddon::sharedAddon(); }},
        {"DeviceInformationApplicationAddon",
         [] { return DeviceInformationApplicationAddon::sharedDeviceInformation(); }},
        {"GLViewFixAddon", [] { return std::make_shared<GLViewFixAddon>(); }},
        {"SoundManagerApplicationAddon", [] { return std::make_shared<SoundManagerApplicationAddon>(); }},
        {"FacebookApplicationAddon", [] { return FacebookApplicationAddon::sharedAddon(); }},
        {"TwitterApplicationAddon", [] { return TwitterApplicationAddon::sharedAddon(); }},
    };
}
