// The game library screen on a manual clock: what it builds, one cover request per cover in flight and
// none reaching a screen that has gone, detail mode in and out with its events and texts, the store
// button (https only), the preview's alerts and limits, the empty state and closing.
#include "library_fixture.h"

#include "core/event.h"
#include "online/library/url_opener.h"
#include "online/library/vantrel_library_view_controller.h"
#include "platform/paths.h"
#include "platform/ui/animator.h"
#include "platform/ui/movie_player.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "shell/device_information_application_addon.h"
#include "support/ui_fixture.h"

#include <unistd.h>

namespace {

namespace ui = platform::ui;
using namespace library_test;
using Screen = VantrelLibraryViewController;

// Hands its own address to the subscription, so it must stay where it was constructed. The
// subscription is declared after the texts and is therefore destroyed before them.
struct Recorder {
    explicit Recorder(const std::string& event) : m_subscription(event, evt::Callback::fromFunction(&record, this)) {}
    std::vector<std::string> texts;

private:
    static void record(void* self, void* payload) {
        // An event without a payload is kept as an empty text, so a test can still count it.
        static_cast<Recorder*>(self)->texts.push_back(payload ? static_cast<const char*>(payload) : "");
    }
    evt::Subscription m_subscription;
};

// A game with two sections of two paragraphs each, one short and one long enough to wrap, so the
// layout test meets every kind of gap.
plist::Value detailedGame(const std::string& name, const std::string& image, bool free, const std::string& store) {
    plist::Value record = game(name, image, free);
    // A reference into the record: the changes below land in the value that is returned.
    auto& d = *record.dictionaryValue();
    d["appStoreURL"] = plist::Value::string(store);
    plist::Array sections;
    for (const char* header : {"One", "Two"}) {
        plist::Dictionary section;
        section["header"] = plist::Value::string(header);
        section["items"] = plist::Value::array({plist::Value::string("A first paragraph."),
                                                plist::Value::string("A second paragraph, long enough to wrap onto "
                                                                     "a second line in the detail view's width.")});
        sections.push_back(plist::Value::dictionary(section));
    }
    d["detailText"] = plist::Value::array(sections);
    return record;
}

// Puts the screen in a window whose time moves only when a test says so. Animations are stepped
// frame by frame with run(), while cover loading happens on real worker threads and is awaited
// with settleCovers().
class LibraryScreenTest : public LibraryTest {
protected:
    void SetUp() override {
        // The base resets the run loop, so the manual clock is installed after it.
        LibraryTest::SetUp();
        auto& loop = ui::RunLoop::main();
        loop.setClock(clock.reader());
        ui::Animator::shared().reset();
        // Replaces the bundle catalogue of the base fixture. The library already exists, but a
        // screen reads the catalogue when it opens, so a test may also write its own before
        // calling open().
        dir.write("bundle/Info.plist",
                  catalogue({detailedGame("Paid One", "two.png", false, "https://store.example.org/paid"),
                             detailedGame("Free One", "three.png", true, "http://store.example.org/plain"),
                             detailedGame("Third", "two.png", false, "")},
                            "", {"en"}, 1));
        window->setRootViewController(navigation);
        // Records addresses instead of starting a browser, and answers true as if one had opened.
        // The lambda uses this fixture, so TearDown removes it first.
        online::setAddressOpenerForTesting([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        online::setAddressOpenerForTesting({});
        // The screen goes while the library it refers to still exists; the base then cancels and
        // waits for whatever requests are left.
        navigation.reset();
        window.reset();
        ui::Animator::shared().reset();
        LibraryTest::TearDown();
    }
    // Pushes without animation and makes one pass, so the views are in place when it returns; the
    // covers may still be loading.
    std::shared_ptr<Screen> open(bool online = true) {
        auto screen = std::make_shared<Screen>(*library, device(online));
        navigation->pushViewController(screen, false);
        step();
        return screen;
    }
    static std::shared_ptr<DeviceInformationApplicationAddon> device(bool online) {
        // Offline means a snapshot with no interfaces, not a missing snapshot: the network state
        // is known, and there is none.
        platform::NetworkSnapshot snapshot;
        if (online) {
            snapshot.interfaces = {{"eth0", true, false, false}};
            snapshot.defaultRouteInterfaces = {"eth0"};
        }
        return std::make_shared<DeviceInformationApplicationAddon>(
            "x86_64", 4, std::make_unique<platform::Reachability>([snapshot] { return std::optional(snapshot); }));
    }
    // Time moves first and the pass follows, so the pass sees the new time. With 0 it only
    // delivers what is waiting.
    void step(double dt = 0) {
        clock.advance(dt);
        ui::RunLoop::main().runPass();
    }
    void run(double seconds) {
        const double end = clock.now() + seconds;
        // Whole frames of 1/60 second only: run(1.01) has room for 60.6 frames and makes 60, which
        // is one full second. The tiny tolerance keeps rounding from dropping the last frame.
        while (clock.now() + 1.0 / 60 <= end + 1e-9)
            step(1.0 / 60);
    }
    /// Passes of the run loop (clock still) until the covers' workers have reported.
    void settleCovers(Screen& screen) {
        // A failed assertion here leaves this helper but not the test that called it.
        ASSERT_TRUE(pumpUntil([&] { return screen.imageRequests().empty(); }));
    }
    // The press lasts 0.05 seconds of manual time, and the last pass delivers what the release has
    // posted.
    void tap(ui::Point at) {
        window->touchDown(at);
        step(0.05);
        window->touchUp(at);
        step();
    }
    // Null both when no view has the tag and when the view is of another type, so the tests can
    // use it to check that a view is absent.
    template <class T = ui::View> std::shared_ptr<T> tagged(Screen& screen, int tag) {
        return std::dynamic_pointer_cast<T>(screen.view()->viewWithTag(tag));
    }
    std::string nameShown(Screen& screen) { return tagged<ui::Label>(screen, Screen::kNameTag)->text(); }

    test::ManualClock clock;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    // The stack starts with an empty controller at its root, so closing the library leaves exactly
    // one controller behind.
    std::shared_ptr<ui::NavigationController> navigation =
        std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    std::vector<std::string> opened;
};

// Before any game is opened, the buttons of the detail mode already exist, but they are invisible
// and also deaf to touches; alpha alone would not be relied on to keep a tap away.
TEST_F(LibraryScreenTest, OpensOnTheCatalogueSelectionWithItsPartsInPlace) {
    auto screen = open();
    auto row = tagged<VantrelLibraryView>(*screen, Screen::kCoverRowTag);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->numberOfCovers(), 3);
    EXPECT_EQ(row->selectedIndex(), 1);
    EXPECT_EQ(nameShown(*screen), "Free One");
    EXPECT_EQ(tagged(*screen, Screen::kCloseTag)->frame(), ui::Rect(434, 6, 39, 37));
    EXPECT_EQ(tagged(*screen, Screen::kLogoTag)->alpha(), 1);
    for (int tag : {Screen::kAppStoreTag, Screen::kVideoTag, Screen::kBackTag, Screen::kCornerTag}) {
        EXPECT_EQ(tagged(*screen, tag)->alpha(), 0) << tag;
        EXPECT_FALSE(tagged(*screen, tag)->isUserInteractionEnabled()) << tag;
    }
    EXPECT_EQ(tagged(*screen, Screen::kAppStoreTag)->frame(), ui::Rect(35, 145, 101, 40));
    EXPECT_EQ(tagged(*screen, Screen::kVideoTag)->frame(), ui::Rect(35, 195, 101, 60));
    EXPECT_EQ(tagged(*screen, Screen::kBackTag)->frame(), ui::Rect(35, 265, 101, 40));
    EXPECT_EQ(row->subviews().front()->tag(), 0) << "the watermark behind the covers";
    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeRight));
    EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
    EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::PortraitUpsideDown));

    // The frames above do not depend on the covers, but the images below do, so the workers must
    // have reported first.
    settleCovers(*screen);
    EXPECT_TRUE(row->imageAt(0)) << "two.png is in the bundle";
    // The catalogue has an empty address prefix and the bundle lacks the file, so the request
    // fails and the row keeps its default image.
    EXPECT_FALSE(row->imageAt(1)) << "three.png is nowhere: the placeholder stays";
    EXPECT_EQ(row->onscreenCovers()[1]->image(), row->defaultImage());
}

