/*
 * Holds the settings that decide how conflicting values of a group are merged, and answers lookups
 * on them. A null group name means the root, which has a strategy of its own but no override or
 * value check. Named groups are looked up in separate maps for overrides, ordinary strategies and
 * value checks, so changing one leaves the others as they were.
 */
#include "core/storage/conflict_resolution.h"

#include "platform/log.h"

namespace storage {
namespace {

// The text of each strategy, in the order of the enumeration.
constexpr const char* kStrategyNames[] = {
    "ConflictResolutionStrategyOverwrite", "ConflictResolutionStrategyNewest",
    "ConflictResolutionStrategyLowest",    "ConflictResolutionStrategyHighest",
    "ConflictResolutionStrategyAdditive",  "ConflictResolutionStrategyDelegate",
};

} // namespace

const char* conflictResolutionStrategyName(ConflictResolutionStrategy strategy) {
    const int index = static_cast<int>(strategy);
    // Indexes 0 to 5 have a name; a value of 6 or -1 cast to the enumeration gives "unknown".
    return index >= 0 && index < static_cast<int>(std::size(kStrategyNames)) ? kStrategyNames[index]
                                                                             : "unknown";
}

ConflictResolutionDelegate::~ConflictResolutionDelegate() = default;
ConflictResolutionSupport::~ConflictResolutionSupport() = default;
ConflictResolutionSupportMixin::~ConflictResolutionSupportMixin() = default;

void ConflictResolutionSupportMixin::setDefaultResolutionStrategy(ConflictResolutionStrategy strategy) {
    // Read at lookup time, so a change also reaches groups already in use that have no strategy of
    // their own. The root does not follow it.
    m_default_strategy = strategy;
}

void ConflictResolutionSupportMixin::setResolutionStrategy(const char* group,
                                                           ConflictResolutionStrategy strategy) {
    if (!group)
        m_root_strategy = strategy;
    else
        m_group_strategies.insert_or_assign(group, strategy);
}

void ConflictResolutionSupportMixin::setConflictResolutionDelegate(ConflictResolutionDelegate* delegate) {
    // Only the pointer is stored, so the delegate must outlive its use here.
    m_delegate = delegate;
}

void ConflictResolutionSupportMixin::setMergeOverrideStrategy(const char* group,
                                                              ConflictResolutionStrategy strategy) {
    if (!group) {
        platform::log(platform::LogLevel::Warning,
                      "WARNING: setMergeOverrideStrategy: the root has no override strategy; ignored");
        return;
    }
    m_override_strategies.insert_or_assign(group, strategy);
}

void ConflictResolutionSupportMixin::setMergeValueCheck(const char* group, ValueCheck check) {
    if (!group) {
        platform::log(platform::LogLevel::Warning, "WARNING: setMergeValueCheck: the root has no value check; ignored");
        return;
    }
    // An empty function erases the entry instead of being stored, so a group without a check is
    // simply absent from the map.
    if (check)
        m_value_checks.insert_or_assign(group, std::move(check));
    else
        m_value_checks.erase(std::string(group));
}

const ConflictResolutionSupportMixin::ValueCheck* ConflictResolutionSupportMixin::mergeValueCheck(const char* group) const {
    if (!group)
        return nullptr;
    auto it = m_value_checks.find(group);
    // Points into the map entry: clearing the group's check leaves the pointer dangling, so fetch
    // it anew after changes.
    return it != m_value_checks.end() ? &it->second : nullptr;
}

ConflictResolutionStrategy
ConflictResolutionSupportMixin::getConflictStrategyForGroup(const char* group, bool useOverrides) const {
    if (!group)
        return m_root_strategy;
    // The first match wins: override, own strategy, default. With override Highest, own Lowest and
    // default Newest, the result is Highest with useOverrides and Lowest without; a group in
    // neither map gets Newest.
    if (useOverrides) {
        auto it = m_override_strategies.find(group);
        if (it != m_override_strategies.end())
            return it->second;
    }
    auto it = m_group_strategies.find(group);
    return it != m_group_strategies.end() ? it->second : m_default_strategy;
}

} // namespace storage
