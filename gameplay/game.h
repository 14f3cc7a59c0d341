#pragma once
// The running game: one object, `zd2::g_game`, built before main. It owns the 29 game events through
// which the shell, the menus and the level objects drive it, loads a level by running its Lua chunk,
// plays it through the states IDLE, LEVEL_INTRO, PLAYING, LEVEL_COMPLETE and LEVEL_OUTRO, counts the
// ragdolls fired as the score (fewer is better) and keeps the best score shown on the HUD. Main thread
// only, except performPhysics, which the frame driver runs on its physics thread between two updates.

#include "core/color.h"
#include "core/event.h"
#include "core/vector2.h"
#include "gameplay/touch.h"
#include "world/hit_events.h"

#include <string>
#include <vector>

namespace image {
class Image;
}
namespace opengl {
class Texture;
}

namespace zd2 {

/// Level override bits, 0 after every clearLevel.
enum Override {
    OVERRIDE_LASER_SIGHT = 1,   ///< laser sight shown whatever the option
    OVERRIDE_HIDE_HUD = 2,      ///< HUD hidden except the menu button
    OVERRIDE_DISABLE_INPUT = 4, ///< touches never take the crosshair
    OVERRIDE_DISABLE_TITLE = 8, ///< no level title during the intro
};
/// Bit set of `Override` values.
extern int g_overrides;
/// The laser-sight option as last published on "options_lasersight".
extern bool g_laser_sight_enabled;
/// The crosshair position that means "none", screen pixels.
extern const Vector2<float> g_crosshair_offscreen;
/// Seconds into the outro at which a new best score's firework starts (half the outro).
extern const float g_best_animation_start;
/// Seconds an outro may last at most: one that cannot end by its own rule ends anyway.
inline constexpr float g_level_outro_timeout = 10.0f;

/// "options_lasersight" subscriber: copies the flag into g_laser_sight_enabled.
void onLaserSightChanged(void* user, const bool& on);

class Game {
public:
    enum State { IDLE = 0, LEVEL_INTRO = 1, PLAYING = 2, LEVEL_COMPLETE = 3, LEVEL_OUTRO = 4 };
    /// "IDLE", "LEVEL_INTRO", "PLAYING", "LEVEL_COMPLETE", "LEVEL_OUTRO"; "?" for anything else.
    static const char* stateName(int state);

    enum LevelTransition { RETRO = 0, IMPLOSION = 1, EXPLOSION = 2, NUM_TRANSITIONS = 3 };
    /// "Game.RETRO", "Game.IMPLOSION", "Game.EXPLOSION"; "Game.UNKNOWN" outside them.
    static const char* levelTransitionName(int transition);

    /// The payload of "cannonSwitch", declared by the collision pass that publishes it.
    using CannonInfo = zd2::CannonInfo;

    /// One geom's fly-in during the intro.
    struct TransAnim {
        Vector2<float> from; ///< game pixels, outside the screen
        Vector2<float> to;   ///< the geom's own position
        Object* geom = nullptr;
        float time_left = 0.0f; ///< seconds
        float duration = 0.0f;  ///< seconds
    };

    /// Declares the 29 events and subscribes only "initialize".
    Game();
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Life cycle and level loading.
    /// "initialize": hooks, handlers, search paths, options, textures, sounds, Lua and ODE.
    void initialize();
    /// The first step of initialize, and the one place where the game hooks itself into the layers
    /// below: the level-object kinds and their Lua set-ups, the reset recommender, the collision-sound
    /// gate and the smoke's cannon position. Calling it again changes nothing.
    void installHooks();
    /// The second step of initialize: the game's handlers on its events, in their fixed order.
    void subscribeHandlers();
    void shutdown();
    void clearLevel();
    /// Stops play and clears the level, then puts the score, the best score, the HUD's timers and the
    /// buttons back as a new game has them: for a process that starts over (tests, a new player).
    void reset();
    void loadLevel(const char* name);
    void loadLevelFromAbsolutePath(const char* path);
    void loadLevelFromMemory(const InMemoryLevel* level);
    const char* getLevelName() const;
    /// Whether the last load by name, path or memory failed (a missing, unreadable or oversized file, a
    /// chunk that did not compile or run, or went past the script limits), or the level's script went
    /// past the limits later while it played (levelFailed); the level left is then empty or the one
    /// before a missing file.
    bool levelLoadFailed() const { return m_level_load_failed; }

