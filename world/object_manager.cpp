#include "world/object_manager.h"

#include "core/event.h"
#include "core/lua/lbl.h"
#include "services/camera.h"
#include "services/globals.h"
#include "world/body.h"
#include "world/geom.h"
#include "world/object_kinds.h"
#include "world/object_lua.h"
#include "world/physics_simul.h"
#include "world/properties.h"
#include "world/reset_request.h"

#include <algorithm>
#include <unordered_set>

namespace zd2 {

ObjectManager g_object_mgr;

namespace {

std::uint64_t g_entries_compared = 0;

/// The object's place in the list, or its end.
std::vector<Object*>::iterator find(std::vector<Object*>& list, const Object* object) {
    auto it = std::find(list.begin(), list.end(), object);
    g_entries_compared += it == list.end() ? list.size() : static_cast<std::size_t>(it - list.begin()) + 1;
    return it;
}

bool contains(const std::vector<Object*>& list, const Object* object) {
    return find(const_cast<std::vector<Object*>&>(list), object) != list.end();
}

/// The objects of the table at keys 1 .. count (or while present when count < 0).
std::vector<Object*> objectsOf(const lbl::Table& table, int count) {
    std::vector<Object*> objects;
    if (!lbl::L || !table.IsLive() || !lbl::Marshal<Object*>::pfnIn)
        return objects;
    for (int key = 1; count < 0 || key <= count; ++key) {
        if (count < 0 && !table.HasKey(key))
            break;
        table.GetPush(key);
        if (lua_type(lbl::L, -1) == LUA_TUSERDATA)
            objects.push_back(lbl::Marshal<Object*>::pfnIn(lbl::L, -1));
        table.GetPop();
    }
    return objects;
}

/// The links of an object without going through Lua where the kind is known here.
std::vector<Object*> parentsOf(Object* object, int count) {
    if (Geom* geom = asGeom(object))
        return geom->m_body ? std::vector<Object*>{geom->m_body} : std::vector<Object*>{};
    return objectsOf(object->getParents(), count);
}

/// Takes every child from the object and answers them. A body lets all of them go in one pass: one by one,
/// each would recompute its rectangle from the geoms left, and a body of thousands of geoms would take
/// seconds to go.
std::vector<Object*> unlinkChildren(Object* object, int count) {
    if (Body* body = asBody(object))
        return body->removeAllChildren();
    std::vector<Object*> children = objectsOf(object->getChildren(), count);
    for (Object* child : children)
        object->removeChild(child);
    return children;
}

} // namespace

std::uint64_t objectListEntriesCompared() {
    return g_entries_compared;
}

Object* ObjectManager::add(Object* object) {
    if (!object)
        return &Object::null;
    int type = object->getType();
    // Past the cap of a running script the level gets the null object, and stops at its next instruction.
    if (type <= Object::NONE || type >= Object::NUM_TYPES || !lbl::ChargeObject()) {
        delete object;
        return &Object::null;
    }
    m_objects[type].push_back(object);
    return object;
}

bool ObjectManager::isListed(const Object* object) const {
    if (!object || object == &Object::null)
        return false;
    // By address only: the object may be gone already, and must not be read.
    for (int type = Object::GEOM; type < Object::NUM_TYPES; ++type) {
        if (contains(m_objects[type], object))
            return true;
    }
    return false;
}

bool ObjectManager::isCannon(const Object* object) const {
    const Body* body = asBody(object);
    return body && body->m_body_type == Body::CANNON;
}

void ObjectManager::activateOnly(Object* active) {
    auto changeActive = objectKinds().cannon.changeActive;
    if (!changeActive)
        return;
    for (Object* object : std::vector<Object*>(m_objects[Object::BODY])) {
        if (isCannon(object))
            changeActive(object, object == active);
    }
}

Object* ObjectManager::createGeometry() {
    return add(new Geom());
}

Object* ObjectManager::createBody(int type) {
    if (type < 0 || type >= Body::NUM_BODYTYPE || !objectKinds().bodies[type])
        return &Object::null;
    Object* body = add(objectKinds().bodies[type]());
    if (type == Body::CANNON && body != &Object::null) {
        auto isActive = objectKinds().cannon.isActive;
        bool someActive = false;
        for (Object* object : m_objects[Object::BODY]) {
            if (isCannon(object) && isActive && isActive(object))
                someActive = true;
        }
        if (!someActive) {
            activateOnly(body);
            m_active_cannon = body;
        }
    }
    return body;
}

Object* ObjectManager::createJoint(int type) {
    if (type <= 0 || type >= kMaxJointTypes || !objectKinds().joints[type])
        return &Object::null;
    return add(objectKinds().joints[type]());
}

Object* ObjectManager::createRagdoll(Object* cannon, Vector2<float> position, Vector2<float> velocity) {
    if (!objectKinds().ragdoll)
        return &Object::null;
    Object* ragdoll = add(objectKinds().ragdoll(cannon, position, velocity));
    // During an update pass releases wait in the kill list and the oldest ragdolls stay listed until
    // the pass ends: count only the ragdolls that stay, and send the oldest of them, so that several
    // shots in one pass (two cannons firing from update functions) still leave at most the limit.
    size_t staying = 0;
    Object* oldest = nullptr;
    for (Object* listed : m_objects[Object::RAGDOLL]) {
        if (isInKillList(listed))
            continue;
        if (oldest == nullptr)
            oldest = listed;
        ++staying;
    }
    if (staying > static_cast<size_t>(g_ragdoll_limit))
        releaseObject(oldest);
    return ragdoll;
}

Object* ObjectManager::createGravityRegion() {
    if (!objectKinds().gravityRegion)
        return &Object::null;
    return add(objectKinds().gravityRegion());
}

lbl::Table ObjectManager::getObjectsOfType(int type) const {
    lbl::Table table;
    if (type < 0 || type >= Object::NUM_TYPES || !lbl::L || !table.IsLive())
        return table;
    int key = 1;
    for (Object* object : m_objects[type]) {
        pushObject(lbl::L, object);
        table.Set(key++);
    }
    return table;
}

Object* ObjectManager::getObjectWithName(std::string name) const {
    name = boundedObjectName(name);
    for (int type = Object::GEOM; type < Object::NUM_TYPES; ++type) {
        for (Object* object : m_objects[type]) {
            if (object->m_name == name)
                return object;
        }
    }
    return &Object::null;
}

bool ObjectManager::isInKillList(Object* object) const {
    ++g_entries_compared;
    return m_pending.count(object) != 0;
}

void ObjectManager::queueRelease(Object* object) {
    ++g_entries_compared;
    if (m_pending.insert(object).second)
        m_kill_list.push_back(object);
}

void ObjectManager::setKillRadius(float radius) {
    m_kill_radius = radius;
    evt::doPublish("killRadiusSet", &m_kill_radius);
}

void ObjectManager::setActiveCannon(Object* cannon) {
    if (cannon == &Object::null)
        cannon = nullptr;
    // Only a cannon of this level can be the active one: the game aims and fires it.
    if (cannon && (!isCannon(cannon) || !isListed(cannon)))
        return;
    activateOnly(cannon);
    m_active_cannon = cannon;
}

void ObjectManager::resetActiveCannon() {
    // "active" is written directly, without the cannon's animation.
    for (Object* object : m_objects[Object::BODY]) {
        if (!isCannon(object) || !object->getPropertyTable())
            continue;
        const PropertyBinding& binding = object->getPropertyTable()->getBinding("active");
        if (binding.set)
            propertyField<bool>(object, binding.location) = false;
    }
    m_active_cannon = nullptr;
}

void ObjectManager::releaseAtNextUpdate(Object* object) {
    if (object && object != &Object::null && isListed(object))
        queueRelease(object);
}

void ObjectManager::releaseObject(Object* object) {
    if (!object || object == &Object::null)
        return;
    // Objects the manager did not make (Object.new(), a native one) or already gone are not its to delete.
    if (!isListed(object))
        return;
    if (m_updating) {
        queueRelease(object);
        return;
    }
    // Released now, it must not stay pending: the next pass would release whatever new object took
    // its address.
    if (m_pending.erase(object) != 0)
        *find(m_kill_list, object) = nullptr;
    if (g_ode_world)
        object->detachFromPhysics();
    auto& list = m_objects[object->getType()];
    list.erase(find(list, object));
    lbl::RefundObject();

    int parentCount = object->getParentCount();
    if (parentCount != 0) {
        for (Object* parent : parentsOf(object, parentCount)) {
            parent->removeChild(object);
            if (parent->getChildCount() == 0 && !isInKillList(parent))
                releaseObject(parent);
        }
    }
    int childCount = object->getChildCount();
    if (childCount != 0) {
        // Releasing one of these touches no other: they are released together.
        std::vector<Object*> lone;
        for (Object* child : unlinkChildren(object, childCount)) {
            if (child->getParentCount() == 0 && !isInKillList(child))
                lone.push_back(child);
        }
        releaseLoneChildren(lone);
    }

    if (Body* body = asBody(object)) {
        if (body->m_required)
            recommendReset();
        if (body->m_body_type == Body::CANNON) {
            if (m_active_cannon == object) {
                m_active_cannon = nullptr;
                recommendReset();
                for (Object* other : m_objects[Object::BODY]) {
                    if (isCannon(other)) {
                        activateOnly(other);
                        m_active_cannon = other;
                        break;
                    }
                }
            }
            if (auto forget = objectKinds().ragdolls.forgetCannon) {
                for (Object* ragdoll : m_objects[Object::RAGDOLL])
                    forget(ragdoll, object);
            }
        } else if (body->m_body_type == Body::PORTAL) {
            if (auto forget = objectKinds().ragdolls.forgetPortal) {
                for (Object* ragdoll : m_objects[Object::RAGDOLL])
                    forget(ragdoll, object);
            }
        }
    }
    delete object;
}

void ObjectManager::releaseLoneChildren(const std::vector<Object*>& children) {
    // A body's children are geoms and joints, which have no children: each one's release is its own
    // detachment, its place in its list, its charge and its deletion. Anything else is released one by
    // one, as releaseObject does.
    std::unordered_set<const Object*> going;
    bool lists[Object::NUM_TYPES] = {};
    for (Object* child : children) {
        const int type = child->getType();
        if ((type != Object::GEOM && type != Object::JOINT) || child->getChildCount() != 0) {
            for (Object* other : children)
                releaseObject(other);
            return;
        }
        going.insert(child);
        lists[type] = true;
    }
    // Only the listed ones are the manager's to delete (as releaseObject finds them).
    std::unordered_set<const Object*> listed;
    for (int type = Object::GEOM; type < Object::NUM_TYPES; ++type) {
        if (!lists[type])
            continue;
        auto& list = m_objects[type];
        g_entries_compared += list.size();
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](Object* object) {
                                      if (going.count(object) == 0)
                                          return false;
                                      listed.insert(object);
                                      return true;
                                  }),
                   list.end());
    }
    for (Object* child : children) {
        if (listed.count(child) == 0)
            continue;
        if (g_ode_world)
            child->detachFromPhysics();
        lbl::RefundObject();
        delete child;
    }
}