// Requests are kept by cover index. An entry lives from the request to its answer, and that is
// what prevents a second request for the same cover.
TEST_F(LibraryScreenTest, OneRequestPerCoverInFlightAndNoneReachesAScreenThatWentAway) {
    ASSERT_TRUE(server.running());
    // three.png stays in flight until the screen has gone, however slowly this machine runs the rest.
    library->setFetchTimeout(10);
    routes("[" + route("/covers/three.png", png(), 200, 5.0) + "," + route("/covers/four.png", "", 404, 0.5) + "," +
           route("/covers/five.png", "", 404, 0.5) + "]");
    dir.write("bundle/Info.plist", catalogue({game("A", "three.png"), game("B", "four.png"), game("C", "five.png")},
                                             server.url("/covers")));
    auto screen = open();
    auto row = tagged<VantrelLibraryView>(*screen, Screen::kCoverRowTag);
    // All three covers are absent from the bundle, so each of them has to ask the host.
    ASSERT_EQ(screen->imageRequests().size(), 3u);
    auto first = screen->imageRequests().at(0);
    screen->coverFlowViewRequestImage(*row, 0);
    // The very same operation is still in the table, not a new one under the same index.
    EXPECT_EQ(screen->imageRequests().at(0), first) << "asked twice before the answer: one request";
    ASSERT_TRUE(pumpUntil([&] { return screen->imageRequests().count(1) == 0; })); // four.png: nowhere
    // A failed answer clears the entry as well, so a missing cover can be asked for again.
    screen->coverFlowViewRequestImage(*row, 1);
    EXPECT_EQ(screen->imageRequests().count(1), 1u) << "after the answer a new request may go";

    std::weak_ptr<Screen> weak = screen;
    navigation->popViewController(false);
    step();
    // The test's own reference has to go too, or the weak pointer below would prove nothing.
    screen.reset();
    EXPECT_TRUE(weak.expired()) << "requests do not keep the screen alive";
    // The operation outlives the screen because the test holds it, which allows asking whether the
    // departing screen cancelled it.
    EXPECT_TRUE(first->isCancelled());
    library->operationQueue().waitUntilAllOperationsAreFinished();
    for (int i = 0; i < 5; ++i)
        step(); // the cancelled answers arrive to nobody
}

