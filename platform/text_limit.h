#pragma once
// The length limit on texts read from files and answers (titles, names, table entries). Whatever a file
// holds, a text the game shows or keeps is at most this long, so no single text can keep the main thread
// laying out lines for minutes or hold memory out of proportion.

#include <cstddef>
#include <string>

namespace platform {

/// The longest text kept, in bytes: far beyond any title or message the game shows.
inline constexpr std::size_t kMaxTextBytes = 4096;
/// The longest name kept (of a level object, a picture, a background), in bytes: a file name is at most
/// 255, and no name the game ships comes near 100.
inline constexpr std::size_t kMaxNameBytes = 1024;

/// `text` cut to at most `maxBytes` bytes, at the start of a UTF-8 character so no character is split.
std::string capText(std::string text, std::size_t maxBytes = kMaxTextBytes);

} // namespace platform
