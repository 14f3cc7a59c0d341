/*
 * Carries level objects between C++ and Lua and exports the Object class to scripts. Pointers
 * leave as handles that hold an address and a serial, and checkedObject tests both when they
 * return, so a script holding a released object gets a Lua error instead of a dangling pointer.
 * Subclasses with userdata of their own register a tag and a converter, which subclassObject tries
 * first. luaSetupObject installs these conversions, then the constants, methods and properties.
 */
#include "world/object_lua.h"

#include "core/lua/lbl.h"
#include "world/object.h"
#include "world/properties.h"
#include "world/value_marshal.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace zd2 {

namespace {

/// The payload of a pointer-form handle: the object and the serial it had when it was pushed.
struct ObjectHandle {
    // Stays first, so that the payload begins like that of a bare pointer. It may dangle and must
    // pass isLive before use.
    Object* object;
    uint64_t serial;
};

// Userdata at least this long is read as carrying a serial; a shorter pointer form is judged by
// its address alone.
constexpr size_t kHandleSize = lbl::kPayloadOffset + sizeof(ObjectHandle);

// The metatable differs for const and non-const pointers, but the header's tag is the same for
// both, and the kind records the constness that const_cast drops. A null object gets serial 0.
void pushHandle(lua_State* state, const Object* object, lbl::ObjectKind kind, const char* metaName) {
    void* block = lbl::MarshalOut(state, kHandleSize, metaName);
    auto* handle = static_cast<ObjectHandle*>(lbl::PayloadOf(block));
    handle->object = const_cast<Object*>(object);
    handle->serial = object ? object->getSerial() : 0;
    *lbl::HeaderOf(block) = {lbl::Metatable<Object>::szMeta, kind};
}

struct ClassTag {
    const char* tag;
    // Only the subclass's own code knows the payload's real type, so it does the conversion from
    // void* to the Object base.
    Object* (*toObject)(void* payload);
};

std::vector<ClassTag>& classTags() {
    static std::vector<ClassTag> tags;
    return tags;
}

/// A subclass's own userdata (a by-value Geom, a Body pointer): its object, or null when the value is none.
Object* subclassObject(lua_State* state, int index, const char* typeName, bool allowConst, bool& handled) {
    // Tells the caller two nulls apart: false means the tag is not registered and the general
    // route should be tried, true means the subclass's userdata holds no object.
    handled = false;
    if (lua_type(state, index) != LUA_TUSERDATA || lua_objlen(state, index) < lbl::kPayloadOffset)
        return nullptr;
    void* block = lua_touserdata(state, index);
    const lbl::ObjectHeader* header = lbl::HeaderOf(block);
    for (const ClassTag& entry : classTags()) {
        // Tags are compared by address, not by text, so an equal string stored elsewhere does not
        // match.
        if (entry.tag != header->tag)
            continue;
        handled = true;
        switch (header->kind) {
        case lbl::kValue:
            // A by-value object lies in the payload itself; the pointer kinds below hold its
            // address there.
            return entry.toObject(lbl::PayloadOf(block));
        case lbl::kConstPointer:
            if (!allowConst)
                luaL_error(state, "Cannon pass const %s as %s.", typeName, typeName);
            [[fallthrough]];
        case lbl::kPointer: {
            // The converter runs before the liveness test, so it must only convert the address and
            // not read the object.
            Object* object = entry.toObject(*static_cast<void**>(lbl::PayloadOf(block)));
            if (object && !Object::isLive(object))
                luaL_argerror(state, index, "the level object has been released");
            return object;
        }
        default:
            return nullptr;
        }
    }
    return nullptr;
}

/// The object at the index, checked for kind, constness, null and liveness.
Object* checkedObject(lua_State* state, int index, const char* typeName, bool allowConst) {
    // Subclass userdata is settled first, and everything else goes through MarshalIn with Object's
    // own tag. The errors raised here leave by Lua's error jump, so callers may dereference the
    // result.
    bool handled = false;
    Object* own = subclassObject(state, index, typeName, allowConst, handled);
    if (handled) {
        if (!own)
            lbl::NullObject(state, index, typeName);
        return own;
    }
    void* object = lbl::MarshalIn(state, index, typeName, lbl::Metatable<Object>::szMeta, allowConst);
    if (!object)
        lbl::NullObject(state, index, typeName);
    void* block = lua_touserdata(state, index);
    // A by-value object lives inside the userdata and lasts as long as it, so only pointer kinds
    // need the liveness test.
    if (lbl::HeaderOf(block)->kind != lbl::kValue) {
        auto* target = static_cast<const Object*>(object);
        bool live = lua_objlen(state, index) >= kHandleSize
                        ? Object::isLive(target, static_cast<ObjectHandle*>(lbl::PayloadOf(block))->serial)
                        : Object::isLive(target);
        if (!live)
            luaL_argerror(state, index, "the level object has been released");
    }
    return static_cast<Object*>(object);
}

Object* inPointer(lua_State* state, int index) {
    return checkedObject(state, index, lbl::Metatable<Object*>::szName, false);
}
Object& inReference(lua_State* state, int index) {
    return *inPointer(state, index);
}
Object const* inConstPointer(lua_State* state, int index) {
    return checkedObject(state, index, lbl::Metatable<Object const*>::szName, true);
}
Object const& inConstReference(lua_State* state, int index) {
    return *inConstPointer(state, index);
}
// Returns a copy, which is registered under a serial of its own while it exists.
Object inValue(lua_State* state, int index) {
    return *inConstPointer(state, index);
}

void outPointer(lua_State* state, Object* object) {
    pushHandle(state, object, lbl::kPointer, lbl::Metatable<Object*>::szMeta);
}
void outReference(lua_State* state, Object& object) {
    outPointer(state, &object);
}
void outConstPointer(lua_State* state, Object const* object) {
    pushHandle(state, object, lbl::kConstPointer, lbl::Metatable<Object const*>::szMeta);
}
void outConstReference(lua_State* state, Object const& object) {
    outConstPointer(state, &object);
}

/// Identity of an operand of "__eq": (address, serial), or (null, 0) for anything else.
ObjectHandle identityOf(lua_State* state, int index) {
    // The length is checked before the header is read, as foreign userdata may be too short to
    // have one.
    if (lua_type(state, index) != LUA_TUSERDATA || lua_objlen(state, index) < lbl::kPayloadOffset)
        return {nullptr, 0};
    void* block = lua_touserdata(state, index);
    const lbl::ObjectHeader* header = lbl::HeaderOf(block);
    if (header->tag != lbl::Metatable<Object>::szMeta)
        return {nullptr, 0};
    // A by-value object is identified by its place in the userdata. With serial 0 it never equals
    // a handle that carries a serial.
    if (header->kind == lbl::kValue)
        return {static_cast<Object*>(lbl::PayloadOf(block)), 0};
    if (header->kind != lbl::kPointer && header->kind != lbl::kConstPointer)
        return {nullptr, 0};
    if (lua_objlen(state, index) >= kHandleSize)
        return *static_cast<ObjectHandle*>(lbl::PayloadOf(block));
    // A short pointer form has no serial to read.
    return {*static_cast<Object**>(lbl::PayloadOf(block)), 0};
}

/// "new" refused: raises "<class>.new: <why>" (the two upvalues).
int refusedNew(lua_State* state) {
    return luaL_error(state, "%s.new: %s", lua_tostring(state, lua_upvalueindex(1)),
                      lua_tostring(state, lua_upvalueindex(2)));
}

// Does nothing when the metatable does not exist yet, so the class must be exported first. The
// final pop removes whatever luaL_getmetatable pushed, table or nil.
void setInPointerMetatable(lua_State* state, const char* name, lua_CFunction function) {
    luaL_getmetatable(state, lbl::Metatable<Object*>::szMeta);
    if (lua_istable(state, -1)) {
        lua_pushcfunction(state, function);
        lua_setfield(state, -2, name);
    }
    lua_pop(state, 1);
}

} // namespace

