#pragma once
// Named, typed properties of level objects. Each class has one PropertyTable, chained to its base class's
// table; a binding says how to push, read, print and default one field that lies at a fixed byte offset
// from the object's start. Scripts reach them through Object's getProperty, setProperty, setProperties,
// getPropertyDefault and getPropertyAsString. Main thread only.

#include "core/color.h"
#include "core/lua/marshal.h"
#include "world/object.h"

#include <cstddef>
#include <lua.hpp>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace zd2 {

using PropertyGetFn = void (*)(lua_State* state, const Object* object, size_t location);
using PropertySetFn = void (*)(lua_State* state, Object* object, size_t location, int index);
using PropertyFmtFn = std::string (*)(const Object* object, const std::string& name);
using PropertyGetDefaultFn = void (*)(lua_State* state, size_t location);
using PropertyOnSetFn = void (*)(Object* object);

/// One property of a class. All functions null: the binding of an unknown name.
struct PropertyBinding {
    PropertyGetFn get = nullptr;
    PropertySetFn set = nullptr;
    PropertyFmtFn fmt = nullptr;
    PropertyGetDefaultFn getDefault = nullptr;
    PropertyOnSetFn onSet = nullptr;
    size_t location = 0; ///< byte offset of the field from the object's start

    bool isEmpty() const { return !get && !set && !fmt && !getDefault; }
};

class PropertyTable {
public:
    /// The binding of the name in this table or the nearest base table that has it; the empty binding
    /// when none does.
    const PropertyBinding& getBinding(const std::string& name) const;

    void setParent(const PropertyTable* parent) { m_parent = parent; }
    const PropertyTable* getParent() const { return m_parent; }
    /// Adds or replaces a row.
    void setBinding(const std::string& name, const PropertyBinding& binding) { m_bindings[name] = binding; }
    /// Replaces the text form of a row of this table (nothing when the row is not here).
    void setFmt(const std::string& name, PropertyFmtFn fmt);
    const std::map<std::string, PropertyBinding>& bindings() const { return m_bindings; }

private:
    std::map<std::string, PropertyBinding> m_bindings; ///< by name, in byte order
    const PropertyTable* m_parent = nullptr;
};

/// The one property table of class C, empty until C's Lua set-up fills it.
template <class C> struct PropertyTableOfType { static inline PropertyTable table; };

template <class T> T& propertyField(Object* object, size_t location) {
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + location);
}
template <class T> const T& propertyField(const Object* object, size_t location) {
    return *reinterpret_cast<const T*>(reinterpret_cast<const char*>(object) + location);
}

/// Pushes a value through the type's marshal writer (a Lua error when nobody installed it).
template <class T> void pushPropertyValue(lua_State* state, const T& value) {
    if (!lbl::Marshal<T>::pfnOut)
        lbl::NoHook(state, typeid(T).name());
    lbl::Marshal<T>::pfnOut(state, value);
}

template <class T> void doPropertyGet(lua_State* state, const Object* object, size_t location) {
    pushPropertyValue<T>(state, propertyField<T>(object, location));
}

/// A text as a text property keeps it: 8 KB of well-formed UTF-8 (platform::capText; logged once).
std::string boundedPropertyText(std::string_view text);
/// A text that names a level object as names are kept, an object's own name and a text that looks one
/// up alike: 1 KB of well-formed UTF-8 (platform::capText; logged once). The same text always finds the
/// same object, and no text of stray bytes becomes the empty name.
std::string boundedObjectName(std::string_view text);
/// The text at the stack index, which Lua holds (a number is converted in place); a type error for
/// anything else.
std::string_view propertyTextArg(lua_State* state, int index);

/// The setter of a text row that names a level object: stores boundedObjectName of the text.
void doNamePropertySet(lua_State* state, Object* object, size_t location, int index);
/// The setter of a text row that holds code: stores the text whole, or raises an error and leaves the
/// field as it was when it is past 8 KB. Code is never cut, since a cut can turn a text that does not
/// compile into one that does, and runs.
void doCodePropertySet(lua_State* state, Object* object, size_t location, int index);

template <class T> void doPropertySet(lua_State* state, Object* object, size_t location, int index) {
    // A level's text is copied only as far as it is kept.
    if constexpr (std::is_same_v<T, std::string>) {
        propertyField<T>(object, location) = boundedPropertyText(propertyTextArg(state, index));
    } else {
        if (!lbl::Marshal<T>::pfnIn)
            lbl::NoHook(state, typeid(T).name());
        // Read first: a type error must leave the field as it was.
        T value = lbl::Marshal<T>::pfnIn(state, index);
        propertyField<T>(object, location) = value;
    }
}

