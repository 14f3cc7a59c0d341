// The options screen on a manual clock: its switches show and store the options, a change is stored,
// reported and clicked once and only when it is one, the options outlive the screen and the program,
// and going back sounds at the tap and pops when the panel is out.

#include "core/storage/file_backend.h"
#include "menus/options/options_view_controller.h"
#include "platform/ui/image_view.h"
#include "platform/ui/layer.h"
#include "shell/kit/option_switch.h"
#include "shell/kit/slide_in_view.h"
#include "support/menus/menu_screen_test.h"

#include <gtest/gtest.h>

namespace {

namespace ui = platform::ui;
using menus_test::TextRecorder;
using Options = OptionsViewController;

class OptionsTest : public menus_test::MenuScreenTest {
protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        navigation->pushViewController(menu, false);
    }

    std::string nameOf(const ui::ViewController& c) const override {
        return dynamic_cast<const Options*>(&c) ? "options" : "screen";
    }

    void open() {
        options = Options::create();
        navigation->pushViewController(options, false);
        step(0.8); // the panel is in
    }
    std::shared_ptr<OptionSwitch> option(int tag) {
        return std::dynamic_pointer_cast<OptionSwitch>(options->view()->viewWithTag(tag));
    }
    /// The middle of a switch's window (its slot) in window points.
    ui::Point slot(int tag) {
        auto control = option(tag);
        return control->convertPointToView({153 + 35, 16 + 18}, nullptr);
    }
    /// Taps a switch and lets it come to rest.
    void flip(int tag) {
        tap(slot(tag));
        step(0.5);
        step();
    }
    /// What a later start of the game reads from the options file.
    bool stored(const char* key, bool defaultValue) {
        storage::FileBackend reread(optionsPath(), true);
        return reread.read(defaultValue, key, "options");
    }

    std::shared_ptr<menus_test::NamedScreen> menu = std::make_shared<menus_test::NamedScreen>("menu");
    std::shared_ptr<Options> options;
    TextRecorder analytics{"sendAnalyticsEvent"};
    TextRecorder sounds{"playSound"};
    menus_test::ClickCounter clicks;
    int changes = 0; ///< "options_sound" notices
};

TEST_F(OptionsTest, TheSwitchesShowTheStoredOptionsWithoutReportingThem) {
    zd2::GameOptions().setMusicOn(false);
    zd2::GameOptions().setLaserSightOn(true);
    open();
    const struct {
        int tag;
        ui::Rect frame;
        const char* title;
        bool on;
    } switches[] = {{Options::kSoundTag, {76, 90, 254, 69}, "Sound", true},
                    {Options::kMusicTag, {76, 160, 254, 69}, "Music", false},
                    {Options::kLaserSightTag, {76, 230, 254, 69}, "Laser Sight", true}};
    for (const auto& s : switches) {
        auto control = option(s.tag);
        ASSERT_TRUE(control) << s.tag;
        EXPECT_EQ(control->frame(), s.frame);
        EXPECT_EQ(control->titleLabel()->text(), s.title);
        EXPECT_EQ(control->isOn(), s.on) << s.title;
        EXPECT_EQ(control->currentPage(), s.on ? 0u : 1u) << s.title;
        EXPECT_EQ(control->superview(), std::static_pointer_cast<SlideInView>(options->view()->viewWithTag(Options::kPanelTag))->contentView().get());
        // One size for all three titles, the longest one fitting too: none stands smaller than the rest.
        EXPECT_FLOAT_EQ(control->titleLabel()->drawnFontSize(), option(Options::kSoundTag)->titleLabel()->drawnFontSize())
            << s.title;
        EXPECT_FLOAT_EQ(control->titleLabel()->drawnFontSize(), control->titleLabel()->font().pointSize()) << s.title;
    }
    EXPECT_TRUE(analytics.texts().empty()) << "setting the starting values reports nothing";
    EXPECT_EQ(sounds.count("snd/enter_options_&_level_screen.wav"), 1);
    EXPECT_EQ(clicks.clicks(), 0);
}

TEST_F(OptionsTest, TheSwitchesStandCentredUnderTheTitleBesideTheLeftRailAndAboveTheBottomRail) {
    open();
    auto inWindow = [](const std::shared_ptr<ui::View>& v) {
        EXPECT_TRUE(v);
        return v ? v->convertRectToView(v->bounds(), nullptr) : ui::Rect();
    };
    const ui::Rect title = inWindow(options->view()->viewWithTag(Options::kTitleTag));
    // The board that shows runs from the left rail to the window's right edge.
    EXPECT_NEAR(title.midX(), (SlideInView::kBorderWidth + 480) / 2, 0.5f);
    for (int tag : {Options::kSoundTag, Options::kMusicTag, Options::kLaserSightTag}) {
        const ui::Rect row = inWindow(option(tag));
        EXPECT_NEAR(row.midX(), title.midX(), 0.5f) << tag;
        EXPECT_LE(row.maxY(), SlideInView::kBottomRailTop) << tag;
        EXPECT_GE(row.minY(), title.maxY()) << tag << ": under the title";
    }
    // The gears turn behind the title's two ends, as far out on either side.
    const ui::Rect large = inWindow(options->view()->viewWithTag(Options::kLargeGearTag));
    const ui::Rect small = inWindow(options->view()->viewWithTag(Options::kSmallGearTag));
    EXPECT_LT(large.minX(), title.minX());
    EXPECT_GT(large.maxX(), title.minX());
    EXPECT_GT(small.maxX(), title.maxX());
    EXPECT_LT(small.minX(), title.maxX());
}

