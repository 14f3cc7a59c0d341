#pragma once
// Files handed over to be written later, one worker writing them in the order given. A new player's
// first launch writes several small files, each flushed to disk twice; waiting for the disk there held
// up the window's first frames. The bytes stay readable here until they are on disk. The worker runs only
// while there is something to write.

#include <string>
#include <string_view>

namespace platform::pending_writes {

/// Writes `bytes` at `path`, reporting failure through `error`.
using Writer = bool (*)(const std::string& path, std::string_view bytes, std::string* error);

/// Hands `bytes` over to be written at `path` by `write` on the worker. A second hand-over for the same
/// path before the first is written replaces it (only the last bytes were ever meant to stay).
void add(const std::string& path, std::string bytes, Writer write);

/// The bytes handed over for `path` and not yet on disk; false when there are none.
bool find(const std::string& path, std::string& bytes);
/// Whether bytes handed over for `path` are still to be written (without copying them).
bool has(const std::string& path);

/// Waits until nothing handed over for `path` is still to be written.
void waitFor(const std::string& path);

/// Waits until everything handed over is on disk (the program's exit waits too).
void waitForAll();
/// The same, for at most `seconds`; false when something is still to be written.
bool waitForAll(double seconds);

/// Waits, for at most `seconds`, until everything handed over is on disk and the worker has ended: a
/// process forked then carries no worker and no lock of one. False when the worker is still writing.
bool waitUntilIdle(double seconds);

} // namespace platform::pending_writes
