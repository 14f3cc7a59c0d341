/*
 * Takes a bomb from its trigger to its release. A trigger request waits in m_triggered until
 * update finds the bomb attached, then detonates it and sets its explosion textures running. From
 * then on setupRender draws those layers and a shockwave ring in place of the body, paced by the
 * textures' own time, while the blast window and the release are measured in simulation time from
 * m_detonation_time. Each bomb requests its textures on construction and gives them back on
 * destruction.
 */
#include "world/bomb.h"

#include "core/matrix4.h"
#include "services/camera.h"
#include "services/random_sound.h"
#include "services/render_manager.h"
#include "media/opengl/texture.h"
#include "media/opengl/texture_mgr.h"
#include "media/sound/sound_source.h"
#include "world/geom.h"
#include "world/object_kinds.h"
#include "world/object_manager.h"
#include "world/physics_simul.h"
#include "world/properties.h"

#include <algorithm>
#include <cmath>

namespace zd2 {

// A third of a turn in radians: layers 0, 1 and 2 are turned by 0, 120 and 240 degrees, so the
// same image does not line up with itself.
const float explosion_stage_angle_step = 2.094395f;
const Vector2<float> explosion_start_scale(50, 50);
const Vector2<float> explosion_end_scale(150, 150);
const Vector4<float> shockwave_color(1, 1, 1, 0.5f);

namespace {

/// Play-through time and start time (seconds) of each explosion layer: all three end together 0.4 s
/// after they start, the later ones shorter and delayed.
const struct {
    double duration;
    double start;
} kLayers[3] = {{0.4, 0.0}, {0.36, -0.04}, {0.32, -0.08}};

/// Gives a derived body its own class's property table: Body's constructor sets Body's.
struct PropertyTableCarrier : Object {
    explicit PropertyTableCarrier(const PropertyTable* table) : Object(BODY, table) {}
};


} // namespace

// The downcast rests on the type tag alone, so a class other than Bomb must not construct its Body
// with BOMB.
Bomb* asBomb(Object* object) {
    Body* body = asBody(object);
    return body && body->getBodyType() == Body::BOMB ? static_cast<Bomb*>(body) : nullptr;
}

const Bomb* asBomb(const Object* object) {
    const Body* body = asBody(object);
    return body && body->getBodyType() == Body::BOMB ? static_cast<const Bomb*>(body) : nullptr;
}

Bomb::Bomb() : Body(BOMB) {
    Object::operator=(PropertyTableCarrier(&PropertyTableOfType<Bomb>::table));
    loadExplosionLayers();
}

// The textures are requested anew instead of copying the pointers, because each destructor
// releases whatever its own list holds.
Bomb::Bomb(const Bomb& other)
    : Body(other), m_detonation_time(other.m_detonation_time), m_detonated(other.m_detonated),
      m_tnt_amount(other.m_tnt_amount), m_triggered(other.m_triggered) {
    loadExplosionLayers();
}

Bomb::~Bomb() {
    for (opengl::Texture* layer : m_explosion_textures)
        opengl::TextureMgr::releaseTexture(layer);
}

void Bomb::loadExplosionLayers() {
    for (const auto& spec : kLayers) {
        opengl::Texture* layer = opengl::TextureMgr::getTexture("img/explosion", true);
        // A layer that cannot be had is left out, so the list may be shorter than three and has to
        // be walked by its size.
        if (!layer)
            continue;
        layer->m_loops = false;
        layer->m_paused = true;
        layer->m_time = spec.start;
        // Frames per second that fit the whole animation into the duration: 18 frames in 0.36 s
        // give 50.
        layer->m_frame_speed = float(double(layer->m_num_frames) / spec.duration);
        m_explosion_textures.push_back(layer);
    }
}

// m_detonation_time counts only once m_detonated is set, hence the order of the tests.
bool Bomb::explosionGoesOff() const {
    return m_detonated && getSimulationTime() - m_detonation_time < kBombBlastDuration;
}

float Bomb::layerProgress(const opengl::Texture* layer) {
    if (!layer || layer->m_frame_speed == 0.0f || layer->m_num_frames == 0)
        return 0.0f;
    // Frames over speed gives the duration back. With 0.36 s, a time of 0.18 answers 0.5, and the
    // start time -0.04 answers about -0.11, meaning not begun yet.
    return float(layer->m_time / (double(layer->m_num_frames) / double(layer->m_frame_speed)));
}

float Bomb::layerSize(float tnt_amount, float progress) {
    // A negative amount has no real size: nothing is drawn rather than a NaN-sized quad.
    if (!(tnt_amount > 0.0f) || !(progress > 0.0f))
        return 0.0f;
    // The square root makes the layer grow fast at first and slower later. An amount of 4 at
    // progress 0.25 gives 2 * (50 + 0.5 * 100) = 200.
    const float size =
        std::sqrt(tnt_amount) *
        (explosion_start_scale.x + std::sqrt(progress) * (explosion_end_scale.x - explosion_start_scale.x));
    return std::isfinite(size) ? size : 0.0f;
}

void Bomb::shockwave(float tnt_amount, float progress0, float& radius, float& alpha) {
    // The clamp keeps pow from a negative base, which would give NaN with this exponent. At
    // progress 0.2, q is about 0.297, so the radius is about 44.6 per unit of amount and alpha
    // about 0.35; from progress 0.4 on alpha is 0 or less.
    const float q = std::pow(std::max(progress0, 0.0f) / 0.4f, 1.75f);
    radius = q * 150.0f * tnt_amount;
    alpha = (1.0f - q) * shockwave_color.w;
}

// Does not test m_detonated itself: a second call would restart the clock and put off the release,
// so update checks first.
void Bomb::detonate() {
    m_detonated = true;
    m_detonation_time = getSimulationTime();
    for (Geom* geom : m_geoms)
        geom->m_color.a = 0.0f;
    if (sound::SoundSource* source = playSoundWithProbability("snd", "explosion_large*", 1.0f))
        source->setVolume(1.0f);
}

void Bomb::update(double dt) {
    Body::update(dt);
    // Before the simulation starts the clock is -1 or still the previous level's: the request waits
    // until the bomb is attached, when the clock has been reset for this level.
    if (m_triggered && m_attached) {
        m_triggered = false;
        if (!m_detonated)
            detonate();
        // Also reached when the bomb had already detonated: the layers start without a second
        // detonation.
        for (opengl::Texture* layer : m_explosion_textures)
            layer->m_paused = false;
    }
    if (m_detonated && getSimulationTime() - m_detonation_time >= kBombLifeAfterDetonation)
        g_object_mgr.releaseObject(this);
}

void Bomb::setupRender() {
    if (!m_detonated) {
        Body::setupRender();
        return;
    }
    const Vector2<float> p = getPosition(this);
    // Steps of ten leave room between neighbours: priority 3 puts the layers at 31 and the ring at
    // 32, short of the 40 of priority 4.
    const int priority = 10 * m_priority;
    float p0 = 0.0f;
    for (size_t i = 0; i < m_explosion_textures.size(); ++i) {
        opengl::Texture* layer = m_explosion_textures[i];
        const float progress = layerProgress(layer);
        // Taken before the skips below, since the ring follows layer 0 even when that layer is not
        // drawn.
        if (i == 0)
            p0 = progress;
        // At 0 or less the layer's delay is still running; at 1 it has played through and its last
        // factor, 1 - progress, would be 0.
        if (progress <= 0.0f || progress == 1.0f)
            continue;
        const float size = layerSize(m_tnt_amount, progress);
        if (!(size > 0.0f))
            continue;
        const Matrix4<float> model = Matrix4<float>::translation(p.x, p.y) *
                                     Matrix4<float>::scale(size, size) *
                                     Matrix4<float>::rotationZ(float(i) * explosion_stage_angle_step);
        g_render_mgr.queueExplosion(priority + 1, model, layer, 1.0f - progress);
    }
    float radius = 0.0f;
    Vector4<float> color = shockwave_color;
    shockwave(m_tnt_amount, p0, radius, color.w);
    // A faded ring (alpha at or below 0) or one without a real radius draws nothing.
    if (color.w > 0.0f && radius > 0.0f && std::isfinite(radius))
        g_render_mgr.queueCircle(priority + 2, getViewMatrix(), p, radius, color, 7.0f, 20.0f);
}

void Bomb::addChild(Object* child) {
    Body::addChild(child);
}

void registerBombKind(ObjectKinds& kinds) {
    kinds.bodies[Body::BOMB] = []() -> Body* { return new Bomb(); };
}

} // namespace zd2