bool ObjectManager::update(double dt, bool cullTemporary) {
    forgetMeasuredRects();
    m_updating = true;
    for (int type = Object::GEOM; type < Object::NUM_TYPES; ++type) {
        size_t count = m_objects[type].size();
        for (size_t i = 0; i < count && i < m_objects[type].size(); ++i)
            m_objects[type][i]->update(dt);
    }
    m_updating = false;
    Object* active = m_active_cannon;

    Vector2<float> camera = getCameraPosition();
    float radius2 = m_kill_radius * m_kill_radius;
    if (auto position = objectKinds().ragdolls.getSimulatedPosition) {
        for (Object* ragdoll : m_objects[Object::RAGDOLL]) {
            Vector2<float> d = position(ragdoll) - camera;
            if (d.x * d.x + d.y * d.y >= radius2)
                queueRelease(ragdoll);
        }
    }
    if (cullTemporary) {
        for (Object* object : m_objects[Object::BODY]) {
            Body* body = static_cast<Body*>(object);
            if (!body->m_temporary)
                continue;
            body->updateRect();
            if (body->isVisible())
                continue;
            // A body without geoms has an empty rectangle without a centre: it can never come into view.
            bool cull = body->m_geoms.empty();
            if (!cull) {
                Vector2<float> c((body->m_rect.x + body->m_rect.z) * 0.5f,
                                 (body->m_rect.y + body->m_rect.w) * 0.5f);
                Vector2<float> d = c - camera;
                cull = d.x * d.x + d.y * d.y >= radius2;
            }
            if (cull)
                queueRelease(body);
        }
    }
    for (size_t i = 0; i < m_kill_list.size(); ++i) {
        Object* object = m_kill_list[i];
        if (!object)
            continue;
        // Mark it not pending while it goes, so that the recursion may not skip it; later entries
        // stay pending and are released by this loop in turn.
        m_kill_list[i] = nullptr;
        m_pending.erase(object);
        releaseObject(object);
    }
    m_kill_list.clear();
    m_pending.clear();
    return active == nullptr;
}

