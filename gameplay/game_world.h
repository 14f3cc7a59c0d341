#pragma once
// What the game asks of the level objects, the object manager and the physics world, in one place.
// Calls on an object of the wrong kind (or null) do nothing and answer "nothing there".

#include "core/vector2.h"

#include <cstddef>
#include <vector>

namespace zd2 {

class Object;

namespace game_world {

/// Deletes every level object (the active cannon goes with them).
void clearObjects();
void setKillRadius(float radius);
float getKillRadius();
/// Updates every object; true when no cannon is active.
bool updateObjects(double dt, bool cullTemporary);
void attachObjectsToPhysics();
void detachObjectsFromPhysics();
void detachObjectsFromWorld();
void setupRenderObjects();
/// Releases the object (deferred while an update runs).
void releaseObject(Object* object);
/// Bodies in the BODY list.
std::size_t bodyCount();
/// Whether the BODY list holds exactly this one body.
bool isOnlyBody(const Object* body);
/// Objects in every list.
std::size_t objectCount();

/// The active cannon, null when none.
Object* activeCannon();
void setActiveCannon(Object* cannon);
/// The cannon is attached to the physics world, "active" and not detached from the world.
bool cannonIsLive(Object* cannon);
/// "camera_position" (game pixels) and "camera_zoom" of a cannon.
Vector2<float> cannonCameraPosition(Object* cannon);
float cannonCameraZoom(Object* cannon);
void cannonAim(Object* cannon, Vector2<float> target);
/// True when a ragdoll was fired.
bool cannonFire(Object* cannon, Vector2<float> target);
/// The cannon's current position, game pixels.
Vector2<float> cannonPosition(Object* cannon);
/// The laser sight's start: the cannon's aim angle, its barrel position with the shake offset turned
/// by that angle, and its render priority. False when the object is not a cannon.
/// The GEOM list in its order (a copy: moving geoms does not change it).
std::vector<Object*> geoms();
/// A geom's "position" (game pixels); (0, 0) for other objects.
Vector2<float> geomPosition(Object* geom);
void setGeomPosition(Object* geom, Vector2<float> position);
/// Starts the fade-ins of every gravity region (over the intro's last quarter) and every joint.
void startIntroFades(float intro_duration);
bool cannonLaserOrigin(Object* cannon, float& angle, Vector2<float>& origin, int& priority);
/// The cannon that fired the ragdoll, null when unknown.
Object* ragdollCannon(Object* ragdoll);
void ragdollStartAbsorbAnimation(Object* ragdoll, Vector2<float> target);
Vector2<float> bodyPosition(Object* body);
void loadRagdollTextures();

/// The active cannon's current position (game pixels) for the cannon smoke; false when none.
bool activeCannonPosition(Vector2<float>& position);
/// Every body of the BODY list, last to first, may be absorbed by gravity wells.
void allowAbsorbForAllBodies();
/// A gravity well attached to the physics world with one invisible circle geom of the given size at
/// the centre (game pixels), pulling nothing and without particles; null when wells cannot be made.
Object* createTransitionWell(Vector2<float> centre, float size);
/// Changes the well's pull, and the size of its geom when size is not negative, reattaching it.
void setTransitionWell(Object* well, float pull, float size);

/// Whether a physics world exists.
bool physicsWorldExists();
void startPhysicsSimulation();
void killPhysicsSimulation();
void performSimulationStep();
/// One frame more on the simulation clock (steps and seconds).
void advanceSimulationClock();
/// The force phase and the collision phase of a playing frame.
void applyGravityWellsAndBombs();
/// Releases or stops the bodies that left the range the simulation can handle (world/physics_guard.h);
/// answers how many objects it dealt with.
int guardBodies();
/// Whether the object waits to be released at the end of the next update pass.
bool releasePending(Object* object);
/// False when the pass went past its budget of contacts (world/collision.h): the level must end.
bool performCollisionStep();
/// Why the last collision pass past its budget stopped.
const char* collisionBudgetMessage();

} // namespace game_world

} // namespace zd2
