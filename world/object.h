#pragma once
// The base of every level object: its kind, its class's property table, selection and picking flags, a
// name and a render priority, and the operations the object manager and scripts call on any object.

#include "core/lua/table.h"
#include "core/vector2.h"
#include "core/vector4.h"

#include <cstdint>
#include <string>

namespace opengl {
class Texture;
}

namespace zd2 {

class PropertyTable;

class Object {
public:
    /// The kind of an object; the object manager keeps one list per value.
    enum Type { NONE = 0, GEOM = 1, BODY = 2, JOINT = 3, RAGDOLL = 4, GRAVITY_REGION = 5, NUM_TYPES = 6 };

    /// A plain object of kind NONE, without properties (what Object.new() makes).
    Object();
    Object(const Object& other);
    Object& operator=(const Object& other);
    virtual ~Object();

    /// Handed out by lookups and creations that find or make nothing; never listed, never released.
    static Object null;

    virtual void update(double dt);
    virtual void setupRender();
    virtual int getParentCount() const;
    virtual int getChildCount() const;
    /// point: screen pixels, origin bottom left.
    virtual bool pick(Vector2<float> point) const;
    /// rect: screen pixels (min x, min y, max x, max y).
    virtual bool pickInRegion(Vector4<float> rect) const;
    virtual lbl::Table getParents() const;
    virtual lbl::Table getChildren() const;
    virtual void addChild(Object* child);
    virtual void removeChild(Object* child);
    virtual void attachToPhysics();
    virtual void detachFromPhysics();
    virtual void detachFromWorld();
    virtual void applyImpulse(Vector2<float> impulse, Vector2<float> velocity);
    virtual opengl::Texture* getTexture() const;
    virtual float getMass() const;

    int getType() const { return m_type; }
    /// Never primary without being selected.
    void setSelected(bool selected, bool primary);
    void setPickable(bool pickable);
    bool isSelected() const { return m_selected; }
    bool isPrimarySelection() const { return m_primary; }
    bool isPickable() const { return m_pickable; }

    /// The names of the object's properties as a Lua array, each field once.
    lbl::Table getPropertyList() const;
    /// The Lua text of the named property; "" for an unknown name.
    std::string getPropertyAsString(std::string name) const;

    const PropertyTable* getPropertyTable() const { return m_properties; }
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    int getPriority() const { return m_priority; }
    void setPriority(int priority) { m_priority = priority; }

    /// A number unique to this object for the life of the process (copies get their own), so a
    /// script's handle can tell its object from a later one at the same address.
    uint64_t getSerial() const { return m_serial; }
    /// True while an object with this address and serial exists.
    static bool isLive(const Object* object, uint64_t serial);
    /// True while an object with this address exists.
    static bool isLive(const Object* object);

protected:
    Object(Type type, const PropertyTable* properties);

private:
    void registerLive();

    Type m_type;
    const PropertyTable* m_properties;
    bool m_selected : 1;
    bool m_primary : 1;
    bool m_pickable : 1;
    uint64_t m_serial;

public:
    // Property fields ("name", "priority"): bound by offset, so they stay plain members.
    std::string m_name;
    int m_priority = 0;
};

} // namespace zd2
