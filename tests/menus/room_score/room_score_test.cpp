// The room score screen on a manual clock: its boxes and caps, the leaderboard's answers (the room's
// only, a failure never taking back a score, a late answer reaching nothing), leaving once however often
// next or back is tapped, the posts' texts and analytics, and the alerts without a connection or a
// posting service.

#include "menus/room_score/room_score_view_controller.h"
#include "menus/room_score/score_view.h"
#include "online/plus/kit_ui.h"
#include "online/plus/local_kit.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "score_screens_fixture.h"
#include "shell/kit/glowing_text_view.h"
#include "shell/kit/slide_in_view.h"
#include "shell/kit/view_utilities.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using namespace score_screens_test;
using Screen = RoomScoreViewController;

// Drives the room score screen through the shared fixture: tests record wins, open the screen for
// one of three rooms, then read its boxes or tap its buttons and look at the recorded posts,
// analytics and alerts. Time moves only through step and the helpers that use it. Opening with
// open also lets the pending leaderboard answer arrive, so tests about waiting push the screen
// themselves. Leaderboard answers come from a local kit, from the offline failure, or by calling
// the screen's delegate methods directly.
std::vector<std::string> levels(const std::string& id, int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back(id + " " + std::to_string(i));
    return names;
}

// Adds to the shared fixture a catalogue of three rooms and helpers to open a room's screen and
// read a box.
class RoomScoreTest : public ScoreScreensTest {
protected:
    /// A screen for the room as the chain after a level makes it (back hidden), pushed and slid in.
    std::shared_ptr<Screen> open(unsigned room, bool fromLevelSelect = false) {
        return slideIn(Screen::create(rooms, room), fromLevelSelect, LevelIndexPath{1, 0});
    }
    static std::string text(const std::shared_ptr<ScoreView>& box) {
        return box && box->score() ? *box->score() : "<none>";
    }

    // Each room lists its id, levels, leaderboard number, par and displayed title. The Tin room is
    // at index 1 but has board 2, so mixing up index and board shows in the tests; the bonus room
    // has no board at all.
    std::shared_ptr<Rooms> rooms = std::make_shared<Rooms>(
        std::vector<Room>{{"Tutorial", levels("Tut", 3), 0, 8, "Tutorial"},
                          {"Tin", levels("Tin", 4), 2, 1500, "Tin Room"},
                          {"Bonus", levels("Bonus", 2), std::nullopt, 0, "Bonus Room"}});
};

