/*
 * Holds what all joint kinds share, together with the fixed joint itself. A kind's attachToPhysics
 * creates and joins its ODE joint and ends with finishAttach, which hooks up the load feedback.
 * Each update first rejoins parents whose ODE bodies were replaced, then compares the load with
 * the breaking limits, moves the fade on and clears the feedback. A null m_ode_joint means not
 * attached or broken, and the methods that use it depend on that. Drawing and picking work from
 * the handle position, which follows the parents until it is set.
 */
#include "world/joint.h"

#include "core/event.h"
#include "core/lua/lbl.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/render_manager.h"
#include "media/opengl/texture.h"
#include "media/opengl/kept_texture.h"
#include "media/opengl/texture_mgr.h"
#include "media/opengl/texture_object.h"
#include "world/body.h"
#include "world/joint_hinge.h"
#include "world/joint_params.h"
#include "world/joint_slider.h"
#include "world/object_kinds.h"
#include "world/physics_simul.h"
#include "world/picking.h"
#include "world/properties.h"

#include <cmath>

namespace zd2 {

evt::AutoSwitch g_render_joints("showJoints", false);
const Vector4<float> g_joint_color(1.0f, 1.0f, 1.0f, 0.66f);
// startFade delays the fade-in by the other three quarters of the intro, so both end together.
const float g_joint_intro_fade_duration = g_level_intro_duration * 0.25f;
const float g_joint_outro_fade_duration = g_level_outro_duration * 0.1f;

// Marks a handle that was never placed. The comparison is exact, so a handle put at precisely this
// point counts as unplaced.
const Vector2<float> Joint::NO_HANDLE_POS(-100.0f, -100.0f);

namespace {

/// Feedback vectors longer than this are ODE's noise, not a load.
constexpr double kFeedbackNoise = 1e7;

double length2(double x, double y) {
    return std::sqrt(x * x + y * y);
}

// Averages two opposite corners: (0, 0, 100, 40) gives (50, 20).
Vector2<float> rectCentre(const Vector4<float>& r) {
    return {(r.x + r.z) * 0.5f, (r.y + r.w) * 0.5f};
}

} // namespace

opengl::Texture* getJointBaseTexture() {
    // Created on the first call and kept for later ones, so callers do not release the texture
    // they get.
    static opengl::KeptTexture texture("img/joint_base");
    return texture.get();
}

opengl::Texture* getJointTexture() {
    static opengl::KeptTexture texture("img/joint");
    return texture.get();
}

// Prefers the size of one frame, then that of the whole image. A missing texture or a size of zero
// or less gives the fallback, so the result is usable as a scale if the fallback is.
Vector2<float> textureFrameSize(const opengl::Texture* texture, Vector2<float> fallback) {
    if (!texture || !texture->m_object)
        return fallback;
    const opengl::TextureObject* object = texture->m_object;
    Vector2<int> size = (object->m_frame_size.x != 0 || object->m_frame_size.y != 0) ? object->m_frame_size
                                                                                     : object->m_image_size;
    if (size.x <= 0 || size.y <= 0)
        return fallback;
    return {static_cast<float>(size.x), static_cast<float>(size.y)};
}

void releaseJointSprite(opengl::Texture*& sprite) {
    if (sprite)
        opengl::TextureMgr::releaseTexture(sprite);
    // Nulling the caller's pointer makes a second call do nothing instead of releasing the texture
    // twice.
    sprite = nullptr;
}

// An empty name drops the sprite and leaves size as it was. A loaded sprite sets size to its
// frame, and a failed load takes the base marker's size and clears the name.
void applyJointSprite(std::string& name, opengl::Texture*& sprite, Vector2<float>& size) {
    releaseJointSprite(sprite);
    if (name.empty())
        return;
    sprite = opengl::TextureMgr::getTexture("img/" + name, true);
    if (sprite) {
        size = textureFrameSize(sprite, kJointSpriteFallback);
    } else {
        size = textureFrameSize(getJointBaseTexture(), kJointSpriteFallback);
        name.clear();
    }
}

Joint::Joint() : Joint(NO_JOINT, &PropertyTableOfType<Joint>::table) {}

Joint::Joint(JointType type, const PropertyTable* properties)
    : Object(JOINT, properties), m_joint_type(type) {}

// The ODE joint and the parents are not in this list: two objects holding one ODE joint would each
// destroy it. The fade state is copied, so the copy goes on from the same point.
Joint::Joint(const Joint& other)
    : Object(other), m_breaking_force(other.m_breaking_force), m_breaking_torque(other.m_breaking_torque),
      m_joint_type(other.m_joint_type), m_handle_pos(other.m_handle_pos), m_fade_time(other.m_fade_time),
      m_fade_delay(other.m_fade_delay), m_fading_in(other.m_fading_in) {}

Joint::~Joint() {
    // The object manager detaches before deleting; this covers joints deleted any other way.
    if (m_ode_joint && g_ode_world)
        dJointDestroy(m_ode_joint);
    m_ode_joint = nullptr;
    noteDetachedFromPhysics(this);
}

// A null result stands for an empty slot or a parent without an ODE body; ODE takes a null body as
// the static environment.
dBodyID Joint::parentODEBody(int slot) const {
    return m_parents[slot] ? m_parents[slot]->m_ode_body : nullptr;
}

// ODE does not move disabled bodies, so a changed joint would have no effect on sleeping parents
// until something else woke them.
void Joint::wakeParents() const {
    for (int slot = 0; slot < 2; ++slot) {
        if (dBodyID body = parentODEBody(slot))
            dBodyEnable(body);
    }
}

void Joint::finishAttach() {
    if (!m_ode_joint)
        return;
    m_feedback = dJointFeedback{};
    // ODE keeps this address and writes the loads there during each step, so m_feedback has to
    // live as long as the ODE joint does.
    dJointSetFeedback(m_ode_joint, &m_feedback);
    noteAttachedToPhysics(this);
}

// Creates nothing itself. A kind that overrides it makes the ODE joint first and then calls
// finishAttach.
void Joint::attachToPhysics() {
    finishAttach();
}

// Clearing the handle is what lets a later attach build a new joint. Breaking uses this same path.
void Joint::detachFromPhysics() {
    if (m_ode_joint && g_ode_world)
        dJointDestroy(m_ode_joint);
    m_ode_joint = nullptr;
    noteDetachedFromPhysics(this);
}

void Joint::reattachToPhysics() {
    // The order matters: FixedJoint, for one, returns early from attaching while it still has an
    // ODE joint.
    detachFromPhysics();
    attachToPhysics();
}

bool Joint::holdsParents() const {
    // Needs a non-null m_ode_joint, which update tests first. The bodies may be held in either
    // order, and an empty parent slot has to match a null body.
    dBodyID held0 = dJointGetBody(m_ode_joint, 0);
    dBodyID held1 = dJointGetBody(m_ode_joint, 1);
    dBodyID want0 = parentODEBody(0);
    dBodyID want1 = parentODEBody(1);
    return (held0 == want0 && held1 == want1) || (held0 == want1 && held1 == want0);
}

void Joint::detachFromWorld() {
    // Only the fade starts here; the ODE joint stays, so the parents remain connected while the
    // joint disappears.
    startFade(false);
}

void Joint::applyTexture() {}

void Joint::applyJointParameters() {
    wakeParents();
}

int Joint::getParentCount() const {
    return (m_parents[0] ? 1 : 0) + (m_parents[1] ? 1 : 0);
}

lbl::Table Joint::getParents() const {
    lbl::Table table;
    if (!lbl::L || !table.IsLive())
        return table;
    // Lua arrays start at 1, and the index grows only for parents that exist. A joint with just
    // its second parent therefore returns it at index 1, without a gap.
    int next = 1;
    for (Body* parent : m_parents) {
        if (!parent)
            continue;
        lbl::Marshal<Object*>::pfnOut(lbl::L, parent);
        table.Set(next++);
    }
    return table;
}

void Joint::update(double dt) {
    // A parent that rebuilt its physics (a density change) destroyed its ODE body, which left the
    // joint in ODE's limbo: join the new bodies before the next step.
    if (m_ode_joint && g_ode_world && !holdsParents())
        reattachToPhysics();

    // Breaking. ODE reports the constraint's load on each body; early steps settle the bodies into
    // their joints with large forces, so nothing breaks in the first two steps.
    if ((m_breaking_force != 0.0f || m_breaking_torque != 0.0f) && m_ode_joint) {
        auto planar = [](const dVector3& v, double& x, double& y) {
            x = v[0];
            y = v[1];
            if (length2(x, y) > kFeedbackNoise)
                x = y = 0.0;
        };
        double f1x, f1y, f2x, f2y, t1x, t1y, t2x, t2y;
        planar(m_feedback.f1, f1x, f1y);
        planar(m_feedback.f2, f2x, f2y);
        planar(m_feedback.t1, t1x, t1y);
        planar(m_feedback.t2, t2x, t2y);
        // With a step of 0.01 s nothing can break until the time is beyond 0.02 s.
        bool settled = getSimulationTime() > static_cast<double>(2.0f * g_ode_step_size);
        // The loads on the two bodies are subtracted, so opposite ones add up: (30, 0) and (-30,
        // 0) give 60 and break a joint with a limit of 50.
        if (settled && m_breaking_force != 0.0f && length2(f1x - f2x, f1y - f2y) > m_breaking_force) {
            detachFromPhysics();
        }
        // The handle is tested again because the force test just above may already have removed
        // the joint.
        if (settled && m_ode_joint && m_breaking_torque != 0.0f &&
            length2(t1x - t2x, t1y - t2y) > m_breaking_torque) {
            detachFromPhysics();
        }
    }

    // Fade.
    float step = static_cast<float>(dt);
    if (m_fade_delay != -1.0f) {
        m_fade_delay -= step;
        if (m_fade_delay <= 0.0f) {
            // The delay is zero or negative here, so the surplus time shortens the fade: an
            // overshoot of 0.004 s takes 0.004 s off it.
            m_fade_time += m_fade_delay;
            m_fade_delay = -1.0f;
        }
    } else if (m_fade_time != -1.0f) {
        m_fade_time -= step;
        // A finished fade-in becomes idle, which means fully shown. A finished fade-out rests at 0
        // and so stays invisible.
        if (m_fade_time <= 0.0f)
            m_fade_time = m_fading_in ? -1.0f : 0.0f;
    }

    // Only loads of later steps count at the next test.
    m_feedback = dJointFeedback{};
}

void Joint::startFade(bool in) {
    if (in) {
        // For an intro of 4 s the joint waits 3 s and then fades in over 1 s.
        m_fade_time = g_joint_intro_fade_duration;
        m_fade_delay = g_level_intro_duration - g_joint_intro_fade_duration;
        m_fading_in = true;
    } else {
        m_fade_delay = -1.0f;
        m_fade_time = g_joint_outro_fade_duration;
        m_fading_in = false;
    }
}

float Joint::getFadeAlpha() const {
    // During the delay the joint is hidden, although its fade time is already set.
    if (m_fading_in && m_fade_delay != -1.0f)
        return 0.0f;
    if (m_fade_time != -1.0f) {
        // Each direction divides by the duration startFade gave it: with a quarter of the time
        // left, a fade-in is at 0.75 and a fade-out at 0.25.
        if (m_fading_in)
            return 1.0f - m_fade_time / g_joint_intro_fade_duration;
        return m_fade_time / g_joint_outro_fade_duration;
    }
    return 1.0f;
}

Vector2<float> Joint::getHandlePos() const {
    if (m_handle_pos.x != NO_HANDLE_POS.x || m_handle_pos.y != NO_HANDLE_POS.y)
        return m_handle_pos;
    // An unplaced handle sits midway between the parents' centres: (0, 0) and (100, 40) give (50,
    // 20). A single parent gives its own centre, and without parents the camera position is used.
    Vector2<float> sum(0.0f, 0.0f);
    int count = 0;
    for (Body* parent : m_parents) {
        if (!parent)
            continue;
        sum += rectCentre(Body::getRect(parent));
        ++count;
    }
    if (count == 0)
        return getCameraPosition();
    return sum / static_cast<float>(count);
}

Matrix4<float> Joint::getHandleTransform() const {
    Vector2<float> p = getHandlePos();
    Vector2<float> size = textureFrameSize(getJointTexture(), {16.0f, 16.0f});
    // Cutting the fraction off puts the marker on whole pixels: 10.7 becomes 10 and -10.7 becomes
    // -10. pickHandle uses this same transform, so the clickable area matches the drawn marker.
    return Matrix4<float>::translation(std::trunc(p.x), std::trunc(p.y)) *
           Matrix4<float>::scale(size.x, size.y);
}

Vector4<float> Joint::markerColor() const {
    if (isPrimarySelection())
        return g_selected_prmary_color;
    if (isSelected())
        return g_selected_color;
    return {1.0f, 1.0f, 1.0f, 1.0f};
}

void Joint::queueBaseMarker(int priority, Vector2<float> position) const {
    const Vector2<float> base = textureFrameSize(getJointBaseTexture(), kJointSpriteFallback);
    const Matrix4<float> model =
        Matrix4<float>::translation(position.x, position.y) * Matrix4<float>::scale(base.x, base.y);
    g_render_mgr.queueSimple(priority, model, getJointBaseTexture(), markerColor(), {0.0f, 0.0f},
                             {1.0f, 1.0f}, 0.0f);
}

void Joint::queueSprite(int priority, const Matrix4<float>& model, const opengl::Texture* texture,
                        const Color<float>& color, Vector2<float> size) const {
    // The size decides only whether anything is drawn, and both sides must be 0 to stop it; the
    // drawn extent comes from the model matrix.
    if (color.a == 0.0f || (size.x == 0.0f && size.y == 0.0f) || !texture)
        return;
    if (!boxInRect(model, getViewRect()))
        return;
    const Vector4<float> faded(color.r, color.g, color.b, color.a * getFadeAlpha());
    g_render_mgr.queueSimple(priority, model, texture, faded, {0.0f, 0.0f}, {1.0f, 1.0f}, 0.0f);
    // The outline uses the plain selection colour, so it stays visible while the sprite itself is
    // faded out.
    if (isSelected()) {
        g_render_mgr.queueLineQuad(priority, model,
                                   isPrimarySelection() ? g_selected_prmary_color : g_selected_color, 2.0f);
    }
}

void Joint::setupRender() {
    if (!g_render_joints)
        return;
    const int priority = 10 * m_priority;
    const Vector4<float> c = markerColor();
    const Vector2<float> handle = getHandlePos();
    const Matrix4<float> identity;
    if (m_parents[0]) {
        // One priority below the handle, so the marker covers the ends of both lines.
        g_render_mgr.queueLine(priority - 1, identity, handle, rectCentre(Body::getRect(m_parents[0])), c,
                               2.0f);
    }
    if (m_parents[1]) {
        // The line to the second parent has 0.3 of the brightness, which shows which body is in
        // which slot.
        Vector4<float> dim(c.x * 0.3f, c.y * 0.3f, c.z * 0.3f, c.w);
        g_render_mgr.queueLine(priority - 1, identity, handle, rectCentre(Body::getRect(m_parents[1])), dim,
                               2.0f);
    }
    Vector4<float> handleColor(c.x * g_joint_color.x, c.y * g_joint_color.y, c.z * g_joint_color.z,
                               c.w * g_joint_color.w);
    g_render_mgr.queueSimple(priority, getHandleTransform(), getJointTexture(), handleColor, {0.0f, 0.0f},
                             {1.0f, 1.0f}, 0.0f);
}

int Joint::getType(Object* joint) {
    const Joint* j = asJoint(joint);
    return j ? j->m_joint_type : NO_JOINT;
}

void Joint::setHandlePos(Object* joint, Vector2<float> position) {
    // An object that is null or not a joint is ignored.
    if (Joint* j = asJoint(joint))
        j->m_handle_pos = position;
}

Vector2<float> Joint::getHandlePos(Object* joint) {
    const Joint* j = asJoint(joint);
    // For anything that is not a joint the result is the marker value and not a real position, so
    // callers have to compare before using it.
    return j ? j->getHandlePos() : NO_HANDLE_POS;
}

bool Joint::pickHandle(Object* joint, Vector2<float> point) {
    const Joint* j = asJoint(joint);
    // Handles can be picked only while they are being drawn.
    if (!j || !j->isPickable() || !g_render_joints)
        return false;
    Vector2<float> screen(static_cast<float>(g_screen_size.x), static_cast<float>(g_screen_size.y));
    return pickObject(point, screen, getProjectionMatrix(), getViewMatrix(), j->getHandleTransform(), box);
}

bool Joint::pickHandleInRegion(Object* joint, Vector4<float> region) {
    const Joint* j = asJoint(joint);
    if (!j || !j->isPickable() || !g_render_joints)
        return false;
    Vector2<float> screen(static_cast<float>(g_screen_size.x), static_cast<float>(g_screen_size.y));
    // Tests the handle's position and not its marker, so a region that only touches the marker's
    // edge does not pick it.
    return pickPointInRegion(j->getHandlePos(), region, screen, getProjectionMatrix(), getViewMatrix());
}

FixedJoint::FixedJoint() : Joint(FIXED, &PropertyTableOfType<FixedJoint>::table) {}

void FixedJoint::attachToPhysics() {
    // A second call while attached changes nothing; creating another ODE joint would lose the
    // handle of the first.
    if (m_ode_joint || !g_ode_world)
        return;
    m_ode_joint = dJointCreateFixed(g_ode_world, nullptr);
    dJointAttach(m_ode_joint, parentODEBody(0), parentODEBody(1));
    // Has to follow dJointAttach: ODE records the bodies' current relative pose here and holds
    // them in it.
    dJointSetFixed(m_ode_joint);
    finishAttach();
}

namespace {

/// The object manager makes the three kinds; bodies fill the parent slots through these links.

} // namespace

Joint* asJoint(Object* object) {
    return object && object->getType() == Object::JOINT ? static_cast<Joint*>(object) : nullptr;
}

const Joint* asJoint(const Object* object) {
    return object && object->getType() == Object::JOINT ? static_cast<const Joint*>(object) : nullptr;
}

// Fills the tables through which joints are created by type and their parents reached without
// knowing the class. Both link functions check the slot as well as the object, since Joint has
// only slots 0 and 1; a bad slot reads as null and a write to it is dropped.
void registerJointKinds(ObjectKinds& kinds) {
    kinds.joints[Joint::FIXED] = []() -> Object* { return new FixedJoint(); };
    kinds.joints[Joint::HINGE] = []() -> Object* { return new HingeJoint(); };
    kinds.joints[Joint::SLIDER] = []() -> Object* { return new SliderJoint(); };
    kinds.jointLinks.getParent = [](const Object* joint, int slot) -> Body* {
        const Joint* j = asJoint(joint);
        return j && (slot == 0 || slot == 1) ? j->getParent(slot) : nullptr;
    };
    kinds.jointLinks.setParent = [](Object* joint, int slot, Body* body) {
        if (Joint* j = asJoint(joint); j && (slot == 0 || slot == 1))
            j->setParent(slot, body);
    };
}

} // namespace zd2
