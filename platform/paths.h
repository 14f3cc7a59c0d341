#pragma once
// Where the game finds its read-only resources and where it may write.

#include <string>

namespace platform {

/// The game's data/ folder, without a trailing '/'. $ZD_DATA_DIR when set and not empty; otherwise
/// data/ beside the executable when it exists (an installed game); otherwise the source tree's data/
/// (a build tree).
std::string resourceDir();
/// $XDG_DATA_HOME/zandoro2 (XDG_DATA_HOME absolute), else $HOME/.local/share/zandoro2; created with its
/// parents on every call when missing. Failure to create is logged; the path is returned anyway.
std::string writableDir();
/// The directory of the running executable, "" when it cannot be found.
std::string executableDir();

} // namespace platform
