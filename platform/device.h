#pragma once
// What the game may know about the machine it runs on.

#include <string>

namespace platform {

/// The machine's hardware name (uname's machine field, "x86_64" say); "" when it cannot be read.
std::string machineName();
/// Processors online; at least 1.
int processorCount();
/// A random identifier of this installation (32 lower-case hexadecimal digits), made on first use
/// and kept in the file "device-id" of `folder` (the writable folder when empty). It identifies the
/// installation only: no hardware serial or address goes into it. A fresh one, not kept, when the
/// file can neither be read nor written.
std::string deviceIdentifier(const std::string& folder = "");

} // namespace platform