TEST_F(RoomScoreTest, ALeaderboardRoomShowsItsScoreTheBestWhenItComesAndThePar) {
    win("Tutorial", "Tut 1", 1);
    win("Tutorial", "Tut 2", 2);
    // The room's score is the sum over its levels, here 1 + 2 + 4 = 7, and shows only because all
    // three are beaten.
    win("Tutorial", "Tut 3", 4);
    auto screen = open(0);
    const float W = 406; // the content's width, as much room left at the window's edge as at the rail

    ASSERT_TRUE(screen->myScoreView());
    EXPECT_EQ(text(screen->myScoreView()), "7");
    EXPECT_EQ(screen->myScoreView()->caption(), "My Score");
    // With W at 406 each box is 358 wide, and the three follow each other 60 apart: 69, 129 and
    // 189.
    EXPECT_EQ(screen->myScoreView()->frame(), ui::Rect(18, 69, W - 48, 50));
    EXPECT_EQ(screen->bestScoreView()->frame(), ui::Rect(18, 129, W - 48, 50));
    EXPECT_EQ(screen->bestScoreView()->caption(), "Leaderboard Best");
    EXPECT_EQ(screen->parScoreView()->frame(), ui::Rect(18, 189, W - 48, 50));
    EXPECT_EQ(screen->parScoreView()->caption(), "Par");
    EXPECT_EQ(text(screen->parScoreView()), "8") << "the par shows at once";
    // 203 less half of 181 puts the button's left edge at 112.5.
    EXPECT_EQ(screen->leaderboardButton()->frame(), ui::Rect(W / 2 - 181.f / 2, 248, 181, 58)) << "centred";
    EXPECT_EQ(screen->leaderboardButton()->currentTitle(), "Leaderboard");
    EXPECT_EQ(screen->facebookButton()->frame(), ui::Rect(9, 264, 46, 42));
    EXPECT_EQ(screen->twitterButton()->frame(), ui::Rect(66, 264, 46, 42));
    EXPECT_EQ(screen->nextButton()->frame(), ui::Rect(W - 68, 248, 64, 58));
    EXPECT_FALSE(screen->nextButton()->isHidden());
    EXPECT_TRUE(screen->panel()->backButton()->isHidden()) << "after a level there is no way back";
    // Every button and box is on the screen.
    for (const ui::View* v : {static_cast<const ui::View*>(screen->nextButton().get()),
                              static_cast<const ui::View*>(screen->myScoreView().get())}) {
        // A null target view converts to window coordinates, so the limits below are those of the
        // 480 wide window and not of the panel.
        const ui::Rect r = v->convertRectToView(v->bounds(), nullptr);
        EXPECT_LE(r.maxX(), 480.f);
        EXPECT_GE(r.minX(), 0.f);
    }
    EXPECT_EQ(sounds.count("snd/enter_options_&_level_screen.wav"), 1);

    // The plate inside a box: the score label at (63, 7, 52, 27), the spinner at (88, 22) until a score.
    auto best = screen->bestScoreView();
    EXPECT_EQ(best->scoreLabel()->frame(), ui::Rect(63, 7, 52, 27));
    // Half of the 358 wide box plus 20 puts the plate at 199.
    EXPECT_EQ(best->scoreBackground()->frame().x(), (W - 48) / 2 + 20);
    // The player's own score needs no request, so this box has no spinner, unlike the best score
    // box before its answer.
    EXPECT_EQ(screen->myScoreView()->activityIndicator(), nullptr);
    // The offline leaderboards answer a failure on the next pass: until then the box waits.
    // (open() already ran that pass: the answer is in.)
    EXPECT_EQ(text(best), "-");
    // Dark grey marks the dash; scores that came from a leaderboard are black.
    EXPECT_EQ(best->scoreColor(), ui::Color::darkGray());
    EXPECT_EQ(best->activityIndicator(), nullptr);
}

TEST_F(RoomScoreTest, TheBestScoreBoxWaitsWithItsSpinnerUntilTheAnswer) {
    // Built and pushed by hand because open() would run the pass that brings the answer, and the
    // waiting state would be gone.
    auto screen = Screen::create(rooms, 0);
    screen->setBackButtonHidden(true);
    navigation->pushViewController(screen, false);
    auto best = screen->bestScoreView();
    ASSERT_TRUE(best->activityIndicator());
    EXPECT_TRUE(best->activityIndicator()->isAnimating()) << "it turns while the box is shown";
    EXPECT_TRUE(best->scoreLabel()->isHidden());
    EXPECT_FALSE(best->score());
    // One pass delivers the offline failure, which turns the waiting box into a dash and uncovers
    // its label.
    step();
    EXPECT_EQ(text(best), "-");
    EXPECT_FALSE(best->scoreLabel()->isHidden());
}

/// The network's leaderboards kept on this computer for the test's life.
class LocalLeaderboards {
public:
    // Installs the kit as the shared one for the whole process, with its delegate set first so
    // that no user of the shared kit finds it without one.
    LocalLeaderboards() : kit(std::make_shared<plus::LocalKit>(m_dir.file("plus"))) {
        kit->setDelegate(m_delegate);
        plus::Kit::setShared(kit);
    }
    // Takes the kit out of the shared slot again, so that later tests do not find this one's users
    // and scores.
    ~LocalLeaderboards() { plus::Kit::setShared(nullptr); }
    class Delegate : public plus::KitDelegate {
    public:
        std::string clientKey() override { return "ck"; }
        online::Secret clientSecret() override { return online::Secret("cs"); }
        bool currentUserMayLogOut() override { return true; }
    };
    // Declared before kit because the constructor's initialiser takes the kit's storage path from
    // it.
    test::TempDir m_dir;
    // Kept as a member, so the delegate lives as long as this object whether or not the kit holds
    // on to it.
    std::shared_ptr<Delegate> m_delegate = std::make_shared<Delegate>();
    std::shared_ptr<plus::LocalKit> kit;
};

