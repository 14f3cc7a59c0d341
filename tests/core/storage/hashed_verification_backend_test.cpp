/*
 * Checks a store that saves its data in a property list beside a timestamp and a checksum, and
 * that loads empty when the checksum does not fit. The fixture pins the clock, saves a small
 * sample through one backend, then reads, edits or replaces the file and opens it through a fresh
 * backend, so that what is read back must have come through the file. Other tests rebuild the
 * checksum by hand, cut saves short in child processes, and check the salt table that goes into
 * the checksum.
 */
#include "core/md5.h"
#include "core/storage/digest.h"
#include "core/storage/hashed_verification_backend.h"
#include "core/storage/salt.h"
#include "platform/log.h"
#include "store_files.h"
#include "support/command.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <bit>
#include <filesystem>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using storage::HashedVerificationBackend;
using namespace storage_test;
using platform::plist::Date;
using Bytes = std::vector<unsigned char>;

// Pinned so that the stored ts, and with it the start of the salt window, is the same in each run.
constexpr std::int64_t kSaveTime = 1700000000; // a Tuesday in 2023

// The time hook belongs to the backend class and not to one object, so the constructor sets it
// before a test opens a store and the destructor clears it, or the pinned time would leak into
// later tests.
class HashedStoreTest : public testing::Test {
protected:
    HashedStoreTest() { setTime(kSaveTime); }
    ~HashedStoreTest() override { HashedVerificationBackend::setTimeHook(nullptr); }

    // The lambda takes ts by value because the hook is called long after this function has
    // returned.
    void setTime(std::int64_t ts) {
        HashedVerificationBackend::setTimeHook([ts] { return ts; });
    }
    std::string path() const { return dir.file("default.data.plist"); }
    // Each call builds a new backend on the same path, so a value it returns was loaded and
    // checked, not remembered by the object that wrote it.
    HashedVerificationBackend open() const { return HashedVerificationBackend(path(), 1, true); }

    // A store with one value of each kind the file must keep, saved.
    void saveSample() {
        // A failed save leaves m_dirty set, so the last line catches it here. ASSERT_FALSE returns
        // from this helper but not from the test that called it.
        HashedVerificationBackend store = open();
        store.write(true, "flag", nullptr);
        store.write(-123456, "level 1", "scores");
        store.write(7, "level 2", "scores");
        store.write(2.5, "ratio", "statistics");
        store.write("Zoë", "name", nullptr);
        store.write(Bytes{1, 2, 3}, "blob", "misc");
        store.flush();
        ASSERT_FALSE(store.m_dirty);
    }
    // The fallbacks (0, false, 0.0, "") all differ from the saved values, so a key that was lost
    // cannot pass for one that was loaded.
    bool sampleLoads() const {
        HashedVerificationBackend store = open();
        return store.read(0, "level 1", "scores") == -123456 && store.read(0, "level 2", "scores") == 7 &&
               store.read(false, "flag", nullptr) && store.read(0.0, "ratio", "statistics") == 2.5 &&
               store.read("", "name", nullptr) == "Zoë" && blobOf(store) == Bytes{1, 2, 3};
    }
    static Bytes blobOf(HashedVerificationBackend& store) {
        Bytes out;
        store.read(out, "blob", "misc");
        return out;
    }
    // A null group names the root, where the sample keeps "flag" and "name".
    bool loadsEmpty() const { return open().allKeys(nullptr).empty(); }
    // The copies of unusable files kept beside the store's file.
    std::vector<std::string> corruptCopies() const {
        // Directory iteration has no fixed order, so the paths are sorted. The trailing dot in the
        // prefix keeps the store's own file out of the list.
        std::vector<std::string> copies;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            if (entry.path().filename().string().starts_with("default.data.plist.corrupt."))
                copies.push_back(entry.path().string());
        }
        std::sort(copies.begin(), copies.end());
        return copies;
    }

    // Rewrites the saved file after `edit` changed its outer dictionary.
    void tamper(const std::function<void(Dictionary& outer, Dictionary& data)>& edit) {
        // The stored checksum and ts stay as they were unless the edit itself changes them;
        // nothing is signed again. Both references point into `file`, so edits made through them
        // are written out. An edit that replaces "data" must not use its second argument
        // afterwards, since that dictionary is then gone.
        Value file = readPlistFile(path());
        ASSERT_TRUE(file.isDictionary());
        Dictionary& outer = *file.dictionaryValue();
        edit(outer, *outer.at("data").dictionaryValue());
        writePlistFile(path(), file);
    }

    test::TempDir dir;
    platform::LogCapture log;
};

