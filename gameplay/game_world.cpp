#include "gameplay/game_world.h"

#include "world/body.h"
#include "world/object.h"
#include "world/object_manager.h"
#include "world/physics_simul.h"

// GAP: cannons, ragdolls, gravity wells, bombs and the collision pass are not in the tree yet. Until
// they are, the calls marked GAP below do nothing and answer "nothing there"; each is filled in against
// the real class when it lands.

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

// GAP
bool cannonIsLive(Object*) {
    return false;
}

// GAP
Vector2<float> cannonCameraPosition(Object*) {
    return {0.0f, 0.0f};
}

// GAP
float cannonCameraZoom(Object*) {
    return 1.0f;
}

// GAP
void cannonAim(Object*, Vector2<float>) {}

// GAP
bool cannonFire(Object*, Vector2<float>) {
    return false;
}

// GAP
Vector2<float> cannonPosition(Object*) {
    return {0.0f, 0.0f};
}

// GAP
Object* ragdollCannon(Object*) {
    return nullptr;
}

// GAP
void ragdollStartAbsorbAnimation(Object*, Vector2<float>) {}

Vector2<float> bodyPosition(Object* body) {
    return body != nullptr ? Body::getPosition(body) : Vector2<float>(0.0f, 0.0f);
}

// GAP
void loadRagdollTextures() {}

bool physicsWorldExists() {
    return g_ode_world != nullptr;
}

void startPhysicsSimulation() {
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

// GAP
void applyGravityWellsAndBombs() {}
// GAP
void performCollisionStep() {}

} // namespace zd2::game_world
