/*
 * Slides one or two bodies along a line with two ODE sliders on the same bodies: one holds the
 * stops or the spring, the other is only the motor. attachToPhysics creates both along getAxis,
 * clears the sound samples and hands the settings to applyJointParameters, which does nothing
 * until the joint exists. Each update refreshes the parents' rectangles and then samples the slide
 * for the spring sound. Drawing, picking of a textured slider and the place of the sound all rest
 * on getRenderInfo.
 */
#include "world/joint_slider.h"

#include "core/debug.h"
#include "core/event.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/random_sound.h"
#include "services/render_manager.h"
#include "media/opengl/texture_mgr.h"
#include "media/sound/sound_source.h"
#include "world/body.h"
#include "world/joint_params.h"
#include "world/physics_guard.h"
#include "world/physics_simul.h"
#include "world/picking.h"
#include "world/properties.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zd2 {

namespace {

// Stands for "no sample yet" in m_last_slider_position. It is tested with ==, which infinity
// passes and NaN would not.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

Vector2<float> rectCentre(const Vector4<float>& r) {
    return {(r.x + r.z) * 0.5f, (r.y + r.w) * 0.5f};
}

bool finiteRect(const Vector4<float>& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) && std::isfinite(r.w);
}

} // namespace

// A new slider's free end starts at the camera's position. The width is that of the base marker's
// texture, or 16 pixels without its image.
SliderJoint::SliderJoint()
    : Joint(SLIDER, &PropertyTableOfType<SliderJoint>::table),
      m_size(textureFrameSize(getJointBaseTexture(), kJointSpriteFallback)),
      m_last_slider_position(kInfinity), m_smoothed_velocity(kInfinity), m_position(getCameraPosition()) {}

// Copies the settings but not the motor slider or the motion samples, so the copy has no motor
// until it is attached itself.
SliderJoint::SliderJoint(const SliderJoint& other)
    : Joint(other), m_size(other.m_size), m_last_slider_position(kInfinity), m_smoothed_velocity(kInfinity),
      m_texture(other.m_texture), m_color(other.m_color), m_position(other.m_position),
      m_play_spring_sound(other.m_play_spring_sound), m_spring_stiffness(other.m_spring_stiffness),
      m_spring_damping(other.m_spring_damping), m_position_limit_lo(other.m_position_limit_lo),
      m_position_limit_hi(other.m_position_limit_hi), m_linear_velocity(other.m_linear_velocity),
      m_linear_velocity_max_force(other.m_linear_velocity_max_force) {
    // The destructor releases m_loaded_texture, so the copy asks the manager for the texture
    // instead of sharing the other joint's pointer.
    if (other.m_loaded_texture && !m_texture.empty())
        m_loaded_texture = opengl::TextureMgr::getTexture("img/" + m_texture, false);
}

SliderJoint::~SliderJoint() {
    releaseJointSprite(m_loaded_texture);
    // Destroying an ODE world also destroys the joints in it, so once the world is gone the handle
    // is stale and is only cleared.
    if (m_motor_slider && g_ode_world)
        dJointDestroy(m_motor_slider);
    m_motor_slider = nullptr;
}

void SliderJoint::applyTexture() {
    applyJointSprite(m_texture, m_loaded_texture, m_size);
}

// With one parent the line runs from that body to m_position, whichever slot the body is in.
// Centres (100, 50) and (400, 450) differ by (300, 400), length 500, so the axis is (0.6, 0.8, 0).
Vector3<float> SliderJoint::getAxis() const {
    Vector2<float> from, to;
    if (m_parents[0] && m_parents[1]) {
        from = rectCentre(Body::getRect(m_parents[0]));
        to = rectCentre(Body::getRect(m_parents[1]));
    } else if (m_parents[0] || m_parents[1]) {
        from = rectCentre(Body::getRect(m_parents[0] ? m_parents[0] : m_parents[1]));
        to = m_position;
    }
    Vector2<float> d = to - from;
    float length = d.length();
    // Coinciding ends, or an end without geoms, give no direction: ODE would refuse a zero axis.
    if (!std::isfinite(length) || length == 0.0f)
        return {1.0f, 0.0f, 0.0f};
    return {d.x / length, d.y / length, 0.0f};
}

