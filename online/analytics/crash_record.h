#pragma once
// The report of an uncaught exception. When the program is about to end because of one, the handler
// only writes a small record file (no allocation of its own, no network, no locks); the analytics agent
// of the next run reads the record, queues it as the error "Uncaught" / "Crash!" and removes it.

#include <optional>
#include <string>

namespace online {

/// Installs the process's handler of uncaught exceptions, writing its record to `path` (a path longer
/// than 4000 bytes is not used). The handler then hands over to the handler that was there before.
void installCrashHandler(const std::string& path);

/// The text of the exception in the record at `path` (at most 512 bytes), and the record removed; none
/// when there is no record.
std::optional<std::string> takeCrashRecord(const std::string& path);

} // namespace online
