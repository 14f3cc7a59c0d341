/*
 * Gives one box or circle shape its texture, sizes, pose, picking test and draw calls. A texture
 * name is resolved by applyTexture into a picture or a rendered label, which also fills in sizes
 * still at zero and has the parent body measured again. The pose has two sources: the design
 * values while there is no ODE geom, and the ODE geom read back and scaled to pixels once there is
 * one. setupRender takes that pose through getTransformAndCheckVisible, drops what lies outside
 * the view and queues the rest. Label textures are also charged as level objects, and the charges
 * live exactly as long as the textures: releaseTextures gives both back.
 */
#include "world/geom.h"

#include "core/debug.h"
#include "core/event.h"
#include "core/lua/lbl.h"
#include "core/lua/limits.h"
#include "core/random.h"
#include "platform/text_limit.h"
#include "platform/utf8.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/render_manager.h"
#include "media/opengl/texture.h"
#include "media/opengl/kept_texture.h"
#include "media/opengl/texture_mgr.h"
#include "media/opengl/texture_object.h"
#include "world/body.h"
#include "world/object_lua.h"
#include "world/physics_simul.h"
#include "world/picking.h"
#include "world/properties.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace zd2 {

evt::AutoSwitch g_mark_locked_bodies("showLockedBodies", false);

namespace {

// Multiplied from the left, this scales the translation of an ODE matrix as well as its extent.
// Positions are converted by dividing by kWorldScale instead, so the two constants must describe
// the same scale or shapes and positions drift apart.
const Matrix4<float> kScaleUp = Matrix4<float>::scale(320, 320, 1);

/// The texture's size in pixels: its frame size when it has one, else its image size.
Vector2<float> textureExtent(const opengl::Texture* texture) {
    if (!texture || !texture->m_object)
        return {};
    const opengl::TextureObject* object = texture->m_object;
    // One non-zero component is enough for the frame size to win over the image size.
    if (object->m_frame_size.x != 0 || object->m_frame_size.y != 0)
        return Vector2<float>(object->m_frame_size);
    return Vector2<float>(object->m_image_size);
}

/// Starts an animated texture at a fraction r of its loop.
void setAnimationPhase(opengl::Texture* texture, float r) {
    // A still picture has no loop to enter, and a speed of 0 would divide by zero below.
    if (!texture || !texture->m_object || texture->m_object->m_frames.size() <= 1)
        return;
    float speed = texture->m_frame_speed;
    if (speed == 0)
        return;
    // Frames divided by speed is the length of one loop: 12 frames at speed 24 last 0.5, so r =
    // 0.5 starts the texture at 0.25.
    texture->m_time = static_cast<double>(texture->m_object->m_frames.size()) / speed * r;
}

/// Fields of a text at ";", as strtok cuts them: runs of separators count as one.
std::vector<std::string> splitFields(const std::string& text) {
    // "Hello;;22" gives "Hello" and "22". An empty field therefore cannot hold a place, and a text
    // of separators alone gives no fields at all.
    std::vector<std::string> fields;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ';')
            ++i;
        if (i >= text.size())
            break;
        size_t end = text.find(';', i);
        if (end == std::string::npos)
            end = text.size();
        fields.push_back(text.substr(i, end - i));
        i = end;
    }
    return fields;
}

// True only when both components are 0: a size of 16 × 0 counts as set and is not replaced by the
// texture's size.
bool isZero(Vector2<float> v) {
    return v.x == 0 && v.y == 0;
}

// What follows a label's text in its name ("22;2"): a font size and an outline width.
constexpr std::size_t kMaxLabelStyleBytes = 64;

} // namespace

