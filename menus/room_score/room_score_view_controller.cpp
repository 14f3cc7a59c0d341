/*
 * Builds and fills the score panel of one room. `loadView` lays out the views and ends in
 * `fillScores`, which writes the scores known locally and asks the leaderboards for the best one;
 * that answer comes back through the two delegate methods. Whether the room has a leaderboard is
 * settled in the constructor and decides which views exist, so the code that touches the best and
 * par boxes checks the index or the view first. The button handlers open the leaderboard or hand a
 * post to the social functions.
 */
#include "menus/room_score/room_score_view_controller.h"

#include "menus/room_score/score_view.h"
#include "menus/room_score/screen_connectivity.h"
#include "menus/room_score/social_posts.h"
#include "platform/localization.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "shell/kit/asset_provider.h"
#include "shell/kit/slide_in_view.h"
#include "shell/kit/weak_action.h"

#include <algorithm>

namespace ui = platform::ui;

namespace {


// Keeps the text within three digits and never negative: 1200 shows as "999", -5 as "0".
std::string cappedScore(int score) {
    return std::to_string(std::clamp(score, 0, RoomScoreViewController::kMaxShownScore));
}

} // namespace

RoomScoreViewController::Ptr RoomScoreViewController::create(LevelDataSource::Ptr levelData, unsigned room) {
    auto screen = std::make_shared<RoomScoreViewController>(std::move(levelData), room);
    // Set here and not in the constructor, where no shared pointer to the screen exists yet.
    screen->m_leaderboards->setDelegate(screen);
    return screen;
}

// Members are initialised in the order the header declares them, so `levelData` is still valid
// when the leaderboard index is read and is moved from only at the end. Declaring `m_levelData`
// earlier would make that read go through a null pointer.
RoomScoreViewController::RoomScoreViewController(LevelDataSource::Ptr levelData, unsigned room)
    : m_leaderboards(std::make_unique<PlusLeaderboards>()), m_roomNumber(room),
      m_leaderboardIndex(levelData->leaderboardIndexForRoom(room)), m_levelData(std::move(levelData)) {}

std::shared_ptr<RoomScoreViewController> RoomScoreViewController::self() {
    return std::static_pointer_cast<RoomScoreViewController>(ptr());
}

void RoomScoreViewController::setBackButtonHidden(bool hidden) {
    m_backButtonHidden = hidden;
    // Builds the view if need be, so that there is a panel whose button can be hidden; the flag is
    // stored first because `addBackgroundAndPanel` reads it during that build.
    view();
    if (auto p = panel())
        p->backButton()->setHidden(hidden);
}

std::shared_ptr<ScoreView> RoomScoreViewController::bestScoreView() const {
    return tagged<ScoreView>(kBestScoreTag);
}

std::shared_ptr<ScoreView> RoomScoreViewController::parScoreView() const {
    return tagged<ScoreView>(kParScoreTag);
}

void RoomScoreViewController::loadView() {
    ViewController::loadView();

    auto panel = addBackgroundAndPanel();

    auto content = panel->contentView();
    const float W = panel->centredContentWidth();

    auto logo = std::make_shared<ui::ImageView>(m_levelData->roomLogo(m_roomNumber));
    logo->setFrame(ui::Rect(W / 2 - 128, 4, 256, 55));
    logo->setTag(kLogoTag);
    content->addSubview(logo);

    // The boxes are 50 high and start 60 apart (69, 129, 189), which leaves 10 points between
    // them.
    auto myScore = ScoreView::create(ui::Rect(18, 69, W - 48, 50));
    myScore->setCaption(platform::localized("RC My Score"));
    content->addSubview(myScore);
    m_myScore = myScore;

    // A room without a leaderboard gets just the logo, the player's score and the next button; it
    // has no posting buttons either.
    if (m_leaderboardIndex) {
        auto best = ScoreView::create(ui::Rect(18, 129, W - 48, 50));
        best->setTag(kBestScoreTag);
        best->setCaption(platform::localized("RC Leaderboard Best"));
        content->addSubview(best);

        auto par = ScoreView::create(ui::Rect(18, 189, W - 48, 50));
        par->setTag(kParScoreTag);
        par->setCaption(platform::localized("RC Leaderboard Par"));
        content->addSubview(par);

        auto leaderboard = makeBigButton(W, 24, platform::localized("RC Leaderboard"));
        leaderboard->addTarget(this, weakAction(self(), &RoomScoreViewController::leaderboardButtonClicked),
                               ui::ControlEventTouchUpInside);
        content->addSubview(leaderboard);
        m_leaderboardButton = leaderboard;

        addPostingButtons(*content);
    }

    addNextButton(*content, W);

    // Must come last: it writes into the boxes added above, and without a connection the best
    // score box is filled before this call returns.
    fillScores();
}

