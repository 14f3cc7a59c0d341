/*
 * Shows a list of awards as a paged strip of icons on a chain, with the name and description of
 * the current one below. loadView builds the views back to front and fills in the first award's
 * texts; from then on the strip's scroll callbacks drive the screen. A drag fades the texts out,
 * and when the strip comes to rest they are set again from its offset and faded in. The share
 * actions read the same offset, so they post the award that the strip stands on.
 */
#include "menus/new_awards/new_awards_view_controller.h"

#include "menus/new_awards/award_view.h"
#include "menus/new_awards/page_dots_view.h"
#include "menus/new_awards/scroll_view_container.h"
#include "menus/progression/awards.h"
#include "menus/room_score/screen_connectivity.h"
#include "menus/room_score/social_posts.h"
#include "platform/localization.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "shell/kit/asset_provider.h"
#include "shell/kit/slide_in_view.h"
#include "shell/kit/view_utilities.h"
#include "shell/kit/weak_action.h"

#include <algorithm>
#include <cmath>

namespace ui = platform::ui;

namespace {

constexpr const char* kHeadingImage = "img/UI/new_awards.png";
constexpr const char* kShadowBandImage = "img/UI/awards_shadowoverlay.png";
constexpr const char* kLeftOverlayImage = "img/UI/awards_leftoverlay.png";
constexpr const char* kRightOverlayImage = "img/UI/awards_rightoverlay.png";
constexpr const char* kAwardIconFolder = "img/awards/";

/// A little lighter than the name above it, as the light-gray description is under a white name.
ui::Color boardDescriptionColor() {
    const ui::Color ink = boardInkColor();
    return {ink.r + 0.16f, ink.g + 0.14f, ink.b + 0.12f, 1};
}

std::shared_ptr<ui::ImageView> picture(const char* path) {
    return std::make_shared<ui::ImageView>(AssetProvider::assetProvider().imageAtPath(path));
}

} // namespace

NewAwardsViewController::Ptr NewAwardsViewController::create(std::vector<unsigned> awards,
                                                             Awards* awardList) {
    return std::make_shared<NewAwardsViewController>(std::move(awards), awardList);
}

NewAwardsViewController::NewAwardsViewController(std::vector<unsigned> awards, Awards* awardList)
    : m_awards(std::move(awards)), m_awardList(awardList) {}

// Casts the base's shared pointer to this class, so that button actions and the strip's delegate
// can be given this screen under its own type.
std::shared_ptr<NewAwardsViewController> NewAwardsViewController::self() {
    return std::static_pointer_cast<NewAwardsViewController>(ptr());
}

// A list given at creation takes precedence over the shared one. The choice is made at each call,
// so all texts and icon names should be read through here.
Awards& NewAwardsViewController::awardList() const {
    return m_awardList ? *m_awardList : Awards::sharedAwards();
}

void NewAwardsViewController::setBackButtonHidden(bool hidden) {
    m_backButtonHidden = hidden;
    if (!hidden)
        return;
    // The panel is made in loadView, so the view is asked for first; otherwise there might be no
    // back button to hide yet.
    view();
    if (auto p = panel())
        p->backButton()->setHidden(true);
}

std::shared_ptr<ui::ScrollView> NewAwardsViewController::strip() const {
    return tagged<ui::ScrollView>(kStripTag);
}

