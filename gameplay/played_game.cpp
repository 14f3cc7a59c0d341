#include "gameplay/played_game.h"

#include "gameplay/game.h"

namespace zd2 {

namespace {

const Color<float> kWhite(1.0f, 1.0f, 1.0f, 1.0f);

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
        m_game.stopSimulationEvent.publish();
        m_game.loadLevelFromPathEvent.publish(path.c_str());
        m_game.m_best_score = bestScore;
    }
    void startLevel() override { m_game.startLevelEvent.publish(); }
    void restartLevel(const std::string& path) override {
        m_game.stopSimulationEvent.publish();
        m_game.clearLevelEvent.publish();
        m_game.loadLevelFromPathEvent.publish(path.c_str());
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

} // namespace zd2