TEST_F(RoomScoreTest, TheBestScoreIsTheFewestRagdollsOnTheRoomsLeaderboard) {
    LocalLeaderboards network;
    bool loggedIn = false;
    network.kit->login({"Ann", "", true}, [&](const plus::KitResult& r) { loggedIn = r.ok(); });
    // The login answers through a callback, so time is stepped until it does, for at most 20 steps
    // of 0.05, one second in all.
    for (int i = 0; i < 20 && !loggedIn; ++i)
        step(0.05);
    // Stops the test here on a failed login, since currentUser is dereferenced next.
    ASSERT_TRUE(loggedIn);
    // Two scores go to board 2 and a lower one to board 0. The expected 6 shows that the lowest
    // score wins and that the 3 from the other board is not taken.
    network.kit->submitScore(*network.kit->currentUser(), 2, 9);
    network.kit->submitScore(*network.kit->currentUser(), 2, 6);
    network.kit->submitScore(*network.kit->currentUser(), 0, 3);
    step();

    auto screen = open(1); // the Tin Room: board 2
    // Ends as soon as the box has any score, a dash included, so the check below tells a real
    // answer from a failure.
    for (int i = 0; i < 20 && !screen->bestScoreView()->score(); ++i)
        step(0.05);
    EXPECT_EQ(text(screen->bestScoreView()), "6");
    EXPECT_EQ(screen->bestScoreView()->scoreColor(), ui::Color::black());
}

TEST_F(RoomScoreTest, ScoresAreCappedAt999InEveryBox) {
    // Four levels at 400 add up to 1600, so the player's own box needs the cap; the par of 1500
    // and the 5000 sent below need it too.
    for (const std::string& level : levels("Tin", 4))
        win("Tin", level, 400);
    auto screen = open(1);
    PlusLeaderboardsDelegate& leaderboards = *screen; // as the network's answer reaches it
    // Board 2 is the Tin room's own; an answer for another board would be ignored and the cap not
    // tested.
    leaderboards.plusLeaderboardRetrievedTopScore(5000, 2);
    EXPECT_EQ(text(screen->myScoreView()), "999");
    EXPECT_EQ(text(screen->bestScoreView()), "999");
    EXPECT_EQ(text(screen->parScoreView()), "999");
}

TEST_F(RoomScoreTest, AnIncompleteRoomShowsADashForItsScoreEvenWithLevelsBeaten) {
    // Two of three levels are beaten. The box shows a dash and not the partial sum of 3, which
    // could pass for a very good room score.
    win("Tutorial", "Tut 1", 1);
    win("Tutorial", "Tut 2", 2);
    auto screen = open(0);
    EXPECT_EQ(text(screen->myScoreView()), "-");
    EXPECT_EQ(screen->myScoreView()->scoreColor(), ui::Color::darkGray());
}

TEST_F(RoomScoreTest, ARoomWithoutALeaderboardShowsOnlyItsLogoItsScoreAndNext) {
    win("Bonus", "Bonus 1", 3);
    win("Bonus", "Bonus 2", 3);
    auto screen = open(2);
    // 3 + 3: the player's score needs no leaderboard, so it shows here as well.
    EXPECT_EQ(text(screen->myScoreView()), "6");
    EXPECT_EQ(screen->bestScoreView(), nullptr);
    EXPECT_EQ(screen->parScoreView(), nullptr);
    EXPECT_EQ(screen->leaderboardButton(), nullptr);
    EXPECT_EQ(screen->facebookButton(), nullptr);
    EXPECT_EQ(screen->twitterButton(), nullptr);
    EXPECT_FALSE(screen->nextButton()->isHidden());
    auto content = screen->panel()->contentView();
    // Guards the front() call below, and catches any box or button left in the content when its
    // pointer is null.
    ASSERT_EQ(content->subviews().size(), 3u) << "logo, my score, next";
    auto logo = std::dynamic_pointer_cast<ui::ImageView>(content->subviews().front());
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->image(), rooms->m_logo);
    // The logo is centred: 203 less half of its 256 width gives 75.
    EXPECT_EQ(logo->frame(), ui::Rect(406 / 2 - 128, 4, 256, 55));
}

