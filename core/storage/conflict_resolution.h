#pragma once
// How two copies of the player's data are combined key by key: a strategy per group, chosen by the
// store's user, and an optional delegate that computes values itself.

#include "platform/plist/value.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace storage {

/// What wins when a key is present on both sides of a merge. Values above 5 act as Highest, so the
/// type is an int underneath and may hold them.
enum ConflictResolutionStrategy : int {
    ConflictResolutionStrategyOverwrite = 0, ///< the source value replaces the destination value
    ConflictResolutionStrategyNewest = 1,    ///< the source value replaces it when the source is newer
    ConflictResolutionStrategyLowest = 2,    ///< the lower string or number wins
    ConflictResolutionStrategyHighest = 3,   ///< the higher string or number wins
    ConflictResolutionStrategyAdditive = 4,  ///< numbers are added
    ConflictResolutionStrategyDelegate = 5,  ///< the delegate computes the value
};

/// The enumerator's name ("ConflictResolutionStrategyOverwrite", ...), "unknown" for other values.
const char* conflictResolutionStrategyName(ConflictResolutionStrategy strategy);

/// Computes merged values under `ConflictResolutionStrategyDelegate`. Every operation gets the key, the
/// group (null at the root), the source and destination values, whether the destination is the newer
/// side, and the merge's use-overrides flag.
class ConflictResolutionDelegate {
public:
    virtual ~ConflictResolutionDelegate();
    /// Also used for booleans, passed as 0 or 1.
    virtual int resolveInt(const char* key, const char* group, int source, int destination,
                           bool destinationIsNewer, bool useOverrides) = 0;
    virtual double resolveDouble(const char* key, const char* group, double source, double destination,
                                 bool destinationIsNewer, bool useOverrides) = 0;
    virtual std::string resolveString(const char* key, const char* group, const char* source,
                                      const char* destination, bool destinationIsNewer,
                                      bool useOverrides) = 0;
    /// An empty answer keeps the destination's bytes.
    virtual std::vector<unsigned char> resolveData(const char* key, const char* group,
                                                   const unsigned char* source, unsigned sourceLength,
                                                   const unsigned char* destination,
                                                   unsigned destinationLength, bool destinationIsNewer,
                                                   bool useOverrides) = 0;
};

/// The interface through which a store's user sets its merge rules (found by a cross-cast from the
/// store's `storage::StorageBackend`).
class ConflictResolutionSupport {
public:
    virtual ~ConflictResolutionSupport();
    virtual void setDefaultResolutionStrategy(ConflictResolutionStrategy strategy) = 0;
    /// A null group sets the strategy of the root.
    virtual void setResolutionStrategy(const char* group, ConflictResolutionStrategy strategy) = 0;
    /// The delegate is not owned and must outlive the store (or be replaced).
    virtual void setConflictResolutionDelegate(ConflictResolutionDelegate* delegate) = 0;
    /// Strategy used instead of the group's own when a merge asks for overrides.
    virtual void setMergeOverrideStrategy(const char* group, ConflictResolutionStrategy strategy) = 0;
    /// Which values of a group (named, not the root) are valid. A value that fails counts as absent in
    /// a merge: it is never taken from the source, and a destination value that fails gives way to a
    /// valid source value. The other copy of the data comes from outside (a server, another file);
    /// this keeps values of the wrong type or range from ever winning a comparison. Null: no check.
    using ValueCheck = std::function<bool(const platform::plist::Value&)>;
    virtual void setMergeValueCheck(const char* group, ValueCheck check) = 0;
};

/// Keeps the strategies: per group, per group when overriding, for the root, and a default.
class ConflictResolutionSupportMixin : public ConflictResolutionSupport {
public:
    /// Orders group names as strcmp does; also finds a `const char*` without building a string.
    struct _strcmp {
        using is_transparent = void;
        bool operator()(const std::string& a, const std::string& b) const {
            return std::strcmp(a.c_str(), b.c_str()) < 0;
        }
        bool operator()(const std::string& a, const char* b) const { return std::strcmp(a.c_str(), b) < 0; }
        bool operator()(const char* a, const std::string& b) const { return std::strcmp(a, b.c_str()) < 0; }
    };
    /// Group names are copied: callers need not keep their text alive.
    using StrategyMap = std::map<std::string, ConflictResolutionStrategy, _strcmp>;

    ~ConflictResolutionSupportMixin() override;

    void setDefaultResolutionStrategy(ConflictResolutionStrategy strategy) override;
    void setResolutionStrategy(const char* group, ConflictResolutionStrategy strategy) override;
    void setConflictResolutionDelegate(ConflictResolutionDelegate* delegate) override;
    /// A null group is ignored (logged): the root never uses an override.
    void setMergeOverrideStrategy(const char* group, ConflictResolutionStrategy strategy) override;
    /// A null group is ignored (logged).
    void setMergeValueCheck(const char* group, ValueCheck check) override;
    /// The check of the group; null when it has none.
    const ValueCheck* mergeValueCheck(const char* group) const;

    /// Null group: the root strategy. Otherwise the override (when asked for and set), else the group's
    /// own, else the default. An empty name is a group like any other here.
    ConflictResolutionStrategy getConflictStrategyForGroup(const char* group, bool useOverrides) const;

    StrategyMap m_group_strategies;
    StrategyMap m_override_strategies;
    std::map<std::string, ValueCheck, _strcmp> m_value_checks;
    ConflictResolutionStrategy m_root_strategy = ConflictResolutionStrategyOverwrite;
    ConflictResolutionStrategy m_default_strategy = ConflictResolutionStrategyOverwrite;
    ConflictResolutionDelegate* m_delegate = nullptr; ///< not owned; may be null
};

} // namespace storage
