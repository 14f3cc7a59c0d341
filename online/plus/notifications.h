#pragma once
// The kit's notices, posted on the default notification centre (platform/ui/notification_center.h).

namespace plus {

/// A player logged in (the kit's current user is set when it is posted).
extern const char* const kUserLoggedInNotification;
/// The player logged out or the kit ended the session; userInfo "reason" holds a `plus::LogoutReason`.
extern const char* const kUserLoggedOutNotification;
extern const char* const kLogoutReasonKey;
/// The overlay is about to open / has opened / is about to close / has closed.
extern const char* const kOverlayWillOpenNotification;
extern const char* const kOverlayDidOpenNotification;
extern const char* const kOverlayWillCloseNotification;
extern const char* const kOverlayDidCloseNotification;

} // namespace plus