void NewAwardsViewController::loadView() {
    ViewController::loadView();

    auto panel = addBackgroundAndPanel();

    // Later subviews lie over earlier ones, so the order below matters: the shadow band goes in
    // before the strip, the two side housings after it so that the chain runs under them, and the
    // texts last.
    auto content = panel->contentView();
    // Everything stands centred between the panel's left rail and the window's right edge.
    const float W = panel->centredContentWidth();

    auto heading = picture(kHeadingImage);
    heading->setFrame(ui::Rect(W / 2 - 128, 4, 256, 55));
    heading->setTag(kHeadingTag);
    content->addSubview(heading);

    auto seeAll = makeBigButton(W, 20, platform::localized("RC See All Awards"));
    seeAll->addTarget(this, weakAction(self(), &NewAwardsViewController::seeAllAwardsClicked),
                      ui::ControlEventTouchUpInside);
    content->addSubview(seeAll);
    m_seeAllButton = seeAll;

    auto band = std::make_shared<ui::View>(ui::Rect(0, 91, W, 171));
    auto bandImage = AssetProvider::assetProvider().imageAtPath(kShadowBandImage);
    band->setBackgroundColor(bandImage ? ui::Color::patternImage(bandImage) : ui::Color::clear());
    band->setOpaque(false);
    band->setUserInteractionEnabled(false);
    content->addSubview(band);

    // As wide as the whole content area, and it does the clipping: pages may show on both sides of
    // the strip but not outside this frame.
    auto container = std::make_shared<ScrollViewContainer>(ui::Rect(0, 68, W, 171));
    container->setBackgroundColor(ui::Color::clear());
    container->setOpaque(false);
    container->setClipsToBounds(true);
    container->setUserInteractionEnabled(true);
    content->addSubview(container);
    m_container = container;

    // Exactly one page wide, because paging moves by the width of the strip's bounds and
    // currentPage() divides by it. Clipping is turned off below so that the neighbouring pages
    // stay visible to the left and right.
    auto strip =
        std::make_shared<ui::ScrollView>(ui::Rect(W / 2 - kPageWidth / 2, 0, kPageWidth, kPageHeight));
    strip->setTag(kStripTag);
    strip->setBackgroundColor(ui::Color::clear());
    strip->setOpaque(false);
    strip->setPagingEnabled(true);
    strip->setClipsToBounds(false);
    strip->setShowsHorizontalScrollIndicator(false);
    strip->setShowsVerticalScrollIndicator(false);
    strip->setAlwaysBounceHorizontal(true);
    strip->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self()));
    buildStrip(*strip);
    container->addSubview(strip);
    container->bringSubviewToFront(strip.get());

    // Under the strip, above the name: where the player looks for more.
    auto dots = std::make_shared<PageDotsView>(ui::Rect(0, 181, W, 12));
    dots->setTag(kPageDotsTag);
    dots->setNumberOfPages(unsigned(m_awards.size()));
    content->addSubview(dots);

    auto left = picture(kLeftOverlayImage);
    left->setFrame(ui::Rect(ui::Point{0, 53}, left->bounds().size));
    left->setTag(kLeftHousingTag);
    content->addSubview(left);
    auto right = picture(kRightOverlayImage);
    // Set flush with the right edge by its own width: with W at 400 and a picture 60 wide, it
    // starts at 340.
    right->setFrame(ui::Rect(ui::Point{W - right->bounds().width(), 53}, right->bounds().size));
    right->setTag(kRightHousingTag);
    content->addSubview(right);

    // Both texts stand on the panel's light board: dark ink reads there, where the menus' white text
    // and a light-gray description over a black shadow only smudged.
    auto title = std::make_shared<ui::Label>(ui::Rect(0, 195, W, 26));
    setBoardLabelDefaults(*title);
    title->setFont(menuFontOfSize(20));
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setBaselineAdjustment(ui::BaselineAdjustment::AlignCenters);
    content->addSubview(title);
    m_title = title;

    auto description = std::make_shared<ui::Label>(ui::Rect(0, 222, W, 26));
    setBoardLabelDefaults(*description);
    description->setFont(menuFontOfSize(17));
    description->setTextAlignment(ui::TextAlignment::Center);
    description->setTextColor(boardDescriptionColor());
    content->addSubview(description);
    m_description = description;

    // No scroll callback has to come before the first drag, so the first award's texts are set
    // here. With an empty list both labels stay blank.
    if (!m_awards.empty()) {
        title->setText(awardList().localizedNameForAward(m_awards.front()));
        description->setText(awardList().localizedDescriptionForAward(m_awards.front()));
    }

    addPostingButtons(*content);
    addNextButton(*content, W);
}

// Lays one page per award from x = 0 and two chain-only pages beyond each end. With 3 awards and a
// page width of 200, the awards stand at 0, 200 and 400 and the extra pages at -200, -400, 600 and
// 800.
void NewAwardsViewController::buildStrip(ui::ScrollView& strip) {
    const float p = kPageWidth;
    const float n = float(m_awards.size());
    // Empty pages before and after the list: the chain goes on while the strip bounces past an end.
    for (float x : {-p, -2 * p, n * p, n * p + p})
        strip.addSubview(AwardView::create(ui::Rect(x, 0, p, kPageHeight)));
    AssetProvider& assets = AssetProvider::assetProvider();
    for (std::size_t i = 0; i < m_awards.size(); ++i) {
        auto page = AwardView::create(ui::Rect(float(i) * p, 0, p, kPageHeight));
        const std::string icon = awardList().iconNameForAward(m_awards[i]);
        // An award without an icon name keeps its page, showing the chain only, so that page
        // numbers still match positions in m_awards.
        if (!icon.empty())
            page->setAwardImage(assets.imageAtPath(kAwardIconFolder + icon));
        strip.addSubview(page);
    }
    // Only the award pages count towards the content size, so the strip cannot come to rest on the
    // extra ones.
    strip.setContentSize({n * p, kPageHeight});
}

