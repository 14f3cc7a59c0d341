#pragma once

#include <string>
#include <vector>

namespace platform::plist {

/// Outcome of reading a whole file.
enum class ReadStatus { Ok, Missing, Failed };

/// Reads the whole file at `path` into `out`. A file that does not exist is `Missing` (not an error);
/// any other failure is `Failed` with `error` (when given) saying why.
ReadStatus readFileContents(const std::string& path, std::vector<unsigned char>& out,
                            std::string* error = nullptr);

/// Replaces the file at `path` with `bytes` so that a crash, a full disk or a failed write at any moment
/// leaves either the old file or the new one, never a mixture or an empty file: the bytes go to a
/// temporary file in the same folder, are flushed to disk, and the temporary file is renamed over the
/// target. When `path` is a symbolic link the file it points to is replaced and the link stays. An
/// existing file keeps its permissions; a new one is readable by its owner only.
bool writeFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes,
                         std::string* error = nullptr);

} // namespace platform::plist
