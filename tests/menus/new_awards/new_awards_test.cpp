// The new awards screen on a manual clock: the strip's pages and chain, the container sending every
// touch to the strip, the labels fading out on a drag and back with the award the strip rests on, the
// page clamped while the strip bounces past an end, posts of the current award, and leaving once.

#include "../room_score/score_screens_fixture.h"
#include "menus/new_awards/award_view.h"
#include "menus/new_awards/new_awards_view_controller.h"
#include "menus/new_awards/page_dots_view.h"
#include "menus/progression/awards.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/layer.h"
#include "platform/ui/scroll_view.h"
#include "shell/kit/asset_provider.h"
#include "shell/kit/slide_in_view.h"

#include <gtest/gtest.h>

namespace {

using namespace score_screens_test;
using Screen = NewAwardsViewController;

class NewAwardsTest : public ScoreScreensTest {
protected:
    /// The screen as the chain after a level makes it (back hidden), pushed and slid in.
    std::shared_ptr<Screen> open(std::vector<unsigned> list, bool fromMenuRagdoll = false) {
        return slideIn(Screen::create(std::move(list)), fromMenuRagdoll, LevelIndexPath{0, 3});
    }
    static Awards& awards() { return Awards::sharedAwards(); }
    static std::string name(unsigned award) { return awards().localizedNameForAward(award); }
    static std::string description(unsigned award) { return awards().localizedDescriptionForAward(award); }
    /// The labels' alpha as drawn now.
    static std::pair<float, float> shownAlpha(const Screen& screen) {
        return {screen.titleLabel()->presentation().alpha, screen.descriptionLabel()->presentation().alpha};
    }
    /// The strip's pages by their x, and whether each carries an icon.
    static std::vector<std::pair<float, bool>> pages(const Screen& screen) {
        std::vector<std::pair<float, bool>> found;
        for (const auto& v : screen.strip()->subviews())
            if (auto page = std::dynamic_pointer_cast<AwardView>(v))
                found.push_back({page->frame().x(), page->awardImage() != nullptr});
        std::sort(found.begin(), found.end());
        return found;
    }
    /// A finger dragging the strip from its middle by `dx` points, released after `hold` seconds still.
    void dragStrip(const Screen& screen, float dx, double hold) {
        const ui::Point from = centreOf(*screen.strip());
        drag(from, {from.x + dx, from.y}, hold);
    }

    const std::vector<unsigned> three{4, 9, 20};
};

TEST_F(NewAwardsTest, EachAwardHangsOnItsPageAndTheChainRunsOnPastBothEnds) {
    ASSERT_GT(awards().count(), 20u);
    auto screen = open(three);
    const float W = 406; // the content's width, as much room left at the window's edge as at the rail
    auto strip = screen->strip();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->frame(), ui::Rect(W / 2 - 100, 0, 200, 112));
    EXPECT_EQ(strip->contentSize(), (ui::Size{600, 112}));
    EXPECT_TRUE(strip->isPagingEnabled());
    EXPECT_FALSE(strip->clipsToBounds()) << "the pages beside the current one show in the container";
    EXPECT_EQ(screen->stripContainer()->frame(), ui::Rect(0, 68, W, 171));
    EXPECT_TRUE(screen->stripContainer()->clipsToBounds());
    EXPECT_EQ(
        pages(*screen),
        (std::vector<std::pair<float, bool>>{
            {-400, false}, {-200, false}, {0, true}, {200, true}, {400, true}, {600, false}, {800, false}}));
    // The icons are the awards' own, in the list's order.
    for (const auto& v : strip->subviews()) {
        auto page = std::dynamic_pointer_cast<AwardView>(v);
        if (!page || !page->awardImage())
            continue;
        const unsigned award = three[std::size_t(page->frame().x() / 200)];
        EXPECT_EQ(page->awardImage(), AssetProvider::assetProvider().imageAtPath(
                                          "img/awards/" + awards().iconNameForAward(award)));
    }
    EXPECT_EQ(screen->titleLabel()->text(), name(4));
    EXPECT_EQ(screen->descriptionLabel()->text(), description(4));
    EXPECT_EQ(screen->titleLabel()->frame(), ui::Rect(0, 195, W, 26));
    EXPECT_EQ(screen->descriptionLabel()->frame(), ui::Rect(0, 222, W, 26));
    // Both texts read on the panel's light board: dark ink, and no darker copy of it offset beside it.
    for (const auto& label : {screen->titleLabel(), screen->descriptionLabel()}) {
        const ui::Color ink = label->textColor();
        EXPECT_LT(ink.r + ink.g + ink.b, 1.5f) << label->text();
        const ui::Color shadow = label->shadowColor().value_or(ui::Color::clear());
        EXPECT_TRUE(shadow.a == 0 || shadow.r + shadow.g + shadow.b > ink.r + ink.g + ink.b) << label->text();
    }
    EXPECT_EQ(screen->seeAllButton()->currentTitle(), "See All Awards");
    EXPECT_EQ(screen->nextButton()->frame(), ui::Rect(W - 68, 248, 64, 58));
    EXPECT_TRUE(screen->panel()->backButton()->isHidden());
    EXPECT_EQ(sounds.count("snd/enter_options_&_level_screen.wav"), 1);
}

