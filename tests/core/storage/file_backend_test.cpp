/*
 * Exercises storage::FileBackend, a key-value store that is held in memory and saved as a property
 * list. A write changes memory and sets m_dirty, flush saves the file and clears the flag if that
 * worked, and construction loads what the path holds. Tests therefore often write and flush in an
 * inner scope and open a second store on the same path to see what reached the disk. Cases that
 * could hang, exhaust memory or kill the process run in a forked child, and the parent judges them
 * by its wait status.
 */
#include "core/file_mgr.h"
#include "core/storage/file_backend.h"
#include "platform/log.h"
#include "platform/private_file.h"
#include "store_files.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using storage::FileBackend;
using storage::Key;
using namespace storage_test;

using Bytes = std::vector<unsigned char>;

// GoogleTest builds a new fixture for each test, so every test starts with its own folder and log
// capture. Tests that share the fixture cannot see each other's options.plist.
class FileBackendTest : public testing::Test {
protected:
    std::string path() const { return dir.file("options.plist"); }
    /// The bytes of a file of any size.
    static std::string rawText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    /// The one copy of `path` kept aside ("" when there is none or more than one).
    std::string corruptCopyOf(const std::string& path) const {
        std::vector<std::string> copies;
        // The prefix is the full file name plus the marker, for example "bad.plist.corrupt.", so
        // copies of other files in the folder are not counted. Whatever follows the marker is left
        // open.
        const std::string prefix = std::filesystem::path(path).filename().string() + ".corrupt.";
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
            if (entry.path().filename().string().starts_with(prefix))
                copies.push_back(entry.path().string());
        }
        // A wrong count fails the test but does not stop it; the caller then gets an empty path.
        EXPECT_EQ(copies.size(), 1u);
        return copies.size() == 1 ? copies[0] : "";
    }
    test::TempDir dir;
    // Messages gather from the start of the test, so a test that counts them for one step calls
    // clear() first.
    platform::LogCapture log;
};

// Every value kind the interface writes, in the root and in a group, read back after a save and a load.
TEST_F(FileBackendTest, EveryKindRoundTripsThroughTheFile) {
    {
        // The second argument says that the path is absolute; with false, a bare name is placed in
        // the writable folder.
        FileBackend store(path(), true);
        // The cast gives both list elements the type const char*; a bare nullptr would keep the
        // list's type from being deduced.
        for (const char* group : {static_cast<const char*>(nullptr), "options"}) {
            store.write(true, "yes", group);
            store.write(false, "no", group);
            store.write(INT_MIN, "min", group);
            store.write(INT_MAX, "max", group);
            store.write(-17, "negative", group);
            store.write(-1.25e300, "double", group);
            store.write(0.1, "tenth", group);
            store.write("Grüße, 世界 😀 <&>", "text", group);
            store.write("", "empty text", group);
            store.write(Bytes{0, 1, 255}, "bytes", group);
            store.write(Bytes{}, "no bytes", group);
        }
        EXPECT_TRUE(store.m_dirty);
        store.flush();
        EXPECT_FALSE(store.m_dirty);
    }
    FileBackend store(path(), true);
    for (const char* group : {static_cast<const char*>(nullptr), "", "options"}) {
        SCOPED_TRACE(group ? group : "(null)");
        const char* g = group && *group == '\0' ? nullptr : group; // "" is the root too
        // Every default here differs from the stored value, so a read that fell back to its
        // default would be noticed.
        EXPECT_TRUE(store.read(false, "yes", g));
        EXPECT_FALSE(store.read(true, "no", g));
        EXPECT_EQ(store.read(0, "min", g), INT_MIN);
        EXPECT_EQ(store.read(0, "max", g), INT_MAX);
        EXPECT_EQ(store.read(0, "negative", g), -17);
        EXPECT_EQ(store.read(0.0, "double", g), -1.25e300);
        // The comparison is exact on purpose: 0.1 has no finite binary form, so the saved form
        // must be precise enough to give back the same double.
        EXPECT_EQ(store.read(0.0, "tenth", g), 0.1);
        EXPECT_EQ(store.read("default", "text", g), "Grüße, 世界 😀 <&>");
        EXPECT_EQ(store.read("default", "empty text", g), "");
        // The vector starts with a stray 7, which would show up if the read left its argument
        // alone.
        Bytes out{7};
        store.read(out, "bytes", g);
        EXPECT_EQ(out, (Bytes{0, 1, 255}));
        out = {7};
        store.read(out, "no bytes", g);
        EXPECT_TRUE(out.empty());
        EXPECT_TRUE(store.keyExists("no bytes", g));
    }
    EXPECT_FALSE(store.m_dirty);
    EXPECT_EQ(log.messages(), std::vector<std::string>{});
}

