#include "core/storage/storage_backend.h"

namespace storage {

evt::Event<StorageBackend> StorageBackend::onStorageReloaded("onStorageBackendReloaded",
                                                             "Fires when the storage backend is reloaded");

StorageBackend::~StorageBackend() = default;

} // namespace storage
