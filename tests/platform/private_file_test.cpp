#include "platform/private_file.h"
#include "support/ends_in_a_child.h"
#include "support/fresh_process_death_test.h"
#include "support/quiet_for_fork.h"
#include "support/temp_dir.h"

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::kMaxFileBytes;
using platform::moveAside;
using platform::readFileContents;
using platform::ReadStatus;
using platform::writeFileAtomically;

std::vector<unsigned char> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

std::string readText(const std::string& path) {
    std::vector<unsigned char> out;
    EXPECT_EQ(readFileContents(path, out), ReadStatus::Ok) << path;
    return {out.begin(), out.end()};
}

std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

TEST(PrivateFile, ReadsWhatWasWrittenAndTellsMissingFromFailed) {
    test::TempDir dir;
    std::vector<unsigned char> out{1, 2, 3};
    EXPECT_EQ(readFileContents(dir.file("none"), out), ReadStatus::Missing);
    std::string error;
    EXPECT_EQ(readFileContents(dir.path(), out, &error), ReadStatus::Failed);
    EXPECT_FALSE(error.empty());

    std::string big(200000, 'x');
    big[123456] = '\0';
    ASSERT_TRUE(writeFileAtomically(dir.file("f"), bytesOf(big)));
    EXPECT_EQ(readText(dir.file("f")), big);
    ASSERT_TRUE(writeFileAtomically(dir.file("f"), std::vector<unsigned char>{}));
    EXPECT_EQ(readText(dir.file("f")), "");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"f"}) << "no temporary file may be left";
}

