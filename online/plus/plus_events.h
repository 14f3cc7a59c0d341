#pragma once
// The social network's events, published by the add-on (plus_application_addon.h) when the kit
// reports a login, a logout or the overlay opening and closing. Declared here, below every file
// that subscribes, so that a subscriber takes the event itself rather than its name.

#include "core/event.h"

extern const char* const kOnPlusLoginEventName;                   ///< "onPlusLogin"
extern const char* const kOnPlusLogoutEventName;                  ///< "onPlusLogout"
extern const char* const kOnPlusConnectionRelatedLogoutEventName; ///< "onPlusConnectionRelatedLogout"
extern const char* const kOnPlusWillShowChromeEventName;          ///< "onPlusWillShowChrome"

// No payload.
extern evt::Event<void> g_onPlusLogin;                   ///< a player logged in
extern evt::Event<void> g_onPlusLogout;                  ///< the player logged out
extern evt::Event<void> g_onPlusConnectionRelatedLogout; ///< the network ended the session
extern evt::Event<void> g_onPlusWillShowChrome;
extern evt::Event<void> g_onPlusDidShowChrome;
extern evt::Event<void> g_onPlusWillCloseChrome;
extern evt::Event<void> g_onPlusDidCloseChrome;
