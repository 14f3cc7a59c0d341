#pragma once
// A joint holds one or two bodies together in the physics world: fixed, hinge or slider. A missing
// parent, or a parent without an ODE body, stands for the static world at that end. Joints break when
// the constraint force or torque passes a threshold, fade in at the end of the level intro and fade
// out at the level's end. Bodies fill the two parent slots when they adopt the joint as a child.
//
// Units: pixels and radians; ODE works in pixels × kWorldScale.

#include "core/color.h"
#include "core/matrix4.h"
#include "core/vector2.h"
#include "core/vector4.h"
#include "world/object.h"

#include <ode/ode.h>
#include <string>

namespace evt {
class AutoSwitch;
}

namespace zd2 {

class Body;

/// "showJoints": lines to the bodies, handles and base markers of every joint (off at start).
extern evt::AutoSwitch g_render_joints;
/// Factor on the handle sprite's colour.
extern const Vector4<float> g_joint_color;
/// Seconds of the fade-in at the end of the intro (a quarter of the intro).
extern const float g_joint_intro_fade_duration;
/// Seconds of the fade-out at the level's end (a tenth of the outro).
extern const float g_joint_outro_fade_duration;

/// "img/joint_base" (hinge and slider anchors), fetched once and kept; may be null without the image.
opengl::Texture* getJointBaseTexture();
/// "img/joint", the handle sprite, fetched once and kept.
opengl::Texture* getJointTexture();
/// Pixels of one frame of the texture's object (its image size when it has no frame size); the
/// fallback when there is no texture, so that sizes never reach zero through a missing image.
Vector2<float> textureFrameSize(const opengl::Texture* texture, Vector2<float> fallback);
/// Gives a hinge's or slider's sprite back to the texture manager; the pointer becomes null.
void releaseJointSprite(opengl::Texture*& sprite);
/// Puts the sprite "img/<name>" in place of the one held. An empty name leaves the joint without a
/// sprite (and its size as it was); a name that does not load is cleared and the size falls back to
/// the base marker's.
void applyJointSprite(std::string& name, opengl::Texture*& sprite, Vector2<float>& size);

class Joint : public Object {
public:
    enum JointType { NO_JOINT = 0, FIXED = 1, HINGE = 2, SLIDER = 3, NUM_JOINTTYPE = 4 };
    /// The handle position of a joint whose handle was never placed.
    static const Vector2<float> NO_HANDLE_POS;

    /// A bare joint (NO_JOINT) without a property table of its own: what Joint.new() makes.
    Joint();
    /// Copies the settings only: the copy has no parents and no ODE joint.
    Joint(const Joint& other);
    Joint& operator=(const Joint&) = delete;
    ~Joint() override;

    void update(double dt) override;
    void setupRender() override;
    int getParentCount() const override;
    lbl::Table getParents() const override;
    void attachToPhysics() override;
    void detachFromPhysics() override;
    void detachFromWorld() override;
    /// Reloads the sprite after the texture name changed.
    virtual void applyTexture();
    /// Pushes the motor, limit and spring settings to ODE and wakes the parents.
    virtual void applyJointParameters();
    /// Makes the ODE joint again on the parents' current ODE bodies, where they now stand: a parent
    /// whose physics was rebuilt (a new density) has left the joint holding nothing.
    virtual void reattachToPhysics();

    /// in: the fade-in that ends with the level intro; otherwise the fade-out of the level's end.
    void startFade(bool in);
    /// Factor on the sprite's alpha from the running fade (0 hidden, 1 shown).
    float getFadeAlpha() const;
    /// Pixels: the placed handle, else the mean of the parents' rectangle centres, else the camera.
    Vector2<float> getHandlePos() const;
    Matrix4<float> getHandleTransform() const;

    JointType getJointType() const { return m_joint_type; }
    /// slot 0 or 1; null when empty.
    Body* getParent(int slot) const { return m_parents[slot]; }
    void setParent(int slot, Body* body) { m_parents[slot] = body; }
    dJointID getODEJoint() const { return m_ode_joint; }
    void setHandlePos(Vector2<float> position) { m_handle_pos = position; }

    // Functions of the Lua class "Joint"; the joint comes as the object scripts hold.
    static int getType(Object* joint);
    static void setHandlePos(Object* joint, Vector2<float> position);
    static Vector2<float> getHandlePos(Object* joint);
    /// point: screen pixels.
    static bool pickHandle(Object* joint, Vector2<float> point);
    /// region: screen pixels (min x, min y, max x, max y).
    static bool pickHandleInRegion(Object* joint, Vector4<float> region);

    // Properties.
    float m_breaking_force = 0.0f;  ///< 0: unbreakable by force
    float m_breaking_torque = 0.0f; ///< 0: unbreakable by torque

protected:
    Joint(JointType type, const PropertyTable* properties);

    /// The parent's ODE body, or null for the static world (no parent, or a static one).
    dBodyID parentODEBody(int slot) const;
    /// Wakes both parents' ODE bodies.
    void wakeParents() const;
    /// Registers the feedback record and notes the joint as attached.
    void finishAttach();
    /// Whether the ODE joint still joins the parents' current ODE bodies.
    bool holdsParents() const;
    /// The colour of lines and markers: selection colours, else white.
    Vector4<float> markerColor() const;
    /// Queues the base marker of a joint without a sprite at `position` (pixels).
    void queueBaseMarker(int priority, Vector2<float> position) const;
    /// Queues the joint's sprite under `model`, faded and outlined when selected; nothing when it has
    /// no texture, no size or no alpha, or lies outside the view.
    void queueSprite(int priority, const Matrix4<float>& model, const opengl::Texture* texture,
                     const Color<float>& color, Vector2<float> size) const;

    JointType m_joint_type;
    Body* m_parents[2] = {nullptr, nullptr}; ///< not owned
    Vector2<float> m_handle_pos = NO_HANDLE_POS;
    float m_fade_time = -1.0f;  ///< seconds left of the running fade; -1: none
    float m_fade_delay = -1.0f; ///< seconds before the fade starts; -1: none
    bool m_fading_in = true;
    dJointID m_ode_joint = nullptr; ///< while attached and unbroken
    dJointFeedback m_feedback{};    ///< written by ODE every step while attached
};

/// Welds its bodies in the relative pose they have when attached.
class FixedJoint : public Joint {
public:
    FixedJoint();
    void attachToPhysics() override;
};

/// The joint of an object of type JOINT; null for anything else.
Joint* asJoint(Object* object);
const Joint* asJoint(const Object* object);

} // namespace zd2