// Follows the player in and out of the detail mode twice, leaving once by the corner and once by
// the Back button. Positions are in the 480 by 320 window, with the selected cover in the middle
// at x = 240 and its neighbours 120 to either side.
TEST_F(LibraryScreenTest, ATapOnTheSelectedCoverOpensItsDetailsAndBackClosesThem) {
    Recorder selected("vtlibrary_gameselected");
    auto screen = open();
    settleCovers(*screen);
    tap({240 + 120, 128}); // the cover right of the selected one: selects it, no details
    run(1);
    EXPECT_FALSE(screen->isInDetailMode());
    EXPECT_EQ(nameShown(*screen), "Third");
    EXPECT_TRUE(selected.texts.empty());
    // The row has moved, so the neighbour on the left is now the cover that was selected at first.
    tap({240 - 120, 128});
    run(1);
    EXPECT_EQ(nameShown(*screen), "Free One");

    tap({240, 128});
    EXPECT_TRUE(screen->isInDetailMode());
    // The two taps that merely changed the selection sent no event; opening the details sends one,
    // with the game's analytics name.
    EXPECT_EQ(selected.texts, std::vector<std::string>{"Free One"});
    EXPECT_EQ(tagged<ui::Button>(*screen, Screen::kAppStoreTag)->titleForState(ui::ControlState::Normal), "Get It Free");
    auto detail = tagged<ui::ScrollView>(*screen, Screen::kDetailTag);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->frame(), ui::Rect(155, 0, 315, 320));
    // The detail mode is on at once, but its views take a second to fade, so the shown values are
    // read after 60 frames.
    run(1.01);
    for (int tag : {Screen::kAppStoreTag, Screen::kVideoTag, Screen::kBackTag}) {
        EXPECT_FLOAT_EQ(tagged(*screen, tag)->presentation().alpha, 0.9f) << tag;
        EXPECT_TRUE(tagged(*screen, tag)->isUserInteractionEnabled()) << tag;
    }
    EXPECT_EQ(tagged(*screen, Screen::kCloseTag)->presentation().alpha, 0);
    EXPECT_EQ(tagged(*screen, Screen::kNameTag)->presentation().alpha, 0);
    EXPECT_EQ(tagged(*screen, Screen::kLogoTag)->presentation().alpha, 0);
    EXPECT_EQ(detail->presentation().alpha, 1);
    auto row = tagged<VantrelLibraryView>(*screen, Screen::kCoverRowTag);
    // The row must not react while the details are open, or a tap could select another game under
    // them.
    EXPECT_FALSE(row->isUserInteractionEnabled());
    auto cover = row->selectedCoverView();
    // The shrunken cover is 96 wide with its left edge at 30, so its middle is at 30 + 48 = 78.
    EXPECT_NEAR(cover->convertRectToView(cover->bounds(), nullptr).midX(), 30 + 0.3f * 160, 0.5);
    EXPECT_NEAR(cover->convertRectToView(cover->bounds(), nullptr).width(), 96, 0.5);
    for (auto& other : row->onscreenCovers()) {
        if (other != cover) {
            EXPECT_EQ(other->presentation().alpha, 0);
        }
    }

    // The point lies on the shrunken cover, which spans x from 30 to 126.
    tap({60, 60}); // the corner over the shrunken cover goes back
    EXPECT_FALSE(screen->isInDetailMode());
    // The detail view is gone in the same pass as the mode, while the covers still need time to
    // return.
    EXPECT_FALSE(tagged(*screen, Screen::kDetailTag));
    // After 54 frames the row is still locked; 12 more make 1.1 seconds, past the end of the
    // animation. Unlocking earlier would allow taps on covers that are still moving.
    run(0.9);
    EXPECT_FALSE(row->isUserInteractionEnabled()) << "until the covers are back";
    run(0.2);
    EXPECT_EQ(tagged(*screen, Screen::kCloseTag)->presentation().alpha, 1);
    EXPECT_EQ(tagged(*screen, Screen::kNameTag)->presentation().alpha, 1);
    EXPECT_EQ(tagged(*screen, Screen::kLogoTag)->presentation().alpha, 1);
    EXPECT_EQ(tagged(*screen, Screen::kAppStoreTag)->alpha(), 0);
    EXPECT_TRUE(row->isUserInteractionEnabled());
    for (auto& other : row->onscreenCovers())
        EXPECT_EQ(other->presentation().alpha, 1);

    // The Back button too; and a paid game's button reads so.
    tap({240 + 120, 128});
    // Lets the row come to rest on the new cover, so that the next tap in the middle hits the
    // selected one.
    run(1);
    tap({240, 128});
    EXPECT_EQ(tagged<ui::Button>(*screen, Screen::kAppStoreTag)->titleForState(ui::ControlState::Normal), "Get the Game");
    run(1.01);
    // The middle of the Back button, whose frame is 101 by 40 at (35, 265).
    tap({85, 285});
    EXPECT_FALSE(screen->isInDetailMode());
    // One event for each time the details opened; neither way back adds any.
    EXPECT_EQ(selected.texts, (std::vector<std::string>{"Free One", "Third"}));
}