// The text and the style fields after it are capped separately, so an overlong text cannot push
// its own font size and outline out of the name. A label already within bounds is returned
// unchanged, leading separators included.
std::string boundedTextureName(std::string_view name) {
    if (name.substr(0, 5) != "text:")
        return boundedPropertyText(name);
    const std::string_view spec = name.substr(5);
    if (spec.size() <= platform::kMaxTextBytes && platform::isUtf8(spec))
        return std::string(name);
    // The fields as splitFields reads them: separators before the text count for nothing.
    const std::size_t start = std::min(spec.find_first_not_of(';'), spec.size());
    // For "Hello;22;2" start is 0 and end is 5, leaving ";22;2" as the style. With separators
    // only, both searches find nothing, both positions become the size, and text and style are
    // empty.
    const std::size_t end = std::min(spec.find(';', start), spec.size());
    const std::string text = platform::capText(spec.substr(start, end - start));
    std::string kept = "text:" + text + platform::capText(spec.substr(end), kMaxLabelStyleBytes);
    // Logged once per run, since a script may set such a name every frame.
    static bool logged = false;
    if (!logged && kept != name) {
        dbg::print(
            "Geom: label texts are kept as at most %zu bytes of UTF-8; one of %zu bytes is kept as %zu\n",
            platform::kMaxTextBytes, end - start, text.size());
        logged = true;
    }
    return kept;
}

namespace {

// A label holds a texture of its own, from a few KB to 4 MB for a large font drawn at two pixels per
// point: it counts as one more of the level's objects for every this many bytes of its texture, so that
// the cap of a level's objects (20,000) bounds what its labels hold too, to about 160 MB, while a line of
// shipped label text (64 to 256 KB) counts 8 to 32.
constexpr std::size_t kLabelBytesPerObject = std::size_t(8) << 10;

/// The render queue's priority of a geom of this priority, saturated: a level may set any int, and
/// the marks drawn over the geom take the next priority up.
int drawPriority(int priority) {
    // The product is formed in 64 bits because it can overflow an int: priority 300,000,000 gives
    // 3,000,000,000, which is clamped to 2,147,483,646. The upper limit stops one short of the
    // largest int so that p + 1 still fits.
    const long long p = std::clamp(10LL * priority, (long long)std::numeric_limits<int>::min(),
                                   (long long)std::numeric_limits<int>::max() - 1);
    return int(p);
}

} // namespace

// The type tag is checked before the static_cast, so null and objects of other types both come
// back as null.
Geom* asGeom(Object* object) {
    return object && object->getType() == Object::GEOM ? static_cast<Geom*>(object) : nullptr;
}

const Geom* asGeom(const Object* object) {
    return object && object->getType() == Object::GEOM ? static_cast<const Geom*>(object) : nullptr;
}

Geom::Geom() : Object(GEOM, &PropertyTableOfType<Geom>::table), m_position(getCameraPosition()) {}

// The members left out keep their defaults, which matters for ownership: with null textures and no
// label charges, destroying the copy neither releases the original's textures nor refunds its
// charges.
Geom::Geom(const Geom& other)
    : Object(other), m_anim_from(other.m_anim_from), m_anim_to(other.m_anim_to),
      m_anim_time(other.m_anim_time), m_texture_name(other.m_texture_name), m_color(other.m_color),
      m_position(other.m_position), m_rotation(other.m_rotation), m_size(other.m_size),
      m_size_visible(other.m_size_visible), m_geom_type(other.m_geom_type),
      m_collision_bits(other.m_collision_bits), m_collides_with_ragdolls(other.m_collides_with_ragdolls),
      m_tile_texture(other.m_tile_texture), m_bumpmapped(other.m_bumpmapped) {}

Geom::~Geom() {
    releaseTextures();
}

// Refunds one object for each charge actually taken, so a label refused halfway is settled
// exactly. The count and the pointers end at zero and null, which makes a second call harmless.
// The normal map is released under the check of m_texture because it never exists without it.
void Geom::releaseTextures() {
    for (; m_label_charges > 0; --m_label_charges)
        lbl::RefundObject();
    if (m_texture) {
        opengl::TextureMgr::releaseTexture(m_texture);
        opengl::TextureMgr::releaseTexture(m_normal_map);
    }
    m_texture = nullptr;
    m_normal_map = nullptr;
}

unsigned Geom::getCollideBits() const {
    return m_collision_bits;
}

unsigned Geom::getCategoryBits() const {
    // The collision bits are 16 bits wide, so bit 31 can never clash with one a level sets.
    return m_collision_bits | (m_collides_with_ragdolls ? 0x80000000u : 0u);
}

int Geom::getParentCount() const {
    return m_body ? 1 : 0;
}