// Arrays, dates, deeper dictionaries and 64-bit integers come only from files; a save must keep them.
TEST_F(FileBackendTest, ValuesOnlyAFileCanHoldSurviveASave) {
    const Value original = Value::dictionary({
        {"list", Value::array({Value::string("a"), Value::date(platform::plist::Date{3600.0})})},
        {"when", Value::date(platform::plist::Date{-86400.0})},
        {"wide", Value::int64(std::int64_t(1) << 40)},
        {"group", Value::dictionary({{"deep", Value::dictionary({{"x", Value::real64(-1.5)}})}})},
    });
    writePlistFile(path(), original);
    {
        FileBackend store(path(), true);
        EXPECT_EQ(store.read(0, "wide", nullptr), 0) << "a wider integer reads as its low 32 bits";
        store.write(1, "added", nullptr);
        store.flush();
    }
    // Apart from the added key the file must match the original, so reading "wide" as an int must
    // not narrow the stored 64-bit value.
    Value expected = original;
    (*expected.dictionaryValue())["added"] = Value::int64(1);
    EXPECT_EQ(readPlistFile(path()), expected);
}

TEST_F(FileBackendTest, ReadsNeverConvertAcrossClasses) {
    FileBackend store(path(), true);
    store.write(5, "int", nullptr);
    store.write(2.75, "double", nullptr);
    store.write(-2.75, "negative", nullptr);
    store.write("12", "text", nullptr);
    store.write(Bytes{1}, "data", nullptr);
    store.write(true, "bool", nullptr);

    // Numbers and booleans do convert among themselves: 2.75 reads as 2 and -2.75 as -2, both
    // truncated toward zero, a nonzero double reads as true, and true reads as 1.
    EXPECT_EQ(store.read(0.0, "int", nullptr), 5.0);
    EXPECT_EQ(store.read(0, "double", nullptr), 2);
    EXPECT_EQ(store.read(0, "negative", nullptr), -2);
    EXPECT_TRUE(store.read(false, "double", nullptr));
    EXPECT_EQ(store.read(3, "bool", nullptr), 1);
    // Text is not parsed, so "12" gives the caller's default of 99 instead of 12.
    EXPECT_EQ(store.read(99, "text", nullptr), 99);
    EXPECT_EQ(store.read(1.5, "text", nullptr), 1.5);
    EXPECT_EQ(store.read("dflt", "int", nullptr), "dflt");
    EXPECT_EQ(store.read(42, "data", nullptr), 42);
    EXPECT_EQ(store.read(nullptr, "missing", nullptr), "") << "a null default reads as empty text";
    Bytes out{1, 2};
    store.read(out, "text", nullptr);
    // The byte overload takes no default. A value of another class empties the caller's vector, so
    // its earlier contents are lost.
    EXPECT_TRUE(out.empty());
}

