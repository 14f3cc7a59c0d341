/*
 * Checks the merge of one tree of values into another, which edits the destination in place and
 * returns whether it counts as changed. The rule for each group comes from a mixin that maps group
 * names to strategies, with a default and optional overrides, and a delegate can be asked to
 * decide. A table runs single values through the strategies and compares result, return value, log
 * and delegate calls. Later tests merge whole trees under the game's rules, also after a trip
 * through a file, and the last ones check the mixin's lookup alone.
 */
#include "core/storage/file_backend.h"
#include "core/storage/merge.h"
#include "platform/log.h"
#include "store_files.h"
#include "support/temp_dir.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace storage;
using platform::plist::Date;
using platform::plist::Dictionary;
using platform::plist::Value;
using Bytes = std::vector<unsigned char>;

// Answers with fixed values and records each call as text.
class RecordingDelegate : public ConflictResolutionDelegate {
public:
    // The answer, 100 by default, equals neither input in the table, so finding it in the
    // destination proves that the delegate was asked. For two booleans the merge also comes here,
    // passing 1 and 0, and turns the answer back into a boolean: 100 becomes true.
    int resolveInt(const char* key, const char* group, int source, int destination, bool destinationIsNewer,
                   bool useOverrides) override {
        record("int", key, group, std::to_string(source) + "," + std::to_string(destination),
               destinationIsNewer, useOverrides);
        return intAnswer;
    }
    // std::to_string prints six decimals, so the floats 1 and 2 are recorded as
    // "1.000000,2.000000".
    double resolveDouble(const char* key, const char* group, double source, double destination,
                         bool destinationIsNewer, bool useOverrides) override {
        record("double", key, group, std::to_string(source) + "," + std::to_string(destination),
               destinationIsNewer, useOverrides);
        return 0.5;
    }
    std::string resolveString(const char* key, const char* group, const char* source, const char* destination,
                              bool destinationIsNewer, bool useOverrides) override {
        record("string", key, group, std::string(source) + "," + destination, destinationIsNewer,
               useOverrides);
        return stringAnswer;
    }
    // Records the two lengths and not the bytes, so {1} against {2, 3} reads "1,2".
    std::vector<unsigned char> resolveData(const char* key, const char* group, const unsigned char*,
                                           unsigned sourceLength, const unsigned char*,
                                           unsigned destinationLength, bool destinationIsNewer,
                                           bool useOverrides) override {
        record("data", key, group, std::to_string(sourceLength) + "," + std::to_string(destinationLength),
               destinationIsNewer, useOverrides);
        return dataAnswer;
    }

    int intAnswer = 100;
    // Equals the old destination in one row of the table, where the merge must report a change all
    // the same.
    std::string stringAnswer = "same";
    // Empty by default, which the merge treats as no answer: it keeps the destination and reports
    // no change.
    Bytes dataAnswer;
    std::vector<std::string> calls;

private:
    // Builds one line such as "int k@g 1,2 dest-newer", with " overrides" at the end if that flag
    // was set. The group is null at the root, and a std::string must not be built from a null
    // pointer, so "(root)" stands in for it.
    void record(const char* kind, const char* key, const char* group, const std::string& values,
                bool destinationIsNewer, bool useOverrides) {
        calls.push_back(std::string(kind) + " " + key + "@" + (group ? group : "(root)") + " " + values +
                        (destinationIsNewer ? " dest-newer" : " source-newer") +
                        (useOverrides ? " overrides" : ""));
    }
};

// One merge of a single key "k" in group "g", with what it must leave behind, return, log and ask
// the delegate.
struct MergeCase {
    const char* name;
    int strategy; // an int so that the table can also hold a value outside the enumeration
    bool sourceIsNewer;
    // The source's kind matters as much as its value. A sum takes the kind of the source, so float
    // 1.5 plus double 2.25 gives the float 3.75, while double 0.25 plus float 1 gives the double
    // 1.25.
    Value source;
    Value destination;
    // Compared by value and by kind. An int64 3 from a file plus an int32 4 must give an int32 7,
    // and two true booleans add up to the integer 2.
    Value expected;
    // The value the merge returns, which does not say whether the two values differed. Overwriting
    // "a" with "a" counts as a change, and so does a sum of 3 and -3; Lowest with 7 on both sides
    // does not.
    bool changed;
    const char* message = "";      ///< a log line that must appear ("" for none)
    const char* delegateCall = ""; ///< the delegate call that must be made ("" for none)
};

