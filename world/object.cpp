/*
 * Keeps a register of the objects alive and gives level objects their default behaviour. Each
 * constructor enters the object under a new serial and the destructor removes it, so isLive can
 * judge a pointer without following it. The property queries walk or search the class's
 * PropertyTable, while most virtual operations here do nothing or return an empty result for
 * subclasses to override.
 */
#include "world/object.h"

#include "core/lua/state.h"
#include "world/properties.h"

#include <lua.hpp>
#include <set>
#include <unordered_map>

namespace zd2 {

namespace {

/// Every object alive, with its serial. Built on first use, so that Object::null can register during
/// static initialisation.
std::unordered_map<const Object*, uint64_t>& liveObjects() {
    // The constructor of Object::null completes this map before it ends itself, so at exit the map
    // outlives that object, whose destructor still erases from it.
    static std::unordered_map<const Object*, uint64_t> objects;
    return objects;
}

// Starts at 1, which leaves 0 free for handles that hold no object.
uint64_t g_next_serial = 1;

} // namespace

Object Object::null;

Object::Object() : Object(NONE, nullptr) {}

Object::Object(Type type, const PropertyTable* properties)
    : m_type(type), m_properties(properties), m_selected(false), m_primary(false), m_pickable(true) {
    registerLive();
}

// The serial is left out on purpose: registerLive gives the copy its own.
Object::Object(const Object& other)
    : m_type(other.m_type), m_properties(other.m_properties), m_selected(other.m_selected),
      m_primary(other.m_primary), m_pickable(other.m_pickable), m_name(other.m_name),
      m_priority(other.m_priority) {
    registerLive();
}

Object& Object::operator=(const Object& other) {
    // The serial names this object, not its contents: it stays.
    m_type = other.m_type;
    m_properties = other.m_properties;
    m_selected = other.m_selected;
    m_primary = other.m_primary;
    m_pickable = other.m_pickable;
    m_name = other.m_name;
    m_priority = other.m_priority;
    return *this;
}

Object::~Object() {
    liveObjects().erase(this);
}

void Object::registerLive() {
    m_serial = g_next_serial++;
    liveObjects()[this] = m_serial;
}

// The pointer is only a key and may dangle. If serial 7 died and serial 12 now lives at its
// address, asking for 7 finds 12 and answers false.
bool Object::isLive(const Object* object, uint64_t serial) {
    auto it = liveObjects().find(object);
    return it != liveObjects().end() && it->second == serial;
}

bool Object::isLive(const Object* object) {
    return liveObjects().count(object) != 0;
}

void Object::update(double) {}
void Object::setupRender() {}
int Object::getParentCount() const {
    return 0;
}
int Object::getChildCount() const {
    return 0;
}
bool Object::pick(Vector2<float>) const {
    return false;
}
bool Object::pickInRegion(Vector4<float>) const {
    return false;
}
lbl::Table Object::getParents() const {
    return lbl::Table();
}
lbl::Table Object::getChildren() const {
    return lbl::Table();
}
void Object::addChild(Object*) {}
void Object::removeChild(Object*) {}
void Object::attachToPhysics() {}
void Object::detachFromPhysics() {}
void Object::detachFromWorld() {}
void Object::applyImpulse(Vector2<float>, Vector2<float>) {}
opengl::Texture* Object::getTexture() const {
    return nullptr;
}
float Object::getMass() const {
    return 0.0f;
}

void Object::setSelected(bool selected, bool primary) {
    m_selected = selected;
    // setSelected(false, true) therefore clears both flags.
    m_primary = primary && selected;
}

void Object::setPickable(bool pickable) {
    m_pickable = pickable;
}

lbl::Table Object::getPropertyList() const {
    lbl::Table list;
    static std::set<size_t> seen;
    seen.clear();
    if (!lbl::L || !list.IsLive())
        return list;
    int next = 1;
    // Goes from the object's own class up through its parents. A field bound under several names
    // is listed under the first one met, so a subclass's name wins.
    for (const PropertyTable* table = m_properties; table; table = table->getParent()) {
        for (const auto& [name, binding] : table->bindings()) {
            if (!seen.insert(binding.location).second)
                continue;
            lua_pushlstring(lbl::L, name.data(), name.size());
            // The index advances only for names stored, which keeps the array free of holes.
            list.Set(next++);
        }
    }
    return list;
}

std::string Object::getPropertyAsString(std::string name) const {
    if (!m_properties)
        return std::string();
    const PropertyBinding& binding = m_properties->getBinding(name);
    // A binding without a formatter yields the empty string.
    if (!binding.fmt)
        return std::string();
    return binding.fmt(this, name);
}

} // namespace zd2