lbl::Table Geom::getParents() const {
    lbl::Table table;
    if (m_body && lbl::L && table.IsLive()) {
        pushObject(lbl::L, m_body);
        table.Set(1);
    }
    return table;
}

opengl::Texture* Geom::getTexture() const {
    return m_texture;
}

Matrix4<float> Geom::getTransform() const {
    // Read from right to left: the unit square is scaled to the drawn size, turned about its
    // centre, then moved into place.
    return Matrix4<float>::translation(m_position.x, m_position.y) * Matrix4<float>::rotationZ(m_rotation) *
           Matrix4<float>::scale(m_size_visible.x, m_size_visible.y, 1);
}

Matrix4<float> Geom::getAnimatedTransform() const {
    // m_anim_time counts down, so t runs from 0 at m_anim_from to 1 at m_anim_to: with a quarter
    // of the duration left, f = 0.25 and t = 0.75. At zero or below, the end pose holds.
    float f = m_anim_time / g_absorbtion_animation_dur;
    float t = f > 0 ? 1 - f : 1;
    auto lerp = [t](float a, float b) { return a + (b - a) * t; };
    return Matrix4<float>::translation(lerp(m_anim_from.x, m_anim_to.x), lerp(m_anim_from.y, m_anim_to.y)) *
           Matrix4<float>::rotationZ(lerp(m_anim_from.rotation, m_anim_to.rotation)) *
           Matrix4<float>::scale(lerp(m_anim_from.width, m_anim_to.width),
                                 lerp(m_anim_from.height, m_anim_to.height), 1);
}

Matrix4<float> Geom::getSimulatedTransform(const Object* object) {
    const Geom* geom = asGeom(object);
    if (!geom)
        return Matrix4<float>();
    // Without an ODE geom the shape is built from m_size, the collision size, and not from
    // m_size_visible as in getTransform.
    if (!geom->m_ode_geom) {
        return Matrix4<float>::translation(geom->m_position.x, geom->m_position.y) *
               Matrix4<float>::rotationZ(geom->m_rotation) *
               Matrix4<float>::scale(geom->m_size.x, geom->m_size.y, 1);
    }
    Matrix4<float> m;
    matrixForODEGeom(m, geom->m_ode_geom);
    return kScaleUp * m;
}

Vector2<float> Geom::getSimulatedPosition(const Object* object) {
    const Geom* geom = asGeom(object);
    if (!geom)
        return {};
    if (!geom->m_ode_geom)
        return geom->m_position;
    return posForODEGeom(geom->m_ode_geom) / kWorldScale;
}

float Geom::getSimulatedRotation(const Object* object) {
    const Geom* geom = asGeom(object);
    if (!geom)
        return 0.0f;
    if (!geom->m_ode_geom)
        return geom->m_rotation;
    return rotForODEGeom(geom->m_ode_geom);
}

// The ODE pose is converted once and kept: while m_transform_cached is set, the stored matrix is
// returned as it is, so a new pose or drawn size shows only after the flag is cleared. Design and
// animated poses are computed on each call.
bool Geom::getTransformAndCheckVisible(Matrix4<float>& out) const {
    if (!m_ode_geom) {
        out = m_anim_time >= 0 ? getAnimatedTransform() : getTransform();
    } else if (m_transform_cached) {
        out = m_transform_cache;
    } else {
        if (m_geom_type != CIRCLE && m_size.x != 0 && m_size.y != 0) {
            Matrix4<float> m;
            matrixForODEGeom(m, m_ode_geom);
            // The ODE matrix already carries the collision size, so only the ratio to the drawn
            // size is applied: a box colliding at 64 and drawn at 80 is stretched by 1.25.
            out = kScaleUp * m *
                  Matrix4<float>::scale(m_size_visible.x / m_size.x, m_size_visible.y / m_size.y, 1);
        } else {
            // A circle is drawn round at its angle about z: a rolling sphere may tilt in ODE's third
            // dimension, and its rotation matrix would then squash the drawn disc into an oval. A
            // collision shape of size 0 has no extent to stretch either: both get the drawn size directly.
            Vector2<float> p = posForODEGeom(m_ode_geom) / kWorldScale;
            out = Matrix4<float>::translation(p.x, p.y) *
                  Matrix4<float>::rotationZ(rotForODEGeom(m_ode_geom)) *
                  Matrix4<float>::scale(m_size_visible.x, m_size_visible.y, 1);
        }
        m_transform_cache = out;
        m_transform_cached = true;
    }
    const Vector4<float>& v = getViewRect();
    if (m_geom_type == BOX)
        return boxInRect(out, v);
    // Clamping the centre to the view rectangle gives the rectangle's nearest point, and the
    // circle shows when that point lies within its radius. In a view of 0 to 800 by 0 to 600, a
    // centre at (810, 300) with radius 16 is nearest to (800, 300): 100 is at most 256, so it is
    // drawn.
    Vector2<float> c(out(0, 3), out(1, 3));
    float r = 0.5f * m_size_visible.x;
    float qx = std::max(std::min(c.x, v.z), v.x);
    float qy = std::max(std::min(c.y, v.w), v.y);
    return r * r >= (c.x - qx) * (c.x - qx) + (c.y - qy) * (c.y - qy);
}