// Copies of the enumerators as int, so they fit the strategy field next to the out-of-range 9 and
// can be counted through in a loop.
constexpr int Overwrite = ConflictResolutionStrategyOverwrite;
constexpr int Newest = ConflictResolutionStrategyNewest;
constexpr int Lowest = ConflictResolutionStrategyLowest;
constexpr int Highest = ConflictResolutionStrategyHighest;
constexpr int Additive = ConflictResolutionStrategyAdditive;
constexpr int Delegate = ConflictResolutionStrategyDelegate;

// Expected for Lowest, Highest and Additive alike: byte data has no order and no sum here, so the
// destination stays.
const char* const kDataWarning =
    "WARNING: PlusBackend::_merge: Unsupported conflict resolution strategy for NSData objects, key 'k'";

// Makes the 32-bit kind on purpose; integers loaded from a file are 64-bit, and the table tells
// the two apart.
Value i32(int v) {
    return Value::int32(v);
}
Value str(const char* v) {
    return Value::string(v);
}
Value dict(Dictionary d) {
    return Value::dictionary(std::move(d));
}

// Covers strategies against kinds of value, including pairs of unlike kinds. There a dictionary
// replaces a plain value, a plain value does not replace a dictionary except under Overwrite, and
// other mismatches such as text against a number keep the destination with a warning.
TEST(Merge, StrategyByValueKind) {
    // Some rows sit on an edge. INT_MAX plus 1 must wrap to INT_MIN. "é" must rank above "z": its
    // first UTF-8 byte is 0xC3 against 0x7A, which holds only if bytes compare as unsigned.
    // Strategy 9 lies outside the enumeration and must act as Highest.
    const MergeCase cases[] = {
        // Overwrite takes the source, equal or not, whole dictionaries included.
        {"overwrite int", Overwrite, false, i32(7), i32(9), i32(7), true},
        {"overwrite equal text", Overwrite, false, str("a"), str("a"), str("a"), true},
        {"overwrite dictionary", Overwrite, false, dict({{"x", i32(1)}}), dict({{"y", i32(2)}}),
         dict({{"x", i32(1)}}), true},
        {"overwrite group with a value", Overwrite, false, i32(1), dict({{"y", i32(2)}}), i32(1), true},
        // Newest follows the caller's word, and counts equal values as a change.
        {"newest, source newer, equal", Newest, true, i32(7), i32(7), i32(7), true},
        {"newest, source newer, text", Newest, true, str("a"), str("b"), str("a"), true},
        {"newest, source newer, data", Newest, true, Value::data({1}), Value::data({2}), Value::data({1}),
         true},
        {"newest, source newer, array", Newest, true, Value::array({i32(1)}), Value::array(),
         Value::array({i32(1)}), true},
        {"newest, source older", Newest, false, i32(7), i32(9), i32(9), false},
        {"newest, source older, data", Newest, false, Value::data({1}), Value::data({2}), Value::data({2}),
         false},
        // Lowest and Highest by numeric or text order; keeping the destination is no change.
        {"lowest takes lower source", Lowest, false, i32(7), i32(9), i32(7), true},
        {"lowest keeps lower destination", Lowest, false, i32(9), i32(7), i32(7), false},
        {"lowest equal", Lowest, false, i32(7), i32(7), i32(7), false},
        {"lowest across number kinds", Lowest, false, Value::real64(1.5), Value::int64(2), Value::real64(1.5),
         true},
        {"lowest boolean", Lowest, false, Value::boolean(false), Value::boolean(true), Value::boolean(false),
         true},
        {"lowest text", Lowest, false, str("apple"), str("banana"), str("apple"), true},
        {"lowest text kept", Lowest, false, str("banana"), str("apple"), str("apple"), false},
        {"lowest data", Lowest, false, Value::data({1}), Value::data({2}), Value::data({2}), false,
         kDataWarning},
        {"highest takes higher source", Highest, false, i32(9), i32(7), i32(9), true},
        {"highest keeps higher destination", Highest, true, i32(7), i32(9), i32(9), false},
        {"highest text", Highest, false, str("b"), str("a"), str("b"), true},
        {"highest non-ASCII text", Highest, false, str("é"), str("z"), str("é"), true},
        {"highest data", Highest, false, Value::data({1}), Value::data({2}), Value::data({2}), false,
         kDataWarning},
        {"unknown strategy acts as highest", 9, false, i32(9), i32(7), i32(9), true},
        // Additive sums by the source's kind.
        {"additive ints", Additive, false, i32(3), i32(4), i32(7), true},
        {"additive to zero is still new", Additive, false, i32(3), i32(-3), i32(0), true},
        {"additive wraps", Additive, false, i32(INT_MAX), i32(1), i32(INT_MIN), true},
        {"additive float and double", Additive, false, Value::real32(1.5f), Value::real64(2.25),
         Value::real32(3.75f), true,
         "WARNING: PlusBackend::_merge: Type mis-match (f, d) trying to use "
         "ConflictResolutionStrategyAdditive on "
         "NSNumber, key 'k'"},
        {"additive double and float", Additive, false, Value::real64(0.25), Value::real32(1.0f),
         Value::real64(1.25), true, "Type mis-match (d, f)"},
        {"additive 64-bit from a file and 32-bit", Additive, false, Value::int64(3), i32(4), i32(7), true,
         "Type mis-match (q, i)"},
        {"additive booleans", Additive, false, Value::boolean(true), Value::boolean(true), i32(2), true},
        {"additive text", Additive, false, str("a"), str("b"), str("b"), false,
         "WARNING: PlusBackend::_merge: ConflictResolutionStrategyAdditive not supported for NSString "
         "objects, "
         "key 'k'"},
        {"additive data", Additive, false, Value::data({1}), Value::data({2}), Value::data({2}), false,
         kDataWarning},
        // Delegate: the delegate answers; booleans stay booleans, floats become doubles.
        {"delegate booleans", Delegate, true, Value::boolean(true), Value::boolean(false),
         Value::boolean(true), true, "", "int k@g 1,0 source-newer"},
        {"delegate floats", Delegate, false, Value::real32(1.0f), Value::real32(2.0f), Value::real64(0.5),
         true, "", "double k@g 1.000000,2.000000 dest-newer"},
        {"delegate ints", Delegate, false, i32(1), i32(2), i32(100), true, "", "int k@g 1,2 dest-newer"},
        {"delegate mixed numbers", Delegate, false, i32(1), Value::real64(2.0), i32(100), true,
         "WARNING: PlusBackend::_merge: Type mis-match (i, d) trying to use "
         "ConflictResolutionStrategyDelegate on "
         "NSNumber, key 'k'",
         "int k@g 1,2 dest-newer"},
        {"delegate text equal to the old", Delegate, false, str("new"), str("same"), str("same"), true, "",
         "string k@g new,same dest-newer"},
        {"delegate data, empty answer", Delegate, false, Value::data({1}), Value::data({2, 3}),
         Value::data({2, 3}), false, "", "data k@g 1,2 dest-newer"},
        // Values of different kinds keep the destination; a group replaces a stray value, never the reverse.
        {"text over number", Lowest, false, str("1"), i32(5), i32(5), false,
         "Cannot merge a string into a int32"},
        {"number over text", Delegate, false, i32(1), str("5"), str("5"), false,
         "Cannot merge a int32 into a string"},
        {"data over text", Delegate, false, Value::data({1}), str("5"), str("5"), false,
         "Cannot merge a data"},
        {"group over value", Lowest, false, dict({{"x", i32(1)}}), i32(5), dict({{"x", i32(1)}}), true,
         "Cannot merge a dictionary into a int32"},
        {"value over group", Newest, true, i32(5), dict({{"x", i32(1)}}), dict({{"x", i32(1)}}), false,
         "Cannot merge a int32 into a dictionary"},
        // Arrays and dates: a destination of the same class stays.
        {"array over array", Highest, false, Value::array({i32(1)}), Value::array(), Value::array(), false},
        {"date over date", Lowest, false, Value::date(Date{1}), Value::date(Date{2}), Value::date(Date{2}),
         false},
        {"date over array", Lowest, false, Value::date(Date{1}), Value::array(), Value::date(Date{1}), true},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each row, like the mixin and the delegate, so no message, strategy or
        // recorded call carries over from the row before.
        platform::LogCapture log;
        ConflictResolutionSupportMixin mixin;
        RecordingDelegate delegate;
        // The cast lets the out-of-range 9 reach the merge as if it were a strategy.
        mixin.setResolutionStrategy("g", static_cast<ConflictResolutionStrategy>(c.strategy));
        mixin.setConflictResolutionDelegate(&delegate);
        Dictionary source{{"k", c.source}};
        // "only here" has no partner in the source; it must come through with its value unchanged.
        Dictionary destination{{"k", c.destination}, {"only here", i32(1)}};

        EXPECT_EQ(_mergeDataSources(source, destination, "g", c.sourceIsNewer, false, &mixin, &delegate),
                  c.changed);
        EXPECT_EQ(destination.at("k"), c.expected);
        EXPECT_EQ(destination.at("k").type(), c.expected.type());
        EXPECT_EQ(destination.at("only here"), i32(1));
        // Together with the check above, this shows that the merge neither dropped nor added a
        // key.
        EXPECT_EQ(destination.size(), 2u);
        // Tests the first character, so it is false for "". A row without a message must log
        // nothing at all, which also catches warnings where none belong.
        if (*c.message)
            EXPECT_TRUE(log.contains(c.message)) << testing::PrintToString(log.messages());
        else
            EXPECT_TRUE(log.messages().empty()) << testing::PrintToString(log.messages());
        // The whole list is compared, so the delegate must have been asked exactly once and with
        // these arguments.
        if (*c.delegateCall)
            EXPECT_EQ(delegate.calls, std::vector<std::string>{c.delegateCall});
        else
            EXPECT_TRUE(delegate.calls.empty());
    }
}