TEST_F(HashedStoreTest, SavesDataTimeAndChecksumAndLoadsThemBack) {
    saveSample();
    const Value file = readPlistFile(path());
    ASSERT_TRUE(file.isDictionary());
    const Dictionary& outer = *file.dictionaryValue();
    EXPECT_EQ(outer.size(), 3u);
    EXPECT_EQ(outer.at("ts").int64Value(), kSaveTime);
    ASSERT_TRUE(outer.at("checksum").isData());
    // An MD5 digest is 16 bytes long.
    EXPECT_EQ(outer.at("checksum").dataValue()->size(), 16u);
    ASSERT_TRUE(outer.at("data").isDictionary());
    EXPECT_EQ(outer.at("data").dictionaryValue()->at("scores").dictionaryValue()->at("level 2").intValue(),
              7);
    EXPECT_TRUE(sampleLoads());
    EXPECT_TRUE(log.messages().empty());
}

// The checksum, computed here from the documented rules alone: values (not keys) in sorted key order,
// floating numbers as 8-byte doubles, integers as 4 bytes, booleans as one byte, little-endian; then
// the salt window at ts modulo the offset modulus.
TEST_F(HashedStoreTest, ChecksumFollowsTheDocumentedByteStream) {
    {
        HashedVerificationBackend store = open();
        store.write(1, "a", nullptr);
        store.write(true, "c", "b");
        store.write(2.5, "d", nullptr);
        store.write("hi", "e", nullptr);
        store.write(Bytes{9, 8}, "f", nullptr);
        store.flush();
    }
    // The first four bytes are the integer 1 under "a". The last one is the boolean true under
    // "c": group "b" sorts between "a" and "d", so its content is hashed at that place, and
    // neither the group's name nor a key adds bytes.
    Bytes stream{1, 0, 0, 0, 1};
    // 2.5 has the bits 0x4004000000000000, so the loop appends six zero bytes, then 0x04 and 0x40.
    // Shifting gives this order whatever the byte order of the machine.
    const auto bits = std::bit_cast<std::uint64_t>(2.5);
    for (int i = 0; i < 8; ++i)
        stream.push_back(static_cast<unsigned char>(bits >> (8 * i)));
    // Text and data go in as bare bytes, with no length before them and no terminator after them.
    stream.insert(stream.end(), {'h', 'i', 9, 8});
    const salt::SaltDescriptor salt = salt::getSalt(1);
    // The time picks where the window starts, so ts is bound into the checksum although its own
    // digits are not hashed.
    const auto offset = static_cast<std::size_t>(kSaveTime % salt.offset_modulus);
    stream.insert(stream.end(), salt.table + offset, salt.table + offset + salt.window_length);
    const md5::Hash expected = md5::makeHash(stream);

    const Value file = readPlistFile(path());
    EXPECT_EQ(*file.dictionaryValue()->at("checksum").dataValue(),
              Bytes(expected.bytes.begin(), expected.bytes.end()));
}