TEST_F(RoomScoreTest, OnlyTheRoomsLeaderboardAnswersCountAndAFailureNeverTakesBackAScore) {
    // Set before the screen is made, because the check for a connection happens while the box is
    // being set up.
    connectivity = 0; // the box fails at once, before any pass
    auto screen = Screen::create(rooms, 1);
    navigation->pushViewController(screen, false);
    auto best = screen->bestScoreView();
    EXPECT_EQ(text(best), "-") << "without a connection the box does not wait";
    PlusLeaderboardsDelegate& leaderboards = *screen; // as the network's answers reach it

    // The rows run in order against one box, so each expected text depends on the rows before it:
    // the 3 for board 0 is dropped, 12 appears, both failures leave it, and 9 replaces it. The
    // score in a failure row is not used.
    const struct {
        const char* what;
        bool retrieved;
        unsigned score;
        unsigned board;
        const char* shown;
        ui::Color colour;
    } answers[] = {
        {"another board's score", true, 3, 0, "-", ui::Color::darkGray()},
        {"the room's score", true, 12, 2, "12", ui::Color::black()},
        {"the room's failure", false, 0, 2, "12", ui::Color::black()},
        {"another board's failure", false, 0, 7, "12", ui::Color::black()},
        {"a better score for the room", true, 9, 2, "9", ui::Color::black()},
    };
    for (const auto& a : answers) {
        if (a.retrieved)
            leaderboards.plusLeaderboardRetrievedTopScore(a.score, a.board);
        else
            leaderboards.plusLeaderboardFailedToRetrieveTopScoreForLeaderboardIndex(a.board);
        EXPECT_EQ(text(best), a.shown) << a.what;
        EXPECT_EQ(best->scoreColor(), a.colour) << a.what;
    }
}

TEST_F(RoomScoreTest, ALeaderboardAnswerAfterTheScreenHasGoneReachesNothing) {
    // Watches the screen without owning it, so it can show when the last owner lets go.
    std::weak_ptr<Screen> gone;
    {
        auto screen = Screen::create(rooms, 0);
        screen->setBackButtonHidden(true);
        navigation->pushViewController(screen, false); // asks for the best score
        gone = screen;
        // Popping drops the navigation's hold and the end of the block drops the local one; only
        // the pending request could still keep the screen alive.
        navigation->popViewController(false);
    }
    EXPECT_TRUE(gone.expired()) << "the pending request does not keep the screen";
    // Delivers the answer after the screen is destroyed; the test passes if nothing touches the
    // dead object.
    step(); // the answer comes
    step(1);
    SUCCEED();

    // Held by someone else after it left, with its view unloaded: an answer does not build it again.
    auto kept = Screen::create(rooms, 0);
    // This screen was never pushed, so its view is not loaded. The answer must check for that
    // first, since asking for a box could build the whole view.
    static_cast<PlusLeaderboardsDelegate&>(*kept).plusLeaderboardRetrievedTopScore(4, 0);
    EXPECT_FALSE(kept->isViewLoaded());
}

