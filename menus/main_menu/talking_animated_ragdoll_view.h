#pragma once
// The main menu's ragdoll: waves, speaks now and then, and flinches and complains when poked.

#include "menus/catalogue/level_data_source.h"
#include "menus/main_menu/animated_ragdoll_view.h"
#include "menus/progression/game_transition_view_controller.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class NavigationController;
class ViewController;
} // namespace platform::ui
namespace sound {
class SoundBuffer;
class SoundSource;
} // namespace sound
class Awards;

/// Every second wave speaks a one-liner; a poke plays a short flinch, a line (a one-liner for the first
/// five pokes the player ever made, then mostly a complaint), counts the poke in the player data and may unlock
/// the "Stop Poking Me" award (network number 31), whose award screen is then pushed at once over a
/// picture of the menu. At most one line plays at a time; taps during a wave or a flinch are dropped.
/// Main thread only.
class TalkingAnimatedRagdollView : public AnimatedRagdollView, public GameTransitionViewControllerDelegate {
public:
    /// The award earned by poking: found by its network number, never by its translated name.
    static constexpr unsigned kPokeAwardIndex = 31;
    /// The player's first pokes ever (by the stored count) draw from the one-liners only.
    static constexpr int kOneLinerPokes = 5;
    static constexpr double kPokeDuration = 0.5; ///< seconds
    static constexpr std::array<int, 6> kPokeSequence{0, 1, 2, 11, 12, 13};
    static constexpr float kVoiceVolume = 0.7f;

    /// The award screen goes onto the navigation stack of `screen` (the screen showing the ragdoll, not
    /// owned), asked when the award is earned; `levelData` is lent to the award check.
    TalkingAnimatedRagdollView(const platform::ui::Rect& frame, std::weak_ptr<platform::ui::ViewController> screen,
                               LevelDataSource::Ptr levelData);
    /// Releases the held voice line.
    ~TalkingAnimatedRagdollView() override;

    /// Flinches, speaks, counts, checks the award and reports the poke; nothing during a sequence.
    void poke();
    /// Plays a line of `pool` unless the network's overlay is open, the modifier is above 0, the view is
    /// not in a window or a line is still playing (a line is drawn from `pool` in that last case too).
    void playSoundWithCountModifier(int modifier, const std::vector<std::string>& pool);

    const std::vector<std::string>& soundFiles() const { return m_soundFiles; }
    const std::vector<std::string>& pokeSpecificSoundFiles() const { return m_pokeSpecificSoundFiles; }
    int waveCount() const { return m_waveCount; }
    /// The source of the line now or last playing (owned by this view); null when none.
    sound::SoundSource* soundSource() const { return m_soundSource; }
    /// The awards the poke unlocks (default: the shared ones; tests give their own, not owned).
    void setAwards(Awards* awards) { m_awards = awards; }

    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
    void transitionViewControllerFinished(GameTransitionViewControllerTarget& screen,
                                          GameTransitionResult next) override;

protected:
    void didWave() override;

private:
    void releaseVoice();
    void showAward(unsigned position);
    /// The navigation stack of the screen showing the ragdoll; null when it has none (or is gone).
    platform::ui::NavigationController* navigationController() const;

    std::weak_ptr<platform::ui::ViewController> m_screen; ///< its navigation stack takes the award screen
    LevelDataSource::Ptr m_levelData;
    Awards* m_awards = nullptr;                      ///< not owned; null: the shared awards
    int m_waveCount = 0;
    sound::SoundSource* m_soundSource = nullptr;     ///< held until the next line or the view's end
    sound::SoundBuffer* m_soundBuffer = nullptr;     ///< its buffer, held likewise
    std::vector<std::string> m_soundFiles;           ///< one-liners: full paths
    std::vector<std::string> m_pokeSpecificSoundFiles; ///< complaints twice each, then the one-liners
    std::vector<platform::ui::Image::Ptr> m_pokeFrames;
};
