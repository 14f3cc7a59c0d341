#pragma once
// Reading and atomically replacing the files the game keeps: saved progress, options, the device id,
// online settings and tokens, caches, pictures. They live in folders the player (or anything else on the
// machine) can change, so reading trusts nothing about what lies there (a FIFO, a device, a link to
// /dev/zero, a huge file) and writing never reaches outside the folder it was given. Every file the game
// writes goes through `writeFileAtomically` or `writePrivateFile`; every file it reads whole through
// `readFileContents`, `readFileText` or `readPrivateFile`.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Outcome of reading a whole file.
enum class ReadStatus { Ok, Missing, Failed };

/// The largest file read by default: saved files are a few kilobytes.
inline constexpr std::size_t kMaxFileBytes = 4u << 20;

/// Reads the whole file at `path` into `out`. A file that does not exist is `Missing` (not an error).
/// Only a regular file (a link to one included) of at most `maxBytes` bytes is read: a folder, a FIFO,
/// a device or a larger file is `Failed` at once, without blocking and without reading it. Any failure
/// is `Failed` with `error` (when given) saying why, starting with the path.
ReadStatus readFileContents(const std::string& path, std::vector<unsigned char>& out,
                            std::string* error = nullptr, std::size_t maxBytes = kMaxFileBytes);
/// The same, into a string.
ReadStatus readFileText(const std::string& path, std::string& out, std::string* error = nullptr,
                        std::size_t maxBytes = kMaxFileBytes);

/// Reads a file only its owner should read: as `readFileText`, but a symbolic link is refused, and a file
/// found readable by others is made 0600 again with a warning that names the file (never its content);
/// its folder, found open to others, is made 0700 the same way. A symbolic link in place of the folder is
/// refused (`Failed`, nothing read) and its target left alone, as `makePrivateFolder` does.
ReadStatus readPrivateFile(const std::string& path, std::string& out, std::size_t maxBytes,
                           std::string* error = nullptr);

/// Replaces the file at `path` with `bytes` so that a crash, a full disk or a failed write at any moment
/// leaves either the old file or the new one, never a mixture or an empty file: the bytes go to a newly
/// made temporary file (exclusive create, so no link or file already there is ever opened) in the same
/// folder, are flushed to disk, and the temporary file is renamed over the target; a failed write
/// removes its temporary file.
///
/// When `path` is a symbolic link whose final target lies inside the folder `linkRoot` (after resolving
/// every link and ".."), the target is replaced and the link stays. Any other link (pointing outside,
/// or a chain too long to follow) is never written through: the link itself is replaced by a regular
/// file. An empty `linkRoot` stands for the folder that holds `path`. An existing file keeps its
/// permissions; a new one gets `newFileMode` (owner only unless asked).
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr,
                         const std::string& linkRoot = "", unsigned newFileMode = 0600);
bool writeFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes,
                         std::string* error = nullptr, const std::string& linkRoot = "");

/// Creates `dir` and its missing parents, the last one 0700 (made 0700 when it is wider). A symbolic
/// link in place of `dir` is refused (false with `error`) and its target left alone: private files are
/// kept only in a folder the game made itself.
bool makePrivateFolder(const std::string& dir, std::string* error = nullptr);

/// Replaces `path` atomically (as `writeFileAtomically`) with a file of mode 0600 in a private folder
/// (`makePrivateFolder`); a link at `path` is replaced, never followed.
bool writePrivateFile(const std::string& path, std::string_view bytes, std::string* error = nullptr);

/// As `writeFileAtomically` (the file's own folder as `linkRoot`, 0600 when new) and `writePrivateFile`,
/// but the work and its waits for the disk happen on a worker, in the order asked. Until the bytes are on
/// disk, reading `path` through this file's functions gives them; writing, removing or moving `path`
/// aside waits for them first; the program's exit waits for them all. A failure is logged, naming the
/// file. Only for files whose loss in a crash at that moment costs nothing a restart does not redo.
void writeFileAtomicallySoon(const std::string& path, std::string bytes);
void writePrivateFileSoon(const std::string& path, std::string bytes);
/// Whether bytes handed over for `path` with the functions above are not yet on disk.
bool isWritePending(const std::string& path);
/// Waits until every write handed over with the functions above is on disk.
void finishPendingWrites();
/// The same, for at most `seconds` (a crash's last moments); false when something is still to be written.
bool finishPendingWrites(double seconds);

/// Removes `path` (a link itself, never its target); true when it is gone (also when it never existed).
bool removeFile(const std::string& path);

/// Renames whatever lies at `path` (a file, a link, a FIFO...) to `path` + ".corrupt." + the UTC time
/// ("20240131T235959Z", with "-2", "-3"... when that name is taken), never replacing an existing file.
/// Returns the new path, or "" with `error` (naming `path`) when it could not be moved.
std::string moveAside(const std::string& path, std::string* error = nullptr);

} // namespace platform