// Positions are checked relative to the label above, because the height of a wrapped paragraph
// depends on the font.
TEST_F(LibraryScreenTest, TheDetailTextsStackSectionBySection) {
    auto screen = open();
    auto detail = screen->getDetailViewForIndex(0);
    const auto& labels = detail->subviews();
    ASSERT_EQ(labels.size(), 7u); // title, then per section: heading and two paragraphs
    auto frame = [&](int i) { return labels[std::size_t(i)]->frame(); };
    EXPECT_EQ(frame(0), ui::Rect(0, 18, 300, 50));
    // The title ends at 18 + 50 = 68, so the first heading starts at 68 and, being 25 high, puts
    // the first paragraph at 93.
    EXPECT_EQ(frame(1).origin.y, frame(0).maxY()) << "heading 1 right under the title";
    EXPECT_EQ(frame(1).height(), 25);
    EXPECT_EQ(frame(2).origin.y, frame(1).maxY()) << "paragraph 1 right under its heading";
    // Three gaps are in play: none between a heading and its first paragraph, 10 between
    // paragraphs, and 15 before the next heading.
    EXPECT_EQ(frame(3).origin.y, frame(2).maxY() + 10);
    EXPECT_GT(frame(3).height(), frame(2).height()) << "the long paragraph wraps";
    EXPECT_LE(frame(3).width(), 300);
    EXPECT_EQ(frame(4).origin.y, frame(3).maxY() + 15) << "heading 2";
    EXPECT_EQ(frame(5).origin.y, frame(4).maxY());
    EXPECT_EQ(frame(6).origin.y, frame(5).maxY() + 10);
    // The content is as wide as the detail view's frame, 315, so the text scrolls up and down but
    // not sideways. 50 points stay free under the last paragraph.
    EXPECT_EQ(detail->contentSize(), (ui::Size{315, frame(6).maxY() + 50}));
    EXPECT_EQ(std::static_pointer_cast<ui::Label>(labels[1])->text(), "One");
}