TEST_F(RoomScoreTest, PostsSayWhatTheRoomHasAndCountTheClickFirst) {
    // The cases build on each other, because wins stay with the player from one to the next. One
    // beaten level still gets the general text, the count starts at two, and the finished room
    // adds 2 + 5 + 1 + 3 = 11 ragdolls.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, int>> wins; ///< Tin levels won
        const char* caption;
        const char* tweet;
    } cases[] = {
        {"nothing beaten",
         {},
         "I'm firing ragdolls through the Tin Room in Zandoro 2.",
         "Firing ragdolls through the Tin Room in #Zandoro2."},
        {"one level",
         {{"Tin 1", 2}},
         "I'm firing ragdolls through the Tin Room in Zandoro 2.",
         "Firing ragdolls through the Tin Room in #Zandoro2."},
        {"two levels",
         {{"Tin 1", 2}, {"Tin 2", 5}},
         "I've beaten 2 levels of the Tin Room in Zandoro 2 so far.",
         "2 levels of the Tin Room beaten in #Zandoro2 so far."},
        {"all four",
         {{"Tin 1", 2}, {"Tin 2", 5}, {"Tin 3", 1}, {"Tin 4", 3}},
         "I finished the Tin Room in Zandoro 2 with only 11 ragdolls. Can you beat that?",
         "Finished the Tin Room in #Zandoro2 with 11 ragdolls. Beat that!"},
    };
    // One screen serves all the cases, so the texts must be worked out at each tap and not when
    // the screen opens.
    auto screen = open(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [level, score] : c.wins)
            win("Tin", level, score);
        // The records are emptied for each case, so the sizes and order below belong to its two
        // taps alone.
        analytics.clear();
        stories.clear();
        tweets.clear();
        tap(centreOf(*screen->facebookButton()));
        tap(centreOf(*screen->twitterButton()));
        EXPECT_EQ(analytics.texts(),
                  (std::vector<std::string>{"FACEBOOK_CLICKED?FROM=RoomScoreViewController&IN_GAME=NO",
                                            "TWITTER_CLICKED?FROM=RoomScoreViewController&IN_GAME=NO"}));
        ASSERT_EQ(stories.size(), 1u);
        // The attachment is a string holding JSON of its own, so it is parsed before the caption
        // can be read.
        EXPECT_EQ(member(json(stories[0].at(kFacebookStreamAttachmentKey)), "caption"), c.caption);
        ASSERT_EQ(tweets.size(), 1u);
        EXPECT_EQ(tweets[0], std::string(c.tweet) + " https://vntrl.example/z2");
    }
}

/// A stand-in for the game screen: `isInGame` looks for this kind on the stack.
class GameStandIn : public menus_test::NamedScreen, public InGameScreen {
public:
    GameStandIn() : NamedScreen("real game") {}
};

TEST_F(RoomScoreTest, PostsFromOverTheGameSayTheyAreInGame) {
    // Pushed first, so it lies under the score screen: the search has to cover the stack and not
    // just the top.
    navigation->pushViewController(std::make_shared<GameStandIn>(), false);
    auto screen = open(1);
    tap(centreOf(*screen->facebookButton()));
    tap(centreOf(*screen->twitterButton()));
    EXPECT_EQ(analytics.texts(),
              (std::vector<std::string>{"FACEBOOK_CLICKED?FROM=RoomScoreViewController&IN_GAME=YES",
                                        "TWITTER_CLICKED?FROM=RoomScoreViewController&IN_GAME=YES"}));
}

TEST_F(RoomScoreTest, TheStoryHoldsTheGameTheStoreAndTheMakersLinks) {
    const FacebookStory story = facebookStory("A \"quoted\" caption", "https://img.example/a.png");
    // Each entry of the story is JSON in a string, so parsing it back also proves that the quotes
    // in the caption were escaped properly.
    const net::JsonValue attachment = json(story.at("attachment"));
    EXPECT_EQ(member(attachment, "name"), "Zandoro 2");
    EXPECT_EQ(member(attachment, "href"), "https://www.vantrelstudios.example/zandoro2/");
    EXPECT_EQ(member(attachment, "caption"), "A \"quoted\" caption") << "escaped by the writer";
    // find gives a pointer that is dereferenced on the next line, so a missing entry has to stop
    // the test here.
    ASSERT_TRUE(attachment.find("media"));
    const net::JsonValue& media = element(*attachment.find("media"), 0);
    EXPECT_EQ(member(media, "type"), "image");
    EXPECT_EQ(member(media, "src"), "https://img.example/a.png");
    EXPECT_EQ(member(media, "href"), "https://www.vantrelstudios.example/zandoro2/");
    // The links are a separate JSON array beside the attachment, and their order is part of what
    // is checked.
    const net::JsonValue links = json(story.at("action_links"));
    EXPECT_EQ(member(element(links, 0), "text"), "Get Zandoro 2");
    EXPECT_EQ(member(element(links, 0), "href"), "https://www.vantrelstudios.example/zandoro2/");
    EXPECT_EQ(member(element(links, 1), "text"), "Vantrel Studios");
    EXPECT_EQ(member(element(links, 1), "href"), "https://www.vantrelstudios.example/");
}