TEST(Merge, AKeyMissingFromTheDestinationIsAlwaysCopied) {
    // Counting up works because Overwrite has the lowest and Delegate the highest number of the
    // strategies, with the others between them.
    for (int strategy = Overwrite; strategy <= Delegate; ++strategy) {
        SCOPED_TRACE(conflictResolutionStrategyName(static_cast<ConflictResolutionStrategy>(strategy)));
        ConflictResolutionSupportMixin mixin;
        mixin.setDefaultResolutionStrategy(static_cast<ConflictResolutionStrategy>(strategy));
        const Dictionary source{{"new", Value::data({1})}, {"group", dict({{"x", i32(1)}})}};
        Dictionary destination{{"old", i32(2)}};
        // The source is older and no delegate is given, yet Newest and Delegate must copy the new
        // entries too: with nothing in the destination there is no conflict to decide.
        EXPECT_TRUE(_mergeDataSources(source, destination, "g", false, false, &mixin, nullptr));
        // The nested group arrives whole, and "old", which the source lacks, stays.
        EXPECT_EQ(destination,
                  (Dictionary{{"new", Value::data({1})}, {"group", dict({{"x", i32(1)}})}, {"old", i32(2)}}));
    }
}

TEST(Merge, DelegateDataAnswerIsStoredAndTheGroupIsNullAtTheRoot) {
    ConflictResolutionSupportMixin mixin;
    RecordingDelegate delegate;
    delegate.dataAnswer = {7, 7};
    // A null group sets the strategy for the root itself.
    mixin.setResolutionStrategy(nullptr, ConflictResolutionStrategyDelegate);
    const Dictionary source{{"k", Value::data({1})}};
    Dictionary destination{{"k", Value::data({2})}};
    // The delegate is passed to the call but not set on the mixin, so the argument alone is enough
    // for it to be asked. Both flags are true, and the recorded line must show that they reach the
    // delegate unchanged.
    EXPECT_TRUE(_mergeDataSources(source, destination, nullptr, true, true, &mixin, &delegate));
    EXPECT_EQ(destination.at("k"), Value::data({7, 7}));
    EXPECT_EQ(delegate.calls, std::vector<std::string>{"data k@(root) 1,1 source-newer overrides"});
}