TEST_F(FileBackendTest, ReadingAMissingKeyCreatesTheGroupOnlyInMemory) {
    {
        FileBackend store(path(), true);
        EXPECT_EQ(store.read(7, "never", "stats"), 7);
        EXPECT_FALSE(store.m_dirty) << "a read is not a change";
        EXPECT_TRUE(store.groupExists("stats"));
        // With m_dirty clear, flush creates no file. The later write of "k" sets the flag, and
        // that save carries the whole tree, including the group the read created.
        store.flush();
        EXPECT_NE(access(path().c_str(), F_OK), 0) << "nothing to save yet";
        store.write(1, "k", nullptr);
        store.flush();
    }
    const Value file = readPlistFile(path());
    ASSERT_TRUE(file.isDictionary());
    EXPECT_EQ(file.dictionaryValue()->at("stats"), Value::dictionary())
        << "the empty group is saved with the write";
}

TEST_F(FileBackendTest, EmptyBytesReplaceTheOldValueAndAreSaved) {
    {
        FileBackend store(path(), true);
        store.write(Bytes{1, 2, 3}, "blob", "g");
        // This flush puts the old bytes on disk and clears the flag, so the flag seen below can
        // only come from the empty write.
        store.flush();
        store.write(Bytes{}, "blob", "g");
        EXPECT_TRUE(store.m_dirty);
        Bytes out;
        store.read(out, "blob", "g");
        EXPECT_TRUE(out.empty());
        store.flush();
    }
    FileBackend store(path(), true);
    // The 9 has to vanish: an empty stored value must overwrite the caller's vector, and keyExists
    // below tells it apart from a missing key.
    Bytes out{9};
    store.read(out, "blob", "g");
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(store.keyExists("blob", "g"));
}

TEST_F(FileBackendTest, DeletingAKeyIsSaved) {
    {
        FileBackend store(path(), true);
        store.write(1, "keep", "g");
        store.write(2, "drop", "g");
        // Saving both keys first clears m_dirty, so each deleteKey below shows by itself whether
        // it counts as a change. Deleting only marks the store; the key leaves the file at the
        // next flush.
        store.flush();
        store.deleteKey("absent", "g");
        EXPECT_FALSE(store.m_dirty) << "removing nothing changes nothing";
        store.deleteKey("drop", "g");
        EXPECT_TRUE(store.m_dirty);
        EXPECT_FALSE(store.keyExists("drop", "g"));
        store.flush();
    }
    FileBackend store(path(), true);
    EXPECT_FALSE(store.keyExists("drop", "g"));
    EXPECT_EQ(store.read(0, "keep", "g"), 1);
}

TEST_F(FileBackendTest, AGroupNamingAPlainValueIsRefused) {
    FileBackend store(path(), true);
    store.write(5, "level", nullptr);
    store.flush();
    // Drops earlier messages so that the count at the end covers only the calls below.
    log.clear();

    // True here does not mean that the group can be used: "level" holds the number 5, so reads
    // inside it give the default and writes are dropped.
    EXPECT_TRUE(store.groupExists("level"));
    EXPECT_FALSE(store.keyExists("k", "level"));
    EXPECT_EQ(store.read(3, "k", "level"), 3);
    store.write(9, "k", "level");
    EXPECT_TRUE(store.m_dirty) << "a dropped write still counts as a write";
    EXPECT_EQ(store.read(0, "level", nullptr), 5) << "the value itself is untouched";
    EXPECT_EQ(log.count("Invalid group: 'level'. Value will not be saved."), 3);
}

TEST_F(FileBackendTest, AllKeysListsEverythingOrOneGroup) {
    FileBackend store(path(), true);
    store.write(1, "a", nullptr);
    store.write(1, "x", "scores");
    store.write(1, "y", "scores");
    store.write(1, "z", "statistics");
    // The test does not rely on the order in which allKeys lists entries, so it sorts them by
    // group and then by key. Root keys have the group "" and come first.
    auto sorted = [](std::vector<Key> keys) {
        std::sort(keys.begin(), keys.end(), [](const Key& l, const Key& r) {
            return std::tie(l.group, l.key) < std::tie(r.group, r.key);
        });
        return keys;
    };
    const std::vector<Key> all{{"a", ""}, {"x", "scores"}, {"y", "scores"}, {"z", "statistics"}};
    EXPECT_EQ(sorted(store.allKeys(nullptr)), all);
    EXPECT_EQ(sorted(store.allKeys("")), all);
    EXPECT_EQ(sorted(store.allKeys("scores")), (std::vector<Key>{{"x", "scores"}, {"y", "scores"}}));
    EXPECT_TRUE(store.allKeys("nothing").empty());
    // The entry "a" is a plain value, not a group, so it has no keys to list.
    EXPECT_TRUE(store.allKeys("a").empty());
    EXPECT_FALSE(store.groupExists("nothing")) << "listing does not create groups";
}