TEST_F(HashedStoreTest, NumbersHashByKindNotWidth) {
    using platform::plist::Value;
    const salt::SaltDescriptor salt = salt::getSalt(1);
    // Calls the checksum function directly with a fixed time of 5, so two hashes can differ only
    // through the value under "k".
    auto hashOf = [&](Value v) { return storage::computeChecksum(Dictionary{{"k", std::move(v)}}, 5, salt); };
    EXPECT_EQ(hashOf(Value::int32(-4)), hashOf(Value::int64(-4)));
    // 4294967297 is 2^32 + 1, whose low 32 bits are 1, so it gives the same four bytes as the
    // int32.
    EXPECT_EQ(hashOf(Value::int32(1)), hashOf(Value::int64((std::int64_t(1) << 32) + 1))) << "low 32 bits";
    // 0.5 is exact in both widths, so widening the float gives the same eight bytes as the double.
    EXPECT_EQ(hashOf(Value::real32(0.5f)), hashOf(Value::real64(0.5)));
    // The same number 1 takes four bytes as an integer, one as a boolean and eight as a double, so
    // a change of kind shows up in the hash.
    EXPECT_NE(hashOf(Value::int32(1)), hashOf(Value::boolean(true)));
    EXPECT_NE(hashOf(Value::int32(1)), hashOf(Value::real64(1.0)));
}

TEST_F(HashedStoreTest, TamperedFilesLoadEmpty) {
    // Each edit must change the hashed stream, the salt window or the shape of the outer
    // dictionary. Values that look like nothing still count: an added 0 puts four zero bytes into
    // the stream, an added false or the data {0} puts in one. Moving ts by one second moves the
    // start of the window, so the old checksum no longer fits.
    const std::pair<const char*, std::function<void(Dictionary&, Dictionary&)>> cases[] = {
        {"changed score",
         [](Dictionary&, Dictionary& data) {
             (*data.at("scores").dictionaryValue())["level 2"] = Value::int64(1);
         }},
        {"added string", [](Dictionary&, Dictionary& data) { data["cheat"] = Value::string("x"); }},
        {"added number", [](Dictionary&, Dictionary& data) { data["cheat"] = Value::int64(0); }},
        {"added false", [](Dictionary&, Dictionary& data) { data["cheat"] = Value::boolean(false); }},
        {"added data", [](Dictionary&, Dictionary& data) { data["cheat"] = Value::data({0}); }},
        {"ts in another window",
         [](Dictionary& outer, Dictionary&) { outer["ts"] = Value::int64(kSaveTime + 1); }},
        {"negative ts", [](Dictionary& outer, Dictionary&) { outer["ts"] = Value::int64(-kSaveTime); }},
        {"ts as text", [](Dictionary& outer, Dictionary&) { outer["ts"] = Value::string("1700000000"); }},
        {"short checksum",
         [](Dictionary& outer, Dictionary&) {
             // The 15 bytes that remain are all correct, so a comparison that ran only over the
             // stored length would accept them.
             Bytes c = *outer.at("checksum").dataValue();
             c.pop_back();
             outer["checksum"] = Value::data(c);
         }},
        {"checksum with a byte appended",
         [](Dictionary& outer, Dictionary&) {
             // Here the first 16 of 17 bytes are correct, so a comparison that stopped at the
             // digest's length would accept them.
             Bytes c = *outer.at("checksum").dataValue();
             c.push_back(0);
             outer["checksum"] = Value::data(c);
         }},
        {"no checksum", [](Dictionary& outer, Dictionary&) { outer.erase("checksum"); }},
        {"no ts", [](Dictionary& outer, Dictionary&) { outer.erase("ts"); }},
        {"data not a dictionary", [](Dictionary& outer, Dictionary&) { outer["data"] = Value::array(); }},
    };
    // The copies pile up in one directory, so case n must find n of them. The clock stands still
    // meanwhile, yet each copy needs a name of its own or it would replace an earlier one.
    int kept = 0;
    for (const auto& [name, edit] : cases) {
        SCOPED_TRACE(name);
        saveSample();
        tamper(edit);
        // Taken before the store is opened, because loading moves the file away from this path.
        const std::string tampered = readText(path());
        // Drops what earlier steps logged, so the counts below belong to this one load.
        log.clear();
        EXPECT_TRUE(loadsEmpty());
        // The file that failed its check is kept beside the new one, and the log says where.
        EXPECT_FALSE(std::filesystem::exists(path()));
        const std::vector<std::string> copies = corruptCopies();
        ASSERT_EQ(copies.size(), static_cast<std::size_t>(++kept));
        EXPECT_EQ(log.count(path() + ": does not pass its check"), 1) << log.messages().size();
        EXPECT_EQ(log.count(path() + ".corrupt."), 1);
        // The kept file must equal the edited one byte for byte. All copies are searched because
        // their names do not tell which case they came from, and exactly one may match since each
        // edit gives a different file.
        EXPECT_EQ(std::count_if(copies.begin(), copies.end(),
                                [&](const std::string& copy) { return readText(copy) == tampered; }),
                  1);
    }
}