TEST(Merge, DelegateStrategyWithoutADelegateKeepsTheDestination) {
    platform::LogCapture log;
    ConflictResolutionSupportMixin mixin;
    mixin.setDefaultResolutionStrategy(ConflictResolutionStrategyDelegate);
    const Dictionary source{{"a", i32(1)}, {"b", str("x")}, {"c", Value::data({1})}};
    Dictionary destination{{"a", i32(2)}, {"b", str("y")}, {"c", Value::data({2})}};
    // A copy, because the merge edits the destination in place.
    const Dictionary before = destination;
    // The source is newer here, but without a delegate that does not help it: no other strategy
    // steps in.
    EXPECT_FALSE(_mergeDataSources(source, destination, "g", true, false, &mixin, nullptr));
    EXPECT_EQ(destination, before);
    // One message for each of the three keys, so the integer, the text and the data path each
    // report the missing delegate.
    EXPECT_EQ(log.count("ConflictResolutionStrategyDelegate without a delegate"), 3);
}

// The game's rules: root and default Newest, "scores" Lowest, "statistics" Highest.
class GameRules : public testing::Test {
protected:
    // The root has an entry of its own beside the default, which serves named groups that have
    // none. Tests change single entries afterwards to see the effect.
    GameRules() {
        mixin.setDefaultResolutionStrategy(ConflictResolutionStrategyNewest);
        mixin.setResolutionStrategy(nullptr, ConflictResolutionStrategyNewest);
        mixin.setResolutionStrategy("statistics", ConflictResolutionStrategyHighest);
        mixin.setResolutionStrategy("scores", ConflictResolutionStrategyLowest);
    }
    // Built to pair with remote(): each side has the better score on one shared level (l1 and l2),
    // the higher count in one statistic, and one level the other lacks (l3 and l4). It returns a
    // new tree on each call, so a merge cannot spoil the data for a later comparison.
    Dictionary local() const {
        return {{"lastLevel", str("room1/level3")},
                {"scores", dict({{"l1", i32(9)}, {"l2", i32(3)}, {"l3", i32(5)}})},
                {"statistics", dict({{"fired", i32(40)}, {"won", i32(4)}})}};
    }
    // Differs from local() in both shared scores and both counts, so a result shows from which
    // side it was taken.
    Dictionary remote() const {
        return {{"lastLevel", str("room2/level1")},
                {"scores", dict({{"l1", i32(7)}, {"l2", i32(4)}, {"l4", i32(2)}})},
                {"statistics", dict({{"fired", i32(35)}, {"won", i32(6)}})}};
    }
    ConflictResolutionSupportMixin mixin;
};

