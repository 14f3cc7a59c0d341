#include "core/storage/file_backend.h"
#include "gameplay/game_options.h"
#include "services/background_music.h"
#include "media/sound/sound_mgr.h"
#include "platform/private_file.h"
#include "platform/plist/serialization.h"
#include "support/core/event_log.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using test::EventLog;
using platform::plist::Dictionary;
using platform::plist::Value;
using Log = std::vector<std::string>;

// Every request and notice the options make, in publishing order.
EventLog watchOptions() {
    return EventLog({"enableSound", "disableSound", "releaseBackgroundMusic"}, {"playBackgroundMusic"},
                    {"options_sound", "options_music", "options_lasersight"});
}

class GameOptionsTest : public testing::Test {
protected:
    void SetUp() override {
        // No track and music off: each test starts from a silent music switch.
        zd2::enableBackgroundMusic(false);
        zd2::setBackgroundMusicTrack("");
    }

    std::string path() const { return dir.file("options.plist"); }

    // Installs a fresh store over the test's file; the log sees what `init` publishes.
    void install() { zd2::GameOptions::init(new storage::FileBackend(path(), true)); }

    void writeFile(const Dictionary& options) {
        Dictionary root;
        root.emplace("options", Value::dictionary(options));
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(platform::plist::serialize(Value::dictionary(root), platform::plist::Format::Xml, bytes));
        ASSERT_TRUE(platform::writeFileAtomically(path(), bytes));
    }

    // What a later start of the game reads from the file.
    bool stored(const char* key, bool defaultValue) {
        storage::FileBackend reread(path(), true);
        return reread.read(defaultValue, key, "options");
    }

    test::TempDir dir;
};

TEST_F(GameOptionsTest, NoFileGivesTheDefaultsAndAnnouncesThem) {
    EventLog log = watchOptions();
    install();
    EXPECT_EQ(log.entries(), (Log{"enableSound", "options_lasersight=false"}));

    zd2::GameOptions options;
    EXPECT_TRUE(options.isSoundOn());
    EXPECT_TRUE(options.isMusicOn());
    EXPECT_FALSE(options.isLaserSightOn());
    EXPECT_TRUE(sound::SoundMgr::soundIsEnabled());
    EXPECT_FALSE(std::filesystem::exists(path())) << "reading must not create the file";
}

TEST_F(GameOptionsTest, StoredChoicesAreAppliedAtInit) {
    Dictionary options;
    options.emplace("sound", Value::boolean(false));
    options.emplace("music", Value::boolean(false));
    options.emplace("lasersight", Value::boolean(true));
    writeFile(options);

    EventLog log = watchOptions();
    install();
    EXPECT_EQ(log.entries(), (Log{"disableSound", "options_lasersight=true"}));
    EXPECT_FALSE(sound::SoundMgr::soundIsEnabled());

    zd2::GameOptions o;
    EXPECT_FALSE(o.isSoundOn());
    EXPECT_FALSE(o.isMusicOn());
    EXPECT_TRUE(o.isLaserSightOn());
    o.setSoundOn(true); // leave the sound manager as other tests expect it
}

TEST_F(GameOptionsTest, DamagedFileGivesTheDefaultsAndTheFirstChangeRewritesIt) {
    dir.write("options.plist", "<plist><dict><key>options</key><dict><key>sound</key><fal");
    install();
    zd2::GameOptions options;
    EXPECT_TRUE(options.isSoundOn());
    EXPECT_FALSE(options.isLaserSightOn());

    options.setLaserSightOn(true);
    EXPECT_TRUE(stored("lasersight", false)) << "the damaged file is replaced by a readable one";
}

// An options entry that is a single value instead of a group once made every later choice a dropped
// write, never saved. The entry starts over from the defaults, the rest of the file is kept, and it is
// saved at once.
TEST_F(GameOptionsTest, AnOptionsEntryOfTheWrongKindStartsOverAndIsSaved) {
    dir.write("options.plist", "<plist><dict><key>options</key><integer>7</integer>"
                               "<key>other</key><string>kept</string></dict></plist>");
    install();
    zd2::GameOptions options;
    EXPECT_TRUE(options.isSoundOn());
    EXPECT_FALSE(storage::FileBackend(path(), true).keyExists("options", nullptr)) << "saved at init";
    options.setLaserSightOn(true);
    EXPECT_TRUE(stored("lasersight", false));
    EXPECT_EQ(storage::FileBackend(path(), true).read("", "other", nullptr), "kept");
}

