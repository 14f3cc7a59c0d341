#pragma once
// One box or circle shape of a body, with its texture (an image, a "text:" label or none), colour,
// design pose and sizes. The design pose ("position", "rotation") is in level pixels, not relative to
// the body, and stays what the script set; while the body is attached the geom also has an ODE geom
// whose pose is read back for drawing. The model space is the unit square (or the disc of diameter 1)
// centred on the origin.

#include "core/color.h"
#include "core/matrix4.h"
#include "core/vector2.h"
#include "world/object.h"

#include <ode/ode.h>
#include <string>
#include <string_view>

namespace evt {
class AutoSwitch;
}

namespace zd2 {

class Body;

/// "showLockedBodies": marks the geoms of sleeping bodies (off at start).
extern evt::AutoSwitch g_mark_locked_bodies;

class Geom : public Object {
public:
    enum GeomType { BOX = 0, CIRCLE = 1 };

    /// Pixels and radians of one pose of the absorb animation.
    struct AnimPose {
        float x = 0, y = 0, width = 0, height = 0, rotation = 0;
    };

    /// At the camera position, 0 × 0, no texture.
    Geom();
    /// A copy of the properties only: no body, no ODE geom, no textures (geoms are never copied by the
    /// game; this exists for the by-value Lua forms).
    Geom(const Geom& other);
    Geom& operator=(const Geom&) = delete;
    ~Geom() override;

    void setupRender() override;
    int getParentCount() const override;
    bool pick(Vector2<float> point) const override;
    bool pickInRegion(Vector4<float> rect) const override;
    lbl::Table getParents() const override;
    opengl::Texture* getTexture() const override;

    unsigned getCollideBits() const;
    /// The collision bits with bit 31 when the geom collides with ragdolls.
    unsigned getCategoryBits() const;
    /// T(position) × R(rotation) × S(size_visible).
    Matrix4<float> getTransform() const;
    /// The absorb animation's pose at its current time.
    Matrix4<float> getAnimatedTransform() const;
    /// The collision shape in pixels (the design shape before the body is attached).
    static Matrix4<float> getSimulatedTransform(const Object* geom);
    /// Pixels; the design position before the body is attached.
    static Vector2<float> getSimulatedPosition(const Object* geom);
    /// Radians; the design rotation before the body is attached.
    static float getSimulatedRotation(const Object* geom);
    /// The transform to draw with, and whether it shows in the view rectangle.
    bool getTransformAndCheckVisible(Matrix4<float>& out) const;

    // Property hooks.
    void updateBody();
    /// The drawn size changed: the body's rectangle, which is measured with it, is no longer current,
    /// though it stays as it is until the body measures it again.
    void forgetBodyRect();
    void applySize();
    void applyGeomType();
    void applyTexture();

    Body* getBody() const { return m_body; }
    dGeomID getODEGeom() const { return m_ode_geom; }

    Body* m_body = nullptr;                  ///< parent; not owned
    opengl::Texture* m_texture = nullptr;    ///< owned (TextureMgr::releaseTexture)
    opengl::Texture* m_normal_map = nullptr; ///< owned; never without m_texture
    dGeomID m_ode_geom = nullptr;            ///< while the body is attached
    AnimPose m_anim_from;
    AnimPose m_anim_to;
    float m_anim_time = -1.0f; ///< seconds left; negative: no animation
    mutable bool m_transform_cached = false;
    mutable Matrix4<float> m_transform_cache;
    std::size_t m_label_charges = 0; ///< objects charged for the label's texture, refunded with it

    // Properties.
    /// As boundedTextureName keeps it: a level's text comes in only through the "texture" row's setter,
    /// which keeps it so, and the name is not read again each time it is applied.
    std::string m_texture_name;
    Color<float> m_color{1, 1, 1, 1};
    Vector2<float> m_position;
    float m_rotation = 0.0f;
    Vector2<float> m_size;
    Vector2<float> m_size_visible;
    int m_geom_type = BOX;
    unsigned short m_collision_bits = 0xFFFF;
    bool m_collides_with_ragdolls = true;
    bool m_tile_texture = false;
    bool m_bumpmapped = true;

private:
    /// Charges the label's texture against the level's objects; false when the cap refused it.
    bool chargeLabel();
    void releaseTextures();
    /// The label style and text of "text:..." names; false when there is no text.
    bool loadTextLabel(const std::string& spec);
    /// The sizes of a texture name that gave no texture, and the name cleared.
    void markMissing();
};

/// A texture name as a geom keeps it: a label's ("text:...") text as platform::capText keeps it, within
/// platform::kMaxTextBytes, and what follows it within 64 bytes; any other name as text properties are kept.
std::string boundedTextureName(std::string_view name);

Geom* asGeom(Object* object);
const Geom* asGeom(const Object* object);

/// Degrees of "rotation".
std::string fmtGeomRotation(const Object* object, const std::string& name);
/// CIRCLE or BOX.
std::string fmtGeomType(const Object* object, const std::string& name);

} // namespace zd2