TEST_F(GameRules, BestScoresAndHighestCountsWinWhoeverIsNewer) {
    for (bool sourceIsNewer : {true, false}) {
        SCOPED_TRACE(sourceIsNewer);
        Dictionary destination = local();
        // Groups present on both sides are merged key by key under their own strategy, even when
        // the root's Newest would keep an older source out. The call returns true both times
        // because l1, l4 and "won" change whichever side is newer.
        EXPECT_TRUE(_mergeDataSources(remote(), destination, nullptr, sourceIsNewer, false, &mixin, nullptr));
        // l1 is the lower of 9 and 7, l2 the lower of 3 and 4; l3 and l4 each exist on one side
        // and are taken as they are.
        EXPECT_EQ(destination.at("scores"),
                  dict({{"l1", i32(7)}, {"l2", i32(3)}, {"l3", i32(5)}, {"l4", i32(2)}}));
        EXPECT_EQ(destination.at("statistics"), dict({{"fired", i32(40)}, {"won", i32(6)}}));
        // The one root value follows Newest, so it alone depends on the flag.
        EXPECT_EQ(destination.at("lastLevel"), str(sourceIsNewer ? "room2/level1" : "room1/level3"));
    }
}

TEST_F(GameRules, NothingBetterInTheSourceIsNoChange) {
    Dictionary destination = local();
    // Nothing here may win: 12 is worse than 9 where lower is better, 3 only ties, 1 is below 40,
    // and the text comes from the older side.
    const Dictionary worse{{"lastLevel", str("old")},
                           {"scores", dict({{"l1", i32(12)}, {"l2", i32(3)}})},
                           {"statistics", dict({{"fired", i32(1)}})}};
    // The result must stay false through the nested groups: visiting a group is no change unless a
    // value in it was replaced or added.
    EXPECT_FALSE(_mergeDataSources(worse, destination, nullptr, false, false, &mixin, nullptr));
    EXPECT_EQ(destination, local());
}

