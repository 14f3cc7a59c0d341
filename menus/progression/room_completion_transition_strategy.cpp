/*
 * Works out what follows a level by comparing progress after it with the state recorded when it
 * started. The start call must come before the win is stored; otherwise the room or game already
 * looks complete and its first-time screen is lost. A win can produce a linked run of screens that
 * ends in the next level, while a skip can add the awards screen alone.
 */
#include "menus/progression/room_completion_transition_strategy.h"

#include "menus/catalogue/level_data_source.h"
#include "menus/progression/awards.h"
#include "menus/progression/game_transition_view_controller.h"
#include "platform/log.h"

evt::Event<void> g_gameCompleteEvent("gameCompleted",
                                     "Fired when the game is beaten for the first time for the "
                                     "current user");

RoomCompletionTransitionStrategy::RoomCompletionTransitionStrategy(std::shared_ptr<LevelDataSource> levelData)
    : RoomCompletionTransitionStrategy(std::move(levelData), Awards::sharedAwards(),
                                       ScreenRoutes::current()) {}

RoomCompletionTransitionStrategy::RoomCompletionTransitionStrategy(std::shared_ptr<LevelDataSource> levelData,
                                                                   PlusAwards& awards, ScreenRoutes routes)
    : SimpleRoomTraversalTransitionStrategy(std::move(levelData)),
      m_awardsCheckpoint(std::make_unique<PlusAwardsCheckpoint>(awards)), m_routes(std::move(routes)) {}

RoomCompletionTransitionStrategy::~RoomCompletionTransitionStrategy() = default;

void RoomCompletionTransitionStrategy::started(const LevelIndexPath& level) {
    m_roomWasAlreadyComplete = m_levelData->roomIsComplete(level.room);
    m_gameWasAlreadyComplete = m_levelData->gameIsComplete();
    m_awardsCheckpoint->checkpoint();
}

GameTransitionResult RoomCompletionTransitionStrategy::completedLevel(const LevelIndexPath& level) {
    const bool roomComplete = m_levelData->roomIsComplete(level.room);
    const bool gameComplete = m_levelData->gameIsComplete();
    const OptionalLevelIndexPath next = nextLevelByTraversal(level);
    const bool lastLevel = m_levelData->isLastLevel(level.level, level.room);
    const std::vector<unsigned> newAwards = m_awardsCheckpoint->awardsSinceCheckpoint();

    // The flag still holds its value from the start of the level, so the event fires when this win
    // completed the game and not on later replays.
    if (gameComplete && !m_gameWasAlreadyComplete)
        g_gameCompleteEvent.publish();

    std::vector<ScreenRoutes::ChainScreen> chain;
    chain.reserve(3);
    if (!newAwards.empty())
        chain.push_back(newAwardsIntersitital(newAwards));
    // Leaving the room: the next level is elsewhere, or there is none (never "room 0").
    const bool leavingRoom = !next || next->room != level.room;
    // The summary has two triggers: the room has just become complete, or the player leaves a
    // complete room. If a win in the middle of room 2 completes it and the next level is also in
    // room 2, the summary appears at once; replaying that level later does not show it.
    if (roomComplete && (leavingRoom || !m_roomWasAlreadyComplete))
        chain.push_back(roomSummaryInterstitialForLevel(level));
    // On the first completion any level can trigger this screen; in a game that was already
    // complete it takes the last level.
    if ((gameComplete && !m_gameWasAlreadyComplete) || (m_gameWasAlreadyComplete && lastLevel))
        chain.push_back(createGameOverViewController());
    // A maker can give null, and the linking below dereferences each entry.
    std::erase(chain, nullptr);

    if (chain.empty())
        return next;
    // With all three screens, awards leads to score and score to game over. A screen owns its
    // next, so returning the first keeps the others alive after the vector is gone.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        chain[i]->setNext(chain[i + 1]);
    chain.back()->setNext(next);
    return chain.front();
}

GameTransitionResult RoomCompletionTransitionStrategy::skippingLevel(const LevelIndexPath& level) {
    const OptionalLevelIndexPath next = nextLevelByTraversal(level);
    const std::vector<unsigned> newAwards = m_awardsCheckpoint->awardsSinceCheckpoint();
    if (!newAwards.empty())
        if (ScreenRoutes::ChainScreen screen = newAwardsIntersitital(newAwards)) {
            // Needs a screen in hand; if none could be made, the skip falls through to the plain
            // next level.
            screen->setNext(next);
            return screen;
        }
    return next;
}

GameTransitionResult RoomCompletionTransitionStrategy::nextLevelFrom(const LevelIndexPath& level) {
    return nextLevelByTraversal(level);
}

namespace {
// Answering null for an uninstalled maker drops that one screen, so the player still reaches
// whatever comes after it.
template <class Maker, class... Args>
ScreenRoutes::ChainScreen make(const Maker& maker, const char* what, Args&&... args) {
    if (!maker) {
        platform::log(platform::LogLevel::Warning, "Transition: no %s screen is installed", what);
        return nullptr;
    }
    return maker(std::forward<Args>(args)...);
}
} // namespace

ScreenRoutes::ChainScreen
RoomCompletionTransitionStrategy::newAwardsIntersitital(const std::vector<unsigned>& awards) const {
    return make(m_routes.newAwards, "new-awards", awards);
}

ScreenRoutes::ChainScreen
RoomCompletionTransitionStrategy::roomSummaryInterstitialForLevel(const LevelIndexPath& level) const {
    // Tested before the maker is consulted, so a room without a leaderboard is left out with no
    // warning in the log.
    if (!m_levelData->roomHasLeaderboard(level.room))
        return nullptr;
    return make(m_routes.roomScore, "room-score", m_levelData, level.room);
}

ScreenRoutes::ChainScreen RoomCompletionTransitionStrategy::createGameOverViewController() const {
    return make(m_routes.gameOver, "game-over");
}
