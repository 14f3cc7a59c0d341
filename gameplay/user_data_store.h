#pragma once
// The local store of the player's data, used until the network-mirrored store takes over. It opens the
// same file that store serves to a player who is not logged in, so progress made now carries over.

#include <string>

namespace storage {
class StorageBackend;
}

namespace zd2 {

/// Folder of the player's data inside the writable folder.
inline constexpr const char* kUserDataDir = "plusbackend2";
/// The data file inside that folder.
inline constexpr const char* kUserDataFile = "default.data.plist";
/// Salt version of the file's checksum.
inline constexpr int kUserDataSaltVersion = 1;

/// A new hashed, verified store over kUserDataDir/kUserDataFile in `writableDir` (the game's writable
/// folder when empty); the folder is created when missing. A missing or tampered file gives an empty
/// store, replaced by the next save. Owned by the caller (normally handed to `zd2::UserData::init`).
storage::StorageBackend* createLocalUserDataStore(const std::string& writableDir = "");

} // namespace zd2
