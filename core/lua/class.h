#pragma once
// The per-class templates of an exported class T: "new", __gc and __tostring, and the marshal hooks of
// T, T*, T&, T const* and T const&. A class's Lua set-up (its <name>_lua.cpp) calls ExportClass<T> and
// then exports its constants, methods and static functions:
//
//     lbl::ExportClass<Body>("Body", "const Body", "Body_MT", "Body_MTP", "Body_MTC");
//     lbl::ExportMfn<Body>("getMass", lbl::MfncCaller<&Body::getMass>, true);
//
// Objects read from Lua are checked: a null or destroyed object raises a Lua error instead of reaching
// native code as a null reference or a null `this`.

#include "core/lua/export.h"
#include "core/lua/marshal.h"
#include "core/lua/object.h"

#include <new>

namespace lbl {

namespace detail {

template <class T> void* newBlock(lua_State* state, const char* metaName) {
    static_assert(alignof(T) <= kMaxPayloadAlign, "Lua cannot align this payload");
    return MarshalOut(state, kPayloadOffset + sizeof(T), metaName);
}

/// Pushes (tag, kind, pointer) with the given metatable.
template <class T>
void pushPointer(lua_State* state, const T* object, ObjectKind kind, const char* metaName) {
    void* block = MarshalOut(state, kPayloadOffset + sizeof(void*), metaName);
    *static_cast<const void**>(PayloadOf(block)) = object;
    *HeaderOf(block) = {Metatable<T>::szMeta, kind};
}

/// The object at the index; raises for a null or destroyed one.
template <class T> T* checkedObject(lua_State* state, int index, const char* typeName, bool allowConst) {
    void* object = MarshalIn(state, index, typeName, Metatable<T>::szMeta, allowConst);
    if (!object)
        NullObject(state, index, typeName);
    return static_cast<T*>(object);
}

} // namespace detail

/// "new" of the class table: a default-constructed by-value object; arguments are ignored.
template <class T> int New(lua_State* state) {
    void* block = detail::newBlock<T>(state, Metatable<T>::szMeta);
    ::new (PayloadOf(block)) T();
    *HeaderOf(block) = {Metatable<T>::szMeta, kValue};
    return 1;
}

/// __gc of by-value objects: runs T's destructor once; anything else handed to it is left alone.
template <class T> int Destroy(lua_State* state) {
    if (lua_type(state, 1) != LUA_TUSERDATA || lua_objlen(state, 1) < kPayloadOffset + sizeof(T))
        return 0;
    void* block = GetObjectPtr(state, 1);
    ObjectHeader* header = HeaderOf(block);
    if (header->tag != Metatable<T>::szMeta || header->kind != kValue)
        return 0;
    header->kind = kDestroyed;
    static_cast<T*>(PayloadOf(block))->~T();
    return 0;
}

/// __tostring: pushes Metatable<T>::szName (use T const* for the const metatable).
template <class T> int ToString(lua_State* state) {
    return ToString(state, Metatable<T>::szName);
}

/// Reads any form of T (const allowed) and returns a copy.
template <class T> T MarshalValIn(lua_State* state, int index) {
    return *detail::checkedObject<T>(state, index, Metatable<T>::szName, true);
}

/// Pushes a by-value copy that belongs to Lua.
template <class T> void MarshalValOut(lua_State* state, T value) {
    void* block = detail::newBlock<T>(state, Metatable<T>::szMeta);
    ::new (PayloadOf(block)) T(static_cast<T&&>(value));
    *HeaderOf(block) = {Metatable<T>::szMeta, kValue};
}

/// Reads a modifiable T (a by-value object gives its payload; a const one raises).
template <class T> T* MarshalPtrIn(lua_State* state, int index) {
    return detail::checkedObject<T>(state, index, Metatable<T*>::szName, false);
}
template <class T> T& MarshalRefIn(lua_State* state, int index) {
    return *MarshalPtrIn<T>(state, index);
}

/// Reads any form of T read-only.
template <class T> T const* MarshalConstPtrIn(lua_State* state, int index) {
    return detail::checkedObject<T>(state, index, Metatable<T const*>::szName, true);
}
template <class T> T const& MarshalConstRefIn(lua_State* state, int index) {
    return *MarshalConstPtrIn<T>(state, index);
}

/// Pushes a pointer the native side keeps owning (a null pointer is pushed as such, not as nil).
template <class T> void MarshalPtrOut(lua_State* state, T* object) {
    detail::pushPointer<T>(state, object, kPointer, Metatable<T*>::szMeta);
}
template <class T> void MarshalRefOut(lua_State* state, T& object) {
    MarshalPtrOut<T>(state, &object);
}
template <class T> void MarshalConstPtrOut(lua_State* state, T const* object) {
    detail::pushPointer<T>(state, object, kConstPointer, Metatable<T const*>::szMeta);
}
template <class T> void MarshalConstRefOut(lua_State* state, T const& object) {
    MarshalConstPtrOut<T>(state, &object);
}

/// The opening of every class's Lua set-up: names of T, T* and T const*, the ten marshal hooks, and the
/// class table with its three metatables.
template <class T>
void ExportClass(const char* className, const char* constName, const char* valueMeta, const char* pointerMeta,
                 const char* constMeta) {
    Metatable<T>::szName = className;
    Metatable<T*>::szName = className;
    Metatable<T const*>::szName = constName;
    Metatable<T>::szMeta = valueMeta;
    Metatable<T*>::szMeta = pointerMeta;
    Metatable<T const*>::szMeta = constMeta;

    Marshal<T>::pfnIn = &MarshalValIn<T>;
    Marshal<T>::pfnOut = &MarshalValOut<T>;
    Marshal<T*>::pfnIn = &MarshalPtrIn<T>;
    Marshal<T*>::pfnOut = &MarshalPtrOut<T>;
    Marshal<T&>::pfnIn = &MarshalRefIn<T>;
    Marshal<T&>::pfnOut = &MarshalRefOut<T>;
    Marshal<T const*>::pfnIn = &MarshalConstPtrIn<T>;
    Marshal<T const*>::pfnOut = &MarshalConstPtrOut<T>;
    Marshal<T const&>::pfnIn = &MarshalConstRefIn<T>;
    Marshal<T const&>::pfnOut = &MarshalConstRefOut<T>;

    ExportObj(className, valueMeta, pointerMeta, constMeta, &New<T>, &Destroy<T>, &ToString<T>,
              &ToString<T const*>);
}

/// ExportMfn with the names ExportClass<T> recorded.
template <class T> void ExportMfn(const char* name, lua_CFunction function, bool isConst) {
    ExportMfn(name, Metatable<T>::szName, Metatable<T>::szMeta, Metatable<T*>::szMeta,
              Metatable<T const*>::szMeta, function, isConst);
}

/// ExportSfn on the class table of T.
template <class T> void ExportSfn(const char* name, lua_CFunction function) {
    ExportSfn(name, Metatable<T>::szName, function);
}

/// ExportVal on the class table of T.
template <class T> void ExportVal(const char* name) {
    ExportVal(name, Metatable<T>::szName);
}

} // namespace lbl