/// Lua text of one value: "%i", "0x%.4X", "%g", true/false, a quoted string, "{x=..,y=..}",
/// "{r=..,g=..,b=..,a=..}", "{}" for tables.
std::string formatPropertyValue(int value);
std::string formatPropertyValue(unsigned short value);
std::string formatPropertyValue(float value);
std::string formatPropertyValue(bool value);
std::string formatPropertyValue(const std::string& value);
std::string formatPropertyValue(const Vector2<float>& value);
std::string formatPropertyValue(const Color<float>& value);
std::string formatPropertyValue(const lbl::Table& value);

/// A Lua literal that reads back as exactly this text: double quotes, single quotes or long brackets
/// where those hold the text unchanged, an escaped double-quoted string otherwise.
std::string quoteLuaString(const std::string& text);
/// "%g" of radians × 180 / π in single precision: the text form of angles.
std::string formatDegrees(float radians);

template <class T> std::string doPropertyFmt(const Object* object, const std::string& name) {
    const PropertyTable* table = object->getPropertyTable();
    if (!table)
        return std::string();
    const PropertyBinding& binding = table->getBinding(name);
    if (binding.isEmpty())
        return std::string();
    return formatPropertyValue(propertyField<T>(object, binding.location));
}

/// Pushes the field as a freshly default-constructed C holds it (one construction per call).
template <class C, class T> void doPropertyGetDefault(lua_State* state, size_t location) {
    C fresh;
    pushPropertyValue<T>(state, propertyField<T>(static_cast<const Object*>(&fresh), location));
}

/// The on-set hook that calls C::member on the object.
template <class C, void (C::*member)()> void callPropertyOnSet(Object* object) {
    (static_cast<C*>(object)->*member)();
}

/// Fills the table of class C in a class's Lua set-up:
///     PropertyRows<Body>(&PropertyTableOfType<Object>::table)
///         .add("density", &Body::m_density, &callPropertyOnSet<Body, &Body::applyDensity>);
/// Field offsets are measured on one sample object, built and destroyed with the filler.
template <class C> class PropertyRows {
public:
    explicit PropertyRows(const PropertyTable* parent) { PropertyTableOfType<C>::table.setParent(parent); }

    template <class T, class M>
    PropertyRows& add(const char* name, T M::*member, PropertyOnSetFn onSet = nullptr,
                      PropertyFmtFn fmt = nullptr) {
        return addRow(name, member, &doPropertySet<T>, onSet, fmt);
    }
    /// A text row that names a level object (doNamePropertySet).
    template <class M>
    PropertyRows& addName(const char* name, std::string M::*member, PropertyOnSetFn onSet = nullptr) {
        return addRow(name, member, &doNamePropertySet, onSet, nullptr);
    }
    /// A text row that holds code (doCodePropertySet).
    template <class M>
    PropertyRows& addCode(const char* name, std::string M::*member, PropertyOnSetFn onSet = nullptr) {
        return addRow(name, member, &doCodePropertySet, onSet, nullptr);
    }

private:
    template <class T, class M>
    PropertyRows& addRow(const char* name, T M::*member, PropertySetFn set, PropertyOnSetFn onSet,
                         PropertyFmtFn fmt) {
        PropertyBinding binding;
        binding.get = &doPropertyGet<T>;
        binding.set = set;
        binding.fmt = fmt ? fmt : &doPropertyFmt<T>;
        binding.getDefault = &doPropertyGetDefault<C, T>;
        binding.onSet = onSet;
        const Object* base = &m_sample;
        binding.location = static_cast<size_t>(reinterpret_cast<const char*>(&(m_sample.*member)) -
                                               reinterpret_cast<const char*>(base));
        PropertyTableOfType<C>::table.setBinding(name, binding);
        return *this;
    }

    C m_sample;
};

/// Object:getProperty(name): the value, or nil for an unknown name.
int getObjectProperty(lua_State* state);
/// Object:setProperty(name, value): "attempt to set property that does not exist: %s" for an unknown
/// name; otherwise stores the value and runs the on-set hook.
int setObjectProperty(lua_State* state);
/// Object:setProperties(table): every property the table names, class rows first, each table's rows
/// in name order; other keys are ignored.
int setObjectProperties(lua_State* state);
/// Object:getPropertyDefault(name): the value a fresh object of the class holds, or nil.
int getObjectPropertyDefault(lua_State* state);

} // namespace zd2