TEST(PrivateFile, ReplacingKeepsSymbolicLinksAndPermissions) {
    test::TempDir dir;
    const std::string target = dir.write("gamer.plist", "old");
    chmod(target.c_str(), 0640);
    ASSERT_EQ(symlink("gamer.plist", dir.file("default.plist").c_str()), 0);

    ASSERT_TRUE(writeFileAtomically(dir.file("default.plist"), bytesOf("new")));
    struct stat st {};
    ASSERT_EQ(lstat(dir.file("default.plist").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link must survive a save";
    EXPECT_EQ(readText(target), "new");
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    ASSERT_TRUE(writeFileAtomically(dir.file("fresh"), bytesOf("x")));
    ASSERT_EQ(stat(dir.file("fresh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u) << "a new file is private to its owner";
}

// A write that cannot make its temporary file beside the old file fails, says so, and leaves the old
// file as it was with nothing beside it: under a name as long as the file system takes (no longer
// temporary name fits beside it), and in a folder that refuses new files. Root ignores folder
// permissions, so for root (as CI may run) the long name alone is tried.
TEST(PrivateFile, FailedWriteKeepsTheOldFile) {
    test::TempDir dir;
    struct Case {
        const char* name;
        std::string file; ///< in a folder of its own
        bool readOnlyFolder;
    };
    const long nameMax = pathconf(dir.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(nameMax, 0);
    std::vector<Case> cases = {{"longest name", std::string(std::size_t(nameMax), 'n'), false}};
    if (geteuid() != 0)
        cases.push_back({"read-only folder", "store.plist", true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write(std::string(c.name) + "/" + c.file, "previous");
        const std::string folder = dir.file(c.name);
        if (c.readOnlyFolder)
            chmod(folder.c_str(), 0555);
        std::string error;
        EXPECT_FALSE(writeFileAtomically(path, bytesOf("next"), &error));
        EXPECT_NE(error.find("cannot create a temporary file"), std::string::npos) << error;
        chmod(folder.c_str(), 0755);
        EXPECT_EQ(readText(path), "previous");
        EXPECT_EQ(entries(folder), std::vector<std::string>{c.file});
    }
}

// Runs `body` in a child process whose files may not grow past `limit` bytes. With `killOnLimit` the
// child dies of SIGXFSZ in the middle of its write, as a crash or power loss would stop it; otherwise
// the write fails as on a full disk. Returns the child's wait status. Forked from a quiet process: the
// write takes the file writer's lock.
template <class F> int runWithFileSizeLimit(rlim_t limit, bool killOnLimit, F body) {
    const test::QuietForFork quiet;
    const pid_t pid = fork();
    if (pid == 0) {
        rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        signal(SIGXFSZ, killOnLimit ? SIG_DFL : SIG_IGN);
        rlimit fsize{limit, limit};
        setrlimit(RLIMIT_FSIZE, &fsize);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(PrivateFile, FullDiskKeepsTheOldFile) {
    test::TempDir dir;
    const std::string path = dir.file("store.plist");
    ASSERT_TRUE(writeFileAtomically(path, bytesOf("previous")));
    const auto big = bytesOf(std::string(100000, 'n'));
    const int status = runWithFileSizeLimit(4096, false, [&] { return writeFileAtomically(path, big); });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the write must report its failure";
    EXPECT_EQ(readText(path), "previous");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"store.plist"});
}

TEST(PrivateFile, WriterKilledMidWriteKeepsTheOldFile) {
    test::TempDir dir;
    const std::string path = dir.file("store.plist");
    ASSERT_TRUE(writeFileAtomically(path, bytesOf("previous")));
    const auto big = bytesOf(std::string(100000, 'n'));
    const int status = runWithFileSizeLimit(4096, true, [&] { return writeFileAtomically(path, big); });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(readText(path), "previous");
}

TEST(PrivateFile, OnlyRegularFilesAreReadAndNothingBlocks) {
    test::TempDir dir;
    const std::string fifo = dir.file("options.plist");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", dir.file("zero.plist").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", dir.file("null.plist").c_str()), 0);
    dir.mkdir("folder.plist");
    for (const char* name : {"options.plist", "zero.plist", "null.plist", "folder.plist"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        const test::ChildEnd end = test::endsInAChild(
            [&]() -> std::string {
                std::vector<unsigned char> out{1};
                std::string error;
                const bool refused = readFileContents(path, out, &error) == ReadStatus::Failed &&
                                     out == std::vector<unsigned char>{1} &&
                                     error.rfind(path + ": ", 0) == 0 &&
                                     error.find("not a regular file") != std::string::npos;
                return refused ? "" : "read, or refused without naming its path: " + error;
            },
            10);
        EXPECT_EQ(end, test::ChildEnd::Passed)
            << "a FIFO, a device or a folder is refused at once, naming its path";
    }
}

TEST(PrivateFile, FilesOverTheSizeCapAreRefused) {
    test::TempDir dir;
    const std::string path = dir.file("huge.plist");
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(kMaxFileBytes) + 1), 0); // sparse: no disk used
    close(fd);
    std::vector<unsigned char> out;
    std::string error;
    EXPECT_EQ(readFileContents(path, out, &error), ReadStatus::Failed);
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_TRUE(out.empty());

    dir.write("small.plist", "12345");
    EXPECT_EQ(readFileContents(dir.file("small.plist"), out, &error, 5), ReadStatus::Ok);
    EXPECT_EQ(readFileContents(dir.file("small.plist"), out, &error, 4), ReadStatus::Failed);
}

// A save through a symbolic link replaces the link's target only when that target lies inside the
// folder the saves belong to; a link out of it is replaced by a regular file and its target is never
// touched.
TEST(PrivateFile, SavesFollowLinksOnlyInsideTheirFolder) {
    test::TempDir dir;
    const std::string root = dir.mkdir("docs");
    dir.mkdir("docs/plusbackend2");
    const std::string outside = dir.write("outside/passwd", "precious");
    dir.write("docs/plusbackend2/Gamer.plist", "old");
    struct Case {
        const char* name;
        std::string link;   ///< where the link lies
        std::string target; ///< what it says
        bool followed;
    };
    const Case cases[] = {
        {"same folder", root + "/plusbackend2/default.plist", "Gamer.plist", true},
        {"another folder inside", root + "/options.plist", "plusbackend2/Gamer.plist", true},
        {"dangling inside", root + "/fresh.plist", "plusbackend2/New.plist", true},
        {"absolute outside", root + "/a.plist", outside, false},
        {"relative outside", root + "/b.plist", "../outside/passwd", false},
        {"inside and out again", root + "/plusbackend2/c.plist", "../../outside/passwd", false},
        {"device", root + "/d.plist", "/dev/null", false},
        {"dangling outside", root + "/e.plist", "../outside/created", false},
        {"loop", root + "/loop.plist", "loop.plist", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(symlink(c.target.c_str(), c.link.c_str()), 0);
        std::string error;
        ASSERT_TRUE(writeFileAtomically(c.link, bytesOf(c.name), &error, root)) << error;
        struct stat st {};
        ASSERT_EQ(lstat(c.link.c_str(), &st), 0);
        EXPECT_EQ(S_ISLNK(st.st_mode), c.followed);
        EXPECT_EQ(readText(c.link), c.name);
        if (!c.followed) {
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_mode & 0077, 0u) << "the replacement is a new, private file";
        }
    }
    EXPECT_EQ(readText(outside), "precious");
    struct stat st {};
    EXPECT_NE(stat(dir.file("outside/created").c_str(), &st), 0);
    EXPECT_EQ(entries(dir.path() + "/outside"), std::vector<std::string>{"passwd"});
}

TEST(PrivateFile, MovingAsideKeepsEveryCopyAndReplacesNothing) {
    test::TempDir dir;
    const std::string path = dir.file("options.plist");
    std::vector<std::string> copies;
    for (const char* content : {"first", "second", "third"}) {
        dir.write("options.plist", content);
        std::string error;
        const std::string aside = moveAside(path, &error);
        ASSERT_FALSE(aside.empty()) << error;
        EXPECT_EQ(aside.rfind(path + ".corrupt.", 0), 0u) << aside;
        EXPECT_EQ(readText(aside), content);
        copies.push_back(aside);
    }
    EXPECT_EQ(entries(dir.path()).size(), 3u);
    std::string error;
    EXPECT_TRUE(moveAside(path, &error).empty());
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(PrivateFile, PrivateFilesAreOwnerOnlyInOwnerOnlyFoldersAndLinksAreNeverFollowed) {
    test::TempDir dir;
    const std::string path = dir.file("a/b/file");
    ASSERT_TRUE(platform::writePrivateFile(path, "one"));
    ASSERT_TRUE(platform::writePrivateFile(path, "two"));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(dir.file("a/b")), 0700u);
    std::string out;
    EXPECT_EQ(platform::readPrivateFile(path, out, 100), ReadStatus::Ok);
    EXPECT_EQ(out, "two");
    EXPECT_EQ(platform::readPrivateFile(path, out, 2), ReadStatus::Failed) << "over the cap";
    EXPECT_EQ(platform::readPrivateFile(dir.file("none"), out, 100), ReadStatus::Missing);
    ASSERT_EQ(symlink(path.c_str(), dir.file("link").c_str()), 0);
    EXPECT_EQ(platform::readPrivateFile(dir.file("link"), out, 100), ReadStatus::Failed);

    // A folder opened to others is closed again; a link in place of the folder is refused and its target
    // keeps its permissions.
    const std::string open = dir.mkdir("open");
    ASSERT_EQ(chmod(open.c_str(), 0755), 0);
    EXPECT_TRUE(platform::makePrivateFolder(open));
    EXPECT_EQ(modeOf(open), 0700u);
    const std::string outside = dir.mkdir("outside");
    ASSERT_EQ(chmod(outside.c_str(), 0755), 0);
    ASSERT_EQ(symlink(outside.c_str(), dir.file("settings").c_str()), 0);
    std::string error;
    EXPECT_FALSE(platform::makePrivateFolder(dir.file("settings"), &error));
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
    EXPECT_FALSE(platform::writePrivateFile(dir.file("settings/online.conf"), "x"));
    EXPECT_EQ(modeOf(outside), 0755u) << "the link's target is left alone";
    EXPECT_TRUE(entries(outside).empty());

    // A link at the file's own name is replaced, never written through.
    dir.write("target", "keep");
    ASSERT_EQ(symlink(dir.file("target").c_str(), dir.file("a/b/token").c_str()), 0);
    EXPECT_TRUE(platform::writePrivateFile(dir.file("a/b/token"), "new"));
    EXPECT_EQ(readText(dir.file("target")), "keep");
    EXPECT_EQ(readText(dir.file("a/b/token")), "new");
}

} // namespace

// Writes handed to the worker: nothing is lost at exit, the file reads back at once, the last bytes
// handed over win, and a later write or removal of the same file is never overtaken by an earlier one.
TEST(PrivateFile, WritesLeftToTheWorkerKeepTheirOrderAndAreOnDiskByTheExit) {
    // First, in a process that exits straight after handing the write over to a worker of its own: a
    // fresh one, since a fork of this one would carry the worker an earlier test started, without its
    // thread.
    test::FreshProcessDeathTest fresh;
    test::TempDir dir;
    EXPECT_EXIT(
        {
            platform::writePrivateFileSoon(dir.file("fresh/at-exit"), "kept");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const std::vector<std::string> written = fresh.filesNamed("at-exit");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(readText(written[0]), "kept");

    const std::string path = dir.file("private/queue");
    const std::string plain = dir.file("device-id");
    for (int round = 0; round < 5; ++round) {
        const std::string n = std::to_string(round);
        platform::writePrivateFileSoon(path, "first " + n);
        platform::writePrivateFileSoon(path, "second " + n);
        std::string text;
        EXPECT_EQ(platform::readPrivateFile(path, text, 100), ReadStatus::Ok);
        EXPECT_EQ(text, "second " + n);
        ASSERT_TRUE(platform::writePrivateFile(path, "now " + n));
        EXPECT_EQ(readText(path), "now " + n);

        platform::writeFileAtomicallySoon(plain, "id " + n);
        EXPECT_EQ(readText(plain), "id " + n);
        EXPECT_TRUE(platform::removeFile(plain));
        platform::finishPendingWrites();
        EXPECT_FALSE(platform::isWritePending(plain));
        struct stat st {};
        EXPECT_NE(::stat(plain.c_str(), &st), 0) << "removed after its last write, round " << n;
    }
    EXPECT_EQ(readText(path), "now 4");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(dir.file("private").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Bytes over a reader's cap are refused as the file itself would be.
    platform::writePrivateFileSoon(path, std::string(200, 'x'));
    std::string text;
    EXPECT_EQ(platform::readPrivateFile(path, text, 100), ReadStatus::Failed);
}
