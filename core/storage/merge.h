#pragma once

#include "core/storage/conflict_resolution.h"
#include "platform/plist/value.h"

namespace storage {

/// Merges `source` into `destination` key by key with the strategy of `group` (null for the root; the
/// key of a nested dictionary names its group). Keys only in the destination are never touched.
/// Unsupported combinations are logged and keep the destination's value, except that a dictionary from
/// the source replaces a value that is not one. `mixin` supplies the strategies (null: overwrite
/// everything); `delegate` is the mixin's delegate. True when the destination changed.
bool _mergeDataSources(const platform::plist::Dictionary& source, platform::plist::Dictionary& destination,
                       const char* group, bool sourceIsNewer, bool useOverrides,
                       const ConflictResolutionSupportMixin* mixin, ConflictResolutionDelegate* delegate);

} // namespace storage