// A file that is there but cannot be used starts an empty store, and is kept under another name before
// anything replaces it: the player's file is never destroyed by a save.
TEST_F(FileBackendTest, UnusableFilesAreKeptAsideAndTheStoreStartsEmpty) {
    // Builds 100000 nested dictionaries that are never closed. A parser that recursed for each
    // level without a limit would run out of stack before it reached the end of the text.
    std::string deep = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < 100000; ++i)
        deep += "<dict><key>k</key>";
    const std::pair<const char*, std::string> cases[] = {
        {"not a property list", "this is not a plist"},
        {"top level is an array",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer></array></plist>"},
        {"top level is a string", "<?xml version=\"1.0\"?><plist version=\"1.0\"><string>x</string></plist>"},
        {"nested deep enough to overflow the stack", deep},
        {"larger than a saved file may be", std::string(platform::kMaxFileBytes + 1, ' ')},
    };
    // Every round uses the same file name, which is why the kept copy is removed at the end:
    // corruptCopyOf expects exactly one.
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const std::string bad = dir.write("bad.plist", text);
        log.clear();
        FileBackend store(bad, true);
        EXPECT_TRUE(store.allKeys(nullptr).empty());
        ASSERT_EQ(log.messages().size(), 1u);
        // The single message must name both the unusable file and the name it was kept under, so
        // that a user can find it again.
        EXPECT_EQ(log.count(bad + ": "), 1) << log.messages()[0];
        EXPECT_EQ(log.count(bad + ".corrupt."), 1) << log.messages()[0];
        const std::string aside = corruptCopyOf(bad);
        // Comparing inside EXPECT_TRUE keeps a failure from printing both texts, which can be very
        // large here.
        EXPECT_TRUE(rawText(aside) == text) << "the old file survives under another name";
        store.write(1, "fresh", nullptr);
        store.flush();
        EXPECT_EQ(FileBackend(bad, true).read(0, "fresh", nullptr), 1);
        // Checked again after the flush, because the save must land in a new file and leave the
        // kept copy alone.
        EXPECT_TRUE(rawText(aside) == text);
        std::filesystem::remove(aside);
    }
    log.clear();
    FileBackend missing(dir.file("missing.plist"), true);
    EXPECT_TRUE(missing.allKeys(nullptr).empty());
    EXPECT_TRUE(log.messages().empty()) << "a missing file is normal";
    // Opening a store creates no file; only a flush with something to save does.
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.plist")));
}