TEST_F(HashedStoreTest, AChangedByteInTheFileEmptiesTheStore) {
    saveSample();
    std::string text = readText(path());
    const auto at = text.find("Zoë");
    ASSERT_NE(at, std::string::npos);
    // Swaps one letter for another of the same size, so the file stays a well-formed property list
    // and the checksum alone can tell that it changed.
    text[at] = 'X';
    dir.write("default.data.plist", text);
    EXPECT_TRUE(loadsEmpty());
}

TEST_F(HashedStoreTest, ValuesTheDigestSkipsDoNotBreakTheCheck) {
    // These edits leave the hashed stream as it was. Arrays and dates are skipped, empty text,
    // data and dictionaries add no bytes, and "flah" sorts where "flag" did, ahead of "misc", so
    // the values keep their order.
    const std::pair<const char*, std::function<void(Dictionary&, Dictionary&)>> cases[] = {
        {"array", [](Dictionary&, Dictionary& data) { data["extra"] = Value::array({Value::int64(1)}); }},
        {"date", [](Dictionary&, Dictionary& data) { data["extra"] = Value::date(Date{1.0}); }},
        {"empty string", [](Dictionary&, Dictionary& data) { data["extra"] = Value::string(""); }},
        {"empty data", [](Dictionary&, Dictionary& data) { data["extra"] = Value::data({}); }},
        {"empty dictionary", [](Dictionary&, Dictionary& data) { data["extra"] = Value::dictionary(); }},
        {"renamed key, same order",
         [](Dictionary&, Dictionary& data) {
             // A copy, because erase destroys the element that at() refers to.
             Value v = data.at("flag");
             data.erase("flag");
             data["flah"] = v;
         }},
    };
    for (const auto& [name, edit] : cases) {
        SCOPED_TRACE(name);
        saveSample();
        tamper(edit);
        HashedVerificationBackend store = open();
        // The fallback 0 would come back if the check had failed and the store had loaded empty.
        EXPECT_EQ(store.read(0, "level 2", "scores"), 7);
    }
}

TEST_F(HashedStoreTest, SavesAfter2038AndFarBeyond) {
    // The first time is 2147483648, one second past what a signed 32-bit number holds; 4102444800
    // is the start of 2100 in UTC. The full 64 bits must reach both the file and the choice of the
    // salt window, or the reload would hash with another window.
    for (std::int64_t ts : {std::int64_t(INT32_MAX) + 1, std::int64_t(4102444800), std::int64_t(1) << 40,
                            std::numeric_limits<std::int64_t>::max()}) {
        SCOPED_TRACE(ts);
        setTime(ts);
        saveSample();
        EXPECT_EQ(readPlistFile(path()).dictionaryValue()->at("ts").int64Value(), ts);
        EXPECT_TRUE(sampleLoads());
    }
}

// -0.0 comes back from the XML file as 0.0 and NaN as some NaN; the checksum must match what comes back.
TEST_F(HashedStoreTest, ValuesTheFileCannotKeepExactlyStillVerify) {
    // -0.0 and 0.0 compare equal but differ in the sign bit, so hashing the bits held in memory
    // would not fit the value read back. The smallest denormal needs its text form to be precise
    // enough not to fall to zero.
    for (double tricky :
         {-0.0, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::denorm_min()}) {
        SCOPED_TRACE(tricky);
        {
            HashedVerificationBackend store = open();
            store.write(tricky, "x", "statistics");
            store.write(4, "level", "scores");
            store.flush();
            ASSERT_FALSE(store.m_dirty);
        }
        HashedVerificationBackend store = open();
        EXPECT_EQ(store.read(0, "level", "scores"), 4) << "the store failed its own checksum";
        // The fallback 1.0 equals none of the tricky values. NaN is unequal even to itself and so
        // needs isnan, while -0.0 passes EXPECT_EQ against 0.0.
        const double back = store.read(1.0, "x", "statistics");
        if (std::isnan(tricky))
            EXPECT_TRUE(std::isnan(back));
        else
            EXPECT_EQ(back, tricky);
    }
}

