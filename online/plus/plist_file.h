#pragma once
// The kits' small property-list files: read as a dictionary, replaced atomically.

#include "platform/plist/value.h"

#include <set>
#include <string>

namespace plus {

enum class PlistRead { Ok, Missing, Damaged };

/// Reads `path` as a dictionary. Missing: `out` is emptied. Damaged (unreadable, not a property list
/// or not a dictionary): logged, `out` untouched; such a file must not be written over.
PlistRead readPlistFile(const std::string& path, platform::plist::Dictionary& out);
/// Replaces `path` atomically with `root` (its folder is created); false, logged, on failure.
bool writePlistFile(const std::string& path, const platform::plist::Dictionary& root);

/// The non-negative 32-bit integers of the array under `key`.
std::set<unsigned> numbersIn(const platform::plist::Dictionary& root, const char* key);
platform::plist::Value numbersValue(const std::set<unsigned>& numbers);
/// The string under `key`, "" when absent or not a string.
std::string stringIn(const platform::plist::Dictionary& root, const char* key);

} // namespace plus
