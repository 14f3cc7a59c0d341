/*
 * Checks how settings and login tokens are read from disk and kept private there. Each test works
 * in its own temporary folder: it writes or saves a file, loads it through Settings or TokenStore,
 * then compares the values read and the permission bits left behind. Files are expected at 0600
 * and their folders at 0700, and a file that cannot be accepted reads as empty settings or as no
 * token. Where settings may be written during a load, the tests call finishPendingWrites() before
 * looking at the disk. The test of the shared settings changes the process environment and has to
 * put it back.
 */
#include "online/settings/settings.h"
#include "online/settings/token_store.h"
#include "platform/log.h"
#include "platform/private_file.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using online::Secret;
using online::Settings;
using online::TokenRecord;
using online::TokenStore;

// Gives the permission bits without the file type, or -1 when stat fails. As -1 equals no mode, a
// missing file fails the comparison. stat follows symbolic links, so a link gives its target's
// mode.
int modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

TEST(Settings, AMissingFileIsCreatedPrivateFromTheTemplate) {
    test::TempDir dir;
    const std::string path = dir.file("config/zandoro2/online.conf");
    // Neither the file nor the two folders above it exist yet, so the load has to make them all.
    Settings settings = Settings::load(path);
    EXPECT_EQ(settings.value("plus", "base_url"), "");
    EXPECT_TRUE(settings.secret("plus", "client_secret").empty());
    // Waits for the new file to be on disk; without this, the checks below could run before it is
    // written.
    platform::finishPendingWrites();
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(modeOf(dir.file("config/zandoro2")), 0700);
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, Settings::templateText());
}

TEST(Settings, ReadsSectionsKeysAndSecrets) {
    test::TempDir dir;
    // The lines cover the parser's edge cases: a key before any section, spaces around a value, a
    // carriage return at the line end, a second "=" inside a value, a line with no "=" and spaces
    // inside the section brackets.
    const std::string path = dir.write("online.conf", "# comment\n"
                                                      "top = ignored outside a section\n"
                                                      "[plus]\n"
                                                      "base_url =  https://plus.example.org/api/  \r\n"
                                                      "; another comment\n"
                                                      "client_key=abc\n"
                                                      "client_secret = s3cr=et\n"
                                                      "broken line\n"
                                                      "[ analytics ]\n"
                                                      "endpoint = https://a.example.org/\n");
    ::chmod(path.c_str(), 0600);
    Settings settings = Settings::load(path);
    EXPECT_EQ(settings.value("plus", "base_url"), "https://plus.example.org/api/");
    EXPECT_EQ(settings.value("plus", "client_key"), "abc");
    // Only the first "=" separates key from value; the second belongs to the secret.
    EXPECT_EQ(settings.secret("plus", "client_secret").reveal(), "s3cr=et");
    EXPECT_EQ(settings.value("analytics", "endpoint"), "https://a.example.org/");
    // The key written above the first section must not end up in the section that follows it.
    EXPECT_FALSE(settings.has("plus", "top"));
    EXPECT_FALSE(settings.has("nothing", "client_key"));
}

TEST(Settings, AFileOthersCouldReadIsMadePrivateAndAnOversizedOneIgnored) {
    test::TempDir dir;
    const std::string path = dir.write("online.conf", "[plus]\nclient_secret = hunter2\n");
    ::chmod(path.c_str(), 0644);
    platform::LogCapture log;
    Settings settings = Settings::load(path);
    // The open permissions are corrected, but the file is still used.
    EXPECT_EQ(settings.secret("plus", "client_secret").reveal(), "hunter2");
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_TRUE(log.contains("could be read by other users"));
    for (const auto& line : log.messages())
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << "no secret in the log: " << line;

    // The two real lines take 22 bytes, so the file is 22 over kMaxFileBytes. The key stands at
    // the very start, so a reader that merely cut the file short would still find "x"; an empty
    // value shows that the whole file was refused.
    const std::string big = dir.write("big.conf", "[plus]\nclient_key = x\n" + std::string(Settings::kMaxFileBytes, '#'));
    EXPECT_EQ(Settings::load(big).value("plus", "client_key"), "");
}

TEST(Settings, TheSharedSettingsFollowXdgConfigHome) {
    test::TempDir dir;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old != nullptr ? old : "";
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    EXPECT_EQ(Settings::defaultPath(), dir.path() + "/zandoro2/online.conf");
    dir.write("zandoro2/online.conf", "[plus]\nclient_key = from-xdg\n");
    // The shared settings may already be loaded from another path, so they are read again after
    // the variable changes.
    Settings::reloadShared();
    EXPECT_EQ(Settings::shared().value("plus", "client_key"), "from-xdg");
    ::setenv("XDG_CONFIG_HOME", "relative/path", 1);
    EXPECT_NE(Settings::configDir().find("/.config/zandoro2"), std::string::npos) << "a relative XDG path is ignored";
    // Tests the pointer and not the saved text, so a variable that was set but empty is restored
    // as empty, and one that was not set is removed.
    if (old != nullptr)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    // Drops "from-xdg" again, so that later tests in this process do not see it.
    Settings::reloadShared();
}