void SliderJoint::attachToPhysics() {
    // An attached joint returns here, so calling this twice creates no second pair of sliders.
    if (m_ode_joint || !g_ode_world)
        return;
    if (!m_parents[0] && !m_parents[1]) {
        dbg::print("Error: slider joint '%s' has no body to slide; it is not attached\n", m_name.c_str());
        return;
    }
    Vector3<float> axis = getAxis();
    m_ode_joint = dJointCreateSlider(g_ode_world, nullptr);
    dJointAttach(m_ode_joint, parentODEBody(0), parentODEBody(1));
    // The axis must follow dJointAttach: ODE stores it relative to the attached bodies and takes
    // their present placement as slide position 0, from which stops and spring are measured.
    dJointSetSliderAxis(m_ode_joint, axis.x, axis.y, axis.z);
    m_motor_slider = dJointCreateSlider(g_ode_world, nullptr);
    dJointAttach(m_motor_slider, parentODEBody(0), parentODEBody(1));
    dJointSetSliderAxis(m_motor_slider, axis.x, axis.y, axis.z);
    dJointDisable(m_motor_slider);
    // A position kept from an earlier attachment would look like a sudden jump and could set off
    // the sound.
    m_last_slider_position = kInfinity;
    m_smoothed_velocity = kInfinity;
    m_peak_velocity = 0.0f;
    applyJointParameters();
    finishAttach();
}

void SliderJoint::detachFromPhysics() {
    if (m_motor_slider && g_ode_world)
        dJointDestroy(m_motor_slider);
    m_motor_slider = nullptr;
    Joint::detachFromPhysics();
}

// A spring takes precedence over the limits, and the limits over free sliding. Each branch sets
// both stops again, so nothing of an earlier setting stays in force.
void SliderJoint::applyJointParameters() {
    if (!m_ode_joint)
        return;
    // NaN differs from 0 and so counts as sprung; springParameters then supplies its plain hard
    // stop.
    const bool sprung = m_spring_stiffness != 0.0f || m_spring_damping != 0.0f;
    const float lo = finiteOr(m_position_limit_lo, 0.0f);
    const float hi = finiteOr(m_position_limit_hi, 0.0f);
    if (sprung) {
        float erp, cfm;
        springParameters(m_spring_stiffness, m_spring_damping, erp, cfm);
        // With both stops at 0 any displacement breaks a stop, and the stop's ERP and CFM turn the
        // correction into a spring towards the attached position.
        setStops(m_ode_joint, dJointSetSliderParam, 0.0, 0.0);
        dJointSetSliderParam(m_ode_joint, dParamStopERP, erp);
        dJointSetSliderParam(m_ode_joint, dParamStopCFM, cfm);
    } else if (lo != 0.0f || hi != 0.0f) {
        setStops(m_ode_joint, dJointSetSliderParam, lo * kWorldScale, hi * kWorldScale);
        // The joint may have been sprung before, so the hard stop's softness has to be put back.
        dJointSetSliderParam(m_ode_joint, dParamStopERP, 0.2);
        dJointSetSliderParam(m_ode_joint, dParamStopCFM, 1e-5);
    } else {
        setStops(m_ode_joint, dJointSetSliderParam, -dInfinity, dInfinity);
    }

    // Script values: a motor drives no faster than the physics guard allows.
    const float limit = static_cast<float>(kMaxSafeSpeed / kWorldScale);
    // finiteOr comes first because std::clamp would let a NaN through. The limit is in pixels per
    // second, like the property, and the speed is scaled to world units below.
    const float velocity = std::clamp(finiteOr(m_linear_velocity, 0.0f), -limit, limit);
    if (velocity != 0.0f) {
        const float force = std::max(finiteOr(m_linear_velocity_max_force, 0.0f), 0.0f);
        dJointSetSliderParam(m_motor_slider, dParamVel, velocity * kWorldScale);
        dJointSetSliderParam(m_motor_slider, dParamFMax, force * kTorqueScale);
        dJointEnable(m_motor_slider);
    } else {
        dJointSetSliderParam(m_motor_slider, dParamFMax, 0.0);
        dJointDisable(m_motor_slider);
    }
}

