#pragma once
// Opens a web address with the desktop's opener (xdg-open), as the store buttons ask. Only https
// addresses without spaces or control characters are opened; the address is handed to the opener as one
// argument of its argument vector (no shell ever sees it).

#include <functional>
#include <string>

namespace online {

/// Whether `url` may be opened: "https://" and a host, at most 2048 bytes, no spaces, quotes or control
/// characters.
bool isOpenableAddress(const std::string& url);

/// Opens `url` when it may be opened; false when it may not or the opener could not be started.
/// `failed` (optional) tells the caller that the player saw nothing: it runs at once when the answer is
/// false, and later on the main run loop when the opener gives up within a few seconds (no browser).
bool openAddress(const std::string& url, std::function<void()> failed = {});

/// Replaces the opener (tests); an empty function puts xdg-open back.
void setAddressOpenerForTesting(std::function<bool(const std::string&)> opener);

} // namespace online