TEST_F(LibraryScreenTest, TheStoreButtonOpensOnlyHttpsAddresses) {
    Recorder clicked("vtlibrary_appstorebuttonclicked");
    auto screen = open();
    auto row = tagged<VantrelLibraryView>(*screen, Screen::kCoverRowTag);
    for (int index : {0, 1, 2}) {
        row->setSelectedCover(index);
        screen->appStoreButtonClicked();
    }
    // The click is announced for every game, including the two whose address is then refused.
    EXPECT_EQ(clicked.texts, (std::vector<std::string>{"Paid One", "Free One", "Third"}));
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.example.org/paid"}) << "plain http and none: not opened";
    // The scheme alone is not enough: an empty host, a host that starts with a dash, and spaces,
    // line breaks or quotes anywhere in the address are refused as well.
    for (const char* bad : {"https://", "https://-flag", "https://a b", "https://x\n", "file:///etc/passwd", "javascript:x",
                            "https://x\"y"})
        EXPECT_FALSE(online::isOpenableAddress(bad)) << bad;
    // The usual marks of a query must still pass.
    EXPECT_TRUE(online::isOpenableAddress("https://vantrel.example.org/games/mole-mail?from=zandoro2&x=1"));
}

// The opener's answer decides: true means a browser took the address, false makes the screen show
// it in an alert.
TEST_F(LibraryScreenTest, WithoutABrowserTheStoreButtonTellsThePlayerTheAddress) {
    const std::string address = "https://store.example.org/paid";
    for (bool opens : {true, false}) {
        // Replaces the fixture's recording opener, so the opened list stays empty in this test.
        online::setAddressOpenerForTesting([opens](const std::string&) { return opens; });
        auto screen = open();
        tagged<VantrelLibraryView>(*screen, Screen::kCoverRowTag)->setSelectedCover(0);
        screen->appStoreButtonClicked();
        if (opens) {
            EXPECT_FALSE(screen->lastAlert()) << "the browser shows the store";
        } else {
            ASSERT_TRUE(screen->lastAlert());
            EXPECT_TRUE(screen->lastAlert()->isVisible());
            // The "%@" of the bundle's text is replaced by the address of the game.
            EXPECT_EQ(screen->lastAlert()->message(), "Open " + address + " in your browser.");
        }
        navigation->popViewController(false);
    }
}