void registerObjectClassTag(const char* tag, Object* (*toObject)(void* payload)) {
    // Registering a tag again replaces its converter, so repeated set-ups add no duplicates.
    for (ClassTag& entry : classTags()) {
        if (entry.tag == tag) {
            entry.toObject = toObject;
            return;
        }
    }
    classTags().push_back({tag, toObject});
}

void refuseNew(const char* className, const char* why) {
    lua_State* state = lbl::L;
    if (!state)
        return;
    // A missing class table leaves nil here and nothing is changed. Otherwise the closure takes
    // both strings off the stack as upvalues, and the pop leaves the stack as it was.
    lua_getglobal(state, className);
    if (lua_istable(state, -1)) {
        lua_pushstring(state, className);
        lua_pushstring(state, why);
        lua_pushcclosure(state, &refusedNew, 2);
        lua_setfield(state, -2, "new");
    }
    lua_pop(state, 1);
}

void refuseNewLevelObject(const char* className) {
    refuseNew(className, "level objects are made through object_mgr (createGeometry, createBody, createJoint, "
                         "createGravityRegion)");
}

void pushObject(lua_State* state, Object* object) {
    outPointer(state, object);
}

Object* readObject(lua_State* state, int index) {
    return inPointer(state, index);
}

int objectsAreEqual(lua_State* state) {
    ObjectHandle a = identityOf(state, 1);
    ObjectHandle b = identityOf(state, 2);
    // Two null handles are not equal. Neither are (A, 7) and (A, 12), where a later object took
    // over the address.
    lua_pushboolean(state, a.object != nullptr && a.object == b.object && a.serial == b.serial);
    return 1;
}

