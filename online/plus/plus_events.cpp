/*
 * Defines the network events that the header declares, each built from a name and a description.
 * Nothing is published here.
 */
#include "online/plus/plus_events.h"

// A namespace-scope const has internal linkage by default; the extern declarations in the included
// header let other files link to these names.
const char* const kOnPlusLoginEventName = "onPlusLogin";
const char* const kOnPlusLogoutEventName = "onPlusLogout";
const char* const kOnPlusConnectionRelatedLogoutEventName = "onPlusConnectionRelatedLogout";
const char* const kOnPlusWillShowChromeEventName = "onPlusWillShowChrome";

evt::Event<void> g_onPlusLogin{kOnPlusLoginEventName, "Fires when a user logs into plus+"};
evt::Event<void> g_onPlusLogout{kOnPlusLogoutEventName, "Fires when a user logs out of plus"};
evt::Event<void> g_onPlusConnectionRelatedLogout{kOnPlusConnectionRelatedLogoutEventName,
                                                 "Fires when a failed connection to plus+ causes a logout"};
evt::Event<void> g_onPlusWillShowChrome{kOnPlusWillShowChromeEventName,
                                        "Fires when the chrome will be shown"};
// The last three events have no name constant, so a lookup by name elsewhere must repeat the
// literal exactly.
evt::Event<void> g_onPlusDidShowChrome{"onPlusDidShowChrome", "Fires when the chrome has been shown"};
evt::Event<void> g_onPlusWillCloseChrome{"onPlusWillCloseChrome", "Fires when the chrome will close"};
evt::Event<void> g_onPlusDidCloseChrome{"onPlusDidCloseChrome", "Fires when the chrome has closed"};