// The division cuts down to the page whose left edge was passed last: at a width of 200, offset
// 399 gives page 1 and 400 gives page 2. With 3 awards, an offset of 650 gives 3, which is clamped
// to 2. The result is 0 for an empty list too, so callers must check for that before indexing.
unsigned NewAwardsViewController::currentPage() const {
    auto s = strip();
    if (!s || m_awards.empty())
        return 0;
    const int width = int(s->bounds().width());
    const int page = width > 0 ? int(s->contentOffset().x) / width : 0;
    // Bouncing past either end puts the offset outside the list.
    return unsigned(std::clamp(page, 0, int(m_awards.size()) - 1));
}

std::optional<unsigned> NewAwardsViewController::currentAward() const {
    if (m_awards.empty())
        return std::nullopt;
    return m_awards[currentPage()];
}

// Both alphas are changed between begin and commit, so they fade together over kLabelFade. Nothing
// happens once either label is gone.
void NewAwardsViewController::fadeLabels(float alpha) {
    auto title = m_title.lock();
    auto description = m_description.lock();
    if (!title || !description)
        return;
    ui::View::beginAnimations("awardLabels");
    ui::View::setAnimationDuration(kLabelFade);
    title->setAlpha(alpha);
    description->setAlpha(alpha);
    ui::View::commitAnimations();
}

void NewAwardsViewController::showCurrentAwardTexts() {
    auto title = m_title.lock();
    auto description = m_description.lock();
    const std::optional<unsigned> award = currentAward();
    if (!title || !description || !award)
        return;
    // Set outside an animation block, so the labels vanish at once and the new texts are never
    // seen replacing the old ones; fadeLabels(1) then brings them in. This also runs when the
    // strip settles back on the same page, since the drag had hidden the labels.
    title->setAlpha(0);
    description->setAlpha(0);
    title->setText(awardList().localizedNameForAward(*award));
    description->setText(awardList().localizedDescriptionForAward(*award));
    fadeLabels(1);
}

std::shared_ptr<PageDotsView> NewAwardsViewController::pageDots() const {
    return tagged<PageDotsView>(kPageDotsTag);
}

// loadView sets the delegate before it adds the dots, so a call during the build may find none and
// returns. The width check keeps the division below from dividing by zero.
void NewAwardsViewController::scrollViewDidScroll(ui::ScrollView& strip) {
    auto dots = pageDots();
    if (!dots || strip.bounds().width() <= 0)
        return;
    // The dot follows the page nearest the middle, while the strip moves.
    const float page = std::round(strip.contentOffset().x / strip.bounds().width());
    // Rounding switches the dot halfway between pages: at a width of 200, offset 90 gives 0 and
    // 110 gives 1. A bounce to the left can round to -1, which must be raised to 0 before the cast
    // to unsigned.
    dots->setCurrentPage(unsigned(std::max(0.0f, page)));
}

// Each drag hides the texts, so each way a drag can end has to lead to showCurrentAwardTexts():
// directly on release, or after the deceleration.
void NewAwardsViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
    fadeLabels(0);
}

void NewAwardsViewController::scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) {
    // Released without momentum, already resting on a page: no deceleration will end, so the labels
    // come back now.
    if (!willDecelerate)
        showCurrentAwardTexts();
}

void NewAwardsViewController::scrollViewDidEndDecelerating(ui::ScrollView&) {
    showCurrentAwardTexts();
}

// The full list is opened only with a connection; at connectivity 0 the player gets an alert
// instead.
void NewAwardsViewController::seeAllAwardsClicked() {
    if (screenConnectivity() == 0) {
        showConnectionAlert("You must connect to a Wi-Fi or cellular network to view all of the awards.");
        return;
    }
    Awards::showChrome();
}

void NewAwardsViewController::facebookButtonClicked() {
    // The click is reported before the award is looked up, so it counts even when the list is
    // empty and nothing is posted.
    sendPostClicked(PostService::Facebook, kClassName, *this);
    const std::optional<unsigned> award = currentAward();
    if (!award)
        return;
    // The picture's address is the localized prefix with the icon's file name appended, so the
    // prefix has to end where the name begins.
    const std::string image =
        platform::localized("SM Facebook Awards Image Prefix") + awardList().iconNameForAward(*award);
    publishFeedStory(facebookStory(awardList().localizedFacebookShareForAward(*award), image));
}

void NewAwardsViewController::twitterButtonClicked() {
    sendPostClicked(PostService::Twitter, kClassName, *this);
    const std::optional<unsigned> award = currentAward();
    if (!award)
        return;
    // Unlike the Facebook story, the tweet is built from the award's localized name alone, without
    // a picture.
    publishTweet(awardTweet(awardList().localizedNameForAward(*award)));
}
