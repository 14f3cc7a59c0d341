#pragma once
// Files only their owner may read (mode 0600) in folders only their owner may enter (0700): the online
// settings and the tokens a login leaves. Writes are atomic (a temporary file in the same folder,
// flushed, then renamed over the target), so a crash leaves the old file or the new one. A private file
// found readable by others is made private again, with a warning that names the file (never its content).

#include <cstddef>
#include <string>
#include <string_view>

namespace online {

enum class PrivateRead { Ok, Missing, Failed };

/// Creates `dir` and its missing parents; the last folder is made 0700. False (with `error`) on failure.
bool makePrivateFolder(const std::string& dir, std::string* error = nullptr);

/// Replaces `path` with `bytes`, mode 0600, creating its folder (0700) when missing.
bool writePrivateFile(const std::string& path, std::string_view bytes, std::string* error = nullptr);

/// Reads `path` (a symbolic link is refused) into `out`; files larger than `maxBytes` fail.
PrivateRead readPrivateFile(const std::string& path, std::string& out, std::size_t maxBytes,
                            std::string* error = nullptr);

/// Removes `path`; true when it is gone (also when it never existed).
bool removePrivateFile(const std::string& path);

} // namespace online
