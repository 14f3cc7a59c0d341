#pragma once
// A slider lets its bodies move along one line (from the first body's centre to the second's, or to
// "position" when it has one parent), optionally driven by a motor, held between two stops or sprung
// back to where it was attached, with a "spring" sound when the spring swings back. Its sprite
// stretches between the facing edges of its two ends.

#include "core/color.h"
#include "core/vector3.h"
#include "world/joint.h"

#include <string>

namespace zd2 {

class SliderJoint : public Joint {
public:
    SliderJoint();
    SliderJoint(const SliderJoint& other);
    ~SliderJoint() override;

    void update(double dt) override;
    void setupRender() override;
    bool pick(Vector2<float> point) const override;
    bool pickInRegion(Vector4<float> region) const override;
    /// A slider without any parent has no line to slide on and is not attached.
    void attachToPhysics() override;
    void detachFromPhysics() override;
    void applyTexture() override;
    void applyJointParameters() override;

    /// The unit direction of the slide (z 0); (1, 0, 0) when the ends give no direction.
    Vector3<float> getAxis() const;
    /// Pixels: centre and size (sprite width, distance between the facing edges) of the sprite, and
    /// its angle in radians; all 0 without a parent.
    void getRenderInfo(Vector2<float>& centre, Vector2<float>& size, float& angle) const;
    Matrix4<float> getTransform() const;
    dJointID getMotorSlider() const { return m_motor_slider; }

    dJointID m_motor_slider = nullptr;           ///< a second slider used only as the motor
    opengl::Texture* m_loaded_texture = nullptr; ///< owned; null without a sprite
    Vector2<float> m_size;                       ///< x: pixels of the sprite's width
    float m_last_slider_position;                ///< world units; +inf until sampled
    float m_smoothed_velocity;                   ///< world units per second
    float m_peak_velocity = 0.0f;

    // Properties.
    std::string m_texture;
    Color<float> m_color{1.0f, 1.0f, 1.0f, 1.0f};
    Vector2<float> m_position; ///< pixels: the second end of a slider with one parent
    bool m_play_spring_sound = true;
    float m_spring_stiffness = 0.0f;
    float m_spring_damping = 0.0f;
    float m_position_limit_lo = 0.0f; ///< pixels along the axis; both 0: no limit
    float m_position_limit_hi = 0.0f;
    float m_linear_velocity = 0.0f; ///< pixels per second of the motor; 0: no motor
    float m_linear_velocity_max_force = 100000.0f;

    /// The volume (before the source's factor 0.5) of the spring sound for a peak speed in world
    /// units per second: |peak| / 0.9375 × 1.5, at most 0.75.
    static float springSoundVolume(float peak);

private:
    /// Follows the slider's motion and plays a spring sound when the motion turns back.
    void updateSpringSound();
};

} // namespace zd2