// The button is offered when the catalogue names a video and that file is in the bundle's video
// folder; naming a missing file is not enough.
TEST_F(LibraryScreenTest, OnlyAGameWithAPreviewOffersIt) {
    plist::Value withVideo = detailedGame("Video", "two.png", false, "https://store.example.org/video");
    (*withVideo.dictionaryValue())["videoWifiURL"] = plist::Value::string("preview.m4v");
    plist::Value missing = detailedGame("Missing", "two.png", false, "https://store.example.org/missing");
    (*missing.dictionaryValue())["videoWifiURL"] = plist::Value::string("missing.m4v");
    dir.write("bundle/Info.plist",
              catalogue({withVideo, missing, detailedGame("None", "two.png", true, "https://store.example.org/none")}));
    dir.write("bundle/video/preview.m4v", "a file of the library's own");
    const struct {
        // Game 0 comes back at the end to show that the button returns after having been hidden
        // for other games.
        int index;
        bool offered;
    } cases[] = {{0, true}, {1, false}, {2, false}, {0, true}};
    auto screen = open();
    auto row = tagged<VantrelLibraryView>(*screen, Screen::kCoverRowTag);
    for (const auto& c : cases) {
        row->setSelectedCover(c.index);
        screen->libraryViewClickedSelectedItem(c.index);
        // Waits out the animation on the way in and again on the way out, so each game starts from
        // a settled screen.
        run(1.01);
        auto video = tagged(*screen, Screen::kVideoTag);
        EXPECT_EQ(!video->isHidden(), c.offered) << c.index;
        EXPECT_FALSE(tagged(*screen, Screen::kAppStoreTag)->isHidden()) << c.index;
        screen->leaveDetailMode();
        run(1.01);
    }
}

