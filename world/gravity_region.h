#pragma once
// An axis-aligned rectangle of the level inside which bodies and ragdoll parts feel an extra gravity of
// its own direction ("rotation", 0 = down) and strength ("force"); the force phase adds mass × gravity
// to every receiver inside. A change of gravity while the simulation runs fades the region out, switches
// the gravity and fades it in again; the level intro fades it in, the level end fades it out. Its
// textures turn to the gravity's direction and scroll along it.
//
// Level pixels; the gravity is in world units per second squared.

#include "core/color.h"
#include "core/matrix4.h"
#include "core/vector2.h"
#include "core/vector4.h"
#include "world/object.h"

#include <string>

namespace evt {
class AutoSwitch;
}

namespace zd2 {

/// "showGravityRegions": draws untextured regions and makes regions pickable (off at start).
extern evt::AutoSwitch g_render_gravity_regions;

class GravityRegion : public Object {
public:
    /// Seconds of the fade-out and fade-in around a gravity change.
    static constexpr float kGravityFade = 0.25f;

    /// 64 × 64 at the camera position, gravity (0, -1), priority -100.
    GravityRegion();
    /// Regions are never copied with their textures: the copy has the properties and no textures.
    GravityRegion(const GravityRegion& other);
    GravityRegion& operator=(const GravityRegion&) = delete;
    ~GravityRegion() override;

    void update(double dt) override;
    void setupRender() override;
    bool pick(Vector2<float> point) const override;
    bool pickInRegion(Vector4<float> rect) const override;
    void attachToPhysics() override;
    void detachFromPhysics() override;
    /// The level's end: the gravity drops to 0.001 of its direction and the region fades out.
    void detachFromWorld() override;

    /// in: fade in, else out; duration and delay in seconds (a delay of 0: none).
    void startFade(bool in, float duration, float delay);
    /// T(position) × S(size), pixels: maps the unit square centred on the origin onto the region.
    Matrix4<float> getTransform() const;
    /// Whether a point lies inside: left and bottom edges included, right and top excluded. A region
    /// with no area contains nothing.
    bool contains(Vector2<float> pixels) const;
    /// 0 (hidden) to 1 (fully shown): the fade's opacity factor.
    float getOpacity() const;

    // Property hooks.
    void applyGravity();
    void applyTexture1();
    void applyTexture2();

    const Vector2<float>& getGravity() const { return m_gravity; }
    bool isAttached() const { return m_attached; }
    bool isGravityPending() const { return m_gravity_pending; }

    Vector2<float> m_gravity{0.0f, -1.0f};   ///< acting now
    opengl::Texture* m_bg_texture = nullptr; ///< owned
    opengl::Texture* m_fg_texture = nullptr; ///< owned
    float m_bg_scroll = 0.0f;                ///< seconds, wrapped
    float m_fg_scroll = 0.0f;                ///< seconds, wrapped
    float m_fade_delay = -1.0f;              ///< seconds before the next fade; -1 none
    float m_fade_time = -1.0f;               ///< seconds left of the fade; -1 none
    float m_fade_duration = 1.0f;            ///< seconds
    Vector2<float> m_pending_gravity;
    bool m_fading_in = true;
    bool m_gravity_pending = false;
    bool m_attached = false;

    // Properties.
    std::string m_bg_texture_name;
    std::string m_texture_name;
    Vector2<float> m_position;
    Vector2<float> m_size{64.0f, 64.0f};
    Color<float> m_color{1, 1, 1, 1};
    float m_rotation = 0.0f;
    float m_force = 1.0f;
    float m_bg_animation_speed = 0.0f; ///< texture pixels per second
    float m_animation_speed = 0.0f;    ///< texture pixels per second

private:
    /// force × (sin rotation, -cos rotation).
    Vector2<float> gravityOf(float force) const;
    void queueTexture(int priority, const Matrix4<float>& model, const opengl::Texture* texture, float scroll,
                      float speed, const Vector4<float>& color, Vector2<float> direction, float angle) const;
};

GravityRegion* asGravityRegion(Object* object);
const GravityRegion* asGravityRegion(const Object* object);

/// Degrees of "rotation".
std::string fmtGravityRegionRotation(const Object* object, const std::string& name);

} // namespace zd2