void ObjectManager::attachObjectsToPhysics() {
    Object* chosen = nullptr;
    auto isActive = objectKinds().cannon.isActive;
    for (Object* object : m_objects[Object::BODY]) {
        if (isCannon(object) && isActive && isActive(object)) {
            chosen = object;
            break;
        }
    }
    activateOnly(chosen);
    m_active_cannon = chosen;
    for (int type = Object::GEOM; type < Object::NUM_TYPES; ++type) {
        for (Object* object : std::vector<Object*>(m_objects[type]))
            object->attachToPhysics();
    }
}

void ObjectManager::detachObjectsFromPhysics() {
    if (auto changeActive = objectKinds().cannon.changeActive) {
        for (Object* object : m_objects[Object::BODY]) {
            if (isCannon(object))
                changeActive(object, false);
        }
    }
    m_active_cannon = nullptr;
    for (int type = Object::NUM_TYPES - 1; type >= Object::GEOM; --type) {
        for (Object* object : std::vector<Object*>(m_objects[type]))
            object->detachFromPhysics();
    }
}

void ObjectManager::detachObjectsFromWorld() {
    for (int type = Object::NUM_TYPES - 1; type >= Object::GEOM; --type) {
        for (Object* object : std::vector<Object*>(m_objects[type]))
            object->detachFromWorld();
    }
    std::vector<Object*> joints = m_objects[Object::JOINT];
    for (auto it = joints.rbegin(); it != joints.rend(); ++it)
        (*it)->detachFromPhysics();
    unlockAllBodies();
}

