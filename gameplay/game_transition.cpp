// The level's intro and outro.

#include "core/matrix4.h"
#include "core/random.h"
#include "gameplay/game.h"
#include "gameplay/game_world.h"
#include "gameplay/hud.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/particle_manager.h"
#include "services/render_manager.h"
#include "media/opengl/texture.h"

#include <algorithm>
#include <cmath>

namespace zd2 {

/// The fly-in distance: the diagonal of the 480 x 320 screen.
const float g_transition_dist = std::hypot(480.0f, 320.0f);

namespace {

/// One step of a timer running down to zero. A step or a timer that is not a number ends the timer
/// instead of holding it for good (std::max keeps a NaN, and a NaN is never equal to zero).
float countDown(float left, double dt) {
    const double next = static_cast<double>(left) - dt;
    return next > 0.0 ? static_cast<float>(next) : 0.0f;
}

} // namespace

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
    const Vector2<float> centre =
        cannon != nullptr ? game_world::cannonCameraPosition(cannon) : m_saved_camera_position;
    const float scale = getCameraScale();
    for (Object* geom : game_world::geoms()) {
        const Vector2<float> to = game_world::geomPosition(geom);
        const TransAnim anim = makeFlyIn(geom, to, centre, scale);
        m_trans_anims.push_back(anim);
        game_world::setGeomPosition(geom, anim.from);
    }
    game_world::startIntroFades(g_level_intro_duration);
    if (m_title_texture != nullptr) {
        m_title_texture->load(getTitleImage(nullptr), true, Vector2<int>(0, 0));
    }
    m_transition_timer = g_level_intro_duration;
    m_state = LEVEL_INTRO;
}

Game::TransAnim Game::makeFlyIn(Object* geom, Vector2<float> to, Vector2<float> centre, float scale) {
    const Vector2<float> d = to - centre;
    const float length = std::hypot(d.x, d.y);
    // A geom on the centre has no direction of its own: it comes in from the right.
    const Vector2<float> n = length > 0.0f ? d * (1.0f / length) : Vector2<float>(1.0f, 0.0f);
    const float reach = std::max(length, 1.0f);
    const Vector2<float> from = to + n * (g_transition_dist * scale);
    const float duration = std::min(reach / (scale * 288.444f), 1.0f) * g_level_intro_duration;
    TransAnim anim;
    anim.from = to;
    anim.to = to;
    anim.geom = geom;
    // A geom, centre or zoom past the finite numbers gives no path to fly, and a NaN duration would
    // never run out: such a geom waits in place and the intro ends on time.
    const bool flies = std::isfinite(length) && std::isfinite(from.x) && std::isfinite(from.y) &&
                       duration >= 0.0f && duration <= g_level_intro_duration;
    if (flies) {
        anim.from = from;
        anim.duration = duration;
    }
    anim.time_left = anim.duration;
    return anim;
}

bool Game::updateLevelBeginTransition(double dt) {
    m_transition_timer = countDown(m_transition_timer, dt);
    // The intro lasts its own length whatever the level holds: once it is over, a geom still on its
    // way is put where it belongs.
    const bool over = m_transition_timer == 0.0f;
    for (auto it = m_trans_anims.begin(); it != m_trans_anims.end();) {
        it->time_left = countDown(it->time_left, dt);
        if (over || it->time_left == 0.0f) {
            game_world::setGeomPosition(it->geom, it->to);
            it = m_trans_anims.erase(it);
            continue;
        }
        const float k = it->duration > 0.0f ? 1.0f - it->time_left / it->duration : 1.0f;
        game_world::setGeomPosition(it->geom, it->from + (it->to - it->from) * k);
        ++it;
    }
    if ((g_overrides & OVERRIDE_DISABLE_TITLE) == 0 && m_title_texture != nullptr) {
        const float g = m_transition_timer / g_level_intro_duration;
        const float alpha = 1.0f - (2.0f * g - 1.0f) * (2.0f * g - 1.0f);
        const Vector2<int> size = hudDisplaySize(m_title_texture);
        const float s = getCameraScale();
        const Matrix4<float> model =
            getViewInverseMatrix() *
            Matrix4<float>::scale(static_cast<float>(size.x) * s, static_cast<float>(size.y) * s, 1.0f);
        g_render_mgr.queueSimple(g_foreground_priority + 1, model, m_title_texture,
                                 Vector4<float>(1.0f, 1.0f, 1.0f, alpha), Vector2<float>(0.0f, 0.0f),
                                 Vector2<float>(1.0f, 1.0f), 0.0f);
    }
    return over;
}

void Game::startLevelEndTranstion() {
    m_smoke_cannon = game_world::activeCannon();
    m_smoke_cannon_position = game_world::cannonPosition(m_smoke_cannon);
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

void Game::carrySmokeWithCannon() {
    // The smoke rises where the cannon stood; left there, it would float on while the level tumbles off.
    Object* cannon = game_world::activeCannon();
    if (cannon == nullptr || cannon != m_smoke_cannon) {
        // Out of the world or absorbed by the well: its smoke goes too (another cannon made active in its
        // place smokes afresh).
        ParticleManager::reset();
    } else {
        ParticleManager::shift(game_world::cannonPosition(cannon) - m_smoke_cannon_position);
    }
    m_smoke_cannon = cannon;
    m_smoke_cannon_position = game_world::cannonPosition(cannon);
}

bool Game::updateLevelEndTransition(double dt) {
    carrySmokeWithCannon();
    switch (m_level_transition) {
    case RETRO:
        m_transition_timer = countDown(m_transition_timer, dt);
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