TEST_F(RoomScoreTest, ATranslationWithTheWrongPlaceholdersFallsBackToEnglish) {
    test::TempDir strings;
    strings.write("en.lproj/Localizable.strings",
                  "\"SM Twitter Room Score Post\" = \"Finished the %2$@ with %1$d ragdolls.\";\n"
                  "\"SM Facebook Stream Partial Room Caption\" = \"%1$d levels of the %2$@.\";\n");
    // A score where a name goes, a name where a number goes, and a placeholder too many.
    strings.write("de.lproj/Localizable.strings",
                  "\"SM Twitter Room Score Post\" = \"%1$@ mit %2$d Puppen.\";\n"
                  "\"SM Facebook Stream Partial Room Caption\" = \"%d von %@ in %@.\";\n");
    // German is the preferred language, so its texts are found first and English serves only when
    // a German one cannot be used.
    const platform::StringsBundle german(strings.path(), {"de"});
    // The facts are the room's name, its score, whether it is complete, and the number of levels
    // beaten. The finished post uses the 11, the partial one the 2 and not the 7.
    const RoomPostFacts complete{"Zinn", 11, true, 4};
    const RoomPostFacts partial{"Zinn", 7, false, 2};
    // Only the template falls back: the number is argument 1 and the name argument 2, so the
    // German "%1$@" would read a number as a name. The room's name stays as it was given.
    EXPECT_EQ(roomTweet(complete, german), "Finished the Zinn with 11 ragdolls.");
    EXPECT_EQ(roomFacebookCaption(partial, german), "2 levels of the Zinn.");
}

TEST_F(RoomScoreTest, WithoutAConnectionTheLeaderboardButtonExplains) {
    auto screen = open(0);
    // The connection goes after the screen has opened, so the button has to check it at the tap.
    connectivity = 0;
    tap(centreOf(*screen->leaderboardButton()));
    auto shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->title(), "Connection Error");
    EXPECT_EQ(shown[0]->message(),
              "You must connect to a Wi-Fi or cellular network to view the leaderboard.");
    EXPECT_EQ(shown[0]->buttonTitleAtIndex(0), "OK");
    // The alert takes the place of the network's overlay and does not come on top of it.
    EXPECT_FALSE(plus::KitUI::shared().isOverlayOpen());
}

TEST_F(RoomScoreTest, WithAConnectionTheLeaderboardButtonOpensTheNetworkAfterALogin) {
    auto screen = open(1);
    tap(centreOf(*screen->leaderboardButton()));
    // Gives the overlay time to open; an alert in its place would be caught by the next check.
    step(0.5);
    EXPECT_TRUE(alerts().empty());
    ASSERT_TRUE(plus::KitUI::shared().isOverlayOpen());
    EXPECT_EQ(plus::KitUI::shared().currentPath(), "plus:/login") << "nobody is logged in yet";
}

// Runs the same screen with no posting service installed.
class RoomScoreWithoutPostingTest : public RoomScoreTest {
protected:
    // Set in the constructor, which gtest runs before SetUp, so the choice is made before any
    // set-up done there.
    RoomScoreWithoutPostingTest() { installPosting = false; }
};

TEST_F(RoomScoreWithoutPostingTest, PostButtonsSayPostingIsNotAvailable) {
    auto screen = open(0);
    tap(centreOf(*screen->facebookButton()));
    auto shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->title(), "Not Available");
    EXPECT_EQ(shown[0]->message(), "Posting to Facebook is not set up on this computer.");
    // Dismisses the first alert and lets it leave, so that the next size check counts the Twitter
    // alert alone.
    tap(centreOf(*shown[0]->buttonAtIndex(0)));
    step(0.5);
    ASSERT_TRUE(alerts().empty());

    tap(centreOf(*screen->twitterButton()));
    shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->message(), "Posting to Twitter is not set up on this computer.");
    // The analytics are not cleared between the taps, so both clicks appear, in the order they
    // were made.
    EXPECT_EQ(analytics.texts(),
              (std::vector<std::string>{"FACEBOOK_CLICKED?FROM=RoomScoreViewController&IN_GAME=NO",
                                        "TWITTER_CLICKED?FROM=RoomScoreViewController&IN_GAME=NO"}))
        << "the clicks are counted all the same";
}

} // namespace
