/*
 * Keeps, fades and draws a rectangular gravity zone of the level. A new rotation or force ends in
 * applyGravity, which changes the gravity at once on a detached region but on an attached one
 * parks it and starts a fade-out. The update method runs that fade, swaps the gravity when the
 * region has vanished and fades it back in. The fade lives in a delay and a time, each -1 when
 * idle, and getOpacity turns them into the alpha that setupRender applies. The scroll clocks,
 * which advance while the region is attached, become texture offsets in queueTexture.
 */
#include "world/gravity_region.h"

#include "core/event.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/render_manager.h"
#include "media/opengl/texture.h"
#include "media/opengl/kept_texture.h"
#include "media/opengl/texture_mgr.h"
#include "media/opengl/texture_object.h"
#include "world/object_kinds.h"
#include "world/picking.h"
#include "world/properties.h"

#include <cmath>

namespace zd2 {

evt::AutoSwitch g_render_gravity_regions("showGravityRegions", false);

namespace {

const Vector4<float> g_gravity_region_color(0.75f, 0.0f, 1.0f, 1.0f);


/// Pixels of one frame of the texture, else of its image; (0, 0) without an object.
Vector2<float> extentOf(const opengl::Texture* texture) {
    if (!texture || !texture->m_object)
        return {};
    Vector2<int> extent = texture->m_object->m_frame_size;
    if (extent.x == 0 && extent.y == 0)
        extent = texture->m_object->m_image_size;
    return {float(extent.x), float(extent.y)};
}

/// Advances a scroll clock: it runs down and wraps every image height's worth of pixels.
void scroll(float& clock, const opengl::Texture* texture, float speed, double dt) {
    if (!texture || speed == 0.0f)
        return;
    // Seconds for one image height to pass: 128 pixels at speed 32 give 4. An infinite speed gives
    // 0 and is caught by the test below.
    const float period = extentOf(texture).y / speed;
    // An image without height, or a speed that is not a number, has no period to wrap at.
    if (!std::isfinite(period) || period == 0.0f)
        return;
    // fmod keeps the sign of its first argument, so a clock that starts at 0 stays above -4 and at
    // most 0 for a period of 4: -3.9 less 0.2 becomes about -0.1. A negative speed wraps at the
    // same length.
    clock = float(std::fmod(double(clock) - dt, double(period)));
}

// Gives back the old texture before asking for the new one. A failed load clears the name too, so
// the property never names a texture that is not there; an empty name just removes the texture.
void loadTexture(opengl::Texture*& texture, std::string& name) {
    if (texture) {
        opengl::TextureMgr::releaseTexture(texture);
        texture = nullptr;
    }
    if (name.empty())
        return;
    texture = opengl::TextureMgr::getTexture("img/" + name, true);
    if (!texture)
        name.clear();
}

} // namespace

GravityRegion* asGravityRegion(Object* object) {
    return object && object->getType() == Object::GRAVITY_REGION ? static_cast<GravityRegion*>(object)
                                                                 : nullptr;
}

const GravityRegion* asGravityRegion(const Object* object) {
    return object && object->getType() == Object::GRAVITY_REGION ? static_cast<const GravityRegion*>(object)
                                                                 : nullptr;
}

std::string fmtGravityRegionRotation(const Object* object, const std::string&) {
    const GravityRegion* region = asGravityRegion(const_cast<Object*>(object));
    return region ? formatDegrees(region->m_rotation) : std::string();
}

// The camera position is read once, at creation; the other start values are the defaults in the
// class.
GravityRegion::GravityRegion()
    : Object(GRAVITY_REGION, &PropertyTableOfType<GravityRegion>::table), m_position(getCameraPosition()) {
    m_priority = -100;
}

// The fade and a waiting gravity come along, but m_attached keeps its default of false, so a copy
// of a simulated region starts detached. The texture pointers stay null, otherwise both
// destructors would release the same texture.
GravityRegion::GravityRegion(const GravityRegion& other)
    : Object(other), m_gravity(other.m_gravity), m_bg_scroll(other.m_bg_scroll),
      m_fg_scroll(other.m_fg_scroll), m_fade_delay(other.m_fade_delay), m_fade_time(other.m_fade_time),
      m_fade_duration(other.m_fade_duration), m_pending_gravity(other.m_pending_gravity),
      m_fading_in(other.m_fading_in), m_gravity_pending(other.m_gravity_pending),
      m_position(other.m_position), m_size(other.m_size), m_color(other.m_color),
      m_rotation(other.m_rotation), m_force(other.m_force), m_bg_animation_speed(other.m_bg_animation_speed),
      m_animation_speed(other.m_animation_speed) {}

GravityRegion::~GravityRegion() {
    if (m_bg_texture)
        opengl::TextureMgr::releaseTexture(m_bg_texture);
    if (m_fg_texture)
        opengl::TextureMgr::releaseTexture(m_fg_texture);
}

// Rotation is in radians. With force 2, rotation 0 gives (0, -2), and a quarter turn gives about
// (2, 0).
Vector2<float> GravityRegion::gravityOf(float force) const {
    return {force * float(std::sin(double(m_rotation))), force * float(-std::cos(double(m_rotation)))};
}

void GravityRegion::applyGravity() {
    const Vector2<float> g = gravityOf(m_force);
    if (!m_attached) {
        m_gravity = g;
        return;
    }
    // The old gravity keeps acting while the region fades out; update switches it afterwards.
    m_pending_gravity = g;
    // A second change during the fade replaces the waiting gravity and restarts the fade-out, so
    // only the latest one is applied. Clearing the delay makes the fade-out begin at the next
    // update even if an intro delay was running.
    m_gravity_pending = true;
    m_fade_delay = -1.0f;
    m_fade_time = m_fade_duration = kGravityFade;
    m_fading_in = false;
}

void GravityRegion::startFade(bool in, float duration, float delay) {
    m_fade_time = m_fade_duration = duration;
    m_fading_in = in;
    // A delay of 0 is stored as -1, the mark for no delay, so the fade starts with the next
    // update.
    m_fade_delay = delay != 0.0f ? delay : -1.0f;
}

void GravityRegion::update(double dt) {
    // Only the scrolling needs an attached region; the fades below run either way.
    if (m_attached) {
        scroll(m_bg_scroll, m_bg_texture, m_bg_animation_speed, dt);
        scroll(m_fg_scroll, m_fg_texture, m_animation_speed, dt);
    }
    if (m_fade_delay != -1.0f) {
        m_fade_delay -= float(dt);
        if (m_fade_delay <= 0.0f) {
            // The delay has overshot by now, so this subtracts the surplus from the fade: 0.01 s
            // left and a step of 0.016 s take 0.006 s off it. The fade itself first moves at the
            // next update.
            m_fade_time += m_fade_delay;
            m_fade_delay = -1.0f;
        }
        return;
    }
    if (m_fade_time == -1.0f)
        return;
    const float t = m_fade_time - float(dt);
    // Stops at exactly 0, so the time can never run into -1, which would mean fully shown.
    m_fade_time = t <= 0.0f ? 0.0f : t;
    if (m_fade_time != 0.0f)
        return;
    // A finished fade-in goes back to idle. A fade-out with no gravity waiting stays at 0, which
    // keeps the region hidden.
    if (m_fading_in) {
        m_fade_time = -1.0f;
    } else if (m_gravity_pending) {
        // The region is invisible at this moment, so its textures can turn to the new direction
        // unseen before the fade-in starts.
        m_gravity = m_pending_gravity;
        m_gravity_pending = false;
        m_fade_delay = -1.0f;
        m_fade_time = m_fade_duration = kGravityFade;
        m_fading_in = true;
    }
}

void GravityRegion::attachToPhysics() {
    m_attached = true;
}

void GravityRegion::detachFromPhysics() {
    m_attached = false;
}

void GravityRegion::detachFromWorld() {
    // The force has to be set before gravityOf uses it. The property itself is overwritten, so the
    // earlier strength is not kept.
    m_force = 0.001f;
    m_gravity = gravityOf(m_force);
    // A change still waiting for its fade-out would otherwise bring the region back after the end.
    m_gravity_pending = false;
    m_fade_delay = -1.0f;
    m_fading_in = false;
    m_fade_time = m_fade_duration = g_level_outro_duration * 0.1f;
}

Matrix4<float> GravityRegion::getTransform() const {
    return Matrix4<float>::translation(m_position.x, m_position.y) *
           Matrix4<float>::scale(m_size.x, m_size.y);
}

bool GravityRegion::contains(Vector2<float> pixels) const {
    // A region without area has no inside (and a matrix that cannot be inverted).
    if (!(m_size.x != 0.0f && m_size.y != 0.0f) || !std::isfinite(m_size.x) || !std::isfinite(m_size.y))
        return false;
    // Puts the point into units of the region's size around its centre. At position 100 and size
    // 64, x = 68 gives -0.5 and is inside, while 132 gives 0.5 and is outside, so two regions side
    // by side do not both claim the shared edge. Rotation plays no part, as it turns only the
    // gravity.
    const float x = (pixels.x - m_position.x) / m_size.x;
    const float y = (pixels.y - m_position.y) / m_size.y;
    return x >= -0.5f && x < 0.5f && y >= -0.5f && y < 0.5f;
}

float GravityRegion::getOpacity() const {
    // A region waiting to fade in is hidden. One waiting to fade out still has its full time and
    // so comes out as 1 below.
    if (m_fade_delay != -1.0f && m_fading_in)
        return 0.0f;
    if (m_fade_time == -1.0f)
        return 1.0f;
    // With 0.1 s left of 0.25 s, a fade-in gives 0.6 and a fade-out 0.4.
    if (m_fading_in)
        return float(1.0 - double(m_fade_time) / double(m_fade_duration));
    return m_fade_time / m_fade_duration;
}

void GravityRegion::applyTexture1() {
    loadTexture(m_bg_texture, m_bg_texture_name);
}

void GravityRegion::applyTexture2() {
    loadTexture(m_fg_texture, m_texture_name);
}

bool GravityRegion::pick(Vector2<float> point) const {
    // Regions can be picked only while the debug switch is on, even when they are textured and
    // therefore visible without it.
    if (!isPickable() || !g_render_gravity_regions)
        return false;
    const Vector2<float> screen(float(g_screen_size.x), float(g_screen_size.y));
    return pickObject(point, screen, getProjectionMatrix(), getViewMatrix(), getTransform(), box);
}

bool GravityRegion::pickInRegion(Vector4<float> rect) const {
    if (!isPickable() || !g_render_gravity_regions)
        return false;
    const Vector2<float> screen(float(g_screen_size.x), float(g_screen_size.y));
    // Only the region's centre is tested, so a selection rectangle that merely overlaps an edge
    // does not pick it.
    return pickPointInRegion(m_position, rect, screen, getProjectionMatrix(), getViewMatrix());
}

void GravityRegion::queueTexture(int priority, const Matrix4<float>& model, const opengl::Texture* texture,
                                 float scroll_clock, float speed, const Vector4<float>& color,
                                 Vector2<float> direction, float angle) const {
    const Vector2<float> e = extentOf(texture);
    if (!(e.x > 0.0f && e.y > 0.0f))
        return;
    // The region's size counted in texture frames: 256 × 128 pixels with a 64 × 64 frame give (4,
    // 2).
    const Vector2<float> s(m_size.x / e.x, m_size.y / e.y);
    // The clock as a share of its period: -0.5 s at 32 pixels per second and a height of 64 gives
    // -0.25. A whole period shifts the texture by one frame, so the wrap in scroll does not show
    // as a jump on a repeating image.
    const float k = speed != 0.0f ? scroll_clock / (e.y / speed) : 0.0f;
    const Vector2<float> o = s * -0.5f + direction * (std::isfinite(k) ? k : 0.0f);
    g_render_mgr.queueSimple(priority, model, texture, color, o, s, angle);
}

void GravityRegion::setupRender() {
    const Matrix4<float> m = getTransform();
    if (!boxInRect(m, getViewRect()))
        return;
    // Steps of ten leave room between object priorities, so the foreground texture and the outline
    // can sit at p + 1.
    const int p = 10 * m_priority;
    const Vector4<float> selection = isPrimarySelection() ? g_selected_prmary_color : g_selected_color;
    if (!m_bg_texture && !m_fg_texture) {
        if (g_render_gravity_regions) {
            // The debug image is taken once for the run; without it a plain quad shows.
            static opengl::KeptTexture debug_texture("img/gravity_region");
            opengl::Texture* texture = debug_texture.get();
            Vector2<float> texture_size = extentOf(texture);
            if (!(texture_size.x > 0.0f && texture_size.y > 0.0f))
                texture_size = Vector2<float>(1.0f, 1.0f);
            Vector4<float> c = isSelected() ? selection : g_gravity_region_color;
            c.w *= 0.5f;
            const Vector2<float> s(m_size.x / texture_size.x, m_size.y / texture_size.y);
            g_render_mgr.queueSimple(p, m, texture, c, s * -0.5f, s, -m_rotation);
        }
    } else {
        Vector4<float> c =
            isSelected() ? selection : Vector4<float>(m_color.r, m_color.g, m_color.b, m_color.a);
        // The selection colour is scaled as well, so a selected region fades like any other.
        c.w *= getOpacity();
        // A gravity of (0, 0) has no direction: the textures then stand upright and do not scroll.
        const float length = std::sqrt(m_gravity.x * m_gravity.x + m_gravity.y * m_gravity.y);
        Vector2<float> n;
        float a = 0.0f;
        if (length > 0.0f && std::isfinite(length)) {
            n = m_gravity / length;
            // Rounding can push n.x just past 1, where acos would give NaN, hence the clamp. As
            // acos covers only half a turn, the sign of n.y picks the other half.
            double angle = std::acos(double(std::fmax(-1.0f, std::fmin(1.0f, n.x))));
            if (n.y < 0.0f)
                angle = -angle;
            // The quarter turn makes down the zero angle: (0, -1) gives -π/2 + π/2 = 0. The angle
            // comes from the acting gravity and not from m_rotation, so the textures keep their
            // old direction until update switches.
            a = float(angle) + 1.5707964f;
        }
        if (m_bg_texture)
            queueTexture(p, m, m_bg_texture, m_bg_scroll, m_bg_animation_speed, c, n, -a);
        if (m_fg_texture)
            queueTexture(p + 1, m, m_fg_texture, m_fg_scroll, m_animation_speed, c, n, -a);
    }
    if (isSelected())
        g_render_mgr.queueLineQuad(p + 1, m, selection, 2.0f);
}

void registerGravityRegionKind(ObjectKinds& kinds) {
    kinds.gravityRegion = []() -> Object* { return new GravityRegion(); };
}

} // namespace zd2