void Geom::updateBody() {
    if (m_body)
        m_body->updateRect();
}

void Geom::forgetBodyRect() {
    if (m_body)
        m_body->forgetRect();
}

// Sets the drawn size to the collision size too, so a separate drawn size has to be set after this
// runs. NaN and infinity become 0, and a circle takes its diameter from x alone.
void Geom::applySize() {
    // Negative sizes would reach ODE as invalid shapes.
    m_size.x = std::isfinite(m_size.x) ? std::max(m_size.x, 0.0f) : 0.0f;
    m_size.y = std::isfinite(m_size.y) ? std::max(m_size.y, 0.0f) : 0.0f;
    if (m_geom_type == CIRCLE)
        m_size.y = m_size.x;
    m_size_visible = m_size;
    updateBody();
}

void Geom::applyGeomType() {
    // Any positive number means a circle, and zero or less a box. Turning a 64 × 32 box into a
    // circle makes its collision size 64 × 64; the drawn size is left alone.
    if (m_geom_type > 0) {
        m_geom_type = CIRCLE;
        m_size.y = m_size.x;
    } else {
        m_geom_type = BOX;
    }
    updateBody();
}

// Overwrites both sizes even if a script had set them. Clearing the name sends the next
// applyTexture down its empty-name path instead of repeating the failed lookup.
void Geom::markMissing() {
    m_size = Vector2<float>(32, 32);
    m_size_visible = Vector2<float>(32, 32);
    m_texture_name.clear();
    updateBody();
}

// True means the name has been dealt with, including when rendering failed and markMissing ran;
// the caller must not go on to look for a picture. "Score;22;2" gives the text "Score", font size
// 22 and outline 2.
bool Geom::loadTextLabel(const std::string& spec) {
    std::vector<std::string> fields = splitFields(spec);
    if (fields.empty())
        return false;
    image::FontFormat style;
    style.m_font_name = g_hud_font.m_font_name;
    style.m_fill_color = Color<float>(1, 1, 1, 1);
    style.m_stroke_color = Color<float>(0, 0, 0, 1);
    style.m_font_size = g_hud_font.m_font_size;
    if (fields.size() > 1) {
        // atoi gives 0 for text that is not a number, so such a size is refused like a negative
        // one and the HUD font's size stays.
        int size = std::atoi(fields[1].c_str());
        if (size > 0)
            style.m_font_size = size;
        else
            dbg::print("Geom: font size %s refused, using %d\n", fields[1].c_str(), style.m_font_size);
    }
    style.m_background = 0;
    style.m_glyph_offset = g_hud_font.m_glyph_offset;
    style.m_outline = fields.size() > 2 ? std::max(0, std::atoi(fields[2].c_str())) : g_hud_font.m_outline;
    style.m_shadow_color = Color<float>(0, 0, 0, 1);
    // The soft shadow is used only for text without an outline; an outlined label gets neither
    // blur nor offset.
    style.m_shadow_blur = style.m_outline == 0 ? 3.0f : 0.0f;
    style.m_shadow_offset = style.m_outline == 0 ? Vector2<int>(2, 2) : Vector2<int>(0, 0);
    style.m_max_width = 0;

    if (!g_text_loader.loadText(fields[0], style)) {
        dbg::print("Geom: cannot render the label %s\n", fields[0].c_str());
        markMissing();
        return true;
    }
    m_texture = opengl::TextureMgr::createTexture();
    // The order matters: chargeLabel reads the byte size from the texture's object, so the load
    // has to come first. When any step fails, releaseTextures also refunds the charges already
    // taken.
    if (!m_texture || !m_texture->load(g_text_loader, false, Vector2<int>(0, 0)) || !chargeLabel()) {
        releaseTextures();
        markMissing();
        return true;
    }
    // The drawn size always follows the rendered text, while a collision size that is already set
    // is kept.
    m_size_visible = textureExtent(m_texture);
    if (isZero(m_size))
        m_size = m_size_visible;
    updateBody();
    return true;
}

