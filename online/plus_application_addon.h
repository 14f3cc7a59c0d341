#pragma once
// The social network add-on. Offline edition: nobody is ever logged in and the overlay never opens;
// the events and the class-level questions are those the screens and the application controller use.

#include "core/event.h"
#include "shell/application_controller_addon.h"

extern const char* const kOnPlusLoginEventName;                   ///< "onPlusLogin"
extern const char* const kOnPlusLogoutEventName;                  ///< "onPlusLogout"
extern const char* const kOnPlusConnectionRelatedLogoutEventName; ///< "onPlusConnectionRelatedLogout"
extern const char* const kOnPlusWillShowChromeEventName;          ///< "onPlusWillShowChrome"

// No payload.
extern evt::Event<void> g_onPlusLogin;
extern evt::Event<void> g_onPlusLogout;
extern evt::Event<void> g_onPlusConnectionRelatedLogout;
extern evt::Event<void> g_onPlusWillShowChrome;
extern evt::Event<void> g_onPlusDidShowChrome;
extern evt::Event<void> g_onPlusWillCloseChrome;
extern evt::Event<void> g_onPlusDidCloseChrome;

class PlusApplicationAddon : public ApplicationControllerAddon {
public:
    /// Whether a user is logged in on the network.
    static bool loggedIn();
    /// Whether the overlay is open.
    static bool chromeVisible();
};