// Setting an option to the value it has writes and announces nothing; only the music switch is applied
// again, so that a stored "music on" starts the remembered track.
TEST_F(GameOptionsTest, SettingTheCurrentValueWritesAndPublishesNothingButTheMusicSwitch) {
    install();
    zd2::GameOptions options;
    options.setCurrentMusicTrack("music/menu.mp3"); // music switch still off: released, remembered

    EventLog log = watchOptions();
    options.setSoundOn(true);
    options.setLaserSightOn(false);
    EXPECT_TRUE(log.entries().empty());
    options.setMusicOn(true);
    EXPECT_EQ(log.entries(), (Log{"playBackgroundMusic: music/menu.mp3"}));
    EXPECT_FALSE(std::filesystem::exists(path()));

    log.clear();
    options.setMusicOn(false); // a change: written and announced, then the switch
    options.setMusicOn(false); // no change: the switch only
    EXPECT_EQ(log.entries(),
              (Log{"options_music=false", "releaseBackgroundMusic", "releaseBackgroundMusic"}));
    EXPECT_FALSE(stored("music", true));
}

struct ChangeCase {
    const char* name;
    void (zd2::GameOptions::*set)(bool);
    bool (zd2::GameOptions::*get)() const;
    const char* key;
    bool from; ///< the default
    Log announced;
    Log announcedBack;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class GameOptionsChange : public GameOptionsTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(GameOptionsChange, IsSavedAtOnceAndAnnouncedInOrder) {
    const ChangeCase& c = GetParam();
    install();
    zd2::GameOptions options;
    EventLog log = watchOptions();

    (options.*c.set)(!c.from);
    EXPECT_EQ(log.entries(), c.announced);
    EXPECT_EQ((options.*c.get)(), !c.from);
    EXPECT_EQ(stored(c.key, c.from), !c.from) << "the file holds the last choice";

    log.clear();
    (options.*c.set)(c.from);
    EXPECT_EQ(log.entries(), c.announcedBack);
    EXPECT_EQ(stored(c.key, !c.from), c.from);
}

INSTANTIATE_TEST_SUITE_P(
    Options, GameOptionsChange,
    testing::Values(ChangeCase{"sound", &zd2::GameOptions::setSoundOn, &zd2::GameOptions::isSoundOn, "sound",
                               true, Log{"disableSound", "options_sound=false"},
                               Log{"enableSound", "options_sound=true"}},
                    ChangeCase{"music", &zd2::GameOptions::setMusicOn, &zd2::GameOptions::isMusicOn, "music",
                               true, Log{"options_music=false", "releaseBackgroundMusic"},
                               Log{"options_music=true", "playBackgroundMusic: "}},
                    ChangeCase{"lasersight", &zd2::GameOptions::setLaserSightOn,
                               &zd2::GameOptions::isLaserSightOn, "lasersight", false,
                               Log{"options_lasersight=true"}, Log{"options_lasersight=false"}}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST_F(GameOptionsTest, SoundSwitchReachesTheSoundManager) {
    install();
    zd2::GameOptions options;
    options.setSoundOn(false);
    EXPECT_FALSE(sound::SoundMgr::soundIsEnabled());
    options.setSoundOn(true);
    EXPECT_TRUE(sound::SoundMgr::soundIsEnabled());
}

TEST_F(GameOptionsTest, MusicOffReleasesTheTrackAndMusicOnReplaysIt) {
    install();
    zd2::GameOptions options;
    options.setMusicOn(options.isMusicOn()); // the start-up path: switch on from the stored flag
    EventLog log = watchOptions();

    options.setCurrentMusicTrack("music/theme.mp3");
    options.setMusicOn(false);
    options.setCurrentMusicTrack("music/room2.mp3"); // remembered while off
    options.setMusicOn(true);
    EXPECT_EQ(log.entries(),
              (Log{"playBackgroundMusic: music/theme.mp3", "options_music=false", "releaseBackgroundMusic",
                   "releaseBackgroundMusic", "options_music=true", "playBackgroundMusic: music/room2.mp3"}));
}

TEST_F(GameOptionsTest, TrackNameEndsAtItsFirstZeroByte) {
    install();
    zd2::GameOptions options;
    options.setCurrentMusicTrack(std::string("music/a.mp3\0tail", 16));
    EXPECT_EQ(zd2::getBackgroundMusicTrack(), "music/a.mp3");
}

TEST_F(GameOptionsTest, EveryConstructionResetsTheMusicVolume) {
    install();
    sound::SoundMgr::setBackgroundMusicVolume(1.0f);
    zd2::GameOptions options;
    EXPECT_FLOAT_EQ(sound::g_music_volume, 0.3f);
}

TEST_F(GameOptionsTest, ASecondInitReplacesTheStore) {
    install();
    zd2::GameOptions options;
    options.setLaserSightOn(true);

    zd2::GameOptions::init(new storage::FileBackend(dir.file("other.plist"), true));
    EXPECT_FALSE(options.isLaserSightOn());
    options.setLaserSightOn(true);
    EXPECT_TRUE(std::filesystem::exists(dir.file("other.plist")));
}

} // namespace