// The click is announced before any check, so the offline try and the refused address both show up
// in the list of events.
TEST_F(LibraryScreenTest, ThePreviewNeedsAConnectionAndPlaysOnlyTheLibrarysOwnFiles) {
    Recorder clicked("vtlibrary_videopreviewclicked");
    plist::Value withVideo = game("Video", "two.png");
    (*withVideo.dictionaryValue())["videoWifiURL"] = plist::Value::string("preview.m4v");
    plist::Value farVideo = game("Far", "two.png");
    (*farVideo.dictionaryValue())["videoWifiURL"] = plist::Value::string("https://videos.example.org/far.m4v");
    plist::Value upVideo = game("Up", "two.png");
    (*upVideo.dictionaryValue())["videoWifiURL"] = plist::Value::string("../../preview.m4v");
    dir.write("bundle/Info.plist", catalogue({withVideo, farVideo, upVideo, game("None", "two.png")}));
    dir.write("bundle/video/preview.m4v", "not really a movie");
    {
        // Offline, the alert comes up before any player is made, although the file lies in the
        // bundle and could be found.
        auto offline = open(false);
        offline->videoPreviewButtonClicked();
        ASSERT_TRUE(offline->lastAlert());
        EXPECT_EQ(offline->lastAlert()->title(), "Connection Error Title") << "no translation in the test bundle";
        EXPECT_FALSE(offline->moviePlayer());
        navigation->popViewController(false);
    }
    auto screen = open(true);
    EXPECT_NE(screen->videoPathForIndex(0), "");
    EXPECT_EQ(screen->videoPathForIndex(1), "") << "an address: not our file";
    EXPECT_EQ(screen->videoPathForIndex(2), "") << "not a plain file name";
    EXPECT_EQ(screen->videoPathForIndex(3), "");
    // An index past the last game gives an empty path as well, so a caller needs no range check of
    // its own.
    EXPECT_EQ(screen->videoPathForIndex(9), "");
    auto row = tagged<VantrelLibraryView>(*screen, Screen::kCoverRowTag);
    row->setSelectedCover(1);
    screen->videoPreviewButtonClicked();
    // A game without a playable file does nothing visible: neither overlay nor alert.
    EXPECT_FALSE(tagged(*screen, Screen::kVideoOverlayTag));
    EXPECT_FALSE(screen->lastAlert());

    // A file that is no movie: the overlay shows while it loads, then the error alert.
    row->setSelectedCover(0);
    screen->videoPreviewButtonClicked();
    EXPECT_TRUE(tagged(*screen, Screen::kVideoOverlayTag));
    EXPECT_TRUE(screen->moviePlayer());
    // The failure is found while loading and arrives through the run loop; it then takes down the
    // overlay and the player and raises the alert.
    for (int i = 0; i < 3; ++i)
        step();
    EXPECT_FALSE(tagged(*screen, Screen::kVideoOverlayTag));
    EXPECT_FALSE(screen->moviePlayer());
    ASSERT_TRUE(screen->lastAlert());
    EXPECT_EQ(screen->lastAlert()->message(), "Preload Error Message");
    EXPECT_EQ(clicked.texts, (std::vector<std::string>{"Video", "Far", "Video"}));

    // Too large: not played.
    ASSERT_EQ(::truncate(dir.file("bundle/video/preview.m4v").c_str(), Screen::kMaxVideoBytes + 1), 0);
    // The file was stretched to one byte over the limit without writing any data, so the size
    // alone turns it away before a player is made.
    EXPECT_EQ(screen->videoPathForIndex(0), "");
}

TEST_F(LibraryScreenTest, TheShippedPreviewPlaysAfterItsOverlayAndEndsOnItsOwnOrWhenCancelled) {
    // The real bundle is read where it lies, but the cache goes to the temporary folder, so
    // nothing is written beside the shipped files.
    VantrelLibrary shipped(platform::resourceDir() + "/VantrelLibrary.bundle", dir.file("shipped"));
    shipped.setPreferredLanguages({"en"});
    Recorder willPlay("onWillPlayMovie");
    auto screen = std::make_shared<Screen>(shipped, device(true));
    navigation->pushViewController(screen, false);
    step();
    auto row = tagged<VantrelLibraryView>(*screen, Screen::kCoverRowTag);
    int circus = -1;
    ASSERT_GT(screen->gameCount(), 1);
    for (int i = 0; i < screen->gameCount(); ++i) {
        const std::string name = *screen->objectForKey("name", i)->stringValue();
        if (name == "Cannon Circus")
            circus = i;
        // Every game the library ships offers a preview, and it plays.
        ASSERT_NE(screen->videoPathForIndex(i), "") << name;
        row->setSelectedCover(i);
        screen->videoPreviewButtonClicked();
        // Two passes are enough for loading and starting; the player runs on the manual clock, so
        // a slow machine does not matter.
        step();
        step();
        ASSERT_TRUE(screen->moviePlayer()) << name;
        EXPECT_TRUE(screen->moviePlayer()->isPlaying()) << name;
        EXPECT_GE(screen->moviePlayer()->duration(), 4.0) << name;
        EXPECT_FALSE(screen->lastAlert()) << name;
        // Stopping posts the end of the movie, and the passes below let the screen hear of it and
        // release the player before the next game's turn.
        screen->moviePlayer()->stop();
        step();
        step();
        EXPECT_FALSE(screen->moviePlayer()) << name << ": released when stopped";
    }
    ASSERT_GE(circus, 0);
    // Each game played above has announced itself, so the list is emptied before a single run is
    // counted.
    willPlay.texts.clear();
    row->setSelectedCover(circus);

    screen->videoPreviewButtonClicked();
    auto overlay = tagged(*screen, Screen::kVideoOverlayTag);
    ASSERT_TRUE(overlay);
    EXPECT_FLOAT_EQ(overlay->alpha(), 0.7f);
    EXPECT_TRUE(willPlay.texts.empty()) << "not before it is ready";
    step();
    step();
    EXPECT_FALSE(tagged(*screen, Screen::kVideoOverlayTag));
    ASSERT_TRUE(screen->moviePlayer());
    EXPECT_TRUE(screen->moviePlayer()->isPlaying());
    EXPECT_EQ(willPlay.texts.size(), 1u);
    EXPECT_FALSE(screen->lastAlert());
    // Makes 540 frames, enough for this movie to reach its own end without a stop.
    run(9);
    EXPECT_FALSE(screen->moviePlayer()) << "released when it has played";

    // Cancelled while it loads: the overlay and the player go, nothing plays.
    screen->videoPreviewButtonClicked();
    ASSERT_TRUE(tagged(*screen, Screen::kVideoOverlayTag));
    // The two touches are sent directly because tap() makes a pass in between, and that pass could
    // already start the movie. The point is where the close button lies.
    window->touchDown({453, 24}); // before the next pass, in which the movie would be ready
    window->touchUp({453, 24});
    // Both are gone straight from the release of the touch, with no pass needed.
    EXPECT_FALSE(tagged(*screen, Screen::kVideoOverlayTag));
    EXPECT_FALSE(screen->moviePlayer());
    step();
    // A ready notice that still arrived in this pass would have raised the count to 2.
    EXPECT_EQ(willPlay.texts.size(), 1u);
}

