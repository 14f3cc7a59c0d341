// The level states of the game object: intro, play, completion and outro, the per-frame update and
// the physics entry point.

#include "core/lua/limits.h"
#include "core/random.h"
#include "core/strings.h"
#include "gameplay/game.h"
#include "gameplay/game_world.h"
#include "gameplay/hud.h"
#include "gameplay/level_budget.h"
#include "gameplay/script_pass.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/particle_manager.h"
#include "services/random_sound.h"
#include "services/render_manager.h"
#include "media/image/image.h"
#include "media/opengl/texture.h"
#include "media/opengl/texture_mgr.h"
#include "media/sound/sound_mgr.h"
#include "media/sound/sound_source.h"

#include <algorithm>
#include <cmath>

namespace zd2 {

namespace {

// These are the states in which the world moves. update uses this for the force and collision
// passes and performPhysics uses it for the step, so contacts are made and consumed under the same
// rule. IDLE and LEVEL_INTRO are left out.
bool isPlayingState(unsigned state) {
    return state == Game::PLAYING || state == Game::LEVEL_COMPLETE || state == Game::LEVEL_OUTRO;
}

// The volume can only be set on a source that has been started, so a null answer leaves nothing to
// adjust.
void playWithVolume(const char* pattern, float volume) {
    if (sound::SoundSource* source = playSoundWithProbability("snd", pattern, 1.0f)) {
        source->setVolume(volume);
    }
}

/// Renders the number into the texture with the HUD font.
void loadHudNumber(opengl::Texture* texture, const std::string& text) {
    if (texture == nullptr) {
        return;
    }
    loadTextOrNothing(text, g_hud_font);
    texture->load(g_text_loader, true, Vector2<int>(0, 0));
}

} // namespace

// A best score of 0 stands for "none yet", the same meaning targetHit gives it, so it shows as
// "-". The fired count shows 0 as "0". Values above 999 are capped: 1000 shows as "999".
std::string Game::hudNumberText(int value, bool best) {
    if (best && value == 0) {
        return "-";
    }
    return str::format("%i", std::min(value, 999));
}

// Only the intro begins here. update then drives LEVEL_INTRO frame by frame and calls
// startSimulation once the intro timer has run out.
void Game::startLevel() {
    m_reset_recommended = false;
    m_ragdolls_fired = 0;
    startLevelBeginTranstion();
}

void Game::startSimulation() {
    if (m_last_background_texture != nullptr) {
        opengl::TextureMgr::releaseTexture(m_last_background_texture);
        // Cleared so that a later start or restart does not release the same texture twice.
        m_last_background_texture = nullptr;
        opengl::TextureMgr::collectGarbage();
    }
    m_reset_recommended = false;
    m_state = PLAYING;
    // updatePlaying takes one off per frame, so the count goes 2, 1, 0 over the first two playing
    // frames.
    m_ignore_touch_frames = 2;
    // The physics world has to exist before the objects are attached to it; stopSimulation undoes
    // the two steps in the opposite order.
    game_world::startPhysicsSimulation();
    game_world::attachObjectsToPhysics();
    if (Object* cannon = game_world::activeCannon()) {
        setCameraPosition(game_world::cannonCameraPosition(cannon));
        setCameraScale(game_world::cannonCameraZoom(cannon));
    }
    m_ragdolls_fired = 0;
}

// Everything that points into the level or the physics world is let go here: the fly-in list with
// its raw geom pointers, the transition well, and the pending cannon and ragdoll. Objects are
// detached before the world is killed, because they must not stay attached to a world that is
// gone.
void Game::stopSimulation() {
    ParticleManager::reset();
    m_trans_anims.clear();
    if (m_transition_well != nullptr) {
        game_world::releaseObject(m_transition_well);
        m_transition_well = nullptr;
    }
    game_world::detachObjectsFromPhysics();
    game_world::killPhysicsSimulation();
    m_pending_cannon = nullptr;
    m_pending_ragdoll = nullptr;
    m_state = IDLE;
    m_crosshair_active = false;
    m_reset_recommended = false;
    m_new_best = false;
    m_startup_crosshair_pending = false;
    m_best_animation_timer = 0.0f;
}

// The order matters: the camera follows the cannon that was active when the frame began, and only
// then is a pending cannon made active. The new cannon's camera move therefore starts on the next
// frame, and this frame's aiming still goes to the old one.
void Game::updatePlaying(double d) {
    if (m_ignore_touch_frames != 0) {
        --m_ignore_touch_frames;
    }
    if (m_reset_recommended) {
        // The phase runs downwards from 0 and fmod keeps the sign, so it stays above -1.5 and at
        // most 0. For example, -1.49 less 0.02 gives -1.51, which wraps to -0.01.
        m_reset_pulse_phase = std::fmod(m_reset_pulse_phase - d, 1.5);
    }

    Object* cannon = game_world::activeCannon();
    if (cannon != nullptr && game_world::cannonIsLive(cannon)) {
        const Vector2<float> target = game_world::cannonCameraPosition(cannon);
        const float zoom = game_world::cannonCameraZoom(cannon);
        if (m_camera_move_timer > 0.0) {
            m_camera_move_timer = std::max(m_camera_move_timer - d, 0.0);
            // The factor 4 is one over the 0.25 second move set below, so both must change
            // together. A timer of 0.25 gives k = 0, 0.125 gives 0.5 and 0 gives 1, which is
            // exactly the target.
            const double k = 1.0 - 4.0 * m_camera_move_timer;
            setCameraPosition(
                Vector2<float>(static_cast<float>(m_camera_move_from_position.x +
                                                  (target.x - m_camera_move_from_position.x) * k),
                               static_cast<float>(m_camera_move_from_position.y +
                                                  (target.y - m_camera_move_from_position.y) * k)));
            setCameraScale(
                static_cast<float>(m_camera_move_from_scale + (zoom - m_camera_move_from_scale) * k));
        } else {
            setCameraPosition(target);
            setCameraScale(zoom);
        }
    }

    // The move starts from wherever the camera is now, so a second hand-over during a move
    // continues without a jump. Both pending pointers are cleared at the end so that the hand-over
    // happens once.
    if (m_pending_cannon != nullptr) {
        m_camera_move_timer = 0.25;
        m_camera_move_from_position = getCameraPosition();
        m_camera_move_from_scale = getCameraScale();
        game_world::setActiveCannon(m_pending_cannon);
        game_world::ragdollStartAbsorbAnimation(m_pending_ragdoll,
                                                game_world::bodyPosition(m_pending_cannon));
        playWithVolume("steam_short*", 0.05f);
        playWithVolume("suck_in_cannon*", 1.0f);
        m_pending_cannon = nullptr;
        m_pending_ragdoll = nullptr;
    }

    if (cannon != nullptr && m_crosshair_active) {
        game_world::cannonAim(cannon, calcGameCoord(m_crosshair_position));
    }

    bool noActiveCannon = false;
    {
        ScriptPass pass;
        noActiveCannon = game_world::updateObjects(d, true);
    }
    // The state is tested again because it may have left PLAYING during the object update, and a
    // completed level needs no reset hint. The flag also keeps the pulse phase from being
    // restarted every frame.
    if (noActiveCannon && m_state == PLAYING && !m_reset_recommended) {
        m_reset_recommended = true;
        m_reset_pulse_phase = 0.0;
    }
}

// A timer at zero is idle and a positive one is running. The two flash timers just stop at zero,
// while the best-score animation timer fires the firework and a cheer once, on the frame where it
// crosses zero.
void Game::updateTimers(double d) {
    if (m_score_flash_timer > 0.0f) {
        m_score_flash_timer = std::max(0.0f, static_cast<float>(m_score_flash_timer - d));
    }
    if (m_best_flash_timer > 0.0f) {
        m_best_flash_timer = std::max(0.0f, static_cast<float>(m_best_flash_timer - d));
    }
    if (m_best_animation_timer > 0.0f) {
        m_best_animation_timer = static_cast<float>(m_best_animation_timer - d);
        if (m_best_animation_timer <= 0.0f) {
            if (m_firework_texture != nullptr) {
                // The timer usually passes zero by part of a frame. That overshoot becomes the
                // animation's starting time: 0.010 less 0.016 leaves -0.006, so the firework
                // starts 0.006 seconds in.
                m_firework_texture->m_time = std::fabs(m_best_animation_timer);
                m_firework_texture->m_frame_speed = (g_level_outro_duration - g_best_animation_start) *
                                                    static_cast<float>(m_firework_texture->m_frame_count);
            }
            // The three cheers take turns, starting from a random one.
            static int cheer = rnd::randomi(0, 2);
            // The index moves on before it is used, so a random start of 2 wraps to 0 and plays
            // "ragdolls_cheer_10*" first, then 11, then 12.
            cheer = (cheer + 1) % 3;
            const std::string pattern = str::format("ragdolls_cheer_%i*", cheer + 10);
            playWithVolume(pattern.c_str(), 1.0f);
            m_best_animation_timer = 0.0f;
        }
    }
}

// Text is rendered into a texture only when the number differs from the one last shown, so
// unchanged frames cost two comparisons.
void Game::updateHudNumbers() {
    if (m_ragdolls_fired != m_shown_ragdolls_fired) {
        loadHudNumber(m_score_text_texture, hudNumberText(m_ragdolls_fired, false));
        m_shown_ragdolls_fired = m_ragdolls_fired;
    }
    if (m_best_score != m_shown_best_score) {
        loadHudNumber(m_best_text_texture, hudNumberText(m_best_score, true));
        m_shown_best_score = m_best_score;
    }
}

// One frame runs in a fixed order: the budget check of the last frame, shared services, the step
// for the current state, timers and HUD, render preparation, then forces and collisions. The world
// itself is stepped by performPhysics, with the contacts made here. A null dt skips the whole
// frame.
void Game::update(const double* dt) {
    if (dt == nullptr) {
        return;
    }
    const double d = *dt;
    // The last frame was drawn, presented and its world stepped: a level whose frame took too long ends
    // before it takes another.
    const LevelBudget::Overrun lastFrame = LevelBudget::beginFrame();
    if (lastFrame != LevelBudget::Overrun::None) {
        endLevelPastItsLimits(LevelBudget::message(lastFrame));
    }
    if (game_world::physicsWorldExists()) {
        opengl::TextureMgr::update(d, false);
        ParticleManager::update(d);
    }
    sound::SoundMgr::update(d);
    const Vector2<float> camera = getCameraPosition();
    // The factor is 1/320, so 640 pixels become 2 sound units. The listener's height follows the
    // zoom: a scale of 1 puts it at 240/320 = 0.75.
    sound::SoundMgr::setListenerPosition(
        Vector3<float>(camera.x * 0.003125f, camera.y * 0.003125f, getCameraScale() * 240.0f * 0.003125f));

    bool removed = false;
    switch (m_state) {
    case IDLE: {
        ScriptPass pass;
        game_world::updateObjects(d, false);
        break;
    }
    case LEVEL_INTRO: {
        if (updateLevelBeginTransition(d)) {
            startSimulation();
        }
        ScriptPass pass;
        game_world::updateObjects(d, false);
        break;
    }
    case PLAYING:
        updatePlaying(d);
        break;
    case LEVEL_COMPLETE:
        // This state lasts a single update. The objects are detached from the world before the
        // outro starts, so a transition well created by startLevelEndTranstion is not caught by
        // that detachment.
        levelCompleteEvent.publish();
        {
            ScriptPass pass;
            game_world::updateObjects(d, true);
        }
        game_world::detachObjectsFromWorld();
        startLevelEndTranstion();
        m_outro_elapsed = 0.0;
        m_state = LEVEL_OUTRO;
        break;
    case LEVEL_OUTRO: {
        {
            ScriptPass pass;
            game_world::updateObjects(d, true);
        }
        m_outro_elapsed += d;
        const bool over = updateLevelEndTransition(d);
        // A finished level must leave even when its outro cannot end by its own rule (a body immune to
        // forces under zero gravity, an endless kill radius).
        const bool timedOut = !over && m_outro_elapsed >= g_level_outro_timeout;
        if (over || timedOut) {
            // The simulation stops before the level is announced as removed. On a timeout the
            // game's own pointers are dropped first, since clearObjects deletes what they point
            // to.
            stopSimulationEvent.publish();
            if (timedOut) {
                dropLevelPointers();
                game_world::clearObjects();
            }
            levelRemovedEvent.publish();
            removed = true;
        }
        break;
    }
    default:
        break;
    }

    updateTimers(d);
    updateHudNumbers();
    prepareRender(removed);

    bool withinCollisionBudget = true;
    // The state is read afresh after the switch, so the frame that ends the intro already gets its
    // first collision pass.
    if (isPlayingState(m_state)) {
        game_world::advanceSimulationClock();
        game_world::applyGravityWellsAndBombs();
        // Bodies that scripts or forces sent out of the range the simulation can handle go before the
        // collision pass hashes them (the transition well too, should the camera it started at be bad:
        // the game lets go of it before the next update deletes it).
        if (game_world::guardBodies() > 0 && game_world::releasePending(m_transition_well)) {
            m_transition_well = nullptr;
        }
        ScriptPass pass;
        withinCollisionBudget = game_world::performCollisionStep();
    }

    // Once every pass of the frame is over: a level whose script, heap of bodies or drawing went past its
    // limits, or that took too long or too much memory whichever way, ends here, before the world steps
    // with the contacts made.
    const LevelBudget::Overrun overrun = LevelBudget::endUpdate();
    // Only one reason is reported, the first that applies, with the general time and memory
    // overrun last so that a more specific message wins.
    if (!withinCollisionBudget) {
        endLevelPastItsLimits(game_world::collisionBudgetMessage());
    } else if (g_render_mgr.pastScreensBound()) {
        endLevelPastItsLimits(g_render_mgr.screensBoundMessage()); // its frame then goes undrawn
    } else if (lbl::CurrentFault() != lbl::ScriptFault::None) {
        endLevelPastItsLimits(lbl::FaultMessage(lbl::CurrentFault()));
    } else if (overrun != LevelBudget::Overrun::None) {
        endLevelPastItsLimits(LevelBudget::message(overrun));
    }
}

void Game::performPhysics() {
    if (isPlayingState(m_state)) {
        game_world::performSimulationStep();
    }
}

// Only the first hit counts, since it moves the state out of PLAYING. Fewer ragdolls is better:
// with a best of 5, finishing with 3 stores 3 and starts the new-best animation, while 5 or more
// changes nothing. A first completion stores its count and flashes, but is not celebrated as a new
// best.
void Game::targetHit() {
    if (m_state != PLAYING) {
        return;
    }
    m_state = LEVEL_COMPLETE;
    if (m_best_score == 0) {
        m_best_score = m_ragdolls_fired;
        m_best_flash_timer = 1.0f / 6.0f;
    } else if (m_best_score > m_ragdolls_fired) {
        m_new_best = true;
        m_best_animation_timer = g_best_animation_start;
        m_best_score = m_ragdolls_fired;
        m_best_flash_timer = 1.0f / 6.0f;
    }
    playSoundWithProbability("snd", "complete_level*", 1.0f);
}

} // namespace zd2
