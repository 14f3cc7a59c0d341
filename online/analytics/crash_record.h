#pragma once
// The report of a crash: an uncaught exception, or a fatal signal (a bad memory access, a corrupted heap
// that made the C library abort...). At the crash the handler only writes a small record file (no
// allocation of its own, no network, no locks); the analytics agent of the next run reads the record,
// queues it as the error "Uncaught" / "Crash!" and removes it.

#include <optional>
#include <string>

namespace online {

/// Installs the process's handler of uncaught exceptions, writing its record to `path` (a path longer
/// than 4000 bytes is not used); a fatal signal's handler (below) writes its record there too. The
/// handler then hands over to the handler that was there before.
void installCrashHandler(const std::string& path);

/// Installs the handler of the signals a crash raises: SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT. It
/// prints the signal and a backtrace on stderr, writes a record naming the signal and the frames, one a
/// line (library+offset, no paths; as many whole lines as fit in 512 bytes), to the file
/// `installCrashHandler` named, unless an uncaught exception has written one already, waits as briefly
/// for the files handed to the writer, and then hands the signal on to what handled it before: the
/// default action, which ends the process as it would have without a handler (the same status, a core
/// dump where enabled), or a sanitizer's own report. Install it early, while the program has one
/// thread: the main thread also gets an alternate stack, so that a stack overflow is reported too. A
/// second call does nothing.
void installFatalSignalHandler();

/// How long a crash waits for the files handed to the writer: half a second unless set otherwise. A test
/// that looks at what a crash left behind sets no bound (none): on a busy machine the writer may need
/// longer, and the test is about what the crash waits for, not how fast the disk is.
void setCrashWriteWait(std::optional<double> seconds);

/// The text of the record at `path` (at most 512 bytes), and the record removed; none when there is no
/// record.
std::optional<std::string> takeCrashRecord(const std::string& path);

} // namespace online
