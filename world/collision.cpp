/*
 * Runs the collision pass: the last pass's contact joints are emptied, the broad phase hands
 * candidate pairs to the near callback, and each pair is sorted by owner, tested exactly, given
 * its game reaction and, if it stays solid, turned into contact joints with an optional impact
 * sound. The counters, the over-budget flag and the sound sources are file-level state shared by
 * these steps, so passes must not overlap. Once a budget is exceeded, the remaining pairs are
 * ignored and the pass reports failure, while joints already made stay in the group until the next
 * pass.
 */
#include "world/collision.h"

#include "core/debug.h"
#include "core/matrix4.h"
#include "core/random.h"
#include "services/camera.h"
#include "services/random_sound.h"
#include "media/sound/sound_mgr.h"
#include "media/sound/sound_source.h"
#include "world/bomb.h"
#include "world/broad_phase.h"
#include "world/cannon.h"
#include "world/geom.h"
#include "world/gravity_well.h"
#include "world/hit_events.h"
#include "world/physics_simul.h"
#include "world/portal.h"
#include "world/ragdoll.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace zd2 {

bool (*g_collision_sounds_playing)() = nullptr;
int g_playCollisionSound_called_per_frame = 0;

namespace {

/// Its buffers stay from frame to frame.
BroadPhase v_broad_phase;

sound::SoundSource* v_ragdoll_sounds[2] = {};
sound::SoundSource* v_env_sounds[5] = {};

// v_counts restarts with each pass; v_peak takes the maximum only when a pass ends, so a reading
// from inside a callback does not yet include the current pass.
CollisionCounts v_counts;
CollisionCounts v_peak;
/// Set once the pass went past its budget: every later pair of the pass is left alone.
bool v_over_budget = false;

constexpr int kMaxSoundsPerFrame = 50;
/// World units per second: 50 pixels per second, the slowest impact that makes a sound.
constexpr float kSilentSpeed = 0.15625f;
/// World units per second: 200 pixels per second, the speed range over which impacts grow loud.
constexpr float kLoudSpan = 0.625f;

/// One geom's side of a pair: the Geom's body and its shape class, or nothing.
struct Slot {
    Body* body = nullptr;
    // The box default keeps an empty slot from counting as a sphere when the number of contacts is
    // chosen.
    int shape = dBoxClass;
};

struct PairInfo {
    Slot slots[2];
    Ragdoll* ragdoll = nullptr;
    bool no_owner = false;
};

// Slots fill in the order geoms with a Geom owner are met, so a lone one always lands in slots[0],
// even when it came as g2. A ragdoll takes no slot, and of two ragdolls only the first is kept. A
// geom without user data only sets no_owner.
PairInfo getGeomInfo(dGeomID g1, dGeomID g2) {
    PairInfo info;
    int used = 0;
    for (dGeomID g : {g1, g2}) {
        Object* object = static_cast<Object*>(dGeomGetData(g));
        if (!object) {
            info.no_owner = true;
            continue;
        }
        if (object->getType() == Object::GEOM) {
            Geom* geom = static_cast<Geom*>(object);
            info.slots[used].body = geom->getBody();
            info.slots[used].shape = dGeomGetClass(g);
            ++used;
        } else if (object->getType() == Object::RAGDOLL && !info.ragdoll) {
            info.ragdoll = static_cast<Ragdoll*>(object);
        }
    }
    return info;
}

// A well whose pull is zero or negative swallows nothing. Ragdolls then pass through it without
// contact, while level bodies meet it as an ordinary solid.
bool isWellWithPull(const Body* body) {
    const GravityWell* well = asGravityWell(const_cast<Body*>(body));
    return well && well->m_pull > 0.0f;
}

// Only raises the bomb's flag and ignores other bodies, so it can be called during the pass
// without changing the space being searched.
void trigger(Body* body) {
    if (Bomb* bomb = asBomb(body))
        bomb->m_triggered = true;
}

/// The game's reaction to the pair; false when the pair must make no contact.
bool react(const PairInfo& info) {
    Body* body1 = info.slots[0].body;
    Body* body2 = info.slots[1].body;
    if (info.ragdoll) {
        if (!body1)
            return true;
        // Comes before the switch on type, so a ragdoll touching a target reports the hit and
        // collides, whatever type of body the target is.
        if (body1->m_is_target) {
            publishTargetHit();
            return true;
        }
        switch (body1->getBodyType()) {
        case Body::CANNON: {
            // A ragdoll starts at the centre of the cannon that fired it. Contacts with that
            // cannon would push it out, so the pair is dropped; another cannon publishes the
            // switch and stays solid.
            if (static_cast<Body*>(info.ragdoll->getCannon()) == body1)
                return false;
            publishCannonSwitch(body1, info.ragdoll);
            return true;
        }
        case Body::GRAVITY_WELL: {
            if (!isWellWithPull(body1))
                return false;
            const Vector2<float> at = Body::getPosition(body1);
            if (sound::SoundSource* source = playSoundWithProbability("snd", "use_gravity_well*", 1.0f))
                source->setPosition(Vector3<float>(at.x * kWorldScale, at.y * kWorldScale, 0.0f));
            info.ragdoll->startAbsorbAnimation(at);
            return false;
        }
        case Body::BOMB:
            trigger(body1);
            return true;
        case Body::PORTAL:
            static_cast<Portal*>(body1)->warp(info.ragdoll);
            return false;
        default:
            return true;
        }
    }
    // Covers ghost geoms and geoms without a body: no game event, but the contact is still made.
    if (!body1 || !body2)
        return true;
    // Absorption is tried before detonation and needs the other body's consent through
    // m_allow_absorb; without it the pair goes on to the bomb test and collides.
    if (isWellWithPull(body1) && body2->m_allow_absorb) {
        body2->startAbsorbAnimation(Body::getPosition(body1));
        return false;
    }
    if (isWellWithPull(body2) && body1->m_allow_absorb) {
        body1->startAbsorbAnimation(Body::getPosition(body2));
        return false;
    }
    if (body1->getBodyType() == Body::BOMB && body2->m_triggers_detonation)
        trigger(body1);
    else if (body2->getBodyType() == Body::BOMB && body1->m_triggers_detonation)
        trigger(body2);
    return true;
}

// Velocity of the geom's body at the contact point, including the part due to its spin. A static
// geom has no ODE body and counts as standing still.
Vector3<float> pointVelocity(dGeomID geom, const dContactGeom& contact) {
    dBodyID body = dGeomGetBody(geom);
    if (!body)
        return {};
    dVector3 v;
    dBodyGetPointVel(body, contact.pos[0], contact.pos[1], 0.0, v);
    return Vector3<float>(float(v[0]), float(v[1]), float(v[2]));
}

// Keeps one entry per path, null ones included, which is why the player tests the buffer it picks
// as well as the list.
std::vector<sound::SoundBuffer*> loadBuffers(std::initializer_list<const char*> paths) {
    std::vector<sound::SoundBuffer*> buffers;
    for (const char* path : paths)
        buffers.push_back(sound::SoundMgr::getSoundBuffer(path));
    return buffers;
}

} // namespace

