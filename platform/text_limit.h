#pragma once
// The length limit on texts read from files and answers (titles, names, table entries). Whatever a file
// holds, a text the game shows or keeps is at most this long, so no single text can keep the main thread
// laying out lines for minutes or hold memory out of proportion.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// The longest text kept, in bytes: far beyond any title or message the game shows.
inline constexpr std::size_t kMaxTextBytes = 4096;
/// The longest name kept (of a level object, a picture, a background), in bytes: a file name is at most
/// 255, and no name the game ships comes near 100.
inline constexpr std::size_t kMaxNameBytes = 1024;

/// `text` as well-formed UTF-8 of at most `maxBytes` bytes, cut before the first character that would
/// not fit whole. Each malformed sequence (as readUtf8Char delimits it) is kept as U+FFFD, so bytes that
/// are no text never vanish into an empty text, nor leave half a character at the cut. Only what is
/// kept is read, however long `text` is.
std::string capText(std::string_view text, std::size_t maxBytes = kMaxTextBytes);

} // namespace platform