TEST_F(OptionsTest, TurningMusicOffIsStoredReportedAndKeptForTheNextVisit) {
    open();
    flip(Options::kMusicTag);
    EXPECT_FALSE(option(Options::kMusicTag)->isOn());
    EXPECT_FALSE(zd2::GameOptions().isMusicOn());
    EXPECT_FALSE(stored("music", true)) << "written to the file at once";
    EXPECT_EQ(analytics.texts(), std::vector<std::string>{"OPTION_SET_MUSIC?STATE=OFF&STARTUP=NO"});

    flip(Options::kSoundTag);
    flip(Options::kLaserSightTag);
    EXPECT_EQ(analytics.texts(), (std::vector<std::string>{"OPTION_SET_MUSIC?STATE=OFF&STARTUP=NO",
                                                           "OPTION_SET_SOUND?STATE=OFF&STARTUP=NO",
                                                           "OPTION_SET_LASER_SIGHT?STATE=ON&STARTUP=NO"}));
    navigation->popViewController(false);
    options.reset();

    // A restart of the game: a new store over the same file.
    zd2::GameOptions::init(new storage::FileBackend(optionsPath(), true));
    open();
    EXPECT_FALSE(option(Options::kSoundTag)->isOn());
    EXPECT_FALSE(option(Options::kMusicTag)->isOn());
    EXPECT_TRUE(option(Options::kLaserSightTag)->isOn());
}

TEST_F(OptionsTest, ASwitchThatComesToRestOnTheStoredValueChangesNothing) {
    open();
    auto sound = option(Options::kSoundTag);
    evt::Subscription soundEvents("options_sound", evt::Callback::fromFunction(
                                                       [](void* n, void*) { ++*static_cast<int*>(n); }, &changes));
    // From code, with the value it has: the switch still sends its value-changed actions.
    sound->setOn(true);
    sound->setOn(true, true);
    step(0.5);
    // Dragged a little and let go: it settles back where it was.
    drag(slot(Options::kSoundTag), {slot(Options::kSoundTag).x - 14, slot(Options::kSoundTag).y});
    step(1);
    EXPECT_TRUE(sound->isOn());
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(analytics.texts().empty());
    EXPECT_EQ(clicks.clicks(), 0) << "no click for no change";

    flip(Options::kSoundTag);
    flip(Options::kSoundTag);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(clicks.clicks(), 2);
    EXPECT_EQ(analytics.texts(), (std::vector<std::string>{"OPTION_SET_SOUND?STATE=OFF&STARTUP=NO",
                                                           "OPTION_SET_SOUND?STATE=ON&STARTUP=NO"}));
}

TEST_F(OptionsTest, AnUnknownSwitchOnlyClicks) {
    open();
    const zd2::GameOptions stored;
    const bool soundWasOn = stored.isSoundOn();
    option(Options::kSoundTag)->setTag(99);
    flip(99);
    EXPECT_EQ(stored.isSoundOn(), soundWasOn) << "a switch the screen does not know stores nothing";
    EXPECT_TRUE(analytics.texts().empty());
    EXPECT_EQ(clicks.clicks(), 1);
}

TEST_F(OptionsTest, BackSoundsAtTheTapAndPopsWhenThePanelIsOut) {
    open();
    auto gear = options->view()->viewWithTag(Options::kLargeGearTag);
    ASSERT_TRUE(gear->layer().animationForKey("spin"));
    EXPECT_DOUBLE_EQ(gear->layer().animationForKey("spin")->duration, 15);
    EXPECT_DOUBLE_EQ(options->view()->viewWithTag(Options::kSmallGearTag)->layer().animationForKey("spin")->duration, 9);
    const ui::Point back{22, 21};
    for (int tap = 0; tap < 3; ++tap) {
        window->touchDown(back);
        window->touchUp(back);
    }
    EXPECT_EQ(sounds.count("snd/exit_options_&_level_screen.wav"), 1) << "once, at the tap";
    EXPECT_FALSE(gear->layer().animationForKey("spin"));
    step(0.7);
    EXPECT_EQ(stack(), (std::vector<std::string>{"splash", "menu", "options"})) << "still sliding out";
    step(0.1);
    step();
    EXPECT_EQ(stack(), (std::vector<std::string>{"splash", "menu"}));
}

TEST_F(OptionsTest, TheBackgroundIsTheMenuBackdropOrTheGivenPicture) {
    open();
    auto backdrop = std::static_pointer_cast<ui::ImageView>(options->view()->viewWithTag(Options::kBackgroundTag));
    EXPECT_EQ(backdrop->image(), options->backgroundImage());
    auto fromPause = Options::create();
    auto shot = ui::Image::fromPremultiplied(480, 320, std::vector<std::uint8_t>(480 * 320 * 4, 0x80));
    fromPause->setBackgroundImage(shot);
    EXPECT_TRUE(fromPause->isViewLoaded()) << "setting it builds the view";
    EXPECT_EQ(std::static_pointer_cast<ui::ImageView>(fromPause->view()->viewWithTag(Options::kBackgroundTag))->image(),
              shot);
}

} // namespace