TEST_F(NewAwardsTest, EverythingStandsCentredBetweenThePanelsLeftRailAndTheWindowsRightEdge) {
    // The board that shows runs from the left rail to the window's right edge.
    const float middle = (SlideInView::kBorderWidth + 480) / 2;
    auto inWindow = [](const std::shared_ptr<ui::View>& v) {
        EXPECT_TRUE(v);
        return v ? v->convertRectToView(v->bounds(), nullptr) : ui::Rect();
    };
    for (bool fromMenuRagdoll : {false, true}) {
        SCOPED_TRACE(fromMenuRagdoll ? "from the menu's ragdoll" : "after a level");
        auto screen = open(three, fromMenuRagdoll);
        const ui::Rect left = inWindow(screen->view()->viewWithTag(Screen::kLeftHousingTag));
        const ui::Rect right = inWindow(screen->view()->viewWithTag(Screen::kRightHousingTag));
        EXPECT_NEAR(left.minX() - SlideInView::kBorderWidth, 480 - right.maxX(), 0.5f)
            << "the right housing stands as far from the window's edge as the left one from the rail";
        EXPECT_GT(480 - right.maxX(), 10);
        const struct {
            const char* name;
            std::shared_ptr<ui::View> view;
        } centred[] = {{"heading", screen->view()->viewWithTag(Screen::kHeadingTag)},
                       {"strip", screen->strip()},
                       {"strip's container", screen->stripContainer()},
                       {"page dots", screen->pageDots()},
                       {"award's name", screen->titleLabel()},
                       {"award's description", screen->descriptionLabel()}};
        for (const auto& c : centred)
            EXPECT_NEAR(inWindow(c.view).midX(), middle, 0.5f) << c.name;
        navigation->popViewController(false);
    }
}

TEST_F(NewAwardsTest, AnAwardPageLaysItsShadowWithTheFirstIconOnly) {
    auto page = AwardView::create(ui::Rect(0, 0, 200, 112));
    EXPECT_EQ(page->chain()->frame(), ui::Rect(0, 56 - 9, 200, 18));
    EXPECT_TRUE(page->chain()->backgroundColor().pattern) << "the chain is a pattern";
    EXPECT_EQ(page->iconView()->frame(), ui::Rect(50, 6, 100, 100));

    page->setAwardImage(nullptr); // an icon that could not be loaded: the chain only
    EXPECT_EQ(page->shadow(), nullptr);

    auto icon = AssetProvider::assetProvider().imageAtPath("img/awards/" + awards().iconNameForAward(0));
    ASSERT_TRUE(icon);
    page->setAwardImage(icon);
    auto shadow = page->shadow();
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->frame(), ui::Rect(54, 12, 100, 100));
    // The medal's outline in black at 0.45: dark in the middle, nothing in the icon's clear corners.
    auto silhouette = shadow->image();
    ASSERT_TRUE(silhouette);
    ASSERT_EQ(silhouette->width(), icon->width());
    const auto alphaAt = [&](int x, int y) {
        return int(silhouette->pixels()[std::size_t(y * silhouette->width() + x) * 4 + 3]);
    };
    const auto rgbAt = [&](int x, int y) {
        return int(silhouette->pixels()[std::size_t(y * silhouette->width() + x) * 4]);
    };
    EXPECT_NEAR(alphaAt(icon->width() / 2, icon->height() / 2), 115, 2);
    EXPECT_EQ(rgbAt(icon->width() / 2, icon->height() / 2), 0);
    EXPECT_EQ(alphaAt(0, 0), 0);
    EXPECT_EQ(shadow->layer().cornerRadius(), 15);
    EXPECT_EQ(shadow->layer().zPosition(), -5) << "behind the chain and the icon";
    page->setAwardImage(icon);
    EXPECT_EQ(page->shadow(), shadow);
    EXPECT_EQ(page->subviews().size(), 3u);
}

