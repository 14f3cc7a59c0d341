/*
 * Merges a source dictionary into a destination in place, one key at a time. _mergeDataSources
 * picks the strategy of the current group, settles missing keys, overwrites, nested groups and the
 * newest rule itself, and calls itself for groups present on both sides. Pairs of strings or
 * numbers go to resolveScalar, which either returns a value to store or nothing to keep the
 * destination's own. The order of the tests matters, since each later step relies on the cases
 * already settled above it. The result tells the caller whether anything was written.
 */
#include "core/storage/merge.h"

#include "platform/log.h"

#include <cstdint>
#include <optional>

namespace storage {
namespace {

using platform::LogLevel;
using platform::plist::Dictionary;
using platform::plist::Type;
using platform::plist::typeName;
using platform::plist::Value;

// Only logs. The caller decides what happens to the value, and one caller replaces the destination
// after this message.
void warnKindMismatch(const Value& source, const Value& destination, const std::string& key) {
    platform::log(
        LogLevel::Warning,
        "WARNING: PlusBackend::_merge: Cannot merge a %s into a %s, key '%s'; the destination value "
        "stays",
        typeName(source.type()), typeName(destination.type()), key.c_str());
}

void warnNoDelegate(const std::string& key) {
    platform::log(LogLevel::Warning,
                  "WARNING: PlusBackend::_merge: ConflictResolutionStrategyDelegate without a delegate, key "
                  "'%s'; the destination value stays",
                  key.c_str());
}

// Compares the number kinds of both sides; a mismatch is reported and the source's kind decides.
char sourceCode(const Value& source, const Value& destination, const char* strategyName,
                const std::string& key) {
    // The code is a single character; the added zero makes it a string that the log's %s can
    // print.
    const char s[2] = {source.typeCode(), 0};
    const char d[2] = {destination.typeCode(), 0};
    if (s[0] != d[0])
        platform::log(
            LogLevel::Warning,
            "WARNING: PlusBackend::_merge: Type mis-match (%s, %s) trying to use %s on NSNumber, key '%s'", s,
            d, strategyName, key.c_str());
    return s[0];
}

// The merged value of two strings or two numbers, or nothing when the destination keeps its own.
std::optional<Value> resolveScalar(const std::string& key, const char* group, const Value& source,
                                   const Value& destination, ConflictResolutionStrategy strategy,
                                   bool sourceIsNewer, bool useOverrides,
                                   ConflictResolutionDelegate* delegate) {
    // The merge is told whether the source is newer, while the delegate expects the opposite view.
    const bool destinationIsNewer = !sourceIsNewer;
    // The caller has already matched the kinds, so a source string means that the destination is a
    // string too. Without that, the dereference of the destination's string below would be
    // invalid.
    if (source.isString()) {
        const std::string& s = *source.stringValue();
        const std::string& d = *destination.stringValue();
        switch (strategy) {
        case ConflictResolutionStrategyAdditive:
            platform::log(
                LogLevel::Warning,
                "WARNING: PlusBackend::_merge: ConflictResolutionStrategyAdditive not supported for "
                "NSString objects, key '%s'",
                key.c_str());
            return std::nullopt;
        case ConflictResolutionStrategyDelegate:
            // The caller has checked that a delegate is set before this strategy gets here.
            return Value::string(delegate->resolveString(key.c_str(), group, s.c_str(), d.c_str(),
                                                         destinationIsNewer, useOverrides));
        case ConflictResolutionStrategyLowest:
            // Strings compare character by character, not as numbers: "10" is lower than "9", so a
            // source of "10" wins here. On a tie the destination stays and no change is reported.
            return s < d ? std::optional<Value>(source) : std::nullopt;
        // Overwrite and Newest are settled before this function is called, so they do not end up
        // in this branch.
        default: // Highest, and anything unknown
            return s > d ? std::optional<Value>(source) : std::nullopt;
        }
    }

    switch (strategy) {
    case ConflictResolutionStrategyAdditive:
        // The source's kind sets the type of the sum: a source double 1.5 and a destination int 2
        // give the double 3.5.
        switch (sourceCode(source, destination, "ConflictResolutionStrategyAdditive", key)) {
        case 'f':
            return Value::real32(source.floatValue() + destination.floatValue());
        case 'd':
            return Value::real64(source.doubleValue() + destination.doubleValue());
        // Every other kind, booleans included, is added as 32-bit and stored as int32. For
        // example, 2147483647 + 1 gives -2147483648.
        default:
            // Two's-complement wrap-around, without the undefined behaviour of signed overflow.
            return Value::int32(
                static_cast<std::int32_t>(static_cast<std::uint32_t>(source.intValue()) +
                                          static_cast<std::uint32_t>(destination.intValue())));
        }
    case ConflictResolutionStrategyDelegate:
        switch (sourceCode(source, destination, "ConflictResolutionStrategyDelegate", key)) {
        case 'd':
        case 'f':
            return Value::real64(delegate->resolveDouble(key.c_str(), group, source.doubleValue(),
                                                         destination.doubleValue(), destinationIsNewer,
                                                         useOverrides));
        // Booleans share resolveInt, and any answer other than 0 is stored as true.
        case 'c':
            return Value::boolean(delegate->resolveInt(key.c_str(), group, source.boolValue() ? 1 : 0,
                                                       destination.boolValue() ? 1 : 0, destinationIsNewer,
                                                       useOverrides) != 0);
        default:
            return Value::int32(delegate->resolveInt(key.c_str(), group, source.intValue(),
                                                     destination.intValue(), destinationIsNewer,
                                                     useOverrides));
        }
    case ConflictResolutionStrategyLowest:
        // Strict comparison, so equal numbers keep the destination: source 3 against 5 is taken, 5
        // against 5 is not. The source is stored with its own number type.
        return Value::compareNumbers(source, destination) < 0 ? std::optional<Value>(source) : std::nullopt;
    default: // Highest, and anything unknown
        return Value::compareNumbers(source, destination) > 0 ? std::optional<Value>(source) : std::nullopt;
    }
}

} // namespace

bool _mergeDataSources(const Dictionary& source, Dictionary& destination, const char* group,
                       bool sourceIsNewer, bool useOverrides, const ConflictResolutionSupportMixin* mixin,
                       ConflictResolutionDelegate* delegate) {
    // Merging a dictionary into itself would change the values being read, and under Additive
    // would double each number.
    if (&source == &destination)
        return false;
    // The strategy is looked up once per dictionary and holds for all its direct keys. Without a
    // mixin the source overwrites.
    const ConflictResolutionStrategy strategy =
        mixin ? mixin->getConflictStrategyForGroup(group, useOverrides) : ConflictResolutionStrategyOverwrite;
    const ConflictResolutionSupport::ValueCheck* check = mixin ? mixin->mergeValueCheck(group) : nullptr;
    bool changed = false;

    // Only the source's keys are visited, so keys found only in the destination stay untouched.
    for (const auto& [key, sourceValue] : source) {
        auto found = destination.find(key);
        if (check) {
            // A value that fails the group's check is as good as absent, on either side.
            if (!(*check)(sourceValue)) {
                platform::log(LogLevel::Warning,
                              "WARNING: PlusBackend::_merge: a %s is not a valid value of group '%s', key '%s'; "
                              "left out of the merge",
                              typeName(sourceValue.type()), group, key.c_str());
                // Skips the key before anything is written, so the destination keeps what it has,
                // or stays without the key.
                continue;
            }
            if (found != destination.end() && !(*check)(found->second)) {
                // Happens before the strategy is applied: under Highest, an invalid 999 in the
                // destination cannot beat a valid 5 from the source.
                found->second = sourceValue;
                changed = true;
                continue;
            }
        }
        // Overwrite replaces a nested group as a whole, without consulting that group's own
        // strategy: {a: 1} over {a: 2, b: 3} leaves only a. From here on, both sides have the key
        // and the strategy is not Overwrite.
        if (strategy == ConflictResolutionStrategyOverwrite || found == destination.end()) {
            destination.insert_or_assign(key, sourceValue);
            changed = true;
            continue;
        }
        Value& destinationValue = found->second;

        // Tested before Newest, so two groups are merged key by key under the inner group's
        // strategy even when the outer one is Newest.
        if (const Dictionary* inner = sourceValue.dictionaryValue()) {
            if (Dictionary* target = destinationValue.dictionaryValue()) {
                // The key becomes the group name for the inner call. Strategies are therefore
                // found by the nearest name alone, and groups of the same name at different depths
                // share one.
                if (_mergeDataSources(*inner, *target, key.c_str(), sourceIsNewer, useOverrides, mixin,
                                      delegate))
                    changed = true;
            } else {
                // A group replaces a stray value of the same name: the group is the data's real shape.
                warnKindMismatch(sourceValue, destinationValue, key);
                destinationValue = sourceValue;
                changed = true;
            }
            continue;
        }

        // The source is a single value here. Testing this before Newest means that even a newer
        // single value leaves the group in place.
        if (destinationValue.isDictionary()) {
            // Only an explicit overwrite may replace a whole group by a single value.
            warnKindMismatch(sourceValue, destinationValue, key);
            continue;
        }

        if (strategy == ConflictResolutionStrategyNewest) {
            // One flag covers the whole merge; there is no time per key. The value is taken
            // whatever its kind, without a mismatch warning.
            if (sourceIsNewer) {
                destinationValue = sourceValue;
                changed = true;
            }
            continue;
        }

        if (sourceValue.isString() || sourceValue.isNumber()) {
            // Both tests are needed: for a number against data, neither side is a string, so only
            // the second one sees the difference.
            if (sourceValue.isString() != destinationValue.isString() ||
                sourceValue.isNumber() != destinationValue.isNumber()) {
                warnKindMismatch(sourceValue, destinationValue, key);
                continue;
            }
            // resolveScalar calls the delegate without a check, so this has to come first. The
            // other strategies work without one.
            if (strategy == ConflictResolutionStrategyDelegate && !delegate) {
                warnNoDelegate(key);
                continue;
            }
            // Taking the source's value or a newly made one is a change even when it equals the old value;
            // keeping the destination's own is not.
            if (std::optional<Value> merged =
                    resolveScalar(key, group, sourceValue, destinationValue, strategy, sourceIsNewer,
                                  useOverrides, delegate)) {
                // Nothing in the result refers to the old destination value, so moving it in is
                // enough.
                destinationValue = std::move(*merged);
                changed = true;
            }
            continue;
        }

        if (const auto* bytes = sourceValue.dataValue()) {
            // Bytes have no lower, higher or sum, so at this point only the delegate can change
            // them. With any other strategy the destination stays.
            if (strategy != ConflictResolutionStrategyDelegate) {
                platform::log(
                    LogLevel::Warning,
                    "WARNING: PlusBackend::_merge: Unsupported conflict resolution strategy for NSData "
                    "objects, key '%s'",
                    key.c_str());
            } else if (!destinationValue.isData()) {
                warnKindMismatch(sourceValue, destinationValue, key);
            } else if (!delegate) {
                warnNoDelegate(key);
            } else {
                // This refers to the bytes inside the destination value, which must stay unchanged
                // until the delegate has returned. The answer is therefore held in its own vector
                // and stored afterwards.
                const auto& old = *destinationValue.dataValue();
                std::vector<unsigned char> answer = delegate->resolveData(
                    key.c_str(), group, bytes->data(), static_cast<unsigned>(bytes->size()), old.data(),
                    static_cast<unsigned>(old.size()), !sourceIsNewer, useOverrides);
                if (!answer.empty()) {
                    destinationValue = Value::data(std::move(answer));
                    changed = true;
                }
            }
            continue;
        }

        // Arrays and dates: a destination of the same class stays, anything else gives way to the source.
        if (destinationValue.type() != sourceValue.type()) {
            // Replaces without a warning: under Highest, a source array takes the place of a
            // destination number. Two arrays are never merged by element; the destination's stays
            // whole.
            destinationValue = sourceValue;
            changed = true;
        }
    }
    // True means that something was written, not that the content differs: Overwrite reports a
    // change even for an equal value.
    return changed;
}

} // namespace storage
