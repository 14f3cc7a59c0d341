/*
 * Makes two bodies, or a body and the static world, turn about a common point by means of an ODE
 * hinge. First attachment and rebuild both end in attachAt, which creates the hinge and then has
 * applyJointParameters send it the motor, stop and spring settings. Those settings live in the
 * members, so they can change while no hinge exists and are sent at the next attachment. Drawing
 * and picking by point go the other way and ask getAnchor where the bodies have carried the hinge.
 */
#include "world/joint_hinge.h"

#include "core/debug.h"
#include "core/event.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/render_manager.h"
#include "media/opengl/texture_mgr.h"
#include "world/joint_params.h"
#include "world/physics_guard.h"
#include "world/physics_simul.h"
#include "world/picking.h"
#include "world/properties.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zd2 {

HingeJoint::HingeJoint()
    : Joint(HINGE, &PropertyTableOfType<HingeJoint>::table),
      m_size(textureFrameSize(getJointBaseTexture(), kJointSpriteFallback)), m_position(getCameraPosition()) {
}

// m_loaded_texture is left out of the list, so it starts null and stays so unless the source holds
// a sprite and has a texture name.
HingeJoint::HingeJoint(const HingeJoint& other)
    : Joint(other), m_size(other.m_size), m_max_motor_torque(other.m_max_motor_torque),
      m_texture(other.m_texture), m_color(other.m_color), m_position(other.m_position),
      m_angular_velocity(other.m_angular_velocity), m_rotation_limit_lo(other.m_rotation_limit_lo),
      m_rotation_limit_hi(other.m_rotation_limit_hi), m_hinge_stiffness(other.m_hinge_stiffness),
      m_hinge_damping(other.m_hinge_damping) {
    // The copy loads its own sprite, so that each releases what it holds.
    if (other.m_loaded_texture && !m_texture.empty())
        m_loaded_texture = opengl::TextureMgr::getTexture("img/" + m_texture, false);
}

HingeJoint::~HingeJoint() {
    releaseJointSprite(m_loaded_texture);
}

void HingeJoint::applyTexture() {
    applyJointSprite(m_texture, m_loaded_texture, m_size);
}

void HingeJoint::attachToPhysics() {
    attachAt(m_position);
}

void HingeJoint::reattachToPhysics() {
    // Keep the anchor where the bodies now hold it, not where the level put it.
    Vector2<float> anchor = getAnchor();
    // attachAt returns early while m_ode_joint is set, so the old hinge must go first, and its
    // anchor must be read before that.
    detachFromPhysics();
    attachAt(anchor);
}

void HingeJoint::attachAt(Vector2<float> anchor) {
    if (m_ode_joint || !g_ode_world)
        return;
    // A NaN or infinite anchor would spread through ODE's solver into the bodies. Leaving here
    // keeps m_ode_joint null, so getAnchor answers with m_position.
    if (!std::isfinite(anchor.x) || !std::isfinite(anchor.y)) {
        dbg::print("Error: hinge joint '%s' has no valid position; it holds nothing\n", m_name.c_str());
        return;
    }
    m_ode_joint = dJointCreateHinge(g_ode_world, nullptr);
    // Bodies come before anchor and axis, because ODE stores both relative to the attached bodies.
    // The pose at this moment becomes angle zero, from which the stops are measured.
    dJointAttach(m_ode_joint, parentODEBody(0), parentODEBody(1));
    dJointSetHingeAnchor(m_ode_joint, anchor.x * kWorldScale, anchor.y * kWorldScale, 0.0);
    dJointSetHingeAxis(m_ode_joint, 0.0, 0.0, 1.0);
    applyJointParameters();
    finishAttach();
}

