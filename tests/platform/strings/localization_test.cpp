/*
 * Checks how a text is found across a bundle of language folders in a temporary directory: the
 * player's languages come first, then English, then the caller's fallback or the key itself.
 * Formatted lookups take the same path, but pass over a text whose placeholders don't fit the
 * arguments. One test rewrites the locale variables of the process and puts them back; the last
 * one reads the game's own table.
 */
#include "platform/localization.h"
#include "platform/log.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using platform::StringsBundle;

// A bundle folder with an English and a German main table and an English second table.
class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("en.lproj/Localizable.strings", R"(
"MM_CONTINUE" = "Continue";
"LS Unlock Other Room" = "Complete %s other room";
"LS Score" = "%d of %d";
"Only English" = "English text";
"Bad English" = "%s and %s";
"Credits 1" = "Design";
"Credits 2" = "Code";
"Credits 3" = "Credits 3";
"Credits 4" = "never reached";
)");
        // This table lacks "Only English", so that key has to come from the English one.
        dir.write("de.lproj/Localizable.strings", R"(
"MM_CONTINUE" = "Weiter";
"LS Unlock Other Room" = "Schliesse %d weiteren Raum ab"; /* wrong kind */
"LS Score" = "%2$d von %1$d";
"Bad English" = "%s";
)");
        dir.write("en.lproj/Awards.strings", R"("name" = "Sharpshooter";)");
    }

    // Lives as long as the fixture, so a test can add another language's table before it makes its
    // bundle.
    test::TempDir dir;
};

TEST_F(LocalizationTest, LooksUpThePlayersLanguageThenEnglishThenTheKey) {
    StringsBundle bundle(dir.path(), {"de"});
    // English joins the list although only "de" was asked for.
    EXPECT_EQ(bundle.languages(), (std::vector<std::string>{"de", "en"}));
    EXPECT_EQ(bundle.localizedString("MM_CONTINUE"), "Weiter");
    EXPECT_EQ(bundle.localizedString("Only English"), "English text");
    EXPECT_EQ(bundle.localizedString("MM_MISSING"), "MM_MISSING");
    EXPECT_EQ(bundle.localizedString("MM_MISSING", "fallback"), "fallback");
    // There is no German "Awards" table, so the English one answers.
    EXPECT_EQ(bundle.localizedString("name", {}, "Awards"), "Sharpshooter");
    EXPECT_EQ(bundle.localizedString("name", {}, "NoSuchTable"), "name");
    EXPECT_TRUE(bundle.hasLocalizedString("Only English"));
    EXPECT_FALSE(bundle.hasLocalizedString("MM_MISSING"));
    EXPECT_EQ(bundle.englishString("MM_CONTINUE"), "Continue");
}

// A key is the last format tried: "%d levels" fits its integer and is filled in, while "Bad
// English" has no place for the 1 and is shown as it stands.
TEST_F(LocalizationTest, BadTranslationFallsBackToEnglishAndBadEnglishToTheKey) {
    platform::LogCapture log;
    StringsBundle bundle(dir.path(), {"de"});
    // The German text takes an integer where the caller passes a room name.
    EXPECT_EQ(bundle.localizedFormat("LS Unlock Other Room", {"1"}), "Complete 1 other room");
    // Numbered placeholders may reorder the arguments.
    EXPECT_EQ(bundle.localizedFormat("LS Score", {3, 5}), "5 von 3");
    // Neither text takes one text argument the English way; the key shows, nothing crashes.
    EXPECT_EQ(bundle.localizedFormat("Bad English", {1}), "Bad English");
    // A key with no text at all is its own format.
    EXPECT_EQ(bundle.localizedFormat("%d levels", {4}), "4 levels");
    EXPECT_TRUE(log.contains("LS Unlock Other Room"));
    // Logged once, however often it is asked.
    bundle.localizedFormat("LS Unlock Other Room", {"1"});
    EXPECT_EQ(log.count("translation of \"LS Unlock Other Room\""), 1);
}

TEST_F(LocalizationTest, MalformedTableIsSkippedWithOneLogLine) {
    dir.write("fr.lproj/Localizable.strings", "\"MM_CONTINUE\" = \"Continuer\"\n\"x\" = \"y\";");
    platform::LogCapture log;
    StringsBundle bundle(dir.path(), {"fr"});
    EXPECT_EQ(bundle.localizedString("MM_CONTINUE"), "Continue");
    EXPECT_EQ(bundle.localizedString("MM_CONTINUE"), "Continue");
    EXPECT_EQ(log.count("fr.lproj/Localizable.strings: line 2"), 1);
}

TEST(PreferredLanguages, ComeFromTheLocaleVariables) {
    // Copies the value, since a later setenv may invalidate getenv's pointer, and keeps unset
    // apart from empty.
    auto keep = [](const char* name) {
        const char* v = std::getenv(name);
        return std::make_pair(std::string(name), v ? std::optional<std::string>(v) : std::nullopt);
    };
    auto saved = {keep("LANGUAGE"), keep("LC_ALL"), keep("LC_MESSAGES"), keep("LANG")};
    ::setenv("LANGUAGE", "pt_BR:fr", 1);
    ::setenv("LC_ALL", "", 1);
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "de_DE.UTF-8", 1);
    // Each region is followed by its bare language, the charset is cut off and the empty LC_ALL
    // counts for nothing.
    EXPECT_EQ(platform::preferredLanguages(), (std::vector<std::string>{"pt_BR", "pt", "fr", "de_DE", "de", "en"}));
    ::unsetenv("LANGUAGE");
    ::setenv("LANG", "C.UTF-8", 1);
    EXPECT_EQ(platform::preferredLanguages(), (std::vector<std::string>{"en"}));
    // Reached even after a failed check, because EXPECT, unlike ASSERT, doesn't leave the test.
    for (const auto& [name, value] : saved) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

TEST(MainStrings, TheGamesTableHasTheLoadingText) {
    platform::resetMainStringsBundle();
    EXPECT_EQ(platform::localized("GR Loading"), "Loading...");
    EXPECT_EQ(platform::localized("NO SUCH KEY"), "NO SUCH KEY");
    EXPECT_EQ(platform::localizedFormat("%d%%", 50), "50%");
}

} // namespace