void ObjectManager::setupRenderObjects() {
    for (int type = Object::GEOM; type < Object::NUM_TYPES; ++type) {
        for (Object* object : m_objects[type])
            object->setupRender();
    }
}

void ObjectManager::clear() {
    // The bodies let their geoms and joints go first, each body in one pass (unlinkChildren).
    for (Object* object : m_objects[Object::BODY])
        static_cast<Body*>(object)->removeAllChildren();
    for (int type = Object::GEOM; type < Object::NUM_TYPES; ++type) {
        auto& list = m_objects[type];
        size_t count = list.size();
        for (size_t i = 0; i < count; ++i) {
            Object* object = list[i];
            for (Object* parent : parentsOf(object, -1))
                parent->removeChild(object);
            unlinkChildren(object, -1);
            object->detachFromPhysics();
            delete object;
            lbl::RefundObject();
        }
        list.clear();
    }
    // A pending release of a deleted object would, at the next update, hit whatever new object got
    // its address.
    m_kill_list.clear();
    m_pending.clear();
    m_active_cannon = nullptr;
}

void ObjectManager::reset() {
    m_updating = false;
    m_kill_list.clear();
    m_pending.clear();
    clear();
    m_kill_radius = 600.0f;
}

void unlockAllBodies() {
    for (Object* object : g_object_mgr.m_objects[Object::BODY]) {
        Body* body = static_cast<Body*>(object);
        if (body->m_ode_body && !dBodyIsEnabled(body->m_ode_body))
            dBodyEnable(body->m_ode_body);
    }
}

} // namespace zd2
