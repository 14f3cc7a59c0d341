// The level's intro and outro.

#include "core/random.h"
#include "gameplay/game.h"
#include "gameplay/game_world.h"
#include "gameplay/services/camera.h"
#include "gameplay/services/globals.h"

#include <algorithm>
#include <cmath>

namespace zd2 {

void Game::startLevelBeginTranstion() {
    Object* cannon = game_world::activeCannon();
    m_saved_camera_position = getCameraPosition();
    m_saved_camera_scale = getCameraScale();
    if (cannon != nullptr) {
        setCameraPosition(game_world::cannonCameraPosition(cannon));
        setCameraScale(game_world::cannonCameraZoom(cannon));
    }
    if (m_startup_crosshair_pending) {
        m_startup_crosshair_pending = false;
        setCrosshairPosition(m_startup_crosshair_position);
    }
    // GAP: the geoms' fly-ins, the fades of gravity regions and joints and the level title come with
    // the intro's drawing; the intro's timing does not depend on them.
    m_transition_timer = g_level_intro_duration;
    m_state = LEVEL_INTRO;
}

bool Game::updateLevelBeginTransition(double dt) {
    m_transition_timer = static_cast<float>(std::max(static_cast<double>(m_transition_timer) - dt, 0.0));
    return m_trans_anims.empty() && m_transition_timer == 0.0f;
}

void Game::startLevelEndTranstion() {
    switch (m_level_transition) {
    case RETRO: {
        const float force = getGravityForce();
        if (force < 1.0f) {
            if (force < 0.25f) {
                setGravity(rnd::randomf(0.0f, 2.0f * static_cast<float>(M_PI)), 1.0f);
            } else {
                setGravity(getGravityAngle(), 1.0f);
            }
        }
        m_transition_timer = g_level_outro_duration;
        break;
    }
    case IMPLOSION:
    case EXPLOSION:
        if (m_level_transition == IMPLOSION) {
            game_world::allowAbsorbForAllBodies();
        }
        m_transition_well = game_world::createTransitionWell(getCameraPosition(),
                                                             m_level_transition == IMPLOSION ? 1.0f : 64.0f);
        m_transition_timer = g_level_outro_duration;
        break;
    default:
        break;
    }
}

bool Game::updateLevelEndTransition(double dt) {
    switch (m_level_transition) {
    case RETRO:
        m_transition_timer = static_cast<float>(std::max(static_cast<double>(m_transition_timer) - dt, 0.0));
        return game_world::bodyCount() == 0 && m_transition_timer == 0.0f;
    case IMPLOSION:
    case EXPLOSION:
        m_transition_timer = static_cast<float>(m_transition_timer - dt);
        if (m_transition_well != nullptr && game_world::isOnlyBody(m_transition_well)) {
            game_world::releaseObject(m_transition_well);
            m_transition_well = nullptr;
            return true;
        }
        if (m_transition_well == nullptr) {
            // No well could be made: the level leaves when nothing is left (or at the outro's limit).
            return game_world::bodyCount() == 0;
        }
        {
            const double outro = g_level_outro_duration;
            const double k = (outro - m_transition_timer) / outro;
            if (m_level_transition == IMPLOSION) {
                game_world::setTransitionWell(m_transition_well, static_cast<float>(5.0 * k),
                                              static_cast<float>(64.0 * k));
            } else {
                game_world::setTransitionWell(
                    m_transition_well, static_cast<float>(-10.0 * k * (game_world::getKillRadius() / 600.0)),
                    -1.0f);
            }
        }
        return false;
    default:
        return true;
    }
}

} // namespace zd2
