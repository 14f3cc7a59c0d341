#pragma once
// Which chunks a Lua file may hold. Precompiled chunks are not verified by Lua 5.1, so they run only
// from files inside the game's resource directory (the data/ folder), judged after resolving links and
// "..": a level file saved anywhere else, or a level from memory, runs as text only.

#include "core/lua/state.h"

#include <string>

namespace lbl {

/// TextOrBinary for an existing file under platform::resourceDir(), TextOnly for anything else.
ChunkMode ChunkModeForFile(const std::string& path);

} // namespace lbl