TEST(TokenStore, KeepsARecordPrivateAndWhole) {
    test::TempDir dir;
    TokenStore store(dir.file("tokens"));
    TokenRecord record;
    // The token, secret and fields hold "&", "=", "+", "/" and spaces, which would break a record
    // of the form token=...&secret=... if they were written unescaped.
    record.token = "tok&en=1";
    record.secret = Secret("s e+c/ret");
    record.fields = {{"user_id", "42"}, {"gamer_name", "Ann & Bob"}};
    ASSERT_TRUE(store.save("plus", record));
    EXPECT_EQ(modeOf(store.pathFor("plus")), 0600);
    EXPECT_EQ(modeOf(dir.file("tokens")), 0700);

    // A second store on the same folder, so the record has to come from disk and not from the
    // first store's memory.
    auto back = TokenStore(dir.file("tokens")).load("plus");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->token, "tok&en=1");
    EXPECT_EQ(back->secret.reveal(), "s e+c/ret");
    EXPECT_EQ(back->fields, record.fields);

    EXPECT_FALSE(store.load("twitter"));
    ASSERT_TRUE(store.remove("plus"));
    EXPECT_FALSE(store.load("plus"));
    EXPECT_TRUE(store.remove("plus")) << "removing what is not there succeeds";
}

TEST(TokenStore, RefusesNamesThatAreNotPlainAndDamagedFiles) {
    test::TempDir dir;
    TokenStore store(dir.file("tokens"));
    TokenRecord record;
    record.token = "t";
    // Covers the empty name, a path upwards, a subfolder, a capital letter, a leading dot and a
    // space. The name becomes part of a file path, so a refused one gets an empty path as well.
    for (const char* bad : {"", "../plus", "a/b", "Plus", ".hidden", "a b"}) {
        EXPECT_FALSE(store.save(bad, record)) << bad;
        EXPECT_EQ(store.pathFor(bad), "") << bad;
    }
    // "%zz" is not a valid percent escape, as z is no hexadecimal digit.
    dir.write("tokens/plus.token", "token=%zz");
    EXPECT_FALSE(store.load("plus")) << "a malformed file is no login";
    dir.write("tokens/plus.token", "secret=only");
    EXPECT_FALSE(store.load("plus")) << "a record without a token is no login";
}

// A settings or tokens folder found open to others is made 0700 when its file is loaded, not only when
// the game next writes there: a folder of 0755 once stayed so for good beside its 0600 file. A symbolic
// link in place of the folder is neither read through nor has its target's permissions changed, as the
// game never writes through one either: the settings read as empty and the token as none.
TEST(PrivateFolders, AnOpenFolderIsMadePrivateWhenLoadedAndALinkInItsPlaceIsNotReadThrough) {
    struct Case {
        const char* name;
        const char* file;    ///< in the folder
        const char* content;
        // True only if the expected value came out of the file, so for the link, false means the
        // content was not read.
        std::function<bool(const std::string& folder)> loads; ///< loads the file from the folder
    };
    const Case cases[] = {
        {"settings", "online.conf", "[plus]\nclient_key = k1\n",
         [](const std::string& folder) { return Settings::load(folder + "/online.conf").value("plus", "client_key") == "k1"; }},
        {"tokens", "plus.token", "token=t1&secret=s1",
         [](const std::string& folder) {
             const auto record = TokenStore(folder).load("plus");
             return record && record->token == "t1";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string folder = dir.mkdir("open");
        const std::string file = dir.write(std::string("open/") + c.file, c.content);
        ::chmod(file.c_str(), 0600);
        ::chmod(folder.c_str(), 0755);
        {
            // This capture ends with the block, so the link check below starts with a log of its
            // own.
            platform::LogCapture log;
            EXPECT_TRUE(c.loads(folder));
            EXPECT_EQ(modeOf(folder), 0700);
            EXPECT_EQ(modeOf(file), 0600);
            EXPECT_TRUE(log.contains("could be opened by other users")) << "said once, naming the folder";
        }

        const std::string target = dir.mkdir("elsewhere");
        const std::string targetFile = dir.write(std::string("elsewhere/") + c.file, c.content);
        ::chmod(targetFile.c_str(), 0644);
        ::chmod(target.c_str(), 0755);
        const std::string linked = dir.file("linked");
        ASSERT_EQ(::symlink(target.c_str(), linked.c_str()), 0);
        platform::LogCapture log;
        EXPECT_FALSE(c.loads(linked)) << "nothing is read through the link";
        // A write still under way could otherwise reach the target after the checks had passed.
        platform::finishPendingWrites();
        EXPECT_EQ(modeOf(target), 0755) << "the link's target is left alone";
        EXPECT_EQ(modeOf(targetFile), 0644);
        // Counts the entries in the target folder: only the file placed there by the test may be
        // found.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target), {}), 1) << "nothing written there";
        EXPECT_TRUE(log.contains("symbolic link"));
    }
}

} // namespace
