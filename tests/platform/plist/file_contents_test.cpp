/*
 * Checks that a save either replaces a file whole or leaves the previous contents readable. The
 * tests write with writeFileAtomically, read back with readFileContents, and list the folder to
 * catch a temporary file left behind. Failures are provoked through folder permissions, or through
 * a file size limit set in a forked child so that the test process keeps its own limits.
 */
#include "platform/plist/file_contents.h"
#include "support/temp_dir.h"

#include <csignal>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::plist::readFileContents;
using platform::plist::ReadStatus;
using platform::plist::writeFileAtomically;

std::vector<unsigned char> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// A failed read is recorded as a test failure but does not stop the caller, which then gets
// whatever the buffer holds.
std::string readText(const std::string& path) {
    std::vector<unsigned char> out;
    EXPECT_EQ(readFileContents(path, out), ReadStatus::Ok) << path;
    return {out.begin(), out.end()};
}

// Names come in the order readdir gives them, which is unspecified, so the callers compare against
// a single expected entry. A folder that cannot be opened looks the same as an empty one.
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

TEST(FileContents, ReadsWhatWasWrittenAndTellsMissingFromFailed) {
    test::TempDir dir;
    std::vector<unsigned char> out{1, 2, 3};
    EXPECT_EQ(readFileContents(dir.file("none"), out), ReadStatus::Missing);
    std::string error;
    // The folder exists but cannot be read as a file, so the answer is Failed and not Missing.
    EXPECT_EQ(readFileContents(dir.path(), out, &error), ReadStatus::Failed);
    EXPECT_FALSE(error.empty());

    std::string big(200000, 'x');
    // A zero byte in the middle would cut the contents short if they were handled as a C string
    // anywhere on the way.
    big[123456] = '\0';
    ASSERT_TRUE(writeFileAtomically(dir.file("f"), bytesOf(big)));
    EXPECT_EQ(readText(dir.file("f")), big);
    // Saving nothing over the 200000 bytes must leave an empty file, not the old contents or a
    // part of them.
    ASSERT_TRUE(writeFileAtomically(dir.file("f"), {}));
    EXPECT_EQ(readText(dir.file("f")), "");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"f"}) << "no temporary file may be left";
}

TEST(FileContents, ReplacingKeepsSymbolicLinksAndPermissions) {
    test::TempDir dir;
    const std::string target = dir.write("gamer.plist", "old");
    // This mode differs from the owner-only mode of a new file, so a save that forgot to carry the
    // old permissions over would show below.
    chmod(target.c_str(), 0640);
    ASSERT_EQ(symlink("gamer.plist", dir.file("default.plist").c_str()), 0);

    ASSERT_TRUE(writeFileAtomically(dir.file("default.plist"), bytesOf("new")));
    struct stat st {};
    // lstat describes the link itself; stat would follow it and report the regular file behind it.
    ASSERT_EQ(lstat(dir.file("default.plist").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link must survive a save";
    EXPECT_EQ(readText(target), "new");
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    ASSERT_TRUE(writeFileAtomically(dir.file("fresh"), bytesOf("x")));
    ASSERT_EQ(stat(dir.file("fresh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u) << "a new file is private to its owner";
}

TEST(FileContents, FailedWriteIntoReadOnlyFolderKeepsTheOldFile) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    test::TempDir dir;
    const std::string folder = dir.mkdir("ro");
    const std::string path = folder + "/store.plist";
    ASSERT_TRUE(writeFileAtomically(path, bytesOf("previous")));
    // Without write permission on the folder no entry can be added or renamed, yet the old file
    // itself stays writable. A writer that fell back to overwriting in place would succeed and be
    // caught.
    chmod(folder.c_str(), 0555);
    std::string error;
    EXPECT_FALSE(writeFileAtomically(path, bytesOf("next"), &error));
    EXPECT_FALSE(error.empty());
    // Entries of a folder without write permission cannot be removed, so the permission is given
    // back before the temporary folder goes away.
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(readText(path), "previous");
    EXPECT_EQ(entries(folder), std::vector<std::string>{"store.plist"});
}

// Runs `body` in a child process whose files may not grow past `limit` bytes. With `killOnLimit` the
// child dies of SIGXFSZ in the middle of its write, as a crash or power loss would stop it; otherwise
// the write fails as on a full disk. Returns the child's wait status.
template <class F> int runWithFileSizeLimit(rlim_t limit, bool killOnLimit, F body) {
    const pid_t pid = fork();
    if (pid == 0) {
        // The default action of SIGXFSZ dumps core; a core limit of zero keeps that file from
        // being written.
        rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        // With the signal ignored, a write past the limit returns the error EFBIG to the caller
        // instead of ending the process.
        signal(SIGXFSZ, killOnLimit ? SIG_DFL : SIG_IGN);
        rlimit fsize{limit, limit};
        setrlimit(RLIMIT_FSIZE, &fsize);
        // _exit skips the exit handlers and the flushing of stdio buffers copied from the parent,
        // so the child does not print the parent's pending output a second time.
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(FileContents, FullDiskKeepsTheOldFile) {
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

TEST(FileContents, WriterKilledMidWriteKeepsTheOldFile) {
    test::TempDir dir;
    const std::string path = dir.file("store.plist");
    ASSERT_TRUE(writeFileAtomically(path, bytesOf("previous")));
    const auto big = bytesOf(std::string(100000, 'n'));
    const int status = runWithFileSizeLimit(4096, true, [&] { return writeFileAtomically(path, big); });
    // The folder is not listed here, unlike in the full-disk test: a process killed by a signal
    // gets no chance to delete its temporary file.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(readText(path), "previous");
}

} // namespace