// A FIFO, a device or a folder where the store's file should be: a clear message naming the path and
// the defaults, at once (a FIFO would block the read, /dev/zero would fill the memory).
TEST_F(FileBackendTest, FifosDevicesAndFoldersGiveDefaultsAtOnce) {
    ASSERT_EQ(mkfifo(dir.file("fifo.plist").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", dir.file("zero.plist").c_str()), 0);
    ASSERT_EQ(symlink("/dev/urandom", dir.file("random.plist").c_str()), 0);
    dir.mkdir("folder.plist");
    for (const char* name : {"fifo.plist", "zero.plist", "random.plist", "folder.plist"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        const pid_t pid = fork();
        if (pid == 0) {
            // If opening the FIFO blocked, SIGALRM would end the child after ten seconds, and the
            // parent would see a signal instead of an exit.
            alarm(10);
#if !defined(__SANITIZE_ADDRESS__) // which reserves terabytes of address space
            // A cap of 1 GiB makes an endless read from a device fail soon instead of using up the
            // machine's memory.
            rlimit memory{1u << 30, 1u << 30};
            setrlimit(RLIMIT_AS, &memory);
#endif
            platform::LogCapture capture;
            FileBackend store(path, true);
            const bool defaults = store.read(true, "sound", "options") && store.allKeys(nullptr).empty();
            const bool named = capture.count(path + ": ") == 1 && capture.count("not a regular file") == 1;
            // Writes the opposite of the default true, so the parent's later read can tell a saved
            // file from a fallback.
            store.write(false, "sound", "options");
            store.flush();
            // _exit skips the exit handlers and destructors inherited from the parent. Status 0
            // needs all three: defaults were served, the path was named once in the log, and the
            // flush cleared m_dirty.
            _exit(defaults && named && !store.m_dirty ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "the store must neither hang nor run out of memory";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_FALSE(FileBackend(path, true).read(true, "sound", "options")) << "a regular file took its place";
    }
    // Saving over the link to /dev/zero must replace the link and not the device, which still has
    // to be a character device.
    struct stat st {};
    EXPECT_EQ(stat("/dev/zero", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// The options file inside the writable folder may be a link to another file in that folder; a link to
// anything outside is never written through.
TEST_F(FileBackendTest, SavesWriteThroughLinksOnlyInsideTheWritableFolder) {
    const std::string writable = file::FileMgr::getWritableDir();
    const std::string inside = writable + "/file_backend_link_target.plist";
    const std::string link = writable + "/file_backend_link.plist";
    const std::string outside = dir.write("elsewhere.plist", "not ours");
    for (const std::string& target : {inside, outside}) {
        SCOPED_TRACE(target);
        // remove deletes the link itself and does not follow it, so the outside file survives this
        // clean-up.
        std::filesystem::remove(link);
        // In the first round the link therefore points at a file that does not exist yet, and the
        // save has to create it.
        std::filesystem::remove(inside);
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        FileBackend store("file_backend_link.plist", false);
        store.write(5, "level", "scores");
        store.flush();
        EXPECT_FALSE(store.m_dirty);
        struct stat st {};
        // lstat looks at the link itself, where stat would describe its target.
        ASSERT_EQ(lstat(link.c_str(), &st), 0);
        // With the target inside, the link stays and the data goes to the target. With the target
        // outside, a regular file takes the link's place, and the read below finds the value
        // there.
        EXPECT_EQ(S_ISLNK(st.st_mode), target == inside);
        EXPECT_EQ(FileBackend(link, true).read(0, "level", "scores"), 5);
    }
    EXPECT_EQ(readText(outside), "not ours");
    std::filesystem::remove(link);
    std::filesystem::remove(inside);
}

TEST_F(FileBackendTest, RelativeNamesLiveInTheWritableFolder) {
    const std::string name = "file_backend_test.plist";
    EXPECT_EQ(FileBackend::absolutePathForFilename(name), file::FileMgr::getWritableDir() + "/" + name);
    FileBackend store(name, false);
    // Constructing with false must resolve the name just as absolutePathForFilename does, or the
    // two would disagree on where the options live.
    EXPECT_EQ(store.m_path, file::FileMgr::getWritableDir() + "/" + name);
}

TEST_F(FileBackendTest, DestructionDoesNotSave) {
    {
        FileBackend store(path(), true);
        // The store goes out of scope with this change unsaved and it is lost, so an owner has to
        // call flush before letting the store go.
        store.write(1, "k", nullptr);
    }
    EXPECT_TRUE(FileBackend(path(), true).allKeys(nullptr).empty());
}

TEST_F(FileBackendTest, AFailedSaveKeepsTheOldFileAndStaysDirty) {
    const std::string folder = dir.mkdir("docs");
    const std::string file = folder + "/options.plist";
    FileBackend store(file, true);
    store.write(1, "sound", "options");
    store.flush();
    // From here the disk holds 1 and memory holds 0, which lets the reads below tell the old file
    // from the new one.
    store.write(0, "sound", "options");

    // The folder vanishes (is replaced by a plain file): nothing can be written beside the store.
    const std::string moved = dir.file("moved");
    // With a plain file in place of the folder, any path below it fails to open. Unlike removed
    // write permission, this also stops a process running as root.
    ASSERT_EQ(rename(folder.c_str(), moved.c_str()), 0);
    dir.write("docs", "not a folder");
    log.clear();
    store.flush();
    EXPECT_TRUE(store.m_dirty);
    EXPECT_TRUE(log.contains("Failed to save!"));

    ASSERT_EQ(unlink(folder.c_str()), 0);
    ASSERT_EQ(rename(moved.c_str(), folder.c_str()), 0);
    // The default of -1 differs from both saved values, so a lost file would not pass for the old
    // or the new one.
    EXPECT_EQ(FileBackend(file, true).read(-1, "sound", "options"), 1) << "the old file is intact";
    // Nothing was written since the failure; the flag that stayed set is what makes this flush
    // save the 0.
    store.flush();
    EXPECT_FALSE(store.m_dirty) << "the next flush tries again";
    EXPECT_EQ(FileBackend(file, true).read(-1, "sound", "options"), 0);
}

TEST_F(FileBackendTest, ASaveKilledHalfwayLeavesTheOldFileLoadable) {
    {
        FileBackend store(path(), true);
        store.write(3, "level", "scores");
        store.flush();
    }
    const pid_t pid = fork();
    if (pid == 0) {
        FileBackend store(path(), true);
        // The 5000 key names alone come to 33,890 characters, far beyond the 2048-byte limit set
        // below, so the save cannot finish.
        for (int i = 0; i < 5000; ++i)
            store.write(i, ("key" + std::to_string(i)).c_str(), "scores");
        // SIGXFSZ dumps core by default; a limit of 0 keeps the deliberate crash from leaving a
        // core file.
        rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        rlimit fsize{2048, 2048}; // the process dies of SIGXFSZ in the middle of writing
        setrlimit(RLIMIT_FSIZE, &fsize);
        store.flush();
        // Reached only if the flush survived the limit, and then the WIFSIGNALED check in the
        // parent fails.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    FileBackend store(path(), true);
    EXPECT_EQ(store.read(0, "level", "scores"), 3);
    // One key means that none of the child's 5000 entries reached the file, so a save replaces the
    // old content whole or not at all.
    EXPECT_EQ(store.allKeys("scores").size(), 1u);
}

} // namespace

namespace {

TEST(StorageBackend, DeclaresTheReloadEvent) {
    EXPECT_EQ(storage::StorageBackend::onStorageReloaded.getName(), "onStorageBackendReloaded");
    EXPECT_EQ(storage::StorageBackend::onStorageReloaded.getDescription(),
              "Fires when the storage backend is reloaded");

    // Subscribers receive the backend whose content was replaced.
    test::TempDir dir;
    storage::FileBackend store(dir.file("s.plist"), true);
    const storage::StorageBackend* received = nullptr;
    auto onReload = [](void* user, const storage::StorageBackend& backend) {
        *static_cast<const storage::StorageBackend**>(user) = &backend;
    };
    // The callback writes through the address of received, which is declared before the
    // subscription and so outlives it.
    evt::Subscription subscription(
        storage::StorageBackend::onStorageReloaded.getEvt(),
        evt::Event<storage::StorageBackend>::functionCallback(onReload, &received));
    storage::StorageBackend::onStorageReloaded.publish<storage::StorageBackend>(store);
    // Comparing addresses shows that the subscriber was handed the published store itself and not
    // a copy.
    EXPECT_EQ(received, &store);
}

} // namespace