TEST_F(NewAwardsTest, ATouchAnywhereInTheContainerGoesToTheStrip) {
    auto screen = open(three);
    auto container = screen->stripContainer();
    const struct {
        ui::Point at; ///< in the container
        bool strip;
    } points[] = {
        {{203, 56}, true}, {{10, 10}, true}, {{395, 160}, true}, {{203, 175}, false}, {{-5, 50}, false}};
    for (const auto& p : points)
        EXPECT_EQ(container->hitTest(p.at, nullptr) == screen->strip().get(), p.strip)
            << p.at.x << "," << p.at.y;

    // A drag beside the strip moves it.
    const ui::Point beside = container->convertPointToView({30, 150}, nullptr);
    drag(beside, {beside.x - 120, beside.y}, 0);
    step(1);
    EXPECT_EQ(screen->strip()->contentOffset().x, 200);
}

TEST_F(NewAwardsTest, TheLabelsFadeOnTheClockAndComeBackWithTheRestingPagesAward) {
    auto screen = open(three);
    auto strip = screen->strip();
    ui::ScrollViewDelegate& strips = *screen; // as the strip tells it
    strips.scrollViewWillBeginDragging(*strip);
    step(0.25);
    EXPECT_NEAR(shownAlpha(*screen).first, 0.5f, 0.15f);
    EXPECT_NEAR(shownAlpha(*screen).second, 0.5f, 0.15f);
    step(0.26);
    EXPECT_EQ(shownAlpha(*screen), (std::pair<float, float>{0, 0}));
    EXPECT_EQ(screen->titleLabel()->text(), name(4)) << "the texts stay until the strip rests";

    strip->setContentOffset({400, 0});
    strips.scrollViewDidEndDecelerating(*strip);
    EXPECT_EQ(shownAlpha(*screen), (std::pair<float, float>{0, 0})) << "at once, before the fade";
    EXPECT_EQ(screen->titleLabel()->text(), name(20));
    EXPECT_EQ(screen->descriptionLabel()->text(), description(20));
    step(0.25);
    EXPECT_NEAR(shownAlpha(*screen).first, 0.5f, 0.15f);
    step(0.26);
    EXPECT_EQ(shownAlpha(*screen), (std::pair<float, float>{1, 1}));

    // A strip that comes to rest while the labels are still fading out: they drop to 0 and fade in.
    strips.scrollViewWillBeginDragging(*strip);
    step(0.2);
    strip->setContentOffset({200, 0});
    strips.scrollViewDidEndDecelerating(*strip);
    step();
    EXPECT_LT(shownAlpha(*screen).first, 0.1f);
    EXPECT_EQ(screen->titleLabel()->text(), name(9));
    step(0.25);
    EXPECT_NEAR(shownAlpha(*screen).first, 0.5f, 0.15f);
    step(0.3);
    EXPECT_EQ(shownAlpha(*screen), (std::pair<float, float>{1, 1}));
}

TEST_F(NewAwardsTest, AfterPagingToTheThirdAwardItsTextsShowAndThePostsUseIt) {
    auto screen = open(three);
    for (int page = 1; page <= 2; ++page) {
        dragStrip(*screen, -150, 0); // a flick to the next page
        step(0.1);
        EXPECT_LT(shownAlpha(*screen).first, 1.f) << "faded while the strip moves";
        runUntil(clock.now() + 1.5);
    }
    EXPECT_EQ(screen->strip()->contentOffset().x, 400);
    EXPECT_EQ(screen->currentAward(), 20u);
    EXPECT_EQ(screen->titleLabel()->text(), name(20));
    EXPECT_EQ(shownAlpha(*screen), (std::pair<float, float>{1, 1}));

    tap(centreOf(*screen->facebookButton()));
    tap(centreOf(*screen->twitterButton()));
    EXPECT_EQ(analytics.texts(),
              (std::vector<std::string>{"FACEBOOK_CLICKED?FROM=NewAwardsViewController&IN_GAME=NO",
                                        "TWITTER_CLICKED?FROM=NewAwardsViewController&IN_GAME=NO"}));
    ASSERT_EQ(stories.size(), 1u);
    const net::JsonValue attachment = json(stories[0].at(kFacebookStreamAttachmentKey));
    EXPECT_EQ(member(attachment, "caption"), awards().localizedFacebookShareForAward(20));
    ASSERT_TRUE(attachment.find("media"));
    EXPECT_EQ(member(element(*attachment.find("media"), 0), "src"),
              "https://www.vantrelstudios.example/zandoro2/share/awards/" + awards().iconNameForAward(20));
    ASSERT_EQ(tweets.size(), 1u);
    EXPECT_EQ(tweets[0], "Just earned the \"" + name(20) + "\" award in #Zandoro2! https://vntrl.example/z2");
}