    // Level states.
    void startLevel();
    void startSimulation();
    void stopSimulation();
    /// The per-frame step; *dt is the fixed step whatever time really passed.
    void update(const double* dt);
    /// One physics step in the playing states (the physics thread's work).
    void performPhysics();
    void render();
    void targetHit();
    State getState() const { return static_cast<State>(m_state); }
    /// The text a HUD number shows: the value capped at 999; a best score of 0 (none) shows "-".
    static std::string hudNumberText(int value, bool best);

    void setScreenSize(const Vector2<float>* size);
    void cameraZoomIn();
    void cameraZoomOut();

    // Input, crosshair and firing.
    void onTouchDown(const Touch* touch);
    void onTouchMove(const Touch* touch);
    void onTouchUp(const Touch* touch);
    /// A touch that ends without being released (another finger took over, the view left the window):
    /// what it held is let go, nothing fires and no button answers.
    void onTouchCancel(const Touch* touch);
    bool pickMenuButton(Vector2<float> point) const;
    bool pickResetButton(Vector2<float> point) const;
    void setCrosshairPosition(Vector2<float> game);
    Vector2<float> getCrosshairPosition() const;
    bool getCrosshairActive() const;
    void setStartupCrosshairPosition(Vector2<float> game);
    void resetCrosshair();
    void cannonSwitch(const CannonInfo* info);
    void recommendReset();
    int getTotalRagdolls();

    // Intro and outro.
    void startLevelBeginTranstion();
    bool updateLevelBeginTransition(double dt);
    void startLevelEndTranstion();
    bool updateLevelEndTransition(double dt);
    /// The outro's cannon smoke goes where the active cannon goes; with its cannon gone, so is the smoke.
    void carrySmokeWithCannon();

    // Frame preparation, titles and backgrounds.
    void prepareRender(bool removed);
    const image::Image& getTitleImage(const char* text) const;
    const image::Image& getTitleImageWithPrefix(const char* prefix) const;
    void setBackground(const char* name);
    void setBackgroundColor(Color<float> color);
    void setLastBackground(const char* name, Color<float> color);
    const char* getBackgroundName() const;
    Color<float> getBackgroundColor() const;

    // Level properties for scripts; each setter publishes a "…Set" notice.
    void setupLua();
    void setLevelName(const char* name);
    bool getHudOnTop() const { return m_hud_on_top; }
    void setHudOnTop(bool on);
    bool getHudFlip() const { return m_hud_flip; }
    void setHudFlip(bool on);
    float getGravityAngle() const;
    float getGravityForce() const;
    void setGravity(float angle, float force);
    int getLevelTransition() const { return m_level_transition; }
    void setLevelTransition(int transition);
    void setLaserSightOverride();
    void setHideHud();
    void setDisableInput();
    void setDisableTitle();