void boundPriority(Object* object) {
    // Rendering multiplies the priority by 10. With 32-bit ints the bound is 214748354, whose
    // product 2147483540 still fits and leaves a little room for offsets.
    constexpr int kMaxPriority = std::numeric_limits<int>::max() / 10 - 10;
    object->m_priority = std::clamp(object->m_priority, -kMaxPriority, kMaxPriority);
}

void luaSetupObject() {
    lua_State* state = lbl::L;
    if (!state)
        return;
    installMissingValueMarshalHooks();

    // Must precede the calls to setInPointerMetatable below, which look up the metatable made for
    // pointers.
    lbl::ExportClass<Object>("Object", "const Object", "Object_MT", "Object_MTP", "Object_MTC");
    // Pointer forms carry the object's serial and are checked for liveness when read.
    lbl::Marshal<Object>::pfnIn = &inValue;
    lbl::Marshal<Object*>::pfnIn = &inPointer;
    lbl::Marshal<Object*>::pfnOut = &outPointer;
    lbl::Marshal<Object&>::pfnIn = &inReference;
    lbl::Marshal<Object&>::pfnOut = &outReference;
    lbl::Marshal<Object const*>::pfnIn = &inConstPointer;
    lbl::Marshal<Object const*>::pfnOut = &outConstPointer;
    lbl::Marshal<Object const&>::pfnIn = &inConstReference;
    lbl::Marshal<Object const&>::pfnOut = &outConstReference;

    const struct {
        const char* name;
        int value;
    } constants[] = {{"NONE", Object::NONE},          {"GEOM", Object::GEOM},
                     {"BODY", Object::BODY},          {"JOINT", Object::JOINT},
                     {"RAGDOLL", Object::RAGDOLL},    {"GRAVITY_REGION", Object::GRAVITY_REGION},
                     {"NUM_TYPES", Object::NUM_TYPES}};
    for (const auto& constant : constants) {
        // ExportVal takes the value from the top of the stack.
        lua_pushinteger(state, constant.value);
        lbl::ExportVal<Object>(constant.name);
    }

    // The last argument is true for const methods, and these use MfncCaller; the others use
    // MfnCaller.
    lbl::ExportMfn<Object>("getType", lbl::MfncCaller<&Object::getType>, true);
    lbl::ExportMfn<Object>("getPropertyList", lbl::MfncCaller<&Object::getPropertyList>, true);
    lbl::ExportMfn<Object>("getPropertyAsString", lbl::MfncCaller<&Object::getPropertyAsString>, true);
    lbl::ExportMfn<Object>("setSelected", lbl::MfnCaller<&Object::setSelected>, false);
    lbl::ExportMfn<Object>("setPickable", lbl::MfnCaller<&Object::setPickable>, false);
    lbl::ExportMfn<Object>("pick", lbl::MfncCaller<&Object::pick>, true);
    lbl::ExportMfn<Object>("pickInRegion", lbl::MfncCaller<&Object::pickInRegion>, true);
    lbl::ExportMfn<Object>("getParents", lbl::MfncCaller<&Object::getParents>, true);
    lbl::ExportMfn<Object>("getChildren", lbl::MfncCaller<&Object::getChildren>, true);
    lbl::ExportMfn<Object>("addChild", lbl::MfnCaller<&Object::addChild>, false);
    lbl::ExportMfn<Object>("removeChild", lbl::MfnCaller<&Object::removeChild>, false);
    lbl::ExportMfn<Object>("attachToPhysics", lbl::MfnCaller<&Object::attachToPhysics>, false);
    lbl::ExportMfn<Object>("detachFromPhysics", lbl::MfnCaller<&Object::detachFromPhysics>, false);

    // These work on the Lua stack directly and go only into the metatable of non-const pointers.
    setInPointerMetatable(state, "getProperty", &getObjectProperty);
    setInPointerMetatable(state, "getPropertyDefault", &getObjectPropertyDefault);
    setInPointerMetatable(state, "setProperty", &setObjectProperty);
    setInPointerMetatable(state, "setProperties", &setObjectProperties);
    setInPointerMetatable(state, "__eq", &objectsAreEqual);

    // Object has no parent table, so the walk in getPropertyList ends here. boundPriority is
    // registered with the field to keep script values in range.
    PropertyRows<Object>(nullptr)
        .addName("name", &Object::m_name)
        .add("priority", &Object::m_priority, &boundPriority);
}

} // namespace zd2