// The sign is ignored. A peak of 0.25 gives 0.25 / 0.9375 × 1.5 = 0.4; the cap of 0.75 is reached
// at 0.46875.
float SliderJoint::springSoundVolume(float peak) {
    return std::min(std::fabs(peak) / 0.9375f * 1.5f, 0.75f);
}

void SliderJoint::updateSpringSound() {
    // ODE measures the slide against the bodies it holds; with none there is no slide.
    if (!dJointGetBody(m_ode_joint, 0) && !dJointGetBody(m_ode_joint, 1))
        return;
    const float p = static_cast<float>(dJointGetSliderPosition(m_ode_joint));
    // The first sample only sets the starting point: the speed below comes out as 0 instead of
    // infinite.
    if (m_last_slider_position == kInfinity) {
        m_smoothed_velocity = 0.0f;
        m_peak_velocity = 0.0f;
        m_last_slider_position = p;
    }
    // Treats the two samples as one ODE step apart.
    const float v = (p - m_last_slider_position) / g_ode_step_size;
    // Each call moves a quarter of the way to the new speed, which damps jitter that would
    // otherwise look like turns.
    const float smoothed = m_smoothed_velocity + (v - m_smoothed_velocity) * 0.25f;
    if (std::fabs(m_peak_velocity) < std::fabs(smoothed))
        m_peak_velocity = smoothed;
    // Opposite signs mean the slide has turned: from 0.08, a speed of -0.4 gives 0.08 - 0.48 ×
    // 0.25 = -0.04. The peak of the swing just ended sets the volume.
    if (smoothed * m_smoothed_velocity < 0.0f) {
        const float volume = springSoundVolume(m_peak_velocity);
        // Swings with a peak of about 0.031 or less stay silent.
        if (static_cast<double>(volume) > 0.05) {
            if (sound::SoundSource* source = playSoundWithProbability("snd", "spring_*", 1.0f)) {
                Vector2<float> centre, size;
                float angle;
                getRenderInfo(centre, size, angle);
                source->setPosition({centre.x * kWorldScale, centre.y * kWorldScale, 0.0f});
                source->setVolume(volume * 0.5f);
            }
        }
        // Reset even after a silent turn, so the next swing is measured by itself.
        m_peak_velocity = 0.0f;
    }
    m_smoothed_velocity = smoothed;
    m_last_slider_position = p;
}

void SliderJoint::update(double dt) {
    for (Body* parent : m_parents) {
        if (parent)
            parent->updateRect();
    }
    // Damping without stiffness makes no sound.
    if (m_ode_joint && m_spring_stiffness != 0.0f && m_play_spring_sound)
        updateSpringSound();
    Joint::update(dt);
}