sound::SoundSource* const* getEnvironmentImpactSources() {
    return v_env_sounds;
}

void resetCollisionSounds() {
    for (sound::SoundSource* source : v_env_sounds)
        if (source)
            source->stop();
    for (sound::SoundSource* source : v_ragdoll_sound_sources)
        if (source)
            source->stop();
    g_playCollisionSound_called_per_frame = 0;
}

float impactSpeed(const Vector3<float>& v1, const Vector3<float>& v2, const Vector3<float>& normal) {
    const float dx = v1.x - v2.x;
    const float dy = v1.y - v2.y;
    const float dv = std::sqrt(dx * dx + dy * dy);
    const float n = std::sqrt(normal.x * normal.x + normal.y * normal.y);
    // Both lengths are divisors below. Without a direction the full relative speed is returned,
    // which is 0 when the two points move together.
    if (n == 0.0f || dv == 0.0f)
        return dv;
    const float cos_a = (dx * normal.x + dy * normal.y) / (dv * n);
    // The absolute value makes the result independent of which way the normal points. For a
    // relative velocity of (3, 4) and a normal of (0, 2), dv is 5 and the cosine 8 / 10, giving 4.
    // The z components play no part.
    return dv * std::fabs(cos_a);
}

dSurfaceParameters contactSurface(float mu, float softness, float bounciness) {
    // Surface values come from scripts: a NaN becomes the neutral value (an infinite friction is
    // ODE's own "never slips", and the clamps below hold infinite softness and bounciness).
    if (std::isnan(mu))
        mu = 1.0f;
    if (std::isnan(softness))
        softness = 0.0f;
    if (std::isnan(bounciness))
        bounciness = 0.0f;
    dSurfaceParameters surface{};
    // With these flags ODE treats mu as a coefficient multiplied by the normal force; without them
    // it would be a fixed limit on the friction force.
    surface.mode = dContactApprox1_1 | dContactApprox1_2;
    surface.mu = mu;
    // The soft flags are set only for a nonzero softness, so a hard contact keeps the world's own
    // ERP and CFM. A sum of 1 gives a CFM of about 0.45; 2 or more reaches the cap of 0.9, and a
    // negative sum ends at the 0.00001 floor.
    if (softness != 0.0f) {
        surface.mode |= dContactSoftERP | dContactSoftCFM;
        surface.soft_erp = 0.2;
        surface.soft_cfm = std::clamp(0.00001f + (softness * 0.5f) * 0.89999f, 0.00001f, 0.9f);
    }
    if (bounciness != 0.0f) {
        surface.mode |= dContactBounce;
        // Halving the sum makes two bodies of bounciness 1 give full restitution, 1.0, while one
        // such body against a plain one gives 0.5.
        surface.bounce = std::clamp(bounciness * 0.5f, 0.0f, 1.0f);
        surface.bounce_vel = 0.0;
    }
    return surface;
}

