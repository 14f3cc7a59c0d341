#include "world/cannon.h"

#include "core/strings.h"
#include "media/opengl/texture.h"
#include "media/opengl/texture_mgr.h"
#include "media/opengl/texture_object.h"
#include "media/sound/sound_source.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/impulse_direction.h"
#include "services/random_sound.h"
#include "services/render_manager.h"
#include "world/geom.h"
#include "world/object_kinds.h"
#include "world/object_manager.h"
#include "world/physics_simul.h"
#include "world/picking.h"
#include "world/properties.h"

#include <algorithm>
#include <cmath>

namespace zd2 {

const float g_idle_animation_rps = 3.1415927f;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = kPi / 2.0f;
/// Radians past which an angle is reduced before the wrap's loop: within a few thousand turns the loop
/// ends in as many steps, but past about 1e8 adding 2π no longer changes a float and it would never end.
constexpr float kLoopBound = 4096.0f * kTwoPi;
/// Aim components whose squares a float holds without overflow or loss (2^60 and 2^-60).
constexpr float kUnscaledAimAbove = 1152921504606846976.0f;
constexpr float kUnscaledAimBelow = 1.0f / kUnscaledAimAbove;

/// Gives the cannon its class's property table (Object keeps the table private to its constructor).
struct PropertyTableCarrier : Object {
    explicit PropertyTableCarrier(const PropertyTable* table) : Object(BODY, table) {}
};

/// Pixels: the reference screen's diagonal, the longest launch.
float referenceDiagonal() {
    float w = static_cast<float>(g_screen_ref_size.x), h = static_cast<float>(g_screen_ref_size.y);
    return std::sqrt(w * w + h * h);
}

bool finite(Vector2<float> v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

/// Pixels of one frame of the texture (its image size without frames); (32, 32) without a texture.
Vector2<float> spriteSize(const opengl::Texture* texture) {
    if (!texture || !texture->m_object)
        return {32.0f, 32.0f};
    const opengl::TextureObject* object = texture->m_object;
    Vector2<int> size = (object->m_frame_size.x != 0 || object->m_frame_size.y != 0) ? object->m_frame_size
                                                                                     : object->m_image_size;
    return {static_cast<float>(size.x), static_cast<float>(size.y)};
}

void restartAnimation(opengl::Texture* texture) {
    if (!texture)
        return;
    texture->resetAnimation();
    texture->m_paused = false;
}

opengl::Texture* loadOneShot(const char* name) {
    opengl::Texture* texture = opengl::TextureMgr::getTexture(name, true);
    if (texture) {
        texture->m_loops = false;
        texture->endAnimation();
    }
    return texture;
}

/// The sprite texture of a name: built-in textures by their own name, images under "img/".
opengl::Texture* loadNamed(const std::string& name) {
    if (name.find("builtin") != std::string::npos)
        return opengl::TextureMgr::getTexture(name, true);
    return opengl::TextureMgr::getTexture("img/" + name, true);
}

} // namespace

Cannon::Cannon() : Body(CANNON) {
    Object::operator=(PropertyTableCarrier(&PropertyTableOfType<Cannon>::table));
    m_priority = 1;
    m_camera_position = {static_cast<float>(g_screen_size.x / 2), static_cast<float>(g_screen_size.y / 2)};
    loadAnimations();
}

Cannon::Cannon(const Cannon& other)
    : Body(other), m_shake(other.m_shake), m_last_shot_time(other.m_last_shot_time),
      m_position(other.m_position), m_camera_offset(other.m_camera_offset),
      m_turn_time_left(other.m_turn_time_left), m_turn_from(other.m_turn_from), m_turn_to(other.m_turn_to),
      m_aim_rotation(other.m_aim_rotation), m_cannon_detached(other.m_cannon_detached),
      m_texture_name(other.m_texture_name), m_inactive_texture_name(other.m_inactive_texture_name),
      m_color(other.m_color), m_rotation(other.m_rotation), m_inactive_rotation(other.m_inactive_rotation),
      m_camera_position(other.m_camera_position), m_camera_zoom(other.m_camera_zoom),
      m_angle_range_limit(other.m_angle_range_limit), m_active(other.m_active), m_follow(other.m_follow),
      m_lock_range(other.m_lock_range) {
    loadAnimations();
    if (!m_texture_name.empty())
        m_texture = loadNamed(m_texture_name);
    if (!m_inactive_texture_name.empty())
        m_inactive_texture = loadNamed(m_inactive_texture_name);
}

Cannon::~Cannon() {
    opengl::TextureMgr::releaseTexture(m_texture);
    opengl::TextureMgr::releaseTexture(m_inactive_texture);
    opengl::TextureMgr::releaseTexture(m_shoot_texture);
    opengl::TextureMgr::releaseTexture(m_poof_texture);
}

void Cannon::loadAnimations() {
    m_shoot_texture = loadOneShot("img/Cannon_Shoot");
    m_poof_texture = loadOneShot("img/CannonPoof_ss");
}

float Cannon::wrapAngle(float angle) {
    if (!std::isfinite(angle))
        return angle;
    // The loop's own rounding is what levels have always aimed with, so it is kept wherever it ends
    // soon; only angles past that are first brought exactly within one turn (in double precision).
    if (std::fabs(angle) > kLoopBound)
        angle = static_cast<float>(std::remainder(static_cast<double>(angle), static_cast<double>(kTwoPi)));
    while (angle < -kPi)
        angle += kTwoPi;
    while (angle > kPi)
        angle -= kTwoPi;
    return angle;
}

float Cannon::aimAngle(Vector2<float> d, float current) {
    if (d.x == 0.0f && d.y == 0.0f)
        return current;
    // The length is taken in float, which gives the angles levels have always aimed with; but the square
    // of a component past 2^60 overflows and one under 2^-60 loses its bits, so such an aim is first
    // scaled by a power of two, which keeps its direction exactly.
    const float largest = std::max(std::fabs(d.x), std::fabs(d.y));
    if (largest > kUnscaledAimAbove || largest < kUnscaledAimBelow) {
        const int exponent = std::ilogb(largest);
        d = {std::ldexp(d.x, -exponent), std::ldexp(d.y, -exponent)};
    }
    float quotient = d.x / d.length();
    double angle = std::acos(std::clamp(static_cast<double>(quotient), -1.0, 1.0));
    if (d.y < 0.0f)
        angle = -angle;
    return static_cast<float>(angle);
}

float Cannon::clampAim(float rotation, float base, float limit) {
    float rel = wrapAngle(wrapAngle(rotation - base) - kHalfPi);
    if (limit < std::fabs(rel)) {
        float side = rel < 0.0f ? -1.0f : 1.0f;
        return wrapAngle(wrapAngle(base + side * limit) + kHalfPi);
    }
    return rotation;
}

float Cannon::launchSpeed(float distance) {
    float diagonal = referenceDiagonal();
    return diagonal < distance ? diagonal : distance;
}

Vector2<float> Cannon::launchVector(float rotation, float distance) {
    double speed = launchSpeed(distance);
    return {static_cast<float>(speed * std::cos(static_cast<double>(rotation))),
            static_cast<float>(speed * std::sin(static_cast<double>(rotation)))};
}

float Cannon::decayShake(float shake, double dt) {
    float k = std::clamp(20.0f * static_cast<float>(dt), 0.0f, 1.0f);
    return shake + k * (0.5f * shake - shake);
}

int Cannon::soundIndex(float distance) {
    // Compared as a float: an infinite or NaN distance (a level's extreme numbers) has no int value.
    const float scaled = distance / referenceDiagonal() * 3.0f;
    if (!(scaled >= 1.0f))
        return 0;
    return scaled >= 2.0f ? 2 : 1;
}

double Cannon::shortestInterval() {
    static const double interval = static_cast<double>(1.0f / g_ragdoll_max_shoot_rate);
    return interval;
}

bool Cannon::intervalPassed(double now, double& last_shot_time) {
    if (now < last_shot_time)
        last_shot_time = -shortestInterval();
    return now - last_shot_time > shortestInterval();
}

Vector2<float> Cannon::geomPosition() const {
    return Geom::getSimulatedPosition(m_geoms.front());
}

float Cannon::aimedRotation(const Vector2<float>& target) const {
    float rotation = aimAngle(target - m_position, m_rotation);
    float limit = m_angle_range_limit * kPi / 180.0f;
    float base = Geom::getSimulatedRotation(m_geoms.front());
    return clampAim(rotation, base, limit);
}

bool Cannon::aimAt(const Vector2<float>& target) {
    // The up direction comes from the first geom: without one there is nothing to aim.
    if (m_geoms.empty() || !finite(target))
        return false;
    // A range of minus infinity holds every aim at an infinite angle, which is no direction: the aim
    // stays as it was.
    const float rotation = aimedRotation(target);
    if (!std::isfinite(rotation))
        return false;
    m_turn_time_left = 0.0f;
    m_rotation = rotation;
    return true;
}

void Cannon::aim(const Vector2<float>& target) {
    aimAt(target);
}

bool Cannon::fire(Object* object, Vector2<float> target) {
    Cannon* cannon = asCannon(object);
    // A script may have set an aim that is not a number: no shot, rather than NaN in the world.
    if (!cannon || !finite(target) || !std::isfinite(cannon->m_rotation))
        return false;
    if (!intervalPassed(getSimulationTime(), cannon->m_last_shot_time) || !cannon->m_attached ||
        cannon->m_geoms.empty())
        return false;
    // The aim fireObject will take, known before anything is made: an aim of no direction fires nothing
    // and leaves no ragdoll behind.
    if (!std::isfinite(cannon->aimedRotation(target)))
        return false;
    cannon->m_last_shot_time = getSimulationTime();
    Vector2<float> p = cannon->geomPosition();
    Vector2<float> v = launchVector(cannon->m_rotation, (target - p).length());
    Object* ragdoll = g_object_mgr.createRagdoll(cannon, p, v);
    ragdoll->attachToPhysics();
    return fireObject(cannon, ragdoll, target);
}

bool Cannon::fireObject(Object* object, Object* launched, Vector2<float> target) {
    Cannon* cannon = asCannon(object);
    if (!cannon || !cannon->aimAt(target))
        return false;
    const Vector2<float> p = cannon->geomPosition();
    const float diagonal = referenceDiagonal();
    const float distance = (target - p).length();
    const Vector2<float> v = launchVector(cannon->m_rotation, distance);
    const Vector2<float> cv = Body::getVelocity(cannon);
    cannon->m_shake = v.length() / diagonal * 30.0f;

    if (launched && launched->getType() == Object::BODY) {
        Body::setPosition(launched, p);
        Body::setRotation(launched, cannon->m_rotation);
    }
    if (launched)
        launched->applyImpulse(v, cv * kWorldScale);

    // Recoil: the opposite of the push the launched object gets. A shot at the cannon's own centre
    // has no direction and pushes nothing.
    float mass = launched ? launched->getMass() : 0.0f;
    if (cannon->m_ode_body && g_ode_world && (v.x != 0.0f || v.y != 0.0f) && std::isfinite(mass)) {
        Vector2<float> a = adjustImpulseDirection(v);
        Vector2<float> f = a * (kWorldScale * -2.0f * mass);
        dVector3 force;
        dWorldImpulseToForce(g_ode_world, g_ode_step_size, f.x, f.y, 0.0, force);
        dBodyAddForce(cannon->m_ode_body, force[0], force[1], 0.0);
        if (!dBodyIsEnabled(cannon->m_ode_body))
            dBodyEnable(cannon->m_ode_body);
    }

    restartAnimation(cannon->m_shoot_texture);

    static const char* const sound_names[] = {"cannon_small_01*", "cannon_medium_01*", "cannon_large_01*"};
    const float ratio = distance / diagonal;
    if (sound::SoundSource* source =
            playSoundWithProbability("snd", sound_names[soundIndex(distance)], 1.0f)) {
        source->setVolume(0.2f + 0.8f * ratio);
        source->setPosition({p.x * kWorldScale, p.y * kWorldScale, 0.0f});
    }
    return true;
}

void Cannon::update(double dt) {
    Body::update(dt);
    // Without a geom the rectangle is empty: keep the last position rather than its NaN centre.
    if (!m_geoms.empty())
        m_position = geomPosition();

    if (m_density != 0.0f && m_follow && m_attached)
        m_camera_position = m_position + m_camera_offset;

    m_shake = decayShake(m_shake, dt);

    if (m_attached && m_turn_time_left > 0.0f) {
        double t = m_turn_time_left - dt;
        m_turn_time_left = t > 0.0 ? static_cast<float>(t) : 0.0f;
        float whole = std::fabs(m_turn_to - m_turn_from) / g_idle_animation_rps;
        m_rotation = m_turn_from + (m_turn_to - m_turn_from) * (1.0f - m_turn_time_left / whole);
    }
}

void Cannon::startTurn(float to) {
    m_turn_from = m_rotation;
    m_turn_to = to;
    if (m_turn_to - m_turn_from > kPi)
        m_turn_from += kTwoPi;
    else if (m_turn_to - m_turn_from < -kPi)
        m_turn_from -= kTwoPi;
    m_turn_time_left = std::fabs(m_turn_to - m_turn_from) / g_idle_animation_rps;
}

void Cannon::attachToPhysics() {
    Body::attachToPhysics();
    if (!m_geoms.empty())
        m_position = m_geoms.front()->m_position;
    m_camera_offset = m_camera_position - m_position;
    m_cannon_detached = false;
    m_aim_rotation = m_rotation;
    startTurn(m_active ? m_rotation : m_inactive_rotation);
}

void Cannon::changeActive(bool active) {
    if (active == m_active)
        return;
    m_active = active;
    if (!m_attached)
        return;
    startTurn(active ? m_aim_rotation : m_inactive_rotation);
    if (active)
        restartAnimation(m_poof_texture);
}

void Cannon::applyActive() {
    if (m_active)
        g_object_mgr.setActiveCannon(this);
    else if (g_object_mgr.m_active_cannon == this)
        g_object_mgr.setActiveCannon(nullptr);
}

void Cannon::detachFromWorld() {
    Body::detachFromWorld();
    m_cannon_detached = true;
}

Vector2<float> Cannon::getShakeOffset() const {
    if (!m_active)
        return {-m_shake, 0.0f};
    double t = getSimulationTime();
    return {-m_shake, static_cast<float>(0.75 * std::cos(t * 5.0 * 6.283185307179586))};
}

void Cannon::setupRender() {
    Body::setupRender();
    if (m_absorb_target.x != g_no_animation.x || m_absorb_target.y != g_no_animation.y)
        return;

    float sx = 1.0f, sy = 1.0f;
    if (!m_geoms.empty()) {
        const Geom* geom = m_geoms.front();
        if (const opengl::Texture* texture = geom->getTexture(); texture && texture->m_object) {
            Vector2<int> size = texture->m_object->getSize();
            if (size.x != 0 && size.y != 0) {
                sx = geom->m_size.x / static_cast<float>(size.x);
                sy = geom->m_size.y / static_cast<float>(size.y);
            }
        }
    }

    opengl::Texture* texture = (!m_active && m_inactive_texture) ? m_inactive_texture : m_texture;
    Vector2<float> size = spriteSize(texture);
    Vector2<float> shake = getShakeOffset();
    Matrix4<float> model =
        Matrix4<float>::translation(m_position.x, m_position.y) * Matrix4<float>::rotationZ(m_rotation) *
        Matrix4<float>::translation(shake.x, shake.y) * Matrix4<float>::scale(sx * size.x, sy * size.y, 1.0f);
    if (!boxInRect(model, getViewRect()))
        return;

    const int priority = m_priority * 10;
    if (m_color.r == 1.0f && m_color.g == 1.0f && m_color.b == 1.0f && m_color.a == 1.0f) {
        g_render_mgr.queueAnimated(priority + 1, model, texture, {0.0f, 0.0f}, {1.0f, 1.0f}, 0.0f);
    } else {
        g_render_mgr.queueSimple(priority + 1, model, texture, {m_color.r, m_color.g, m_color.b, m_color.a},
                                 {0.0f, 0.0f}, {1.0f, 1.0f}, 0.0f);
    }
    if (m_shoot_texture && m_shoot_texture->animationIsInProgress()) {
        Matrix4<float> flash =
            model * Matrix4<float>::translation(0.8f, 0.0f, 0.0f) * Matrix4<float>::scale(0.6f, 0.6f, 0.6f);
        g_render_mgr.queueAnimated(priority + 2, flash, m_shoot_texture, {0.0f, 0.0f}, {1.0f, 1.0f}, 0.0f);
    }
    if (m_poof_texture && m_poof_texture->animationIsInProgress()) {
        Vector2<float> poof = spriteSize(m_poof_texture);
        Matrix4<float> poofModel = Matrix4<float>::translation(m_position.x, m_position.y) *
                                   Matrix4<float>::scale(sx * poof.x, sy * poof.y, 1.0f);
        g_render_mgr.queueAnimated(priority + 3, poofModel, m_poof_texture, {0.0f, 0.0f}, {1.0f, 1.0f}, 0.0f);
    }
}

void Cannon::applyTexture() {
    opengl::TextureMgr::releaseTexture(m_texture);
    m_texture = nullptr;
    if (m_texture_name.empty())
        return;
    m_texture = loadNamed(m_texture_name);
    if (!m_texture)
        m_texture_name.clear();
}

void Cannon::applyTextureInactive() {
    opengl::TextureMgr::releaseTexture(m_inactive_texture);
    m_inactive_texture = nullptr;
    if (m_inactive_texture_name.empty())
        return;
    m_inactive_texture = loadNamed(m_inactive_texture_name);
    if (!m_inactive_texture)
        m_inactive_texture_name.clear();
}

Cannon* asCannon(Object* object) {
    Body* body = asBody(object);
    return body && body->getBodyType() == Body::CANNON ? static_cast<Cannon*>(body) : nullptr;
}

const Cannon* asCannon(const Object* object) {
    const Body* body = asBody(object);
    return body && body->getBodyType() == Body::CANNON ? static_cast<const Cannon*>(body) : nullptr;
}

std::string fmtCannonRotation(const Object* object, const std::string&) {
    const Cannon* cannon = asCannon(object);
    return cannon ? formatDegrees(cannon->m_rotation) : std::string();
}

std::string fmtCannonInactiveRotation(const Object* object, const std::string&) {
    const Cannon* cannon = asCannon(object);
    return cannon ? formatDegrees(cannon->m_inactive_rotation) : std::string();
}

void registerCannonKind(ObjectKinds& kinds) {
    kinds.bodies[Body::CANNON] = []() -> Body* { return new Cannon(); };
    kinds.cannon.changeActive = [](Object* cannon, bool active) {
        if (Cannon* c = asCannon(cannon))
            c->changeActive(active);
    };
    kinds.cannon.isActive = [](const Object* cannon) {
        const Cannon* c = asCannon(cannon);
        return c && c->m_active;
    };
}

} // namespace zd2