    std::string m_level_name;
    std::string m_background_name;
    Color<float> m_background_color{1.0f, 1.0f, 1.0f, 1.0f};
    Color<float> m_last_background_color{1.0f, 1.0f, 1.0f, 1.0f};
    int m_level_transition = RETRO;
    float m_transition_timer = -1.0f;
    Object* m_transition_well = nullptr;
    /// The cannon the outro's smoke goes with and where it was at the last outro update (compared only:
    /// it may be gone).
    Object* m_smoke_cannon = nullptr;
    Vector2<float> m_smoke_cannon_position{0.0f, 0.0f};
    std::vector<TransAnim> m_trans_anims;
    Vector2<float> m_saved_camera_position{0.0f, 0.0f};
    float m_saved_camera_scale = 1.0f;
    opengl::Texture* m_background_texture = nullptr;
    opengl::Texture* m_last_background_texture = nullptr;
    opengl::Texture* m_crosshair_texture = nullptr;
    opengl::Texture* m_score_icon_texture = nullptr;
    opengl::Texture* m_score_text_texture = nullptr;
    opengl::Texture* m_best_icon_texture = nullptr;
    opengl::Texture* m_best_text_texture = nullptr;
    opengl::Texture* m_firework_texture = nullptr;
    opengl::Texture* m_menu_button_texture = nullptr;
    opengl::Texture* m_reset_button_texture = nullptr;
    opengl::Texture* m_hud_panel_texture = nullptr;
    opengl::Texture* m_title_texture = nullptr;
    opengl::Texture* m_laser_texture = nullptr;
    /// TextureMgr::generation() when the textures above were taken.
    unsigned m_texture_generation = 0;
    Vector2<float> m_crosshair_position{-10000.0f, -10000.0f};      ///< screen pixels
    Vector2<float> m_last_crosshair_position{-10000.0f, -10000.0f}; ///< screen pixels
    Vector2<float> m_startup_crosshair_position{0.0f, 0.0f};        ///< game pixels
    double m_touch_down_time = 0.0; ///< seconds of the timer; double so the hold rule survives long uptimes
    float m_score_flash_timer = 0.0f;
    float m_best_flash_timer = 0.0f;
    float m_best_animation_timer = 0.0f;
    int m_ignore_touch_frames = 0;
    // The collision-sound code reads m_state: collision sounds play only while PLAYING.
    unsigned m_state : 4;
    bool m_crosshair_active : 1;
    bool m_hud_on_top : 1;
    bool m_hud_flip : 1;
    bool m_reset_pressed : 1;
    bool m_reset_lit : 1;
    bool m_menu_pressed : 1;
    bool m_menu_lit : 1;
    bool m_reset_recommended : 1;
    bool m_new_best : 1;
    bool m_startup_crosshair_pending : 1;
    double m_reset_pulse_phase = 0.0;
    int m_ragdolls_fired = 0;
    int m_shown_ragdolls_fired = -1;
    int m_best_score = 0;
    int m_shown_best_score = -1;
    Object* m_pending_cannon = nullptr;
    Object* m_pending_ragdoll = nullptr;
    double m_camera_move_timer = 0.0;
    Vector2<float> m_camera_move_from_position{0.0f, 0.0f};
    float m_camera_move_from_scale = 1.0f;
    /// Seconds the running outro has lasted; it ends at g_level_outro_timeout whatever its rule says.
    double m_outro_elapsed = 0.0;
    /// Between "initialize" and "shutdown": a second "initialize" is ignored.
    bool m_initialized = false;
    /// Set by every level load: see levelLoadFailed.
    bool m_level_load_failed = false;