TEST_F(NewAwardsTest, PageDotsTellThatMoreAwardsWaitAndFollowTheStrip) {
    auto screen = open(three);
    auto dots = screen->pageDots();
    ASSERT_TRUE(dots);
    EXPECT_FALSE(dots->isHidden());
    EXPECT_EQ(dots->numberOfPages(), 3u);
    EXPECT_EQ(dots->currentPage(), 0u);
    // Between the strip and the name, clear of both.
    EXPECT_GE(dots->frame().minY(), screen->stripContainer()->frame().minY() + 112);
    EXPECT_LE(dots->frame().maxY(), screen->titleLabel()->frame().minY());
    const struct {
        float offset;
        unsigned page;
    } cases[] = {{99, 0}, {101, 1}, {200, 1}, {400, 2}, {560, 2}, {-150, 0}};
    for (const auto& c : cases) {
        screen->strip()->setContentOffset({c.offset, 0});
        EXPECT_EQ(dots->currentPage(), c.page) << c.offset;
    }

    navigation->popViewController(false);
    auto single = open({7});
    ASSERT_TRUE(single->pageDots());
    EXPECT_TRUE(single->pageDots()->isHidden()) << "one award: nothing to page to";
}

TEST_F(NewAwardsTest, ADragReleasedWithoutMomentumBringsTheLabelsBack) {
    auto screen = open(three);
    // Dragged a page's width, held still on the page, released: nothing is left to decelerate.
    dragStrip(*screen, -200, 0.5);
    step();
    EXPECT_EQ(screen->strip()->contentOffset().x, 200);
    EXPECT_FALSE(screen->strip()->isDecelerating());
    step(0.6);
    EXPECT_EQ(shownAlpha(*screen), (std::pair<float, float>{1, 1}));
    EXPECT_EQ(screen->titleLabel()->text(), name(9));
}

TEST_F(NewAwardsTest, ThePageIsClampedWhileTheStripBouncesPastEitherEnd) {
    auto screen = open(three);
    auto strip = screen->strip();
    const struct {
        float offset;
        unsigned page;
    } cases[] = {{-150, 0}, {-399, 0}, {0, 0}, {199, 0}, {200, 1}, {400, 2}, {550, 2}, {799, 2}};
    for (const auto& c : cases) {
        strip->setContentOffset({c.offset, 0});
        EXPECT_EQ(screen->currentPage(), c.page) << c.offset;
    }
    // A post in the middle of a bounce past the end posts the last award.
    strip->setContentOffset({560, 0});
    tap(centreOf(*screen->twitterButton()));
    ASSERT_EQ(tweets.size(), 1u);
    EXPECT_EQ(tweets[0], "Just earned the \"" + name(20) + "\" award in #Zandoro2! https://vntrl.example/z2");

    // A single award: dragging bounces both ways and the chain shows on both sides.
    navigation->popViewController(false);
    auto single = open({7});
    EXPECT_EQ(single->strip()->contentSize(), (ui::Size{200, 112}));
    single->strip()->setContentOffset({-120, 0});
    EXPECT_EQ(single->currentAward(), 7u);
    single->strip()->setContentOffset({130, 0});
    EXPECT_EQ(single->currentAward(), 7u);
    EXPECT_EQ(pages(*single), (std::vector<std::pair<float, bool>>{
                                  {-400, false}, {-200, false}, {0, true}, {200, false}, {400, false}}));
}

TEST_F(NewAwardsTest, WithoutAConnectionSeeAllExplains) {
    connectivity = 0;
    auto screen = open(three);
    tap(centreOf(*screen->seeAllButton()));
    auto shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->title(), "Connection Error");
    EXPECT_EQ(shown[0]->message(),
              "You must connect to a Wi-Fi or cellular network to view all of the awards.");
}

} // namespace
