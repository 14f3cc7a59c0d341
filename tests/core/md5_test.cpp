/*
 * Checks MD5 digests of byte vectors and of files. Known digests pin down the in-memory hash, file
 * digests are then compared with those of the same bytes, and unreadable paths must give the zero
 * Hash. The last test forks a child with a capped address space and takes its answer from the exit
 * status, so the cap never touches the test process.
 */
#include "core/file_mgr.h"
#include "core/md5.h"
#include "support/temp_dir.h"

#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<unsigned char> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST(Md5, Rfc1321TestSuite) {
    struct Case {
        const char* input;
        const char* digest;
    };
    // The last two inputs are 62 and 80 bytes long, so with padding they need a second 64-byte
    // block.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(md5::makeHash(bytesOf(c.input)).toHex(), c.digest) << '"' << c.input << '"';
    }
}

TEST(Md5, FileDigestEqualsTheDigestOfItsBytes) {
    test::TempDir dir;
    // The explicit length keeps the bytes after the embedded zero; 19 counts the 18 characters and
    // the literal's terminating zero.
    std::string bytes("binary\0with zeros\xff", 19);
    const std::string path = dir.write("blob.bin", bytes);
    EXPECT_EQ(md5::makeHash(path), md5::makeHash(bytesOf(bytes)));
    // An empty file is readable and has a digest of its own, distinct from the zero digest for
    // failures.
    EXPECT_EQ(md5::makeHash(dir.write("empty", "")).toHex(), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Md5, UnreadableFilesGiveTheZeroDigest) {
    test::TempDir dir;
    EXPECT_TRUE(md5::makeHash(dir.file("missing")).isZero());
    EXPECT_TRUE(md5::makeHash(dir.mkdir("a-directory")).isZero());
    EXPECT_EQ(md5::makeHash(dir.file("missing")), md5::Hash{});
}

// A file's digest once read the whole file into memory first: a sparse file of a few hundred megabytes
// took as much memory. Digesting runs here in a child whose address space has little room to spare.
TEST(Md5, LargeFilesAreStreamedNotHeldInMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address-space limits do not combine with AddressSanitizer's shadow memory";
#else
    test::TempDir dir;
    const std::string path = dir.file("sparse");
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // Extending by ftruncate leaves a hole of 256 MiB that reads as zeros and takes almost no disk
    // space.
    ASSERT_EQ(::ftruncate(fd, off_t(256) << 20), 0);
    ::close(fd);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        // The cap is the child's present size, from the first field of statm, plus 64 MiB; a
        // buffer for the whole 256 MiB file cannot fit.
        const rlim_t room = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(64) << 20);
        const rlimit limit{room, room};
        ::setrlimit(RLIMIT_AS, &limit);
        ::_exit(md5::makeHash(path).isZero() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
#endif
}

} // namespace