TEST_F(LibraryScreenTest, AnEmptyCatalogueShowsANoteAndAStrayIndexTheFirstGame) {
    dir.write("bundle/Info.plist", catalogue({}));
    auto empty = open();
    EXPECT_EQ(empty->gameCount(), 0);
    EXPECT_TRUE(tagged(*empty, Screen::kEmptyTag));
    auto row = tagged<VantrelLibraryView>(*empty, Screen::kCoverRowTag);
    EXPECT_TRUE(row->onscreenCovers().empty());
    // With no games there is no selection, shown as -1, so every action has to check the index
    // before looking up a game.
    EXPECT_EQ(row->selectedIndex(), -1);
    // These calls come without any cover to tap, as a late event might; each has to return without
    // effect.
    empty->libraryViewClickedSelectedItem(0);
    empty->appStoreButtonClicked();
    empty->videoPreviewButtonClicked();
    EXPECT_FALSE(empty->isInDetailMode());
    navigation->popViewController(false);

    dir.write("bundle/Info.plist", catalogue({game("A", "two.png"), game("B", "two.png")}, "", {"en"}, 7));
    auto stray = open();
    EXPECT_FALSE(tagged(*stray, Screen::kEmptyTag));
    // The catalogue asks for game 7 of two, and the screen falls back to the first one.
    EXPECT_EQ(tagged<VantrelLibraryView>(*stray, Screen::kCoverRowTag)->selectedIndex(), 0);
    EXPECT_EQ(nameShown(*stray), "A");
    // A click with a bad index is ignored and not moved to the first game: the wrong details would
    // be worse than none.
    stray->libraryViewClickedSelectedItem(5);
    EXPECT_FALSE(stray->isInDetailMode());
}

TEST_F(LibraryScreenTest, CloseLeavesOnceWhateverIsTapped) {
    auto screen = open();
    tap({453, 24});
    // The second tap comes while the screen may still be on its way out; it must not pop a second
    // controller.
    tap({453, 24});
    run(0.5);
    EXPECT_NE(navigation->topViewController(), screen);
    // The root alone is left, so exactly one controller was removed.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

} // namespace
