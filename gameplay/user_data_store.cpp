/*
 * Opens the local player data store: it picks the base folder, makes sure the data folder exists
 * and returns a heap-allocated store for the caller to own.
 */
#include "gameplay/user_data_store.h"

#include "core/debug.h"
#include "core/file_mgr.h"
#include "core/storage/hashed_verification_backend.h"

#include <filesystem>
#include <system_error>

namespace zd2 {

storage::StorageBackend* createLocalUserDataStore(const std::string& writableDir) {
    const std::string base = writableDir.empty() ? file::FileMgr::getWritableDir() : writableDir;
    const std::string folder = base + "/" + kUserDataDir;
    std::error_code error;
    // A folder that already exists is no error here, so a second start passes silently.
    std::filesystem::create_directories(folder, error);
    if (error) {
        // The store still opens (empty); its saves report their own failure.
        dbg::print("Cannot create the player data folder %s: %s\n", folder.c_str(), error.message().c_str());
    }
    return new storage::HashedVerificationBackend(folder + "/" + kUserDataFile, kUserDataSaltVersion, true);
}

} // namespace zd2