// Bodies (0, 0, 100, 100) and (300, 0, 400, 100) face each other at x 100 and 300, so the centre
// is (200, 50), the length 200 and the angle π + π/2.
void SliderJoint::getRenderInfo(Vector2<float>& centre, Vector2<float>& size, float& angle) const {
    centre = {0.0f, 0.0f};
    size = {0.0f, 0.0f};
    angle = 0.0f;
    if (!m_parents[0] && !m_parents[1])
        return;
    const Body* first = m_parents[0] ? m_parents[0] : m_parents[1];
    Vector4<float> a = Body::getRect(const_cast<Body*>(first));
    Vector4<float> b = m_parents[0] && m_parents[1]
                           ? Body::getRect(m_parents[1])
                           : Vector4<float>(m_position.x, m_position.y, m_position.x, m_position.y);
    // A body without geoms has an empty rectangle and no edges to span.
    if (!finiteRect(a) || !finiteRect(b))
        return;
    Vector2<float> ca = rectCentre(a), cb = rectCentre(b);
    float dx = ca.x - cb.x, dy = ca.y - cb.y;
    Vector2<float> endA, endB;
    // The axis on which the centres lie further apart decides which edges face each other. Only
    // that difference is then measured between edges; the other stays between centres.
    if (std::fabs(dx) > std::fabs(dy)) {
        float ax, bx;
        if (cb.x < ca.x) {
            ax = a.x;
            bx = b.z;
        } else {
            ax = a.z;
            bx = b.x;
        }
        dx = ax - bx;
        endA = {ax, ca.y};
        endB = {bx, cb.y};
    } else {
        float ay, by;
        if (ca.y > cb.y) {
            ay = a.y;
            by = b.w;
        } else {
            ay = a.w;
            by = b.y;
        }
        dy = ay - by;
        endA = {ca.x, ay};
        endB = {cb.x, by};
    }
    centre = (endA + endB) * 0.5f;
    float length = std::sqrt(dx * dx + dy * dy);
    size = {m_size.x, length};
    // Coinciding ends keep angle 0, as the division would give NaN.
    if (length != 0.0f) {
        // acos covers only 0 to π, so the sign of dy picks the half-turn. The added quarter turn
        // is there because the sprite's length runs along its y axis.
        angle = std::acos(dx / length);
        if (dy < 0.0f)
            angle = -angle;
        angle += 3.14159265358979f / 2.0f;
    }
}

Matrix4<float> SliderJoint::getTransform() const {
    Vector2<float> centre, size;
    float angle;
    getRenderInfo(centre, size, angle);
    // Applied from right to left: scale, rotate, then move. Without a parent the scale is 0.
    return Matrix4<float>::translation(centre.x, centre.y) * Matrix4<float>::rotationZ(angle) *
           Matrix4<float>::scale(size.x, size.y);
}

void SliderJoint::setupRender() {
    Joint::setupRender();
    const int priority = 10 * m_priority;
    // Without a sprite, the free end is shown by the base marker while joints are displayed.
    if (g_render_joints && !m_loaded_texture && (!m_parents[0] || !m_parents[1]))
        queueBaseMarker(priority, m_position);
    queueSprite(priority, getTransform(), m_loaded_texture, m_color, m_size);
}

// Only a slider with a free end can be picked: by its stretched sprite if it has one, else by the
// round marker, and then only while markers are shown.
bool SliderJoint::pick(Vector2<float> point) const {
    if ((m_parents[0] && m_parents[1]) || !isPickable())
        return false;
    if (m_loaded_texture)
        return pickObject(point, screenSizeF(), getProjectionMatrix(), getViewMatrix(), getTransform(), box);
    if (!g_render_joints)
        return false;
    Vector2<float> base = textureFrameSize(getJointBaseTexture(), kJointSpriteFallback);
    Matrix4<float> model =
        Matrix4<float>::translation(m_position.x, m_position.y) * Matrix4<float>::scale(base.x, base.y);
    return pickObject(point, screenSizeF(), getProjectionMatrix(), getViewMatrix(), model, circle);
}

bool SliderJoint::pickInRegion(Vector4<float> region) const {
    if (m_parents[0] && m_parents[1])
        return false;
    // The tested point is the free end, or the middle of the sprite when there is one.
    Vector2<float> point = m_position;
    if (m_loaded_texture) {
        Vector2<float> size;
        float angle;
        getRenderInfo(point, size, angle);
    }
    return pickPointInRegion(point, region, screenSizeF(), getProjectionMatrix(), getViewMatrix());
}

} // namespace zd2
