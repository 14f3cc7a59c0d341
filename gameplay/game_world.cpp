/*
 * Forwards the game's requests to the object manager and the physics functions, so that callers
 * handle level objects only as plain Object pointers. Kind-specific calls check the object's type
 * before casting, and queries on the wrong kind return a neutral value. No state is kept here:
 * object lists and the active cannon belong to the manager, and the simulation belongs to the
 * physics code. In a playing frame the caller updates the objects, advances the clock, applies
 * forces, guards the bodies and runs the collision pass, and then steps the world.
 */
#include "gameplay/game_world.h"

#include "services/camera.h"
#include "world/body.h"
#include "world/cannon.h"
#include "world/collision.h"
#include "world/force_phase.h"
#include "world/geom.h"
#include "world/gravity_region.h"
#include "world/gravity_well.h"
#include "world/joint.h"
#include "world/object.h"
#include "world/object_manager.h"
#include "world/physics_guard.h"
#include "world/physics_simul.h"
#include "world/ragdoll.h"

#include <cmath>

namespace zd2::game_world {

void clearObjects() {
    g_object_mgr.clear();
}

void setKillRadius(float radius) {
    g_object_mgr.setKillRadius(radius);
}

float getKillRadius() {
    return g_object_mgr.getKillRadius();
}

bool updateObjects(double dt, bool cullTemporary) {
    return g_object_mgr.update(dt, cullTemporary);
}

void attachObjectsToPhysics() {
    g_object_mgr.attachObjectsToPhysics();
}

void detachObjectsFromPhysics() {
    g_object_mgr.detachObjectsFromPhysics();
}

void detachObjectsFromWorld() {
    g_object_mgr.detachObjectsFromWorld();
}

void setupRenderObjects() {
    g_object_mgr.setupRenderObjects();
}

void releaseObject(Object* object) {
    if (object != nullptr) {
        g_object_mgr.releaseObject(object);
    }
}

std::size_t bodyCount() {
    return g_object_mgr.m_objects[Object::BODY].size();
}

// The implosion and explosion outros end when this holds for their well. The size is tested first
// because front() must not be called on an empty list.
bool isOnlyBody(const Object* body) {
    const auto& bodies = g_object_mgr.m_objects[Object::BODY];
    return bodies.size() == 1 && bodies.front() == body;
}

std::size_t objectCount() {
    std::size_t count = 0;
    for (const auto& list : g_object_mgr.m_objects) {
        count += list.size();
    }
    return count;
}

Object* activeCannon() {
    return g_object_mgr.m_active_cannon;
}

void setActiveCannon(Object* cannon) {
    g_object_mgr.setActiveCannon(cannon);
}

namespace {

// The order of the tests matters: the body kind is read only after the object is known to be
// non-null and a BODY. The static_cast checks nothing itself, so every cannon access here goes
// through this function.
Cannon* toCannon(Object* object) {
    return object != nullptr && object->getType() == Object::BODY && Body::getType(object) == Body::CANNON
               ? static_cast<Cannon*>(object)
               : nullptr;
}

// A ragdoll has an object type of its own, so one test is enough, unlike the two a cannon needs.
Ragdoll* toRagdoll(Object* object) {
    return object != nullptr && object->getType() == Object::RAGDOLL ? static_cast<Ragdoll*>(object)
                                                                     : nullptr;
}

} // namespace

bool cannonIsLive(Object* object) {
    const Cannon* cannon = toCannon(object);
    return cannon != nullptr && cannon->isAttached() && cannon->m_active && !cannon->isDetached();
}

// The fallback is the current camera position, so a caller that passes the result on to the camera
// leaves it where it is instead of jumping to the origin. The zoom below works the same way.
Vector2<float> cannonCameraPosition(Object* object) {
    const Cannon* cannon = toCannon(object);
    return cannon != nullptr ? cannon->m_camera_position : getCameraPosition();
}

float cannonCameraZoom(Object* object) {
    const Cannon* cannon = toCannon(object);
    return cannon != nullptr ? cannon->m_camera_zoom : getCameraScale();
}

void cannonAim(Object* object, Vector2<float> target) {
    if (Cannon* cannon = toCannon(object)) {
        cannon->aim(target);
    }
}

bool cannonFire(Object* object, Vector2<float> target) {
    return toCannon(object) != nullptr && Cannon::fire(object, target);
}

// The (0, 0) fallback cannot be told from a real position. carrySmokeWithCannon may store it for a
// null cannon, but it compares the cannon pointers before it uses the difference of positions.
Vector2<float> cannonPosition(Object* object) {
    const Cannon* cannon = toCannon(object);
    return cannon != nullptr ? cannon->m_position : Vector2<float>(0.0f, 0.0f);
}

std::vector<Object*> geoms() {
    const auto& list = g_object_mgr.m_objects[Object::GEOM];
    return std::vector<Object*>(list.begin(), list.end());
}

Vector2<float> geomPosition(Object* object) {
    return object != nullptr && object->getType() == Object::GEOM ? static_cast<Geom*>(object)->m_position
                                                                  : Vector2<float>(0.0f, 0.0f);
}

void setGeomPosition(Object* object, Vector2<float> position) {
    if (object != nullptr && object->getType() == Object::GEOM) {
        Geom* geom = static_cast<Geom*>(object);
        geom->m_position = position;
        // The cached transform was built from the old position and has to be rebuilt, or the geom
        // would stay where it was.
        geom->m_transform_cached = false;
        // Otherwise a geom added before the next update pass would grow the rectangle from where this
        // one was.
        geom->forgetBodyRect();
    }
}

void startIntroFades(float intro_duration) {
    for (Object* region : g_object_mgr.m_objects[Object::GRAVITY_REGION]) {
        // The fade takes a quarter of the intro after a wait of three quarters, so both end
        // together: a 4 second intro gives a 1 second fade after 3 seconds. The casts rely on each
        // list holding only objects of its own type.
        static_cast<GravityRegion*>(region)->startFade(true, 0.25f * intro_duration, 0.75f * intro_duration);
    }
    for (Object* joint : g_object_mgr.m_objects[Object::JOINT]) {
        static_cast<Joint*>(joint)->startFade(true);
    }
}

bool cannonLaserOrigin(Object* object, float& angle, Vector2<float>& origin, int& priority) {
    const Cannon* cannon = toCannon(object);
    if (cannon == nullptr) {
        return false;
    }
    angle = cannon->m_rotation;
    const Vector2<float> shake = cannon->getShakeOffset();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // The shake offset is in the barrel's own axes and is turned by the aim angle before it is
    // added. At 90 degrees an offset of (2, 0) becomes (0, 2). When the object is not a cannon,
    // the three outputs are left untouched.
    origin = cannon->m_position + Vector2<float>(shake.x * c - shake.y * s, shake.x * s + shake.y * c);
    priority = cannon->getPriority();
    return true;
}

Object* ragdollCannon(Object* object) {
    const Ragdoll* ragdoll = toRagdoll(object);
    return ragdoll != nullptr ? ragdoll->getCannon() : nullptr;
}

void ragdollStartAbsorbAnimation(Object* object, Vector2<float> target) {
    if (Ragdoll* ragdoll = toRagdoll(object)) {
        ragdoll->startAbsorbAnimation(target);
    }
}

Vector2<float> bodyPosition(Object* body) {
    return body != nullptr && body->getType() == Object::BODY ? Body::getPosition(body)
                                                              : Vector2<float>(0.0f, 0.0f);
}

void loadRagdollTextures() {
    Ragdoll::loadRagdollTextures();
}

// The separate answer lets the caller tell "no cannon" from a cannon that really stands at (0, 0).
bool activeCannonPosition(Vector2<float>& position) {
    Object* cannon = g_object_mgr.m_active_cannon;
    if (toCannon(cannon) == nullptr) {
        return false;
    }
    position = cannonPosition(cannon);
    return true;
}

// For an implosion this runs before the transition well is created, so the well itself does not
// get the flag from here.
void allowAbsorbForAllBodies() {
    const auto& bodies = g_object_mgr.m_objects[Object::BODY];
    for (auto it = bodies.rbegin(); it != bodies.rend(); ++it) {
        static_cast<Body*>(*it)->m_allow_absorb = true;
    }
}

Object* createTransitionWell(Vector2<float> centre, float size) {
    Object* well = g_object_mgr.createBody(Body::GRAVITY_WELL);
    // The manager can report failure as null or as the shared Object::null, and both become a
    // plain null here, so callers have one case to test.
    if (well == nullptr || well == &Object::null) {
        return nullptr;
    }
    Object* object = g_object_mgr.createGeometry();
    // Without a geom the well is still returned, just with no circle. setTransitionWell therefore
    // checks for an empty geom list before resizing.
    if (object != nullptr && object != &Object::null) {
        Geom* geom = static_cast<Geom*>(object);
        geom->m_color = Color<float>(0.0f, 0.0f, 0.0f, 0.0f);
        geom->m_position = centre;
        geom->m_size = Vector2<float>(size, size);
        geom->m_geom_type = Geom::CIRCLE;
        geom->applySize();
        well->addChild(geom);
    }
    GravityWell* gravityWell = static_cast<GravityWell*>(well);
    gravityWell->m_pull = 0.0f;
    gravityWell->m_show_particles = false;
    // Attached last, once the geom, its size and the pull are all set.
    well->attachToPhysics();
    return well;
}

// Called on each outro frame while the well exists. Halfway through an implosion k is 0.5, giving
// a pull of 2.5 and a size of 32. An explosion passes a size of -1, which keeps the 64 it was
// created with. A well the manager no longer lists is left alone.
void setTransitionWell(Object* well, float pull, float size) {
    if (well == nullptr || !g_object_mgr.isListed(well)) {
        return;
    }
    GravityWell* gravityWell = static_cast<GravityWell*>(well);
    // The well is off the physics world while its pull and size change, and goes back with the new
    // values.
    well->detachFromPhysics();
    gravityWell->m_pull = pull;
    if (size >= 0.0f && !gravityWell->getGeoms().empty()) {
        Geom* geom = gravityWell->getGeoms().front();
        geom->m_size = Vector2<float>(size, size);
        geom->applySize();
    }
    well->attachToPhysics();
}

bool physicsWorldExists() {
    return g_ode_world != nullptr;
}

void startPhysicsSimulation() {
    // The zd2:: qualifier is needed: the bare name would find this function itself and recurse
    // without end. The same holds for the other wrappers below that share a name with the function
    // they call.
    zd2::startPhysicsSimulation();
}

void killPhysicsSimulation() {
    zd2::killPhysicsSimulation();
}

void performSimulationStep() {
    zd2::performSimulationStep();
}

void advanceSimulationClock() {
    zd2::advanceSimulationClock();
}

void applyGravityWellsAndBombs() {
    zd2::applyGravityWellsAndBombs();
}

int guardBodies() {
    return zd2::guardPhysicsBodies();
}

// update asks this right after guardBodies, so that it can drop its pointer to the transition well
// while the object still exists. A null object is never pending.
bool releasePending(Object* object) {
    return object != nullptr && g_object_mgr.isInKillList(object);
}

bool performCollisionStep() {
    return zd2::performCollisionStep();
}

const char* collisionBudgetMessage() {
    return zd2::collisionBudgetMessage();
}

} // namespace zd2::game_world
