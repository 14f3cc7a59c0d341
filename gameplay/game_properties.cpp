// The level properties of the game object that scripts set; each setter publishes a "…Set" notice.

#include "core/debug.h"
#include "gameplay/game.h"
#include "platform/text_limit.h"
#include "services/globals.h"
#include "world/physics_guard.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace zd2 {

void Game::setLevelName(const char* name) {
    // The title is drawn from the name on every level start: a level's name is kept to the longest text
    // the game shows, as well-formed UTF-8 cut between characters.
    const std::string_view wanted = name != nullptr ? name : "";
    m_level_name = platform::capText(wanted);
    static bool logged = false;
    if (!logged && m_level_name != wanted) {
        dbg::print("Level names are kept as at most %zu bytes of UTF-8; one of %zu bytes is kept as %zu\n",
                   platform::kMaxTextBytes, wanted.size(), m_level_name.size());
        logged = true;
    }
    evt::doPublish("levelNameSet", m_level_name.data());
}

void Game::setHudOnTop(bool on) {
    m_hud_on_top = on;
    evt::doPublish("hudOnTopSet", const_cast<char*>(on ? "true" : "false"));
}

void Game::setHudFlip(bool on) {
    m_hud_flip = on;
    evt::doPublish("hudFlipSet", const_cast<char*>(on ? "true" : "false"));
}

void Game::setLevelTransition(int transition) {
    m_level_transition = transition;
    evt::doPublish("levelTransitionSet", const_cast<char*>(levelTransitionName(transition)));
}

void Game::setGravity(float angle, float force) {
    // Level scripts set the gravity, and every body feels it at the next step: a value that is not a
    // number leaves the gravity as it was, and the force stays within what the simulation can handle.
    if (!std::isfinite(angle) || !std::isfinite(force)) {
        dbg::print("Warning: gravity angle %g and force %g are not both numbers; the gravity stays\n", angle, force);
        return;
    }
    const double a = angle;
    const double f = std::clamp(force, -kMaxSafeGravity, kMaxSafeGravity);
    g_gravity =
        Vector3<float>(static_cast<float>(f * std::sin(a)), static_cast<float>(-f * std::cos(a)), 0.0f);
    float notice[2] = {static_cast<float>(a * 180.0 / M_PI), static_cast<float>(f)};
    evt::doPublish("gravitySet", notice);
}

float Game::getGravityForce() const {
    return std::sqrt(g_gravity.x * g_gravity.x + g_gravity.y * g_gravity.y + g_gravity.z * g_gravity.z);
}

float Game::getGravityAngle() const {
    const double gx = g_gravity.x;
    const double gy = g_gravity.y;
    const double length = std::sqrt(gx * gx + gy * gy + static_cast<double>(g_gravity.z) * g_gravity.z);
    if (length == 0.0) {
        return 0.0f;
    }
    const double planar = std::sqrt(gx * gx + gy * gy);
    if (planar == 0.0) {
        return 0.0f;
    }
    const double angle = std::acos(std::clamp(-gy / planar, -1.0, 1.0));
    return static_cast<float>(gx < 0.0 ? -angle : angle);
}

void Game::setLaserSightOverride() {
    g_overrides |= OVERRIDE_LASER_SIGHT;
}

void Game::setHideHud() {
    g_overrides |= OVERRIDE_HIDE_HUD;
}

void Game::setDisableInput() {
    g_overrides |= OVERRIDE_DISABLE_INPUT;
}

void Game::setDisableTitle() {
    g_overrides |= OVERRIDE_DISABLE_TITLE;
}

} // namespace zd2
