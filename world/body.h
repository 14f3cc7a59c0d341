#pragma once
// A rigid body of a level: it gathers geoms (its shapes) and joints as children. Without physics it is
// only its geoms' design poses and their bounding rectangle; attached to the physics world it becomes
// one dynamic ODE body whose mass is summed from its geoms (density != 0) or a set of static ODE geoms
// (density 0). It can run a per-frame Lua function, be absorbed by a gravity well, and is turned loose
// at the end of a level. Cannons, bombs, gravity wells and portals derive from it.
//
// Coordinates are level pixels; angles radians about z.

#include "core/lua/table.h"
#include "core/vector2.h"
#include "core/vector4.h"
#include "world/object.h"

#include <cstdint>
#include <lua.hpp>
#include <ode/ode.h>
#include <string>
#include <vector>

namespace evt {
class AutoSwitch;
}

namespace zd2 {

class Geom;

/// (+inf, +inf): no absorption pending or running.
extern Vector2<float> g_no_animation;
/// "showBodies": selection outlines of bodies (on at start).
extern evt::AutoSwitch g_render_bodies;

class Body : public Object {
public:
    enum BodyType { NORMAL = 0, CANNON = 1, GRAVITY_WELL = 2, BOMB = 3, PORTAL = 4, NUM_BODYTYPE = 5 };
    /// The value of "material_type": chooses the collision sounds.
    enum MaterialType { WOOD = 0, METAL = 1 };

    explicit Body(BodyType type = NORMAL);
    /// Copies every member; the copy holds its own references to the "update" function and "info".
    Body(const Body& other);
    Body& operator=(const Body&) = delete;
    ~Body() override;

    // Static functions of the Lua class; a body that is not attached answers its design values.
    static int getType(Object* body);
    static Vector4<float> getRect(Object* body);
    static Vector2<float> getPosition(Object* body);
    static void setPosition(Object* body, Vector2<float> position);
    static float getRotation(Object* body);
    static void setRotation(Object* body, float angle);
    /// Pixels per second.
    static Vector2<float> getVelocity(Object* body);
    static void setVelocity(Object* body, Vector2<float> velocity);
    /// Radians per second.
    static void setAngularVelocity(Object* body, float velocity);

    void update(double dt) override;
    void setupRender() override;
    int getChildCount() const override;
    bool pick(Vector2<float> point) const override;
    bool pickInRegion(Vector4<float> rect) const override;
    lbl::Table getChildren() const override;
    void addChild(Object* child) override;
    void removeChild(Object* child) override;
    /// removeChild of every child at once, the rectangle recomputed once and the ODE geoms let go newest
    /// first: what goes with the body (its release, the level's end) costs one pass over its children,
    /// however many it has. Answers them, geoms first, in the order getChildren lists them.
    std::vector<Object*> removeAllChildren();
    void attachToPhysics() override;
    void detachFromPhysics() override;
    void detachFromWorld() override;
    /// impulse in pixels; velocity in world units per second.
    void applyImpulse(Vector2<float> impulse, Vector2<float> velocity) override;
    float getMass() const override;

    /// Whether any geom can be seen in the view rectangle.
    bool isVisible() const;
    /// Recomputes the bounding rectangle from the geoms' poses.
    void updateRect();
    /// The rectangle no longer counts as the measure of the geoms as they stand: the next geom added
    /// re-measures it rather than growing it. For whatever moves, turns or resizes a geom of the body.
    void forgetRect() { m_rect_measured_in = 0; }
    /// Shrinks the body toward the target (pixels) from the next update on; later requests are ignored
    /// while one is pending or running.
    void startAbsorbAnimation(Vector2<float> target);

    // Property hooks.
    void applyPriority();
    void applyDensity();
    void applyScript();

    BodyType getBodyType() const { return m_body_type; }
    const std::vector<Geom*>& getGeoms() const { return m_geoms; }
    const std::vector<Object*>& getJoints() const { return m_joints; }
    dBodyID getODEBody() const { return m_ode_body; }
    bool isAttached() const { return m_attached; }
    bool isDetached() const { return m_detached; }
    bool isAbsorbed() const { return m_absorbed; }
    float getBlastExposure() const { return m_blast_exposure; }
    /// True while the per-frame function is held by the current Lua state.
    bool hasUpdateFunction() const;

    BodyType m_body_type;
    std::vector<Geom*> m_geoms;    ///< not owned, in the order added
    std::vector<Object*> m_joints; ///< not owned, in the order added
    int m_update_ref = LUA_NOREF;  ///< registry reference of the per-frame function
    unsigned m_update_serial = 0;  ///< lbl::g_stateSerial of the state that holds m_update_ref
    Vector4<float> m_rect;         ///< pixels; empty (+inf, +inf, -inf, -inf) without geoms
    /// The rectangle epoch (forgetMeasuredRects) in which m_rect was last measured from the geoms as they
    /// stood and nothing has moved one since; 0: not known to be.
    std::uint64_t m_rect_measured_in = 0;
    dBodyID m_ode_body = nullptr;
    float m_blast_exposure = 0;     ///< world units
    Vector2<float> m_absorb_target; ///< pixels; g_no_animation when none
    float m_absorb_time = 0;        ///< seconds left
    float m_mass = 0;               ///< world units
    bool m_attached : 1;
    bool m_detached : 1;
    bool m_absorbed : 1;

    // Properties.
    std::string m_update;
    float m_density = 0.0f;
    bool m_is_target = false;
    float m_surface_friction = 1.0f;
    float m_surface_softness = 0.0f;
    float m_surface_bounciness = 0.0f;
    bool m_autolock = true;
    bool m_allow_absorb = false;
    bool m_temporary = false;
    bool m_required = false;
    bool m_triggers_detonation = false;
    bool m_immune_to_forces = false;
    bool m_spin_on_detach = true;
    int m_material_type = WOOD;
    lbl::Table m_info;

private:
    /// Geoms with ODE geoms take their simulated pose as their design pose.
    void bakeSimulatedPoses();
    void releaseUpdateRef();
    /// Takes the reference of the function on top of the stack (popped).
    void takeUpdateRef(lua_State* state);
    /// m_rect grown by one more geom, folded in as updateRect folds each: exactly what measuring all of
    /// them again gives while m_rect is the measure of the others.
    void growRect(const Geom* geom);
    /// What a geom or joint taken from the body's lists lets go of the body.
    static void unlinkGeom(Geom* geom);
    void unlinkJoint(Object* joint);
};

/// The body of an object of type BODY; null for anything else.
Body* asBody(Object* object);
const Body* asBody(const Object* object);

/// Geoms updateRect has measured in the life of the process: the work of bodies' rectangles, which tests
/// hold to what a change touches.
std::uint64_t geomsMeasuredForRects();

/// Every body's rectangle no longer counts as measured (Body::forgetRect): for the start of each update
/// pass, since code outside the world may have moved geoms since the last one (the level intro moves
/// their design poses).
void forgetMeasuredRects();

/// ODE geoms destroyed that were not the first of their body's list. ODE unlinks a geom from its body by
/// walking that list from its head (new geoms go in at the head): each one behind the head is a walk
/// over the geoms before it, which tests hold to none.
std::uint64_t geomsUnlinkedBehindTheHead();

/// ODE's moved callback of every dynamic body: its geoms' draw transforms are stale.
void bodyMovedCallback(dBodyID body);
/// "WOOD" for 0, "METAL" otherwise.
std::string fmtMaterialType(const Object* object, const std::string& name);

} // namespace zd2