float impactPitch(const Body* body) {
    if (!body || !body->getODEBody() || body->getBlastExposure() == 0.0f)
        return 1.0f;
    // Greater exposure lowers the pitch: 0.1 gives 3, 0.3 gives 1, and 2 would give 0.15 but is
    // held at 0.3. Zero exposure has returned above, so this never divides by zero.
    return std::clamp(0.3f / body->getBlastExposure(), 0.3f, 5.0f);
}

bool usesMetalSounds(const Body* body) {
    return body && body->m_material_type == Body::METAL;
}

void playCollisionSound(Ragdoll* ragdoll, Body* body1, Body* body2, Vector3<float> v1, Vector3<float> v2,
                        const Vector3<float>& position, const Vector3<float>& normal, const float& depth,
                        bool no_owner) {
    // Counts contact points rather than sounds played: silent, off-screen and refused ones use up
    // the frame's 50 as well.
    if (++g_playCollisionSound_called_per_frame > kMaxSoundsPerFrame)
        return;
    static std::vector<sound::SoundBuffer*> ragdoll_sound_buffer;
    static std::vector<sound::SoundBuffer*> env_sound_buffers_wood;
    static std::vector<sound::SoundBuffer*> env_sound_buffers_metal;
    static bool b_first_time = true;
    // Buffers and sources are fetched once, on the first call under the frame limit, even if the
    // game is not playing at that moment. The flag is cleared first, so whatever failed to load is
    // not tried again.
    if (b_first_time) {
        b_first_time = false;
        dbg::print("loading env_sound_buffers for collision sounds");
        ragdoll_sound_buffer = loadBuffers({"snd/collision_ragdoll_environment_00.wav"});
        env_sound_buffers_wood = loadBuffers(
            {"snd/collision_environment_environment_01.wav", "snd/collision_environment_environment_03.wav",
             "snd/collision_environment_environment_04.wav", "snd/collision_environment_environment_07.wav",
             "snd/collision_environment_environment_08.wav"});
        env_sound_buffers_metal = loadBuffers({"snd/collision_environment_environment_metal_01.wav",
                                               "snd/collision_environment_environment_metal_02.wav",
                                               "snd/collision_environment_environment_metal_03.wav"});
        for (sound::SoundSource*& source : v_ragdoll_sounds)
            source = sound::SoundMgr::getSoundSource();
        for (sound::SoundSource*& source : v_env_sounds)
            source = sound::SoundMgr::getSoundSource();
    }
    if (g_collision_sounds_playing && !g_collision_sounds_playing())
        return;

    const float s = impactSpeed(v1, v2, normal);
    // Written as a negated comparison so that a NaN speed counts as too slow. A ghost contact may
    // also sound without speed once it is deeper than 0.009375 world units, which is 3 pixels at
    // the scale where 50 pixels are 0.15625.
    if (!(s > kSilentSpeed) && !(no_owner && depth > 0.009375f))
        return;
    // The matrices work in pixels, so the position is scaled back from world units. On both axes
    // the visible area runs from -1 to 1, and an impact outside it makes no sound.
    const Matrix4<float> to_screen = getProjectionMatrix() * getViewMatrix();
    const Vector4<float> on_screen =
        to_screen * Vector4<float>(position.x / kWorldScale, position.y / kWorldScale, 0.0f, 1.0f);
    if (on_screen.x < -1.0f || on_screen.x > 1.0f || on_screen.y < -1.0f || on_screen.y > 1.0f)
        return;

    if (ragdoll || no_owner) {
        bool idle = false;
        sound::SoundSource* source = getIdleOrMostSilentSource(v_ragdoll_sounds, 2, idle);
        // A ragdoll impact grows with speed: at 150 pixels per second (0.46875) the fraction is
        // 0.5 and the gain 0.15. Ghost contacts use a flat 0.3, since they may be here because of
        // depth with hardly any speed.
        const float gain =
            (ragdoll && !no_owner) ? float(double((s - kSilentSpeed) / kLoudSpan) * 0.3) : 0.3f;
        if (!source || ragdoll_sound_buffer.empty() || !ragdoll_sound_buffer[0])
            return;
        // With both sources busy, only a louder impact may cut off the sound already playing, so a
        // run of faint contacts cannot keep restarting it.
        if (source->isPlaying() && gain <= source->getVolume())
            return;
        source->setBuffer(ragdoll_sound_buffer[0]);
        source->setVolume(std::clamp(gain, 0.0f, 1.0f));
        source->setPosition(position);
        source->setPitch(1.0f);
        source->play();
        return;
    }

    const float g = (s - kSilentSpeed) / kLoudSpan;
    // Level bodies are much quieter than ragdolls: the same 150 pixels per second gives 0.05, and
    // full volume would need a fraction of 10.
    const float volume = std::clamp(0.1f * g, 0.0f, 1.0f);
    // Each side sounds separately, with its own material and pitch, so one contact can start two
    // sounds. A null body is accepted and plays from the wood set at pitch 1.
    for (Body* body : {body1, body2}) {
        bool idle = false;
        sound::SoundSource* source = getIdleOrMostSilentSource(v_env_sounds, 5, idle);
        if (!source)
            continue;
        // Falls back to the wood set when the metal list is empty.
        const std::vector<sound::SoundBuffer*>& set =
            usesMetalSounds(body) && !env_sound_buffers_metal.empty() ? env_sound_buffers_metal
                                                                      : env_sound_buffers_wood;
        if (set.empty())
            continue;
        sound::SoundBuffer* buffer = set[size_t(rnd::randomi(0, int(set.size()) - 1))];
        if (!buffer)
            continue;
        if (!idle && source->getVolume() >= g)
            continue;
        source->setBuffer(buffer);
        source->setVolume(volume);
        source->setPitch(impactPitch(body));
        source->setPosition(position);
        source->play();
    }
}