TEST_F(GameRules, RootOverwriteReplacesWholeGroups) {
    mixin.setResolutionStrategy(nullptr, ConflictResolutionStrategyOverwrite);
    Dictionary destination = local();
    EXPECT_TRUE(_mergeDataSources(remote(), destination, nullptr, false, false, &mixin, nullptr));
    // The groups are swapped whole, so l3 is gone instead of being kept. The trees can be equal
    // because remote() has each root key that local() has.
    EXPECT_EQ(destination, remote());
}

TEST_F(GameRules, OverridesApplyOnlyWhenAskedAndNeverAtTheRoot) {
    // An override is stored beside the normal strategy and does not replace it; the useOverrides
    // argument picks between them for each merge.
    mixin.setMergeOverrideStrategy("scores", ConflictResolutionStrategyOverwrite);
    Dictionary withOverrides = local();
    _mergeDataSources(remote(), withOverrides, nullptr, false, true, &mixin, nullptr);
    // Overwrite now works inside the group, key by key: l2 becomes 4 although 3 is the better
    // score, but l3 stays because the source has no such level. Overwrite at the root would have
    // dropped it.
    EXPECT_EQ(withOverrides.at("scores"),
              dict({{"l1", i32(7)}, {"l2", i32(4)}, {"l3", i32(5)}, {"l4", i32(2)}}));
    EXPECT_EQ(withOverrides.at("lastLevel"), str("room1/level3")) << "the root keeps its own strategy";

    Dictionary without = local();
    _mergeDataSources(remote(), without, nullptr, false, false, &mixin, nullptr);
    // The same mixin without the flag goes back to Lowest and keeps 3.
    EXPECT_EQ(without.at("scores").dictionaryValue()->at("l2"), i32(3));
}

// What the merge compares must hold for values that went through a file: there integers are 64-bit.
TEST_F(GameRules, MergesValuesReadBackFromAFile) {
    test::TempDir dir;
    {
        // The block ends this store's life, so the one opened below has to load its numbers from
        // the file.
        FileBackend store(dir.file("local.plist"), true);
        store.write(9, "l1", "scores");
        store.write(3, "l2", "scores");
        store.write(40, "fired", "statistics");
        store.flush();
    }
    FileBackend store(dir.file("local.plist"), true);
    // A reference to the tree inside the store, so the merge changes it in place and the reads
    // below see the result without another load.
    Dictionary& destination = store.m_data->m_root;
    // The destination's numbers are 64-bit after loading and those of remote() are 32-bit; they
    // must still compare by value: 7 beats 9, 3 beats 4, and 40 beats 35.
    EXPECT_TRUE(_mergeDataSources(remote(), destination, nullptr, false, false, &mixin, nullptr));
    EXPECT_EQ(store.read(0, "l1", "scores"), 7);
    EXPECT_EQ(store.read(0, "l2", "scores"), 3);
    EXPECT_EQ(store.read(0, "fired", "statistics"), 40);

    mixin.setResolutionStrategy("statistics", ConflictResolutionStrategyAdditive);
    const Dictionary more{{"statistics", dict({{"fired", i32(2)}})}};
    // Adds the source's 2 to the 40 that the first merge kept, again across the two integer
    // widths.
    EXPECT_TRUE(_mergeDataSources(more, destination, nullptr, false, false, &mixin, nullptr));
    EXPECT_EQ(store.read(0, "fired", "statistics"), 42);
}