// The player's score and the par are written at once. The best score box keeps its spinner until
// the leaderboards answer or fail.
void RoomScoreViewController::fillScores() {
    auto myScore = m_myScore.lock();
    if (m_levelData->roomIsComplete(m_roomNumber)) {
        myScore->setScore(cappedScore(m_levelData->scoreForRoom(m_roomNumber)));
    } else {
        // An unfinished room shows a grey dash even when some of its levels already have scores.
        myScore->setScore("-");
        myScore->setScoreColor(ui::Color::darkGray());
    }
    if (!m_leaderboardIndex)
        return;
    parScoreView()->setScore(cappedScore(int(m_levelData->parScoreForRoom(m_roomNumber))));
    m_leaderboards->setDelegate(self());
    // Without a connection no request is made; the failure handler is called directly, so the box
    // shows a dash and does not spin on.
    if (screenConnectivity() != 0)
        m_leaderboards->retrieveTopScoreForLeaderboardIndex(unsigned(*m_leaderboardIndex));
    else
        plusLeaderboardFailedToRetrieveTopScoreForLeaderboardIndex(unsigned(*m_leaderboardIndex));
}

void RoomScoreViewController::viewWillDisappear(bool) {}

void RoomScoreViewController::plusLeaderboardRetrievedTopScore(unsigned score, unsigned leaderboardIndex) {
    if (!m_leaderboardIndex || unsigned(*m_leaderboardIndex) != leaderboardIndex)
        return;
    auto best = bestScoreView();
    if (!best)
        return;
    // Capped while still unsigned: 4000000000 becomes 999 here, whereas converting it to int first
    // would give a negative number, shown as 0.
    best->setScore(cappedScore(int(std::min<unsigned>(score, kMaxShownScore))));
    // Undoes the grey that an earlier failure may have left behind.
    best->setScoreColor(ui::Color::black());
}

void RoomScoreViewController::plusLeaderboardFailedToRetrieveTopScoreForLeaderboardIndex(
    unsigned leaderboardIndex) {
    if (!m_leaderboardIndex || unsigned(*m_leaderboardIndex) != leaderboardIndex)
        return;
    // A dash from an earlier failure counts as a score as well, so a second failure changes
    // nothing.
    auto best = bestScoreView();
    // A failure never takes back a best score already shown.
    if (!best || best->score())
        return;
    best->setScore("-");
    best->setScoreColor(ui::Color::darkGray());
}

void RoomScoreViewController::leaderboardButtonClicked() {
    if (!m_leaderboardIndex)
        return;
    // Asked again at each click, since the connection may have changed since the view was built.
    if (screenConnectivity() == 0) {
        showConnectionAlert("You must connect to a Wi-Fi or cellular network to view the leaderboard.");
        return;
    }
    m_leaderboards->showChromeForLeaderboardWithIndex(unsigned(*m_leaderboardIndex));
}

void RoomScoreViewController::facebookButtonClicked() {
    // Reported before the post is tried, so the click counts even when posting turns out to be
    // unavailable.
    sendPostClicked(PostService::Facebook, kClassName, *this);
    const RoomPostFacts room{
        m_levelData->localizedRoomName(m_roomNumber), m_levelData->scoreForRoom(m_roomNumber),
        m_levelData->roomIsComplete(m_roomNumber), m_levelData->numberOfLevelsBeatenInRoom(m_roomNumber)};
    publishFeedStory(
        facebookStory(roomFacebookCaption(room), platform::localized("SM Facebook Stream Image")));
}

void RoomScoreViewController::twitterButtonClicked() {
    sendPostClicked(PostService::Twitter, kClassName, *this);
    // The facts are read at the click, not when the view was built. The score goes in uncapped,
    // unlike the one on the panel.
    const RoomPostFacts room{
        m_levelData->localizedRoomName(m_roomNumber), m_levelData->scoreForRoom(m_roomNumber),
        m_levelData->roomIsComplete(m_roomNumber), m_levelData->numberOfLevelsBeatenInRoom(m_roomNumber)};
    publishTweet(roomTweet(room));
}