// Called by the broad phase and again by ODE for the geoms inside a space. The exact test comes
// before the reaction, so overlapping bounding boxes alone never cause an event, and the reaction
// comes before the joints, so a swallowed or warped object gets no contact.
void nearCallback(void* data, dGeomID g1, dGeomID g2) {
    if (v_over_budget)
        return;
    // Every pair handed over counts, a ragdoll's space and two static geoms too: a heap of static
    // bodies costs the search as much as a heap of crates.
    if (++v_counts.pairs > g_collision_budget.pairs) {
        v_over_budget = true;
        return;
    }
    const bool sound_on = sound::SoundMgr::soundIsEnabled();
    // The pair of spaces is counted once here, and every geom pair ODE then finds inside it comes
    // back through this function and is counted too.
    if (dGeomIsSpace(g1) || dGeomIsSpace(g2)) {
        dSpaceCollide2(g1, g2, data, &nearCallback);
        return;
    }
    // Two geoms without an ODE body cannot move each other, so they get neither a contact nor a
    // reaction.
    if (!dGeomGetBody(g1) && !dGeomGetBody(g2))
        return;
    const PairInfo info = getGeomInfo(g1, g2);
    if (info.no_owner) {
        // A ghost geom touches only ordinary bodies that are not targets.
        bool normal = false;
        for (const Slot& slot : info.slots) {
            if (slot.body && slot.body->m_is_target)
                return;
            if (slot.body && slot.body->getBodyType() == Body::NORMAL)
                normal = true;
        }
        // A ragdoll fills no slot, so this also lets ragdolls pass through ghost geoms.
        if (!normal)
            return;
    }
    float mu = 1.0f;
    float softness = 0.0f;
    float bounciness = 0.0f;
    for (const Slot& slot : info.slots) {
        if (!slot.body)
            continue;
        // An empty slot leaves the neutral values alone: a ragdoll on a crate of friction 0.5 gets
        // 0.5, while two crates of 0.5 and 0.8 get 0.4.
        mu *= slot.body->m_surface_friction;
        softness += slot.body->m_surface_softness;
        bounciness += slot.body->m_surface_bounciness;
    }
    // A sphere touches at a single point, while flat shapes need several to rest without rocking.
    // The upper value must not exceed the size of the contacts array below. A ragdoll's own shape
    // is not recorded in a slot and does not count.
    const int max_contacts =
        (info.slots[0].shape == dSphereClass || info.slots[1].shape == dSphereClass) ? 1 : 3;
    dContact contacts[3];
    // The contact geometry is embedded in each dContact, so the stride passed is the size of the
    // whole structure; ODE then fills only the geom part and the surface is added later.
    const int found = dCollide(g1, g2, max_contacts, &contacts[0].geom, sizeof(dContact));
    if (found <= 0)
        return;
    // Runs before the contact budget is checked, so a pair refused there has already had its game
    // effect.
    if (!react(info))
        return;

    // A pair's contacts are made all or none: the pass that cannot take them all ends the level.
    if (v_counts.contacts + found > g_collision_budget.contacts) {
        v_over_budget = true;
        return;
    }
    // With 39,998 contacts made and a limit of 40,000, a pair of two still fits and a pair of
    // three ends the pass.
    v_counts.contacts += found;

    const dSurfaceParameters surface = contactSurface(mu, softness, bounciness);
    for (int i = 0; i < found; ++i) {
        dContact& contact = contacts[i];
        contact.surface = surface;
        // Past the frame's last sound a contact's speeds (two calls into ODE each, hundreds of contacts in
        // a heap at rest) would only be thrown away.
        if (sound_on && g_playCollisionSound_called_per_frame < kMaxSoundsPerFrame) {
            const Vector3<float> v1 = pointVelocity(g1, contact.geom);
            const Vector3<float> v2 = pointVelocity(g2, contact.geom);
            const Vector3<float> position(float(contact.geom.pos[0]), float(contact.geom.pos[1]),
                                          float(contact.geom.pos[2]));
            const Vector3<float> normal(float(contact.geom.normal[0]), float(contact.geom.normal[1]),
                                        float(contact.geom.normal[2]));
            const float depth = float(contact.geom.depth);
            playCollisionSound(info.ragdoll, info.slots[0].body, info.slots[1].body, v1, v2, position, normal,
                               depth, info.no_owner);
        }
        // The joint belongs to the contact group, which frees it at the start of the next pass, so
        // its id must not be kept. A static geom has a null body, which ODE takes as the fixed
        // world.
        dJointID joint = dJointCreateContact(g_ode_world, g_ode_contact_group, &contact);
        dJointAttach(joint, dGeomGetBody(contact.geom.g1), dGeomGetBody(contact.geom.g2));
    }
}

