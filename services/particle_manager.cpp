/*
 * Runs the smoke on a fixed pool of puffs in which a life above 0 marks a slot as taken. An update
 * ages the live puffs, lists their indices and may start one new puff in the first dead slot;
 * render then queues the pool together with that list. The list is rebuilt only by update, so
 * after a reset it still names the old puffs, now with alpha 0, until the next update.
 */
#include "services/particle_manager.h"

#include "core/random.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/render_manager.h"
#include "media/opengl/texture.h"
#include "media/opengl/kept_texture.h"
#include "media/opengl/texture_mgr.h"
#include "media/opengl/texture_object.h"

namespace zd2 {

Particle ParticleManager::m_cannon_puffs[10];
std::vector<unsigned short> ParticleManager::m_cannon_puffs_render_indices;
ParticleManager::ActiveCannonPosition ParticleManager::m_active_cannon_position = nullptr;

namespace {

// Has to match the size of m_cannon_puffs, which update indexes up to this count.
constexpr int kPuffCount = 10;
constexpr float kPuffLife = 2.0f;       // seconds
constexpr float kPuffRiseSpeed = 20.0f; // pixels per second
constexpr float kPuffSpread = 10.0f;    // pixels around the cannon

opengl::KeptTexture g_smoke_texture("img/Smoke_puff");

} // namespace

void ParticleManager::reset() {
    for (Particle& p : m_cannon_puffs) {
        p.life = 0.0f;
        p.color.w = 0.0f;
    }
}

void ParticleManager::update(double dt) {
    std::vector<unsigned short>& indices = m_cannon_puffs_render_indices;
    indices.clear();
    indices.reserve(kPuffCount);
    int free_slot = -1;
    for (int i = 0; i < kPuffCount; ++i) {
        Particle& p = m_cannon_puffs[i];
        // Tested before ageing, so a puff that runs out in this step stays listed once more and
        // frees its slot at the next update.
        if (p.life > 0.0f) {
            indices.push_back(static_cast<unsigned short>(i));
            p.color.x = p.color.y = p.color.z = 1.0f;
            p.position += p.velocity * float(dt);
            p.life -= float(dt);
            // A new puff starts at alpha 0.8 and fades linearly over its life.
            p.color.w = p.life * 0.8f * 0.5f;
        } else if (free_slot < 0) {
            free_slot = i;
        }
    }
    if (free_slot < 0 || m_active_cannon_position == nullptr) {
        return;
    }
    Vector2<float> cannon;
    if (!m_active_cannon_position(cannon)) {
        return;
    }
    // With the fixed step of 0.02 s, about one puff a second.
    if (!(dt > double(rnd::randomf(0.0f, 1.0f)))) {
        return;
    }
    const float u = rnd::randomf(-0.5f, 0.5f);
    const float v = rnd::randomf(-0.5f, 0.5f);
    Particle& p = m_cannon_puffs[free_slot];
    p.life = kPuffLife;
    p.velocity = Vector2<float>(0.0f, kPuffRiseSpeed);
    p.position = Vector2<float>(cannon.x + u * kPuffSpread, cannon.y + v * kPuffSpread);
    // The new puff is not listed yet. The next update lists it and replaces this alpha: after a
    // step of 0.02 s, 1.98 * 0.8 * 0.5 = 0.792.
    p.color = Vector4<float>(1.0f, 1.0f, 1.0f, 1.0f);
}

void ParticleManager::shift(Vector2<float> offset) {
    for (Particle& p : m_cannon_puffs) {
        p.position += offset;
    }
}

const opengl::Texture* ParticleManager::smokeTexture() {
    return g_smoke_texture.get();
}

void ParticleManager::releaseSmokeTexture() {
    g_smoke_texture.release();
}

void ParticleManager::render() {
    if (m_cannon_puffs_render_indices.empty()) {
        return;
    }
    const opengl::Texture* texture = smokeTexture();
    float size = 16.0f;
    if (texture != nullptr && texture->m_object != nullptr) {
        size = float(texture->m_object->getSize().x / 2);
    }
    g_render_mgr.queueParticles(g_foreground_priority - 2, m_cannon_puffs_render_indices, m_cannon_puffs,
                                getCameraScale(), size, texture);
}

} // namespace zd2
