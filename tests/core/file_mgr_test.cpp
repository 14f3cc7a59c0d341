#include "core/file.h"
#include "core/file_mgr.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <malloc.h>
#include <ostream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using file::FileMgr;

struct FixPathCase {
    const char* in;
    const char* out;
};

class FixPath : public ::testing::TestWithParam<FixPathCase> {};

TEST_P(FixPath, Normalises) {
    EXPECT_EQ(FileMgr::fixPath(GetParam().in), GetParam().out) << GetParam().in;
}

INSTANTIATE_TEST_SUITE_P(FileMgr, FixPath,
                         ::testing::Values(FixPathCase{"", ""}, FixPathCase{"/", ""}, FixPathCase{"a/..", ""},
                                           FixPathCase{".", "."}, FixPathCase{"./a", "./a"},
                                           FixPathCase{"/a/./b/", "/a/b"}, FixPathCase{"a\\b", "a/b"},
                                           FixPathCase{"a//b/./c/../d", "a/b/d"},
                                           FixPathCase{"../../a", "../../a"}, FixPathCase{"a/", "a"},
                                           FixPathCase{"/x/../..", "/.."}, FixPathCase{"a/b/../../..", ".."},
                                           FixPathCase{"//abs//x", "/abs/x"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(FileMgr, RelativePathTest) {
    EXPECT_TRUE(FileMgr::isRelativePath(""));
    EXPECT_TRUE(FileMgr::isRelativePath("a/b"));
    EXPECT_TRUE(FileMgr::isRelativePath("\\a"));
    EXPECT_FALSE(FileMgr::isRelativePath("/a"));
}

TEST(FileMgr, PushPathKeepsTheFirstPartAndClearsTheBuffer) {
    std::vector<std::string> parts;
    std::string part = "..";
    file::pushPath(part, parts);
    EXPECT_EQ(parts, std::vector<std::string>{".."});
    EXPECT_TRUE(part.empty());
    part = "..";
    file::pushPath(part, parts);
    EXPECT_EQ(parts, (std::vector<std::string>{"..", ".."}));
    part = "";
    file::pushPath(part, parts);
    EXPECT_EQ(parts.size(), 2u);
}

// A clean search list in a temporary tree: /tmp/x/a and /tmp/x/b, with files under both.
class SearchPaths : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = FileMgr::base_paths;
        FileMgr::base_paths.clear();
        dir_.write("b/shared.txt", "from b");
        dir_.write("a/shared.txt", "from a");
        dir_.write("b/only_b.txt", "only b");
        dir_.write("a/snd/spring_1.wav", "1");
        dir_.write("a/snd/spring_2.wav", "2");
        dir_.write("a/snd/other.wav", "o");
        dir_.write("a/snd/.spring_hidden", "h");
        dir_.write("a/img/x.png", "p");
        dir_.write("a/img/y.PNG", "P");
        dir_.mkdir("a/img/sub.png");
        dir_.write("b/snd/spring_3.wav", "3");
    }
    void TearDown() override { FileMgr::base_paths = saved_; }

    test::TempDir dir_;
    std::set<std::string> saved_;
};

TEST_F(SearchPaths, DirectoriesAreSearchedInSortedOrderWhateverTheAddOrder) {
    FileMgr::addPath(dir_.file("b"));
    FileMgr::addPath(dir_.file("a"));
    FileMgr::addPath(dir_.file("a") + "/"); // already present after normalisation
    EXPECT_EQ(FileMgr::base_paths.size(), 2u);
    EXPECT_EQ(FileMgr::getAbsolutePath("shared.txt"), dir_.file("a/shared.txt"));
    EXPECT_EQ(FileMgr::getAbsolutePath("./only_b.txt"), dir_.file("b/only_b.txt"));
    EXPECT_EQ(FileMgr::getAbsolutePath("snd"), dir_.file("a/snd")); // directories count as found
    EXPECT_EQ(FileMgr::getAbsolutePath("missing.txt"), "");
    EXPECT_TRUE(FileMgr::fileExists("only_b.txt"));
    EXPECT_FALSE(FileMgr::fileExists("missing.txt"));

    std::vector<std::string> all{"stale"};
    FileMgr::getAbsolutePaths("shared.txt", all);
    EXPECT_EQ(all, (std::vector<std::string>{dir_.file("a/shared.txt"), dir_.file("b/shared.txt")}));
    FileMgr::getAbsolutePaths("", all);
    EXPECT_TRUE(all.empty());
}

TEST_F(SearchPaths, EmptyAndAbsolutePaths) {
    FileMgr::addPath(""); // the current directory
    EXPECT_EQ(FileMgr::base_paths.count(FileMgr::getCurrentDir()), 1u);
    EXPECT_EQ(FileMgr::getAbsolutePath(""), "");

    // An absolute path is tested as given and answered normalised.
    const std::string messy = dir_.path() + "/a/./snd/../shared.txt";
    EXPECT_EQ(FileMgr::getAbsolutePath(messy), dir_.file("a/shared.txt"));
    EXPECT_TRUE(FileMgr::fileExistsAbsolutePath(messy));
    EXPECT_FALSE(FileMgr::fileExistsAbsolutePath("shared.txt"));
    // "a/nope/../shared.txt" names a missing directory: stat fails on it as given.
    EXPECT_EQ(FileMgr::getAbsolutePath(dir_.path() + "/a/nope/../shared.txt"), "");
    std::vector<std::string> out;
    FileMgr::getAbsolutePaths(messy, out);
    EXPECT_EQ(out, std::vector<std::string>{dir_.file("a/shared.txt")});
}

TEST_F(SearchPaths, RelativeDirectoriesAreTakenAgainstTheCurrentDirectory) {
    const std::string cwd = FileMgr::getCurrentDir();
    ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
    FileMgr::addPath("b/../a");
    FileMgr::addPath("/"); // normalises to "", the current directory
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
    EXPECT_EQ(FileMgr::base_paths, (std::set<std::string>{dir_.path(), dir_.file("a")}));
}

// Names from outside the game's code: what they find inside the search directories, or nothing.
TEST_F(SearchPaths, ResourcePathsStayInsideTheSearchDirectoriesAndNameRegularFiles) {
    FileMgr::addPath(dir_.file("a"));
    FileMgr::addPath(dir_.file("b"));
    dir_.write("outside.wav", "x");
    dir_.write("a2/beside.wav", "a folder whose name begins with a search folder's");
    ASSERT_EQ(::mkfifo(dir_.file("a/snd/pipe.wav").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", dir_.file("a/snd/zero.wav").c_str()), 0);
    dir_.write("b/snd/pipe.wav", "shadowed by the FIFO of a");
    // Links inside a search folder: what they lead to decides, and the answer is where they lead.
    ASSERT_EQ(::symlink(dir_.file("outside.wav").c_str(), dir_.file("a/snd/away.wav").c_str()), 0);
    ASSERT_EQ(::symlink("../../a2/beside.wav", dir_.file("a/snd/beside.wav").c_str()), 0);
    ASSERT_EQ(::symlink(dir_.path().c_str(), dir_.file("a/up").c_str()), 0);
    ASSERT_EQ(::symlink("../../b/only_b.txt", dir_.file("a/snd/to_b.wav").c_str()), 0);
    dir_.write("b/snd/away.wav", "shadowed by the link of a");
    // A path as long as the system takes names a file; one character more is refused unread.
    const auto padded = [](std::size_t length) {
        return "." + std::string(length - 1 - std::string("shared.txt").size(), '/') + "shared.txt";
    };
    const struct {
        std::string path;
        std::string found;
    } cases[] = {
        {"snd/other.wav", dir_.file("a/snd/other.wav")},
        {"snd\\other.wav", dir_.file("a/snd/other.wav")},
        {"only_b.txt", dir_.file("b/only_b.txt")},
        {"snd/../shared.txt", dir_.file("a/shared.txt")},
        {dir_.file("b/snd/spring_3.wav"), dir_.file("b/snd/spring_3.wav")},
        {dir_.file("a/snd/../../b/only_b.txt"), dir_.file("b/only_b.txt")},
        {"", ""},
        {"missing.wav", ""},
        {"../outside.wav", ""},
        {"snd/../../outside.wav", ""},
        {"snd/../../a/snd/other.wav", ""},
        {dir_.file("outside.wav"), ""},
        {dir_.file("a/../outside.wav"), ""},
        {dir_.file("a"), ""},
        {"/dev/zero", ""},
        {"snd", ""},
        {"snd/pipe.wav", ""},
        {"snd/zero.wav", ""},
        {dir_.file("a2/beside.wav"), ""},
        {dir_.file("a/../a2/beside.wav"), ""},
        {"snd/away.wav", ""},
        {"snd/beside.wav", ""},
        {"up/outside.wav", ""},
        {"up/a/shared.txt", dir_.file("a/shared.txt")},
        {"snd/to_b.wav", dir_.file("b/only_b.txt")},
        {dir_.file("a/snd/to_b.wav"), dir_.file("b/only_b.txt")},
        {padded(FileMgr::max_resource_path), dir_.file("a/shared.txt")},
        {padded(FileMgr::max_resource_path + 1), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileMgr::getResourcePath(c.path), c.found);
    }
}

// The sound manager keys its effects by the answer and asks again with it: through a search folder that
// is itself reached by a link, the answer (links resolved) is still found, as the same file.
TEST_F(SearchPaths, AnAnswerThroughALinkedSearchFolderIsFoundAgain) {
    ASSERT_EQ(::symlink(dir_.file("a").c_str(), dir_.file("via").c_str()), 0);
    FileMgr::addPath(dir_.file("via"));
    const std::string found = FileMgr::getResourcePath("snd/other.wav");
    EXPECT_EQ(found, dir_.file("a/snd/other.wav"));
    EXPECT_EQ(FileMgr::getResourcePath(found), found);
    EXPECT_EQ(FileMgr::getResourcePath(dir_.file("via/snd/other.wav")), found);
    EXPECT_EQ(FileMgr::getResourcePath(dir_.file("b/only_b.txt")), "");
}

// A search folder reached by a link is taken where the link led when the folder was set. The link
// pointed elsewhere afterwards does not carry the data with it: what it leads to now is refused, found
// or opened, while the files already found where it led stay open to the game.
TEST_F(SearchPaths, ASearchFolderLinkPointedElsewhereLaterLeadsOutside) {
    dir_.write("outside/snd/other.wav", "outside");
    const std::string via = dir_.file("via");
    ASSERT_EQ(::symlink(dir_.file("a").c_str(), via.c_str()), 0);
    FileMgr::addPath(via);
    const std::string found = FileMgr::getResourcePath("snd/other.wav");
    ASSERT_EQ(found, dir_.file("a/snd/other.wav"));

    ASSERT_EQ(::unlink(via.c_str()), 0);
    ASSERT_EQ(::symlink(dir_.file("outside").c_str(), via.c_str()), 0);
    EXPECT_EQ(FileMgr::getResourcePath("snd/other.wav"), "");
    EXPECT_EQ(FileMgr::getResourcePath(via + "/snd/other.wav"), "");
    EXPECT_FALSE(FileMgr::openResource("snd/other.wav"));
    EXPECT_FALSE(FileMgr::openFoundResource(dir_.file("outside/snd/other.wav")));
    EXPECT_TRUE(FileMgr::openFoundResource(found));

    // Added again, the folder is taken where its link leads now; set directly, likewise.
    FileMgr::addPath(via);
    EXPECT_EQ(FileMgr::getResourcePath("snd/other.wav"), dir_.file("outside/snd/other.wav"));
    EXPECT_FALSE(FileMgr::openFoundResource(found));
    FileMgr::base_paths = {dir_.file("a")};
    EXPECT_TRUE(FileMgr::openFoundResource(found));
    FileMgr::base_paths.clear();
    EXPECT_FALSE(FileMgr::openFoundResource(found)) << "no search folder, nothing inside one";
}

/// What an open did, seen from a child process: a FIFO waited on keeps the child in its open until the
/// alarm ends it.
enum class Opened { Refused, Opened, Blocked };

std::ostream& operator<<(std::ostream& out, Opened opened) {
    return out << (opened == Opened::Refused ? "refused" : opened == Opened::Opened ? "opened" : "blocked");
}

Opened openInAChild(const std::function<file::Descriptor()>& open) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(10);
        ::_exit(open() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) {
        return Opened::Blocked;
    }
    return WEXITSTATUS(status) == 0 ? Opened::Refused : Opened::Opened;
}

/// The bytes read through a descriptor, from its start.
std::string readAll(const file::Descriptor& fd) {
    std::string bytes(64, '\0');
    const ssize_t got = fd ? ::pread(fd.get(), bytes.data(), bytes.size(), 0) : -1;
    bytes.resize(got > 0 ? std::size_t(got) : 0);
    return bytes;
}

// A level's file is checked by name and opened later. Whatever is put in its place between the two is
// refused when it is opened, and nothing waits on a FIFO: a link (to a FIFO outside or inside, to a file
// outside, even to a file of the data), a FIFO, or its folder replaced by a link to a folder outside
// that holds a file of the same name.
TEST_F(SearchPaths, AFileReplacedBetweenItsCheckAndItsOpenIsRefused) {
    dir_.write("outside/snd/victim.wav", "outside");
    ASSERT_EQ(::mkfifo(dir_.file("outside/pipe.wav").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(dir_.file("a/pipe.wav").c_str(), 0600), 0);
    FileMgr::addPath(dir_.file("a"));
    const std::string victim = dir_.file("a/snd/victim.wav");
    const std::string folder = dir_.file("a/snd");
    const auto linkTo = [&](const std::string& target) {
        return [&, target] {
            std::filesystem::rename(victim, victim + ".kept");
            return ::symlink(target.c_str(), victim.c_str()) == 0;
        };
    };
    const struct {
        const char* name;
        std::function<bool()> swap;
        std::function<void()> undo;
    } swaps[] = {
        {"a link to a FIFO outside", linkTo(dir_.file("outside/pipe.wav")), {}},
        {"a link to a FIFO inside", linkTo(dir_.file("a/pipe.wav")), {}},
        {"a link to a file outside", linkTo(dir_.file("outside/snd/victim.wav")), {}},
        {"a link to a file inside", linkTo(dir_.file("a/shared.txt")), {}},
        {"a FIFO",
         [&] {
             std::filesystem::rename(victim, victim + ".kept");
             return ::mkfifo(victim.c_str(), 0600) == 0;
         },
         {}},
        {"its folder, a link to a folder outside",
         [&] {
             std::filesystem::rename(folder, folder + ".kept");
             return ::symlink(dir_.file("outside/snd").c_str(), folder.c_str()) == 0;
         },
         [&] {
             std::filesystem::remove(folder);
             std::filesystem::rename(folder + ".kept", folder);
         }},
    };
    for (const auto& swap : swaps) {
        SCOPED_TRACE(swap.name);
        dir_.write("a/snd/victim.wav", "inside");
        const std::string found = FileMgr::getResourcePath("snd/victim.wav");
        ASSERT_EQ(found, victim);
        ASSERT_TRUE(swap.swap());
        EXPECT_EQ(openInAChild([&] { return FileMgr::openFoundResource(found); }), Opened::Refused);
        if (swap.undo) {
            swap.undo();
        } else {
            std::filesystem::remove(victim);
            std::filesystem::rename(victim + ".kept", victim);
        }
    }

    // Left as it was checked, it opens, and reads as the file of the data.
    const std::string found = FileMgr::getResourcePath("snd/victim.wav");
    EXPECT_EQ(readAll(FileMgr::openFoundResource(found)), "inside");
    EXPECT_EQ(readAll(FileMgr::openResource("snd/victim.wav")), "inside");
    EXPECT_FALSE(FileMgr::openFoundResource("snd/victim.wav")) << "only an answer of the check opens";
    EXPECT_FALSE(FileMgr::openResource(dir_.file("outside/snd/victim.wav")));
}

// The game's own files may lie wherever the installed data's links lead (a folder or each file linked to
// a shared store); what a level names through the same links stays refused. A FIFO or a folder is no
// file of the game's either, and none is waited on.
TEST_F(SearchPaths, TheGamesOwnFilesFollowTheInstalledLinksAndNeverBlock) {
    dir_.write("store/enter.wav", "store");
    ASSERT_EQ(::mkfifo(dir_.file("store/pipe.wav").c_str(), 0600), 0);
    ASSERT_EQ(::symlink(dir_.file("store").c_str(), dir_.file("a/linked").c_str()), 0);
    ASSERT_EQ(::symlink(dir_.file("store/enter.wav").c_str(), dir_.file("a/snd/each.wav").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir_.file("a/snd/pipe.wav").c_str(), 0600), 0);
    FileMgr::addPath(dir_.file("a"));
    for (const char* path : {"linked/enter.wav", "snd/each.wav"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(readAll(FileMgr::openGameFile(path)), "store");
        EXPECT_FALSE(FileMgr::openResource(path)) << "a level's name stays inside the data";
    }
    EXPECT_EQ(readAll(FileMgr::openGameFile("snd/other.wav")), "o");
    for (const char* path : {"snd/pipe.wav", "linked/pipe.wav", "img/sub.png", "snd/missing.wav", ""}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(openInAChild([&] { return FileMgr::openGameFile(path); }), Opened::Refused);
    }
}

/// Bytes the allocator has handed out and not had back.
long long heapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

struct HugePath {
    const char* name;
    const char* unit; ///< repeated to make the path
    std::size_t count;
};

void PrintTo(const HugePath& path, std::ostream* out) {
    *out << path.name;
}

class HugePathTest : public ::testing::TestWithParam<HugePath> {};

// A path far beyond any the game names leaves nothing of its size in the path helper's scratch.
TEST_P(HugePathTest, LeavesNoScratchBehind) {
    std::string path;
    for (std::size_t i = 0; i < GetParam().count; ++i)
        path += GetParam().unit;
    const long long before = heapInUse();
    EXPECT_FALSE(FileMgr::fixPath(path).empty());
    EXPECT_LT(heapInUse() - before, 1 << 20);
}

INSTANTIATE_TEST_SUITE_P(FileMgr, HugePathTest,
                         ::testing::Values(HugePath{"ManyParts", "a/", 1u << 20},
                                           HugePath{"OneLongName", "a", 4u << 20}),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(SearchPaths, ScanningListsMatchingEntries) {
    FileMgr::addPath(dir_.file("a"));
    std::vector<std::string> out{"kept"};
    ASSERT_TRUE(FileMgr::scanDir(out, "img", "png", file::ListAs::FullPaths));
    EXPECT_EQ(sorted(out), sorted({"kept", dir_.file("a/img/sub.png"), dir_.file("a/img/x.png")}));

    out.clear();
    ASSERT_TRUE(FileMgr::scanDir(out, "img", "", file::ListAs::Names));
    EXPECT_EQ(sorted(out), sorted({"sub.png", "x.png", "y.PNG"}));

    out.clear();
    ASSERT_TRUE(FileMgr::scanDirWithPattern(out, "snd", "spring_*", file::ListAs::Names));
    EXPECT_EQ(sorted(out), sorted({"spring_1.wav", "spring_2.wav"}));
    out.clear();
    ASSERT_TRUE(FileMgr::scanDirWithPattern(out, "snd", "*spring*", file::ListAs::Names));
    EXPECT_EQ(sorted(out), sorted({".spring_hidden", "spring_1.wav", "spring_2.wav"})); // '*' matches a dot

    out.clear();
    EXPECT_FALSE(FileMgr::scanDir(out, "nowhere", "", file::ListAs::Names));
    EXPECT_FALSE(FileMgr::scanDir(out, "shared.txt", "", file::ListAs::Names)); // not a directory
    EXPECT_TRUE(out.empty());
}

TEST_F(SearchPaths, ReadFile) {
    FileMgr::addPath(dir_.file("a"));
    std::string out = "untouched";
    EXPECT_FALSE(FileMgr::readFile(out, "missing.txt"));
    EXPECT_EQ(out, "untouched");
    EXPECT_FALSE(FileMgr::readFile(out, "img/sub.png")); // a directory
    EXPECT_EQ(out, "untouched");
    ASSERT_TRUE(FileMgr::readFile(out, "shared.txt"));
    EXPECT_EQ(out, "from a");

    const std::string binary("\0\r\n\xff", 4);
    dir_.write("a/bin", binary);
    ASSERT_TRUE(FileMgr::readFile(out, "bin"));
    EXPECT_EQ(out, binary);
    dir_.write("a/empty", "");
    ASSERT_TRUE(FileMgr::readFile(out, "empty"));
    EXPECT_EQ(out, "");
}

TEST_F(SearchPaths, FileHandle) {
    FileMgr::addPath(dir_.file("b"));
    file::File f;
    EXPECT_FALSE(f.read(nullptr, 0)); // nothing open
    f.setPath("only_b.txt");
    EXPECT_EQ(f.getPath(), dir_.file("b/only_b.txt"));
    ASSERT_TRUE(f.openReadOnly());
    EXPECT_EQ(f.getSize(), 6u);
    unsigned char buffer[8] = {};
    EXPECT_TRUE(f.read(buffer, 6));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), "only b");
    EXPECT_FALSE(f.read(buffer, 1)); // short read at the end
    f.close();
    f.close();
    EXPECT_FALSE(f.isOpen());

    file::File missing;
    missing.setPath("x/../not-here.txt");
    EXPECT_EQ(missing.getPath(), "not-here.txt"); // kept, normalised
    EXPECT_FALSE(missing.openReadOnly());
    EXPECT_EQ(missing.getSize(), 0u);
}

// The size told is the open file's: a file put in its place by name since it was opened is neither
// measured nor read (a level, an image or a description is sized by it before it is read).
TEST_F(SearchPaths, AnOpenFileIsSizedAsOpenedWhateverItsNameLeadsToNow) {
    FileMgr::addPath(dir_.file("a"));
    file::File f;
    f.setPath("shared.txt");
    ASSERT_TRUE(f.openReadOnly());
    std::filesystem::rename(dir_.write("a/bigger.txt", std::string(4096, 'x')), dir_.file("a/shared.txt"));
    EXPECT_EQ(f.getSize(), 6u);
    unsigned char buffer[6] = {};
    ASSERT_TRUE(f.read(buffer, 6));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), "from a");
    f.close();
    EXPECT_EQ(f.getSize(), 4096u) << "closed, the path is measured";
}

// A level or image path may name anything: a FIFO would block the open until something writes to it
// and a device never ends. Neither is read, and neither blocks.
TEST(FileMgr, FifosAndDevicesAreNotFilesAndNeverBlock) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("level.lvl").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", dir.file("zero.lvl").c_str()), 0);
    for (const char* name : {"level.lvl", "zero.lvl"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(10);
            file::File f;
            f.setPath(path);
            std::string text = "kept";
            const bool refused = !f.openReadOnly() && !FileMgr::readFile(text, path) && text == "kept";
            ::_exit(refused ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "the reader must not block";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

TEST(FileMgr, CurrentDirectoryFailureGivesEmptyText) {
    test::TempDir dir;
    const std::string cwd = FileMgr::getCurrentDir();
    ASSERT_FALSE(cwd.empty());
    const std::string gone = dir.mkdir("gone");
    ASSERT_EQ(::chdir(gone.c_str()), 0);
    ASSERT_EQ(::rmdir(gone.c_str()), 0);
    EXPECT_EQ(FileMgr::getCurrentDir(), "");
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
}

TEST(FileMgr, WritableDirIsTheXdgDataFolderAskedOnce) {
    const std::string first = FileMgr::getWritableDir();
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        EXPECT_EQ(first, std::string(xdg) + "/zandoro2");
    }
    EXPECT_TRUE(FileMgr::fileExistsAbsolutePath(first));
    ::setenv("XDG_DATA_HOME", "/nonexistent-elsewhere", 1);
    EXPECT_EQ(FileMgr::getWritableDir(), first); // cached
    if (xdg != nullptr) {
        ::setenv("XDG_DATA_HOME", xdg, 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
}

TEST(FileMgr, InitAddsTheCurrentAndTheResourceDirectory) {
    const auto saved = FileMgr::base_paths;
    FileMgr::base_paths.clear();
    FileMgr::init();
    EXPECT_EQ(FileMgr::base_paths.count(FileMgr::getCurrentDir()), 1u);
    EXPECT_EQ(FileMgr::base_paths.size(), 2u);
    FileMgr::base_paths = saved;
}

/// Whether every write end of the pipe is closed: its reader (not blocking) sees the end of the stream
/// rather than a stream with nothing in it yet. Unlike a look at the descriptor's number, it cannot be
/// fooled by the number being given to a file opened since.
bool writerClosed(int reader) {
    char byte = 0;
    return ::read(reader, &byte, 1) == 0;
}

// A descriptor has one owner, which closes it when it lets it go by any way but release: a sound
// effect's players are made and replaced again and again, and a descriptor left open at each would
// run the process out of them.
TEST(Descriptor, ClosesWhatItHeldWhenLetGoOnlyThroughRelease) {
    int held[2];
    int other[2];
    ASSERT_EQ(::pipe2(held, O_NONBLOCK | O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(other, O_NONBLOCK | O_CLOEXEC), 0);
    const file::Descriptor heldReader(held[0]);
    const file::Descriptor otherReader(other[0]);
    {
        file::Descriptor owner(held[1]);
        file::Descriptor next(other[1]);
        file::Descriptor& same = owner;
        owner = std::move(same);
        EXPECT_FALSE(writerClosed(held[0])) << "moved onto itself, it keeps what it holds";
        owner = std::move(next);
        EXPECT_TRUE(writerClosed(held[0])) << "given another, it closes the one it held";
        EXPECT_FALSE(writerClosed(other[0]));
        EXPECT_EQ(owner.get(), other[1]);
        EXPECT_FALSE(next);
        file::Descriptor moved(std::move(owner));
        EXPECT_FALSE(writerClosed(other[0])) << "handed on by a move, it stays open";
        moved = file::Descriptor();
        EXPECT_TRUE(writerClosed(other[0])) << "given none, it closes the one it held";
    }

    ASSERT_EQ(::pipe2(held, O_NONBLOCK | O_CLOEXEC), 0);
    const file::Descriptor reader(held[0]);
    int released = -1;
    {
        file::Descriptor owner(held[1]);
        released = owner.release();
        EXPECT_FALSE(owner);
    }
    EXPECT_FALSE(writerClosed(held[0])) << "released, it is the receiver's to close";
    { const file::Descriptor receiver(released); }
    EXPECT_TRUE(writerClosed(held[0])) << "its owner gone, it is closed";
}

} // namespace