void HingeJoint::applyJointParameters() {
    if (m_ode_joint) {
        // Script values: a motor spins no faster than the physics guard allows, with a usable torque.
        const float velocity = std::clamp(finiteOr(m_angular_velocity, 0.0f), -float(kMaxSafeSpin), float(kMaxSafeSpin));
        // A NaN or infinite velocity has become 0 by now and so means no motor.
        const bool motor = velocity != 0.0f;
        const bool sprung = m_hinge_stiffness != 0.0f || m_hinge_damping != 0.0f;
        if (motor) {
            dJointSetHingeParam(m_ode_joint, dParamVel, velocity);
            dJointSetHingeParam(m_ode_joint, dParamFMax, std::max(finiteOr(m_max_motor_torque, 0.0f), 0.0f) * kTorqueScale);
        } else {
            // Zero maximum force switches ODE's motor off, whatever velocity an earlier call left
            // in dParamVel.
            dJointSetHingeParam(m_ode_joint, dParamFMax, 0.0);
        }
        const float lo = finiteOr(m_rotation_limit_lo, 0.0f);
        const float hi = finiteOr(m_rotation_limit_hi, 0.0f);
        // The spring is made from softened stops. With equal limits, such as the default 0 and 0,
        // the hinge is pulled back to that one angle; with -0.5 and 0.5 it swings freely between
        // them and is sprung beyond.
        if (sprung) {
            float erp, cfm;
            springParameters(m_hinge_stiffness, m_hinge_damping, erp, cfm);
            setStops(m_ode_joint, dJointSetHingeParam, lo, hi);
            dJointSetHingeParam(m_ode_joint, dParamStopERP, erp);
            dJointSetHingeParam(m_ode_joint, dParamStopCFM, cfm);
        } else {
            // Passing equal limits on as stops would lock the hinge at that angle, so they open it
            // fully instead.
            if (lo == hi)
                setStops(m_ode_joint, dJointSetHingeParam, -dInfinity, dInfinity);
            else
                setStops(m_ode_joint, dJointSetHingeParam, lo, hi);
            // Written back each time, so that a spring set earlier does not leave its softness in
            // the stops.
            dJointSetHingeParam(m_ode_joint, dParamStopERP, 0.2);
            dJointSetHingeParam(m_ode_joint, dParamStopCFM, 1e-5);
        }
        if (motor && sprung)
            dbg::print("Error: Setting both angularVelocity and stifness/damping) on a hinge joint\n");
    }
    // A body that ODE has put to sleep would not respond to a new motor or limit until something
    // else woke it.
    wakeParents();
}

Vector2<float> HingeJoint::getAnchor() const {
    // ODE knows the anchor only relative to a body it holds; with none it has nothing to say.
    if (m_ode_joint && (dJointGetBody(m_ode_joint, 0) || dJointGetBody(m_ode_joint, 1))) {
        dVector3 anchor;
        dJointGetHingeAnchor(m_ode_joint, anchor);
        return {static_cast<float>(anchor[0] / kWorldScale), static_cast<float>(anchor[1] / kWorldScale)};
    }
    return m_position;
}

Matrix4<float> HingeJoint::getTransform() const {
    Vector2<float> anchor = getAnchor();
    return Matrix4<float>::translation(anchor.x, anchor.y) * Matrix4<float>::scale(m_size.x, m_size.y);
}

void HingeJoint::setupRender() {
    Joint::setupRender();
    const int priority = 10 * m_priority;
    if (g_render_joints && !m_loaded_texture)
        queueBaseMarker(priority, m_position);
    // Queues nothing without a texture, so a joint shows either its sprite or the base marker
    // above, not both.
    queueSprite(priority, getTransform(), m_loaded_texture, m_color, m_size);
}

// A joint that draws nothing cannot be hit: without a sprite it answers only while joint markers
// are shown, and then as a circle instead of a box.
bool HingeJoint::pick(Vector2<float> point) const {
    if (!isPickable() || (!m_loaded_texture && !g_render_joints))
        return false;
    return pickObject(point, screenSizeF(), getProjectionMatrix(), getViewMatrix(), getTransform(),
                      m_loaded_texture ? box : circle);
}

bool HingeJoint::pickInRegion(Vector4<float> region) const {
    if (!isPickable() || (!m_loaded_texture && !g_render_joints))
        return false;
    return pickPointInRegion(m_position, region, screenSizeF(), getProjectionMatrix(), getViewMatrix());
}

// Finds the field through the object's property table, so one function serves both limits. The
// name must belong to a float field, as the value is read as one; an object without a table or an
// unknown name gives an empty string.
std::string fmtHingeJointRotationLimit(const Object* object, const std::string& name) {
    const PropertyTable* table = object->getPropertyTable();
    if (!table)
        return std::string();
    const PropertyBinding& binding = table->getBinding(name);
    if (binding.isEmpty())
        return std::string();
    return formatDegrees(propertyField<float>(object, binding.location));
}

} // namespace zd2