bool Geom::chargeLabel() {
    const std::size_t bytes = m_texture->m_object ? m_texture->m_object->m_bytes : 0;
    // Rounds up, so even a tiny label costs one object: 20,000 bytes at 8,192 per object count as
    // 3.
    const std::size_t charges = (bytes + kLabelBytesPerObject - 1) / kLabelBytesPerObject;
    for (std::size_t i = 0; i < charges; ++i) {
        // Past the cap of a running script the label is not made, and the script stops.
        if (!lbl::ChargeObject())
            return false;
        // Counted one at a time, after each success, so that a refusal partway leaves the exact
        // number to refund.
        ++m_label_charges;
    }
    return true;
}

void Geom::applyTexture() {
    // Where a plain picture name is looked up.
    constexpr std::string_view kImageFolder = "img/";
    // Done before anything else, so that the old label's charges are refunded before the new one
    // is charged, and each early return below leaves no stale texture behind.
    releaseTextures();
    if (m_texture_name.empty()) {
        // A geom without a texture still needs an extent: if either size is unset, both become 32
        // × 32.
        if (isZero(m_size) || isZero(m_size_visible)) {
            m_size = Vector2<float>(32, 32);
            m_size_visible = Vector2<float>(32, 32);
            updateBody();
        }
        return;
    }
    size_t colon = m_texture_name.find(':');
    if (colon != std::string::npos && m_texture_name.compare(0, colon, "text") == 0) {
        // A "text:" name with no text in it falls through and is looked up as a picture under its
        // whole name.
        if (loadTextLabel(m_texture_name.substr(colon + 1)))
            return;
    }
    std::string path;
    if (colon != std::string::npos && m_texture_name.compare(0, colon, "builtin") == 0) {
        // "builtin:white" names the texture manager's "builtin.white".
        path = "builtin." + m_texture_name.substr(colon + 1);
    } else if (colon != std::string::npos && m_texture_name.compare(0, colon, "text") != 0) {
        // No other prefixed forms exist: such a name is a missing image.
        markMissing();
        return;
    } else if (kImageFolder.size() + m_texture_name.size() > platform::kMaxNameBytes) {
        // The texture manager looks no name this long up: a level setting kilobytes of name each frame
        // does not have it copied into a path as well.
        static bool logged = false;
        if (!logged)
            dbg::print("Geom: image names are at most %zu bytes; one of %zu bytes names no image\n",
                       platform::kMaxNameBytes, kImageFolder.size() + m_texture_name.size());
        logged = true;
        markMissing();
        return;
    } else {
        path = std::string(kImageFolder) + m_texture_name;
    }
    m_texture = opengl::TextureMgr::getTexture(path, true);
    if (!m_texture) {
        markMissing();
        return;
    }
    // Only pictures from the image folder are paired with a normal map: "crate" looks for
    // "img/crate.normalmap", while a builtin texture gets none.
    if (path.starts_with(kImageFolder))
        m_normal_map = opengl::TextureMgr::getTexture(path + ".normalmap", false);
    // One random phase serves both textures, so the normal map starts at the same fraction of its
    // loop as the picture it belongs to.
    float r = rnd::randomf(0, 1);
    setAnimationPhase(m_texture, r);
    setAnimationPhase(m_normal_map, r);
    Vector2<float> extent = textureExtent(m_texture);
    // Each size is filled in only if unset. With a 64 × 32 picture, a collision size of 0 × 0 and
    // a drawn size of 40 × 40 become 64 × 32 and 40 × 40.
    if (isZero(m_size))
        m_size = extent;
    if (isZero(m_size_visible))
        m_size_visible = extent;
    updateBody();
}

