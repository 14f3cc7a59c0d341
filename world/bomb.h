#pragma once
// A body that explodes: touched by a ragdoll or a body marked triggers_detonation, or set off by a
// script through "triggered". From its detonation on its geoms turn invisible, a large explosion plays,
// three staggered explosion layers and a white shockwave ring are drawn at its position, its blast
// pushes nearby dynamic bodies for 0.2 s of simulation time (the force phase), and after 0.4 s it asks
// the object manager to release it. All times are on the simulation clock.

#include "core/vector2.h"
#include "core/vector4.h"
#include "world/body.h"

#include <vector>

namespace opengl {
class Texture;
}

namespace zd2 {

/// Radians between one explosion layer and the next (120 degrees).
extern const float explosion_stage_angle_step;
/// Pixels: the size of a layer at the start and at the end of its animation.
extern const Vector2<float> explosion_start_scale;
extern const Vector2<float> explosion_end_scale;
/// r, g, b, a of the shockwave ring at detonation.
extern const Vector4<float> shockwave_color;

/// Seconds of simulation time the blast pushes after detonation.
inline constexpr double kBombBlastDuration = double(0.2f);
/// Seconds of simulation time after detonation at which the bomb releases itself.
inline constexpr double kBombLifeAfterDetonation = 0.4;

class Bomb : public Body {
public:
    Bomb();
    /// The body part and the properties; the copy has explosion layers of its own (layers are owned).
    Bomb(const Bomb& other);
    Bomb& operator=(const Bomb&) = delete;
    ~Bomb() override;

    void update(double dt) override;
    void setupRender() override;
    void addChild(Object* child) override;

    /// True while the blast pushes: detonated and less than 0.2 s of simulation time ago.
    bool explosionGoesOff() const;
    bool hasDetonated() const { return m_detonated; }
    /// Simulation seconds; -1 before detonation.
    double getDetonationTime() const { return m_detonation_time; }
    /// The explosion layers in drawing order (those that could be loaded); owned.
    const std::vector<opengl::Texture*>& getExplosionLayers() const { return m_explosion_textures; }

    /// Progress of one layer: its animation time over its play-through time (0 for a still texture).
    static float layerProgress(const opengl::Texture* layer);
    /// Pixels: the side of a layer at a progress; 0 for an amount that is not positive.
    static float layerSize(float tnt_amount, float progress);
    /// The shockwave at layer 0's progress: radius in pixels and alpha (at or below 0: not drawn).
    static void shockwave(float tnt_amount, float progress0, float& radius, float& alpha);

    std::vector<opengl::Texture*> m_explosion_textures; ///< owned (TextureMgr::releaseTexture)
    double m_detonation_time = -1.0;                    ///< simulation seconds; -1 not detonated
    /// Kept apart from the detonation time: a bomb set off before its level's clock runs must not be
    /// judged by a clock left at -1 or at the previous level's time.
    bool m_detonated = false;

    // Properties.
    float m_tnt_amount = 1.0f;
    bool m_triggered = false;

private:
    void loadExplosionLayers();
    void detonate();
};

/// The bomb of an object that is one; null for anything else.
Bomb* asBomb(Object* object);
const Bomb* asBomb(const Object* object);

} // namespace zd2