TEST_F(HashedStoreTest, ValuesOnlyAFileCanHoldSurviveASave) {
    saveSample();
    // The digest skips arrays and dates, so the edited file still passes its check and loads.
    tamper([](Dictionary&, Dictionary& data) {
        data["list"] = Value::array({Value::string("a"), Value::date(Date{3600.0})});
        data["when"] = Value::date(Date{-86400.0});
    });
    {
        // Saving writes the whole tree again, so the entries that came from the file must be
        // carried along with the new score.
        HashedVerificationBackend store = open();
        store.write(8, "level 3", "scores");
        store.flush();
    }
    EXPECT_TRUE(sampleLoads());
    HashedVerificationBackend store = open();
    EXPECT_EQ(store.read(0, "level 3", "scores"), 8);
    EXPECT_EQ(store.m_data->m_root.at("list"), Value::array({Value::string("a"), Value::date(Date{3600.0})}));
    EXPECT_EQ(store.m_data->m_root.at("when"), Value::date(Date{-86400.0}));
}

// Another tool may rewrite the file in binary form; the content and so the checksum stay valid.
TEST_F(HashedStoreTest, AFileConvertedToBinaryByPlistutilStillVerifies) {
    saveSample();
    const std::string binary = dir.file("binary.plist");
    const std::string command = "plistutil -i '" + path() + "' -o '" + binary + "' -f bin";
    ASSERT_EQ(std::system(command.c_str()), 0) << "plistutil (libplist-utils) is needed";
    // Searching back from position 0 can match only at the start, so this is a prefix test.
    // Without it the test could pass on a file that was still XML.
    ASSERT_EQ(readText(binary).rfind("bplist", 0), 0u);
    ASSERT_EQ(rename(binary.c_str(), path().c_str()), 0);
    EXPECT_TRUE(sampleLoads());
}

TEST_F(HashedStoreTest, PlainFilesAndOtherTopLevelsLoadEmpty) {
    writePlistFile(path(), Value::dictionary({{"scores", Value::dictionary({{"l", Value::int64(1)}})}}));
    EXPECT_TRUE(loadsEmpty());
    writePlistFile(path(), Value::array({Value::int64(1)}));
    EXPECT_TRUE(loadsEmpty());
    // The length is given because the text starts with a zero byte; without it the string would
    // end there and be empty.
    dir.write("default.data.plist", std::string("\x00\x01garbage", 9));
    EXPECT_TRUE(loadsEmpty());
    EXPECT_TRUE(HashedVerificationBackend(dir.file("absent.plist"), 1, true).allKeys(nullptr).empty());
}

TEST_F(HashedStoreTest, AnUnknownSaltVersionNeverOverwritesTheFile) {
    saveSample();
    const std::string before = readText(path());
    // getSalt has no table for these versions, so the store can neither check the file nor sign a
    // new one. It must start empty, refuse to save and stay dirty, and it must leave the file
    // where it is instead of moving it aside.
    for (int version : {0, 2, -1}) {
        SCOPED_TRACE(version);
        HashedVerificationBackend store(path(), version, true);
        EXPECT_TRUE(store.allKeys(nullptr).empty());
        store.write(1, "k", nullptr);
        log.clear();
        store.flush();
        EXPECT_TRUE(store.m_dirty);
        EXPECT_TRUE(log.contains("Failed to save!"));
    }
    // Compared after the stores are gone, so destroying one with unsaved changes must not have
    // touched the file either.
    EXPECT_EQ(readText(path()), before);
    EXPECT_TRUE(sampleLoads());
}

