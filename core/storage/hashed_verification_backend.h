#pragma once

#include "core/storage/file_backend.h"
#include "core/storage/salt.h"

#include <cstdint>
#include <functional>
#include <string>

namespace storage {

/// A file store whose file wraps the values with their save time ("ts") and a salted MD5 "checksum"
/// over them ("data"). A file that fails the check loads as an empty store and is replaced by the next
/// save.
class HashedVerificationBackend : public FileBackend {
public:
    /// Loads and verifies `fileName` (inside the writable folder unless `absolute`) with the salt of
    /// `saltVersion`. An unknown salt version gives an empty store that refuses to save, so it can never
    /// overwrite a good file.
    HashedVerificationBackend(const std::string& fileName, int saltVersion, bool absolute);
    ~HashedVerificationBackend() override;

    /// Saves with the current time and a fresh checksum; on failure the changes stay pending.
    void flush() override;

    /// Replaces the wall clock (seconds since 1970) that saves read; null restores the real one. For
    /// tests.
    static void setTimeHook(std::function<std::int64_t()> hook);

    salt::SaltDescriptor m_salt;
};

} // namespace storage
