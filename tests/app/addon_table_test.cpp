// The program's own add-on table: its seven classes, their order and which hooks each one answers, as
// the program registers them.

#include "app_run.h"
#include "online/facebook/facebook_application_addon.h"
#include "online/plus/full_version_plus_application_addon.h"
#include "online/library/vantrel_library_application_addon.h"
#include "online/twitter/twitter_application_addon.h"
#include "shell/device_information_application_addon.h"
#include "shell/gl_view_fix_addon.h"
#include "shell/sound_manager_application_addon.h"

#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace app_test {
namespace {

using platform::ui::Application;
using platform::ui::NavigationController;
using platform::ui::ViewController;

enum Hook : unsigned { kLaunch = 1, kHeavy = 2, kTerminate = 4, kWillShow = 8, kDidShow = 16 };

/// The hooks class T answers itself (or through a base of its own): the ones it overrides. A hook left
/// to the add-on interface does nothing, so only these reach T in a fan-out.
template <class T> constexpr unsigned hooksOf() {
    using Addon = ApplicationControllerAddon;
    unsigned hooks = 0;
    if (!std::is_same_v<decltype(&T::applicationDidFinishLaunching), void (Addon::*)(Application&)>)
        hooks |= kLaunch;
    if (!std::is_same_v<decltype(&T::heavyInitialization), void (Addon::*)()>)
        hooks |= kHeavy;
    if (!std::is_same_v<decltype(&T::applicationWillTerminate), void (Addon::*)(Application&)>)
        hooks |= kTerminate;
    if (!std::is_same_v<decltype(&T::willShowViewController),
                        void (Addon::*)(NavigationController&, ViewController&, bool)>)
        hooks |= kWillShow;
    if (!std::is_same_v<decltype(&T::didShowViewController),
                        void (Addon::*)(NavigationController&, ViewController&, bool)>)
        hooks |= kDidShow;
    return hooks;
}

struct Row {
    const char* name;
    std::type_index type;
    unsigned answers;  ///< hooksOf the class
    unsigned expected; ///< the hooks the add-on is there for
};

/// In the order every hook reaches them. The social network's did-show and the device information's
/// heavy initialisation do nothing; the game library also ends its update on termination.
const std::vector<Row>& expectedTable() {
    static const std::vector<Row> rows = {
        {"FullVersionPlusApplicationAddon", typeid(FullVersionPlusApplicationAddon),
         hooksOf<FullVersionPlusApplicationAddon>(), kLaunch | kWillShow},
        {"VantrelLibraryApplicationAddon", typeid(VantrelLibraryApplicationAddon),
         hooksOf<VantrelLibraryApplicationAddon>(), kHeavy | kTerminate},
        {"DeviceInformationApplicationAddon", typeid(DeviceInformationApplicationAddon),
         hooksOf<DeviceInformationApplicationAddon>(), kHeavy},
        {"GLViewFixAddon", typeid(GLViewFixAddon), hooksOf<GLViewFixAddon>(), kWillShow},
        {"SoundManagerApplicationAddon", typeid(SoundManagerApplicationAddon),
         hooksOf<SoundManagerApplicationAddon>(), kHeavy | kTerminate},
        {"FacebookApplicationAddon", typeid(FacebookApplicationAddon), hooksOf<FacebookApplicationAddon>(),
         kHeavy},
        {"TwitterApplicationAddon", typeid(TwitterApplicationAddon), hooksOf<TwitterApplicationAddon>(),
         kHeavy},
    };
    return rows;
}

TEST(AddonTable, SevenClassesInTheirOrderEachAnsweringItsOwnHooks) {
    const std::vector<AddonRegistration> table = zandoro2AddonTable();
    const std::vector<Row>& rows = expectedTable();
    ASSERT_EQ(table.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(table[i].name, rows[i].name);
        auto addon = table[i].make();
        ASSERT_NE(addon, nullptr);
        EXPECT_EQ(std::type_index(typeid(*addon)), rows[i].type) << "made as another class";
        EXPECT_EQ(rows[i].answers, rows[i].expected) << "hooks answered";
    }
}

class RegisteredAddonsTest : public AppRun {};

TEST_F(RegisteredAddonsTest, TheProgramRegistersItsTableOnceInOrderAndFindsTheNetworkAddonByItsBase) {
    start();
    const auto& addons = controller->addons();
    const std::vector<Row>& rows = expectedTable();
    ASSERT_EQ(addons.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(std::type_index(typeid(*addons[i])), rows[i].type) << i;
    EXPECT_EQ(controller->addonByClass<PlusApplicationAddon>(), addons[0]);
    EXPECT_EQ(controller->addonByClass<SoundManagerApplicationAddon>(), addons[4]);
}

} // namespace
} // namespace app_test
