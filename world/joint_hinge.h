#pragma once
// A hinge lets its bodies turn about an anchor, optionally driven by a motor, held between two stop
// angles, or sprung back to the angle it had when attached. It may show a sprite at the anchor.

#include "core/color.h"
#include "world/joint.h"

#include <string>

namespace zd2 {

class HingeJoint : public Joint {
public:
    /// At the camera position, no sprite, free.
    HingeJoint();
    HingeJoint(const HingeJoint& other);
    ~HingeJoint() override;

    void setupRender() override;
    /// point: screen pixels.
    bool pick(Vector2<float> point) const override;
    bool pickInRegion(Vector4<float> region) const override;
    void attachToPhysics() override;
    void reattachToPhysics() override;
    void applyTexture() override;
    void applyJointParameters() override;

    /// Pixels: the ODE anchor while the joint holds a body, else "position".
    Vector2<float> getAnchor() const;
    /// The sprite's model matrix: the unit square at the anchor, scaled by the size; never turned.
    Matrix4<float> getTransform() const;

    opengl::Texture* m_loaded_texture = nullptr; ///< owned; null without a sprite
    Vector2<float> m_size;                       ///< pixels of the drawn sprite
    float m_max_motor_torque = 100000.0f;

    // Properties.
    std::string m_texture;
    Color<float> m_color{1.0f, 1.0f, 1.0f, 1.0f};
    Vector2<float> m_position;        ///< pixels: the anchor at the next attachment
    float m_angular_velocity = 0.0f;  ///< rad/s of the motor; 0: no motor
    float m_rotation_limit_lo = 0.0f; ///< radians; equal limits: free (unless sprung)
    float m_rotation_limit_hi = 0.0f;
    float m_hinge_stiffness = 0.0f;
    float m_hinge_damping = 0.0f;

private:
    /// Makes the ODE hinge at the anchor (pixels).
    void attachAt(Vector2<float> anchor);
};

/// Degrees of a rotation limit.
std::string fmtHingeJointRotationLimit(const Object* object, const std::string& name);

} // namespace zd2
