#pragma once
// Whole-file reads and atomic replacement for the game's saved files. Saved files live in a folder the
// player (or anything else on the machine) can change, so reading trusts nothing about what lies there
// and writing never reaches outside the folder it was given.

#include <cstddef>
#include <string>
#include <vector>

namespace platform::plist {

/// Outcome of reading a whole file.
enum class ReadStatus { Ok, Missing, Failed };

/// The largest file `readFileContents` reads: saved files are a few kilobytes.
inline constexpr std::size_t kMaxFileBytes = 4u << 20;

/// Reads the whole file at `path` into `out`. A file that does not exist is `Missing` (not an error).
/// Only a regular file (a link to one included) of at most `maxBytes` bytes is read: a folder, a FIFO,
/// a device or a larger file is `Failed` at once, without blocking and without reading it. Any failure
/// is `Failed` with `error` (when given) saying why, starting with the path.
ReadStatus readFileContents(const std::string& path, std::vector<unsigned char>& out,
                            std::string* error = nullptr, std::size_t maxBytes = kMaxFileBytes);

/// Replaces the file at `path` with `bytes` so that a crash, a full disk or a failed write at any moment
/// leaves either the old file or the new one, never a mixture or an empty file: the bytes go to a
/// temporary file in the same folder, are flushed to disk, and the temporary file is renamed over the
/// target; a failed write removes its temporary file.
///
/// When `path` is a symbolic link whose final target lies inside the folder `linkRoot` (after resolving
/// every link and ".."), the target is replaced and the link stays. Any other link (pointing outside,
/// or a chain too long to follow) is never written through: the link itself is replaced by a regular
/// file. An empty `linkRoot` stands for the folder that holds `path`. An existing file keeps its
/// permissions; a new one is readable and writable by its owner only.
bool writeFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes,
                         std::string* error = nullptr, const std::string& linkRoot = "");

/// Renames whatever lies at `path` (a file, a link, a FIFO...) to `path` + ".corrupt." + the UTC time
/// ("20240131T235959Z", with "-2", "-3"... when that name is taken), never replacing an existing file.
/// Returns the new path, or "" with `error` (naming `path`) when it could not be moved.
std::string moveAside(const std::string& path, std::string* error = nullptr);

} // namespace platform::plist
