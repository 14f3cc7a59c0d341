/*
 * Defines the two events that stores share, since static members declared in the class need one
 * definition, and places the abstract class's destructor outside the header.
 */
#include "core/storage/storage_backend.h"

namespace storage {

evt::Event<StorageBackend> StorageBackend::onStorageReloaded("onStorageBackendReloaded",
                                                             "Fires when the storage backend is reloaded");
evt::Event<SaveFailure> StorageBackend::onSaveFailed("onStorageSaveFailed",
                                                     "Fires when a store could not write its file");

StorageBackend::~StorageBackend() = default;

} // namespace storage