bool Geom::pick(Vector2<float> point) const {
    if (!isPickable())
        return false;
    // Tests the design pose at the drawn size, not the pose the simulation has reached.
    return pickObject(point, Vector2<float>(g_screen_size), getProjectionMatrix(), getViewMatrix(),
                      getTransform(), m_geom_type == CIRCLE ? circle : box);
}

bool Geom::pickInRegion(Vector4<float> rect) const {
    if (!isPickable())
        return false;
    // Only the centre counts: a geom that merely overlaps the rectangle is not picked.
    return pickPointInRegion(m_position, rect, Vector2<float>(g_screen_size), getProjectionMatrix(),
                             getViewMatrix());
}

void Geom::setupRender() {
    if (m_color.a == 0 || isZero(m_size_visible) || (m_body && m_body->m_absorbed))
        return;
    Matrix4<float> m;
    if (!getTransformAndCheckVisible(m))
        return;
    Vector2<float> origin(0, 0), size(1, 1);
    if (m_tile_texture) {
        Vector2<float> e = m_texture ? textureExtent(m_texture) : Vector2<float>(1, 1);
        // The number of repeats across the geom: drawn at 128 × 64 with a 32 × 32 texture, it
        // tiles 4 × 2. A texture with a zero side keeps the single copy, which avoids dividing by
        // zero.
        if (e.x != 0 && e.y != 0)
            size = Vector2<float>(m_size_visible.x / e.x, m_size_visible.y / e.y);
    }
    const int p = drawPriority(m_priority);
    if (m_normal_map && m_bumpmapped) {
        // The light is turned back by the geom's own angle, with y flipped, so that the shading
        // stays fixed in the world while the geom rotates. At angle 0 the light (x, y, z) becomes
        // (x, -y, z). An attached geom uses its simulated angle.
        double a = m_ode_geom ? rotForODEGeom(m_ode_geom) : m_rotation;
        const Vector3<float>& l = g_v_to_light;
        double c = std::cos(a), s = std::sin(a);
        Vector3<float> light(static_cast<float>(l.x * c + l.y * s), static_cast<float>(l.x * s - l.y * c),
                             l.z);
        g_render_mgr.queueBumpmapped(p, m, m_texture, m_normal_map, light.normalized(), m_color.toVector4(),
                                     origin, size, 0);
    } else if (m_color == Color<float>(1, 1, 1, 1)) {
        g_render_mgr.queueAnimated(p, m, m_texture, origin, size, 0);
    } else {
        g_render_mgr.queueSimple(p, m, m_texture, m_color.toVector4(), origin, size, 0);
    }
    if (m_ode_geom) {
        // The two marks exclude each other: the sleeping mark needs an ODE geom, and the selection
        // outline appears only without one. Both take p + 1 to lie over the geom itself.
        if (g_mark_locked_bodies.getValue() && m_body && m_body->m_ode_body &&
            !dBodyIsEnabled(m_body->m_ode_body)) {
            static opengl::KeptTexture locked_texture("img/locked_body");
            opengl::Texture* tex = locked_texture.get();
            g_render_mgr.queueSimple(p + 1, m, tex, Vector4<float>(1, 1, 1, 1), Vector2<float>(0, 0),
                                     Vector2<float>(1, 1), 0);
        }
    } else if (isSelected()) {
        g_render_mgr.queueLineQuad(p + 1, m,
                                   isPrimarySelection() ? g_selected_prmary_color : g_selected_color, 2.0f);
    }
}

std::string fmtGeomRotation(const Object* object, const std::string&) {
    const Geom* geom = asGeom(object);
    // An object that is not a geom is shown as 0 degrees, and by fmtGeomType as BOX.
    return formatDegrees(geom ? geom->m_rotation : 0.0f);
}

std::string fmtGeomType(const Object* object, const std::string&) {
    const Geom* geom = asGeom(object);
    return geom && geom->m_geom_type == Geom::CIRCLE ? "CIRCLE" : "BOX";
}

} // namespace zd2