    evt::Event<void> initializeEvent{"initialize", "Signal to initialize the game."};
    evt::Event<double> updateEvent{"update", "Signal to update the game"};
    evt::Event<void> physicsEvent{"physics", "Signal to perform a physics step."};
    evt::Event<void> renderEvent{"render", "Signal to render a frame."};
    evt::Event<void> shutdownEvent{"shutdown", "Signal to shut down the game."};
    evt::Event<void> clearLevelEvent{"clearLevel", "Signal to clear the level."};
    evt::Event<void> resetCrosshairEvent{"resetCrosshair", "Signal to remove the crosshair."};
    evt::Event<char> loadLevelEvent{"loadLevel", "Signal to load a level."};
    evt::Event<char> loadLevelFromPathEvent{"loadLevelFromPath",
                                            "Signal to load a level from an absolute path"};
    evt::Event<char> onLevelMetadataEvent{"onLevelMetadata", "Occurs when level metadata has been parsed"};
    evt::Event<InMemoryLevel> loadLevelFromMemoryEvent{"loadLevelFromMemory",
                                                       "Signal to load a level from memory"};
    evt::Event<void> startLevelEvent{"startLevel",
                                     "Signal to start level intro sequence with currently loaded level"};
    evt::Event<void> startSimulationEvent{"startSimulation", "Signal to start the physics simulation."};
    evt::Event<void> stopSimulationEvent{"stopSimulation", "Signal to stop the physics simulation."};
    evt::Event<void> cameraZoomInEvent{"cameraZoomIn", "Signal to zoom the camera in."};
    evt::Event<void> cameraZoomOutEvent{"cameraZoomOut", "Signal to zoom the camera out."};
    evt::Event<Vector2<float>> setScreenSizeEvent{"setScreenSize", "Signal to set screen size."};
    evt::Event<Touch> onTouchDownEvent{"onTouchDown", "Occurs when the pointer goes down."};
    evt::Event<Touch> onTouchMovedEvent{"onTouchMoved", "Occurs when the pointer moves."};
    evt::Event<Touch> onTouchUpEvent{"onTouchUp", "Occurs when the pointer goes up."};
    evt::Event<Touch> onTouchCancelEvent{"onTouchCancel", "Occurs when the pointer is canceled."};
    evt::Event<CannonInfo> cannonSwitchEvent{kCannonSwitchEvent, "Occurs when a ragdoll hits a cannon."};
    evt::Event<void> targetHitEvent{kTargetHitEvent, "Occurs when a ragdoll hits a target."};
    evt::Event<void> levelCompleteEvent{"levelComplete",
                                        "Occurs when a level is competed (before ending animation)."};
    evt::Event<void> levelRemovedEvent{
        "levelRemoved", "Occurs after a level is completed and all of the objects have been removed."};
    evt::Event<void> levelFailedEvent{"levelFailed",
                                      "Occurs when a level's script went past its limits while the level "
                                      "played: the level has been stopped and cleared, as one not loaded."};
    evt::Event<void> onResetButtonEvent{"onResetButton", "Occurs when the Reset button is tapped."};
    evt::Event<void> onMenuButtonEvent{"onMenuButton", "Occurs when the Menu button is tapped."};
    evt::Event<void> ragdollFiredEvent{"ragdollFired", "Signal sent when a ragdoll is fired by the user"};
    evt::Event<int> retrieveRagdollCountEvent{"retrieveRagdollCount",
                                              "Used to request the total ragdoll count in the game"};

    /// One geom's fly-in toward to from outside the screen, away from the centre.
    static TransAnim makeFlyIn(Object* geom, Vector2<float> to, Vector2<float> centre, float scale);
    /// Queues the HUD row with the buttons' and the score side's alphas.
    void prepareHud(float buttons_alpha, float score_alpha);

    /// Gives back every texture the game holds (shutdown, and a second initialize before it takes them
    /// again). Textures of a texture registry shut down since are forgotten, not given back.
    void releaseTextures();

private:
    /// Gives the texture back while the registry that made it still runs, and forgets it.
    void releaseTexture(opengl::Texture*& texture);
    /// Clears the level and runs the level file at `path` (relative to the search paths or absolute);
    /// sets m_level_load_failed.
    void loadLevelFile(const char* path);
    /// Runs a level chunk as one script pass; false when it failed to compile or run.
    bool runLevelChunk(const char* data, size_t size, const char* chunkName, bool allowBinary);
    /// A script of the level, or its collision pass, went past its limits during a frame: stops and
    /// clears the level, marks it as not loaded and publishes levelFailed. `why` goes to the debug log.
    void endLevelPastItsLimits(const char* why);
    /// Forgets every pointer the game holds into the level's objects.
    void dropLevelPointers();
    /// The HUD number textures follow the score and the best score.
    void updateHudNumbers();
    void updatePlaying(double dt);
    void updateTimers(double dt);
    /// Vertical centre of the HUD row, screen pixels.
    float hudRowCentre() const;
};

/// The game.
extern Game g_game;

} // namespace zd2