CollisionBudget defaultCollisionBudget() {
    // The busiest scene, the frame benchmark's 1,003 bodies, peaks at about 3,800 contacts, 16,600 pairs
    // handed over and 41,000 compared a step; the shipped levels at a few hundred. 40,000 contact joints
    // hold about 16 MB, the broad phase's 400,000 pairs at most about 10 MB.
    return {40'000, 400'000};
}

CollisionBudget g_collision_budget = defaultCollisionBudget();

CollisionCounts lastCollisionCounts() {
    return v_counts;
}

CollisionCounts peakCollisionCounts() {
    return v_peak;
}

void resetPeakCollisionCounts() {
    v_peak = {};
}

const char* collisionBudgetMessage() {
    // One static buffer serves every call: the pointer stays valid, but the next call overwrites
    // the text. The numbers are those of the budget in force now, so read it before changing the
    // budget.
    static char text[160];
    std::snprintf(text, sizeof text, "the level went past its budget of %d contacts or %d tested pairs in one step",
                  g_collision_budget.contacts, g_collision_budget.pairs);
    return text;
}

bool performCollisionStep() {
    // Must come before the search: old joints left in the group would act again in the next world
    // step and add to the new ones.
    dJointGroupEmpty(g_ode_contact_group);
    v_counts = {};
    v_over_budget = false;
    // The pairs of boxes the broad phase compares to find the pairs are held to the same budget: past
    // it, it hands over none.
    v_broad_phase.collide(g_ode_space, nullptr, &nearCallback,
                          static_cast<std::size_t>(std::max(g_collision_budget.pairs, 0)));
    // Clipped to INT_MAX before the narrowing, so a huge count cannot turn negative and slip under
    // the peak.
    v_counts.compared = static_cast<int>(std::min<std::size_t>(v_broad_phase.pairsCompared(), INT_MAX));
    if (v_broad_phase.stoppedPastLimit())
        v_over_budget = true;
    g_playCollisionSound_called_per_frame = 0;
    v_peak.contacts = std::max(v_peak.contacts, v_counts.contacts);
    v_peak.pairs = std::max(v_peak.pairs, v_counts.pairs);
    v_peak.compared = std::max(v_peak.compared, v_counts.compared);
    // On false the group may hold contacts for only some of the touching pairs, so stepping the
    // world now would let others sink into each other.
    return !v_over_budget;
}

} // namespace zd2
