#pragma once
// The registry of every object of the running level: it creates geoms, bodies of every kind, joints,
// ragdolls and gravity regions (see object_kinds.h for the kinds made elsewhere), keeps one list per
// object type, drives their update, attachment, detachment, drawing and release, and knows the active
// cannon. Releases asked for during the update pass wait in the kill list until the pass ends.
// Each listed object is charged to the script limits' objects cap (core/lua/limits.h): a creation that a
// running script would take past it makes nothing and hands out Object::null. Main thread only.

#include "core/lua/table.h"
#include "core/vector2.h"
#include "world/object.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace zd2 {

class ObjectManager {
public:
    ObjectManager() = default;
    /// Frees the lists' storage only; deletes no object.
    ~ObjectManager() = default;

    Object* createGeometry();
    /// By Body::BodyType; Object::null for a type nobody can make.
    Object* createBody(int type);
    /// By joint type; Object::null for a type nobody can make (and for "no joint").
    Object* createJoint(int type);
    /// A ragdoll fired by the cannon; the oldest goes when more than g_ragdoll_limit are alive.
    Object* createRagdoll(Object* cannon, Vector2<float> position, Vector2<float> velocity);
    Object* createGravityRegion();

    /// The objects of one type as a Lua array; empty for a type outside 0 to 5.
    lbl::Table getObjectsOfType(int type) const;
    /// The first object with this name, geoms first; Object::null when none. The name is read as a name
    /// is kept (boundedObjectName), so the text an object was named with finds it.
    Object* getObjectWithName(std::string name) const;
    bool isInKillList(Object* object) const;
    /// Whether the object is in one of the lists (the manager made it and it is alive); the pointer is
    /// compared, never followed.
    bool isListed(const Object* object) const;

    /// Pixels from the camera.
    float getKillRadius() const { return m_kill_radius; }
    /// Stores the radius and publishes "killRadiusSet" with it.
    void setKillRadius(float radius);

    /// Makes the cannon active and every other inactive; Object::null or null: none. Anything other
    /// than a listed cannon is ignored.
    void setActiveCannon(Object* cannon);
    /// No cannon active, without animations.
    void resetActiveCannon();

    /// Deletes the object and releases what depends on it; during the update pass it is only queued.
    /// Objects the manager did not make (Object.new(), Object::null) are left alone.
    void releaseObject(Object* object);

    /// Queues the release for the end of the next update pass (before the next frame is drawn): for
    /// objects that must go while drawing items of the current frame still point at them.
    void releaseAtNextUpdate(Object* object);

    /// The per-frame pass; true when no cannon is active after it.
    bool update(double dt, bool cullTemporary);
    void attachObjectsToPhysics();
    void detachObjectsFromPhysics();
    /// The level's end: everything turns loose.
    void detachObjectsFromWorld();
    void setupRenderObjects();
    /// Deletes every object; no release stays pending.
    void clear();
    /// As at start: every object deleted, no pending release, kill radius 600, no update pass running.
    void reset();

    std::vector<Object*> m_objects[Object::NUM_TYPES]; ///< owned, by type, in creation order
    std::vector<Object*> m_kill_list;                  ///< releases pending, each once; m_pending mirrors it
    Object* m_active_cannon = nullptr;                 ///< a body of type CANNON, or null
    float m_kill_radius = 600.0f;
    bool m_updating = false;

private:
    Object* add(Object* object);
    /// Appends the object to the kill list unless it is there already.
    void queueRelease(Object* object);
    /// Releases children a release left without parents, not pending: what releaseObject does for each,
    /// with one pass over the lists for all of them rather than one for each.
    void releaseLoneChildren(const std::vector<Object*>& children);
    bool isCannon(const Object* object) const;
    /// changeActive(it is `active`) on every cannon of the BODY list.
    void activateOnly(Object* active);

    /// The kill list's objects, for lookups that do not walk it; compared, never followed.
    std::unordered_set<const Object*> m_pending;
};

/// List entries the manager has compared or visited in the life of the process (finding an object in its
/// lists, a lookup in the kill list counting one): the work of releases and shots, which tests hold to
/// what the lists hold.
std::uint64_t objectListEntriesCompared();

/// The one manager of the game.
extern ObjectManager g_object_mgr;

/// Wakes every sleeping body of the BODY list.
void unlockAllBodies();

} // namespace zd2