TEST(ConflictResolutionSupportMixin, StrategyLookup) {
    ConflictResolutionSupportMixin mixin;
    // With nothing set, the root and any named group get Overwrite, with or without overrides.
    EXPECT_EQ(mixin.getConflictStrategyForGroup(nullptr, false), ConflictResolutionStrategyOverwrite);
    EXPECT_EQ(mixin.getConflictStrategyForGroup("any", true), ConflictResolutionStrategyOverwrite);
    EXPECT_EQ(mixin.m_delegate, nullptr);

    mixin.setDefaultResolutionStrategy(ConflictResolutionStrategyNewest);
    // A null group and an empty name are two different entries: null is the root, "" is a group
    // that happens to have an empty name. The cases below expect Highest for one and Additive for
    // the other.
    mixin.setResolutionStrategy(nullptr, ConflictResolutionStrategyHighest);
    mixin.setResolutionStrategy("", ConflictResolutionStrategyAdditive);
    mixin.setResolutionStrategy("scores", ConflictResolutionStrategyLowest);
    mixin.setMergeOverrideStrategy("scores", ConflictResolutionStrategyDelegate);
    mixin.setMergeOverrideStrategy(nullptr, ConflictResolutionStrategyOverwrite); // ignored

    // Asking for overrides falls back step by step. "scores" has an override and gets it, the root
    // keeps its own strategy, and "statistics", with neither an override nor an entry, gets the
    // default.
    const std::tuple<const char*, bool, ConflictResolutionStrategy> cases[] = {
        {nullptr, false, ConflictResolutionStrategyHighest},
        {nullptr, true, ConflictResolutionStrategyHighest},
        {"", false, ConflictResolutionStrategyAdditive},
        {"scores", false, ConflictResolutionStrategyLowest},
        {"scores", true, ConflictResolutionStrategyDelegate},
        {"statistics", true, ConflictResolutionStrategyNewest},
    };
    for (const auto& [group, overrides, expected] : cases) {
        SCOPED_TRACE(group ? group : "(null)");
        EXPECT_EQ(mixin.getConflictStrategyForGroup(group, overrides), expected) << overrides;
    }
}

TEST(ConflictResolutionSupportMixin, KeepsItsOwnCopiesOfGroupNames) {
    ConflictResolutionSupportMixin mixin;
    {
        std::string name = "scores";
        mixin.setResolutionStrategy(name.c_str(), ConflictResolutionStrategyLowest);
        mixin.setMergeOverrideStrategy(name.c_str(), ConflictResolutionStrategyAdditive);
        // Overwrites the characters the names were passed from, and the string is destroyed right
        // after, so a mixin that had kept the pointers could not find the group any more.
        name.assign("garbage that overwrites the old characters");
    }
    // An array of its own, at another address than the names used before, so the lookup must
    // compare text and not pointers.
    char buffer[] = "scores";
    EXPECT_EQ(mixin.getConflictStrategyForGroup(buffer, false), ConflictResolutionStrategyLowest);
    EXPECT_EQ(mixin.getConflictStrategyForGroup(buffer, true), ConflictResolutionStrategyAdditive);
    mixin.setResolutionStrategy(buffer, ConflictResolutionStrategyHighest); // equal text: replaced
    // Setting the same name again must replace the entry; a second one would leave it open which
    // of the two a lookup finds.
    EXPECT_EQ(mixin.m_group_strategies.size(), 1u);
    EXPECT_EQ(mixin.getConflictStrategyForGroup("scores", false), ConflictResolutionStrategyHighest);
}

TEST(ConflictResolutionSupportMixin, StrategyNames) {
    EXPECT_STREQ(conflictResolutionStrategyName(ConflictResolutionStrategyOverwrite),
                 "ConflictResolutionStrategyOverwrite");
    EXPECT_STREQ(conflictResolutionStrategyName(ConflictResolutionStrategyDelegate),
                 "ConflictResolutionStrategyDelegate");
    // A number outside the enumeration still gives printable text, so the function can be used in
    // messages on values that were cast, like those in the tests above.
    EXPECT_STREQ(conflictResolutionStrategyName(static_cast<ConflictResolutionStrategy>(6)), "unknown");
}

} // namespace
