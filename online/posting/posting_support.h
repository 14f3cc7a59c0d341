#pragma once
// What the Facebook and Twitter add-ons and their dialogs share: whether the computer is online, the
// alerts they show, and opening a sign-in page in the desktop's browser.

#include <cstddef>
#include <functional>
#include <string>

namespace posting {

/// The device information's connectivity, asked afresh: 0 no connection. Tests replace the source.
int connectivity();
/// Replaces where the answer comes from; null puts the device information back.
void setConnectivitySource(std::function<int()> source);

/// "SM Connection Error Title", "SM Connection Error Message" filled with the text of `serviceKey`
/// ("SM Facebook", "SM Twitter"), "SM Ok Button".
void showConnectionErrorAlert(const char* serviceKey);
/// "SM Post Failed Title", "SM Post Failed Message" filled with the service's text, "SM Ok Button".
void showPostFailedAlert(const char* serviceKey);
/// "SM Posting Not Available" and the service's own message ("SM Facebook Not Available Message"...).
void showNotAvailableAlert(const char* messageKey);

/// Opens an address in the desktop's browser: xdg-open started with an argument vector (no shell),
/// only for https addresses or plain http on this computer. False when refused or not started.
bool openInDesktopBrowser(const std::string& url);
/// Tests record the addresses instead of starting a browser; null puts xdg-open back.
void setDesktopBrowserOpener(std::function<bool(const std::string&)> opener);

/// The address with its query and fragment cut off, for log lines (a query may hold a token).
std::string redactedAddress(const std::string& url);

/// The largest page a web view is given. The services' sign-in and dialog pages are a few KiB; a page
/// is read as HTML and laid out in memory many times its size, so a larger answer is refused before
/// it is read: its load fails and the dialog shows its own error.
inline constexpr std::size_t kMaxPageBytes = 64 * 1024;

/// Installs the online services' HTTP layer as the web views' page loader (once; later calls do
/// nothing unless a test put another loader in place). Pages over `kMaxPageBytes` fail to load.
void installWebPageLoader();

} // namespace posting