TEST_F(HashedStoreTest, ASaveKilledHalfwayLeavesTheOldFileVerifying) {
    saveSample();
    // The limits below hold for the whole process and cannot be raised again without privileges,
    // so they are set in a child.
    const pid_t pid = fork();
    if (pid == 0) {
        HashedVerificationBackend store = open();
        // Enough entries to make the file far larger than the 2048 bytes allowed below, so the
        // save must break off partway.
        for (int i = 0; i < 5000; ++i)
            store.write(i, ("level " + std::to_string(i)).c_str(), "scores");
        // SIGXFSZ dumps core by default; a limit of 0 prevents the core file.
        rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        rlimit fsize{2048, 2048};
        setrlimit(RLIMIT_FSIZE, &fsize);
        store.flush();
        // Reached only if the save was not killed, and then WIFSIGNALED fails in the parent. _exit
        // also skips the destructors, so the child does not clean up the temporary directory it
        // shares with the parent.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_TRUE(sampleLoads());
}

TEST_F(HashedStoreTest, AFullDiskKeepsTheOldFileAndTheChangesPending) {
    saveSample();
    const pid_t pid = fork();
    if (pid == 0) {
        HashedVerificationBackend store = open();
        for (int i = 0; i < 5000; ++i)
            store.write(i, ("level " + std::to_string(i)).c_str(), "scores");
        signal(SIGXFSZ, SIG_IGN); // writes past the limit fail with EFBIG, as on a full disk
        rlimit fsize{2048, 2048};
        setrlimit(RLIMIT_FSIZE, &fsize);
        store.flush();
        // A failed expectation in the child would not reach the parent's test result, so the
        // verdict travels as the exit status: 0 if the store is still dirty, 1 if it took the save
        // for done.
        _exit(store.m_dirty ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed save must leave the store dirty";
    EXPECT_TRUE(sampleLoads());
}

TEST(Salt, VersionOneIsTheCommittedTableAndOthersAreEmpty) {
    const salt::SaltDescriptor v1 = salt::getSalt(1);
    ASSERT_NE(v1.table, nullptr);
    EXPECT_EQ(v1.table_length, 16384);
    EXPECT_GT(v1.window_length, 0);
    EXPECT_GT(v1.offset_modulus, 0);
    // The largest offset is the modulus minus one, and a window starting there must still end
    // inside the table. With a window of 64 bytes, for example, the modulus could be at most
    // 16321, as 16320 + 64 = 16384.
    EXPECT_LE(v1.offset_modulus - 1 + v1.window_length, v1.table_length);
    for (int version : {0, 2, -1}) {
        const salt::SaltDescriptor none = salt::getSalt(version);
        EXPECT_EQ(none.table, nullptr);
        EXPECT_EQ(none.table_length, 0);
        EXPECT_EQ(none.window_length, 0);
        EXPECT_EQ(none.offset_modulus, 0);
    }
}

// The committed table must be exactly what its generator makes: a hand edit would invalidate every
// player's saved file.
TEST(Salt, CommittedSourceMatchesItsGenerator) {
    // Falls back to the current directory, so without the variable the test must run from the top
    // of the source tree.
    const std::string source = std::getenv("ZD_SOURCE_DIR") ? std::getenv("ZD_SOURCE_DIR") : ".";
    const std::string command = "python3 '" + source + "/tools/salt/generate_salt.py' --stdout";
    const test::CommandResult run = test::runCommand(command);
    ASSERT_EQ(run.status, 0) << "python3 is needed to check the salt table";
    const std::string& generated = run.out;
    // Joins the two files with the separator line that the script must print between them, so one
    // comparison covers both.
    const std::string committed = readText(source + "/core/storage/salt_v1.h") + "----\n" +
                                  readText(source + "/core/storage/salt_v1.cpp");
    // Compared inside EXPECT_TRUE so that a failure prints this message and not the two complete
    // texts.
    EXPECT_TRUE(generated == committed) << "core/storage/salt_v1.* differ from tools/salt/generate_salt.py";
}

} // namespace
