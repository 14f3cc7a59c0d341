/*
 * Adapts the game object to the interface the screens use, by forwarding reads to it and turning
 * level operations into publications of its own events. The backdrop operations call its setters
 * directly, and the best score is a plain field write. The adapter keeps no state beyond a
 * reference to the game; the optional level seed lives beside it and is applied ahead of the
 * events of each load or restart.
 */
#include "gameplay/played_game.h"

#include "core/random.h"
#include "gameplay/game.h"

namespace zd2 {

namespace {

const Color<float> kWhite(1.0f, 1.0f, 1.0f, 1.0f);

std::optional<unsigned> g_level_seed;

/// Before the load's events, as the runner and the level tests seed.
void seedForLevel() {
    // With no seed set the random source is left as it stands, so successive loads continue one
    // sequence; seed 0 still counts as set.
    if (g_level_seed)
        rnd::seed(*g_level_seed);
}

/// The game object behind the screens' interface.
class RunningGame : public PlayedGame {
public:
    explicit RunningGame(Game& game) : m_game(game) {}

    std::string levelName() const override { return m_game.m_level_name; }
    bool levelLoadFailed() const override { return m_game.levelLoadFailed(); }
    int ragdollsFired() const override { return m_game.m_ragdolls_fired; }
    const image::Image& titleImage(const char* text) const override { return m_game.getTitleImage(text); }
    const image::Image& titleImageWithPrefix(const char* prefix) const override {
        return m_game.getTitleImageWithPrefix(prefix);
    }

    void loadLevel(const std::string& path, int bestScore) override {
        seedForLevel();
        m_game.stopSimulationEvent.publish();
        m_game.loadLevelFromPathEvent.publish(path.c_str());
        // Written even when the load failed.
        m_game.m_best_score = bestScore;
    }
    void startLevel() override { m_game.startLevelEvent.publish(); }
    // Leaves the best score as it was, since the level is the same one.
    void restartLevel(const std::string& path) override {
        seedForLevel();
        m_game.stopSimulationEvent.publish();
        m_game.clearLevelEvent.publish();
        m_game.loadLevelFromPathEvent.publish(path.c_str());
        // After a failed load the simulation stays stopped.
        if (!m_game.levelLoadFailed())
            m_game.startSimulationEvent.publish();
    }
    void clearLevel() override { m_game.clearLevelEvent.publish(); }

    void forgetLastBackdrop() override { m_game.setLastBackground("", kWhite); }
    void showBlankBackdrop() override {
        m_game.setHideHud();
        m_game.setLastBackground("", kWhite);
        m_game.setBackground("");
        m_game.setBackgroundColor(kWhite);
    }
    void showCreditsBackdrop() override {
        // Unlike the blank backdrop, this leaves the HUD's visibility alone and only zeroes the
        // score.
        m_game.m_best_score = 0;
        m_game.setLastBackground("", kWhite);
        m_game.setBackground("builtin.black");
        m_game.setBackgroundColor(kWhite);
    }

    const evt::Event<void>& menuButtonEvent() const override { return m_game.onMenuButtonEvent; }
    const evt::Event<void>& resetButtonEvent() const override { return m_game.onResetButtonEvent; }
    const evt::Event<void>& levelCompleteEvent() const override { return m_game.levelCompleteEvent; }
    const evt::Event<void>& levelRemovedEvent() const override { return m_game.levelRemovedEvent; }
    const evt::Event<void>& levelFailedEvent() const override { return m_game.levelFailedEvent; }

private:
    Game& m_game;
};

} // namespace

PlayedGame& playedGame() {
    static RunningGame game(g_game);
    return game;
}

void setLevelSeed(std::optional<unsigned> seed) {
    // Takes effect at the next load or restart; the level in play is not reseeded.
    g_level_seed = seed;
}

} // namespace zd2
