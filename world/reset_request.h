#pragma once
// How the level objects tell the game that the level can no longer be won as it stands (a required
// body or the active cannon is gone). The game installs its handler (zd2::Game::recommendReset) at
// start-up; without one the request goes nowhere.

namespace zd2 {

using ResetRecommender = void (*)();

/// Installs the handler; null removes it.
void setResetRecommender(ResetRecommender recommender);
/// Calls the handler, if any.
void recommendReset();

} // namespace zd2
