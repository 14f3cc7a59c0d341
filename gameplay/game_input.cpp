// Touch input of the game object: the HUD's menu and reset buttons, the crosshair, aiming and firing,
// cannon switches and the reset recommendation.

#include "core/timer.h"
#include "gameplay/game.h"
#include "gameplay/game_world.h"
#include "gameplay/hud.h"
#include "services/camera.h"
#include "media/opengl/texture.h"
#include "media/opengl/texture_object.h"

namespace zd2 {

namespace {

/// Seconds a button must be held before its release counts.
constexpr double kMinimumButtonHold = 0.0125;

/// When the touch's event happened, on the timer's clock.
double eventTime(const Touch& touch) {
    // A negative time marks a touch without one, which counts as happening now; 0.0 is a real
    // time.
    return touch.time >= 0.0 ? touch.time : timer::getTime();
}

Vector2<int> ownSize(const opengl::Texture* texture) {
    if (texture == nullptr || texture->m_object == nullptr) {
        return {0, 0};
    }
    return texture->m_object->getSize();
}

} // namespace

// The larger y is the top of the screen, and the row keeps 2 pixels from its edge. With a
// reference height of 320 and a button 40 high, the centre is 298 on top and 22 at the bottom.
float Game::hudRowCentre() const {
    const int h = hudDisplaySize(m_menu_button_texture).y;
    return m_hud_on_top ? static_cast<float>((g_screen_ref_size.y - 2) - h / 2)
                        : static_cast<float>(h / 2 + 2);
}

// The box reaches 16 pixels past the texture's width on the right and 8 past its height above and
// below, edges included. A 40 by 30 texture at left 10 and centre 298 takes x 10 to 66 and y 275
// to 321.
static bool hitsButton(Vector2<float> p, const opengl::Texture* texture, int left, float centre) {
    const Vector2<int> size = ownSize(texture);
    const float x0 = static_cast<float>(left);
    const float halfHeight = static_cast<float>(size.y / 2 + 8);
    return x0 <= p.x && p.x <= x0 + static_cast<float>(size.x) + 16.0f && centre - halfHeight <= p.y &&
           p.y <= centre + halfHeight;
}

// Tests the place only; whether the button may answer is for onTouchDown to decide.
bool Game::pickMenuButton(Vector2<float> point) const {
    return hitsButton(point, m_menu_button_texture, g_menu_pos[m_hud_flip ? 1 : 0], hudRowCentre());
}

bool Game::pickResetButton(Vector2<float> point) const {
    return hitsButton(point, m_reset_button_texture, g_reset_pos[m_hud_flip ? 1 : 0], hudRowCentre());
}

void Game::onTouchDown(const Touch* touch) {
    if (touch == nullptr) {
        return;
    }
    const Vector2<float> p(touch->x, touch->y);
    // The first match owns the touch. The menu button answers only while PLAYING, even with the
    // HUD hidden; the reset button answers in any state unless the HUD is hidden. A touch on a
    // button that may not answer falls through to the next test.
    if (pickMenuButton(p) && m_state == PLAYING) {
        m_menu_pressed = true;
        m_menu_lit = true;
        m_touch_down_time = eventTime(*touch);
    } else if (pickResetButton(p) && (g_overrides & OVERRIDE_HIDE_HUD) == 0) {
        m_reset_pressed = true;
        m_reset_lit = true;
        m_touch_down_time = eventTime(*touch);
    } else if (m_state == PLAYING && m_ignore_touch_frames == 0 &&
               (g_overrides & OVERRIDE_DISABLE_INPUT) == 0) {
        m_crosshair_position = p;
        m_crosshair_active = true;
    }
}

void Game::onTouchMove(const Touch* touch) {
    if (touch == nullptr) {
        return;
    }
    const Vector2<float> p(touch->x, touch->y);
    // The touch stays with what it went down on: sliding off a button only unlights it, sliding
    // back lights it again, and no move picks another target.
    if (m_menu_pressed) {
        m_menu_lit = pickMenuButton(p);
    } else if (m_reset_pressed) {
        m_reset_lit = pickResetButton(p);
    } else if (m_crosshair_active) {
        m_crosshair_position = p;
    }
}

void Game::onTouchUp(const Touch* touch) {
    if (touch == nullptr) {
        return;
    }
    const Vector2<float> p(touch->x, touch->y);
    // The hold is measured between the events, not between the moments they were handled.
    const double held = eventTime(*touch) - m_touch_down_time;
    if (m_menu_pressed) {
        // Down at 10.000 and up at 10.010 is a hold of 0.010 seconds, under the 0.0125 needed, so
        // nothing is published. The release must also land on the button.
        const bool chosen = pickMenuButton(p) && held > kMinimumButtonHold;
        // Released before anyone hears of it: the pause menu takes its picture of the game at once, and
        // the button must not stand pressed in it.
        m_menu_pressed = false;
        m_menu_lit = false;
        if (chosen) {
            onMenuButtonEvent.publish();
        }
    } else if (m_reset_pressed) {
        const bool chosen = pickResetButton(p) && held > kMinimumButtonHold;
        m_reset_pressed = false;
        m_reset_lit = false;
        if (chosen) {
            onResetButtonEvent.publish();
        }
    } else if (m_crosshair_active) {
        // Aims at the stored crosshair position, not at the release point p. Without an active
        // cannon nothing is fired, but the crosshair still goes.
        const Vector2<float> target = calcGameCoord(m_crosshair_position);
        if (Object* cannon = game_world::activeCannon()) {
            game_world::cannonAim(cannon, target);
            // Only a shot that cannonFire reports as fired counts towards the score. The count
            // rises before the event is published, so subscribers see the new number.
            if (game_world::cannonFire(cannon, target)) {
                m_ragdolls_fired += 1;
                m_score_flash_timer = 1.0f / 6.0f;
                ragdollFiredEvent.publish();
            }
        }
        m_last_crosshair_position = m_crosshair_position;
        m_crosshair_position = g_crosshair_offscreen;
        m_crosshair_active = false;
    }
}

void Game::onTouchCancel(const Touch* touch) {
    if (touch == nullptr) {
        return;
    }
    m_menu_pressed = false;
    m_menu_lit = false;
    m_reset_pressed = false;
    m_reset_lit = false;
    if (m_crosshair_active) {
        // As after a release: the last aim stays drawn, faint.
        m_last_crosshair_position = m_crosshair_position;
        m_crosshair_position = g_crosshair_offscreen;
        m_crosshair_active = false;
    }
}

void Game::setCrosshairPosition(Vector2<float> game) {
    const Vector2<float> screen = calcScreenCoord(game);
    if (m_crosshair_active) {
        m_crosshair_position = screen;
    }
    m_last_crosshair_position = screen;
}

Vector2<float> Game::getCrosshairPosition() const {
    return calcGameCoord(m_crosshair_active ? m_crosshair_position : m_last_crosshair_position);
}

bool Game::getCrosshairActive() const {
    return m_crosshair_active;
}

void Game::setStartupCrosshairPosition(Vector2<float> game) {
    m_startup_crosshair_position = game;
    m_startup_crosshair_pending = true;
}

void Game::resetCrosshair() {
    // Both positions go, because getCrosshairPosition falls back to the last one while no
    // crosshair is active.
    m_last_crosshair_position = g_crosshair_offscreen;
    m_crosshair_position = g_crosshair_offscreen;
}

void Game::cannonSwitch(const CannonInfo* info) {
    // The first request stands until m_pending_cannon is null again; later ones are dropped. The
    // switch itself is not made here, only noted.
    if (info == nullptr || m_pending_cannon != nullptr) {
        return;
    }
    // A ragdoll touching its own cannon, or the one already active, asks for no change.
    if (game_world::ragdollCannon(info->ragdoll) == info->cannon ||
        info->cannon == game_world::activeCannon()) {
        return;
    }
    m_pending_cannon = info->cannon;
    m_pending_ragdoll = info->ragdoll;
}

void Game::recommendReset() {
    // Repeats are ignored, so the pulse does not jump back to its start with each call.
    if (m_state == PLAYING && !m_reset_recommended) {
        m_reset_recommended = true;
        m_reset_pulse_phase = 0.0;
    }
}

int Game::getTotalRagdolls() {
    int total = 0;
    // The total is read back from the payload after publishing; with no subscriber it stays 0.
    retrieveRagdollCountEvent.publish(total);
    return total;
}

} // namespace zd2
