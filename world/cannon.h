#pragma once
// The body from which ragdolls are fired. It keeps an aim angle within a range around its up
// direction, draws its sprite turned to that angle with a recoil shake, a muzzle flash and an
// activation poof, turns between its aim and its resting angle when switched on or off, and fires: a
// new ragdoll from its centre toward a target, with an impulse that grows with the distance up to the
// reference screen's diagonal, at most g_ragdoll_max_shoot_rate shots per simulated second.
//
// Units: pixels and radians (0 along +x, counter-clockwise); ODE and sound positions take pixels ×
// kWorldScale. The two angle properties print in degrees.

#include "core/color.h"
#include "core/vector2.h"
#include "world/body.h"

#include <string>

namespace opengl {
class Texture;
}

namespace zd2 {

/// Radians per second of the turn between aim and resting angle (π).
extern const float g_idle_animation_rps;

class Cannon : public Body {
public:
    Cannon();
    /// Copies the settings and loads textures of its own.
    Cannon(const Cannon& other);
    ~Cannon() override;

    void update(double dt) override;
    void setupRender() override;
    void attachToPhysics() override;
    void detachFromWorld() override;

    /// Turns "rotation" toward the target (pixels) within the angle range and stops a running turn.
    /// Nothing without a geom, for a target that is not a number, or where the range gives an aim that
    /// is not one (a range of minus infinity): the rotation stays a number if it was one.
    void aim(const Vector2<float>& target);
    /// Switches on or off, turning to the saved aim (with a poof) or to the resting angle.
    void changeActive(bool active);
    /// Pixels in the cannon's own frame (x along the barrel): the recoil, and a 5 Hz bob while active.
    Vector2<float> getShakeOffset() const;

    // Property hooks.
    void applyTexture();
    void applyTextureInactive();
    void applyActive();

    /// Fires a new ragdoll from the cannon toward the target (pixels). False, with nothing made or fired
    /// and the shot clock and aim untouched, within the shot interval, when the cannon is not attached or
    /// has no geom, or for a target, rotation or aim that is not a number.
    static bool fire(Object* cannon, Vector2<float> target);
    /// Launches the object from the cannon toward the target (pixels). False, with the aim untouched,
    /// without a geom or for a target or aim that is not a number.
    static bool fireObject(Object* cannon, Object* object, Vector2<float> target);

    // The arithmetic of aiming and firing.

    /// The angle wrapped into [-π, π] (single precision, turn by turn); one more than a few thousand
    /// turns out is first brought within a turn in double precision. NaN and infinities pass through.
    static float wrapAngle(float angle);
    /// The aim angle toward d (pixels from the cannon); the current angle when d is (0, 0).
    static float aimAngle(Vector2<float> d, float current);
    /// The rotation held within limit radians of the up direction (base + π/2).
    static float clampAim(float rotation, float base, float limit);
    /// Pixels per second: the distance, at most the reference screen's diagonal.
    static float launchSpeed(float distance);
    /// The launch vector along the rotation for the distance to the target.
    static Vector2<float> launchVector(float rotation, float distance);
    /// Pixels of recoil after one frame of dt seconds.
    static float decayShake(float shake, double dt);
    /// 0, 1 or 2: the small, medium or large firing sound for the distance.
    static int soundIndex(float distance);
    /// Whether a shot at now (seconds) comes after the shot interval; restarts a clock that went back.
    static bool intervalPassed(double now, double& last_shot_time);
    /// Seconds between two shots: 1 / g_ragdoll_max_shoot_rate in single precision.
    static double shortestInterval();

    bool isCannonDetached() const { return m_cannon_detached; }

    float m_shake = 0.0f;                          ///< pixels backwards along the barrel
    double m_last_shot_time = -1.0;                ///< simulation seconds
    opengl::Texture* m_texture = nullptr;          ///< owned
    opengl::Texture* m_inactive_texture = nullptr; ///< owned
    opengl::Texture* m_shoot_texture = nullptr;    ///< owned: the muzzle flash
    opengl::Texture* m_poof_texture = nullptr;     ///< owned: the activation poof
    Vector2<float> m_position;                     ///< pixels, refreshed every update
    Vector2<float> m_camera_offset;                ///< "camera_position" − position at attachment
    float m_turn_time_left = 0.0f;                 ///< seconds
    float m_turn_from = 0.0f;
    float m_turn_to = 0.0f;
    float m_aim_rotation = 0.0f;    ///< the aim saved at attachment
    bool m_cannon_detached = false; ///< turned loose at the level's end

    // Properties.
    std::string m_texture_name;
    std::string m_inactive_texture_name;
    Color<float> m_color{1.0f, 1.0f, 1.0f, 1.0f};
    float m_rotation = 0.0f;
    float m_inactive_rotation = 0.0f;
    Vector2<float> m_camera_position;
    float m_camera_zoom = 1.0f;
    float m_angle_range_limit = 135.0f; ///< degrees to either side of up
    bool m_active = false;
    bool m_follow = true;
    bool m_lock_range = true;

private:
    void loadAnimations();
    /// The rotation toward the target (pixels) within the angle range; not a number where the range
    /// holds none. Needs a geom.
    float aimedRotation(const Vector2<float>& target) const;
    /// aim: true when the cannon now aims at the target with a rotation that is a number.
    bool aimAt(const Vector2<float>& target);
    /// The turn from "rotation" to the angle, the shortest way round.
    void startTurn(float to);
    /// The first geom's position: simulated while attached, else designed.
    Vector2<float> geomPosition() const;
};

/// The cannon of a body of type CANNON; null for anything else.
Cannon* asCannon(Object* object);
const Cannon* asCannon(const Object* object);

/// Degrees of "rotation" and "inactive_rotation".
std::string fmtCannonRotation(const Object* object, const std::string& name);
std::string fmtCannonInactiveRotation(const Object* object, const std::string& name);

} // namespace zd2
