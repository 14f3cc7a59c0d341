/*
 * Simulates and draws a jointed figure: one ODE body per row of kParts, held together by hinges.
 * attachToPhysics builds them all, and a non-null m_space then means that every body and geom
 * exists, until detachFromPhysics. Warps and absorption are only noted when asked for; update
 * carries them out, the warp first, so that ghost geoms and absorption start from the new place.
 * Absorption takes the figure out of physics and shrinks its stored poses towards a target until
 * the object is released. ODE works in world units, the rest mostly in pixels, 320 to the unit.
 */
#include "world/ragdoll.h"

#include "core/event.h"
#include "core/file_mgr.h"
#include "core/matrix4.h"
#include "core/random.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/impulse_direction.h"
#include "services/random_sound.h"
#include "services/render_manager.h"
#include "media/opengl/kept_texture.h"
#include "media/opengl/texture_mgr.h"
#include "media/sound/sound_mgr.h"
#include "media/sound/sound_source.h"
#include "world/body.h"
#include "world/cannon.h"
#include "world/joint.h"
#include "world/joint_params.h"
#include "world/object_kinds.h"
#include "world/object_manager.h"
#include "world/physics_simul.h"
#include "world/picking.h"
#include "world/properties.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <memory>
#include <vector>

namespace zd2 {

// Marks that no warp is pending. Infinity equals itself, so applyWarp can test for it with ==,
// which NaN would not allow.
const Vector2<float> g_no_warp(std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::infinity());
evt::AutoSwitch g_render_ghost_geoms("showGhostGeoms", false);
// Shared by all ragdolls, and null until getRandomScreamSoundBuffer first runs.
sound::SoundSource* v_ragdoll_sound_sources[2] = {nullptr, nullptr};

int Ragdoll::collision_index = 0;

namespace {

constexpr double kPi = 3.14159265358979323846;
/// Pixels: the diagonal of the 480 × 320 reference screen, the fastest launch.
constexpr float kMaxLen = 576.8882f;
/// atan(0.2222222) in degrees: the arms' slant.
const double kArmAngle = std::atan(0.2222222) * 180.0 / kPi;

struct PartSpec {
    const char* texture;
    int parent;                ///< -1 for the torso
    Vector2<float> position;   ///< pixels from the centre, head along +y
    double rotation;           ///< degrees
    Vector2<float> joint;      ///< hinge anchor, pixels
    double limit_lo, limit_hi; ///< degrees
    int priority_offset;
    Vector2<float> fallback_size; ///< pixels, when the image is missing
};

// The row number is the part number used in every array of the ragdoll. Row 0 must stay the root,
// since the hinge loop starts at row 1 and ties each part to its parent. Left and right rows
// mirror each other, stops included: an upper arm swings from -120 to 0 degrees on one side and
// from 0 to 120 on the other. Positions and anchors belong to the same upright rest pose, so
// changing one usually means changing the other.
const PartSpec kParts[Ragdoll::NUM_PARTS] = {
    {"img/RD_Torso", -1, {0.0f, 0.0f}, 0.0, {0.0f, 0.0f}, 0.0, 0.0, 1, {8.0f, 16.0f}},
    {"img/RD_Head", 0, {0.0f, 13.5f}, 0.0, {0.0f, 7.0f}, -60.0, 60.0, 2, {14.0f, 14.0f}},
    {"img/RD_limb_Base", 0, {-4.5f, -2.0f}, kArmAngle, {-3.5f, 2.5f}, -120.0, 0.0, 0, {4.0f, 10.0f}},
    {"img/RD_limb_Base", 0, {4.5f, -2.0f}, -kArmAngle, {3.5f, 2.5f}, 0.0, 120.0, 0, {4.0f, 10.0f}},
    {"img/RD_limb_Tip", 2, {-5.5f, -9.0f}, kArmAngle, {-5.0f, -5.5f}, -90.0, 0.0, 1, {4.0f, 8.0f}},
    {"img/RD_limb_Tip", 3, {5.5f, -9.0f}, -kArmAngle, {5.0f, -5.5f}, 0.0, 90.0, 1, {4.0f, 8.0f}},
    {"img/RD_limb_Base", 0, {-2.5f, -13.0f}, 0.0, {-2.5f, -8.5f}, -90.0, 0.0, 0, {4.0f, 10.0f}},
    {"img/RD_limb_Base", 0, {2.5f, -13.0f}, 0.0, {2.5f, -8.5f}, 0.0, 90.0, 0, {4.0f, 10.0f}},
    {"img/RD_limb_Tip", 6, {-2.5f, -20.0f}, 0.0, {-2.5f, -16.5f}, -90.0, 90.0, 1, {4.0f, 8.0f}},
    {"img/RD_limb_Tip", 7, {2.5f, -20.0f}, 0.0, {2.5f, -16.5f}, -90.0, 90.0, 1, {4.0f, 8.0f}},
};

/// World units to pixels.
const Matrix4<float> kScaleUp = Matrix4<float>::scale(320.0f, 320.0f, 1.0f);

/// p rotated by a (double precision), as floats.
Vector2<float> rotated(Vector2<float> p, double a) {
    double c = std::cos(a), s = std::sin(a);
    return {static_cast<float>(p.x * c - p.y * s), static_cast<float>(p.x * s + p.y * c)};
}

struct ScreamList {
    std::vector<sound::SoundBuffer*> buffers;
    bool filled = false;
};

ScreamList& screams() {
    static ScreamList list;
    return list;
}

// Splits a model matrix back into position, size and angle. The lengths of the first two columns
// are the width and height, as the matrix holds the scale too. The angle is that of the first
// column: acos gives only 0 to π, so a negative y flips the sign. A column of (0, -0.025) gives a
// width of 8 pixels and an angle of -π/2.
Ragdoll::PartPose poseOf(const Matrix4<float>& m) {
    Ragdoll::PartPose pose;
    pose.x = m(0, 3) * 320.0f;
    pose.y = m(1, 3) * 320.0f;
    pose.width = std::sqrt(m(0, 0) * m(0, 0) + m(1, 0) * m(1, 0) + m(2, 0) * m(2, 0)) * 320.0f;
    pose.height = std::sqrt(m(0, 1) * m(0, 1) + m(1, 1) * m(1, 1) + m(2, 1) * m(2, 1)) * 320.0f;
    float length = std::sqrt(m(0, 0) * m(0, 0) + m(1, 0) * m(1, 0));
    pose.angle = length > 0.0f ? std::acos(std::clamp(m(0, 0) / length, -1.0f, 1.0f)) : 0.0f;
    if (m(1, 0) < 0.0f)
        pose.angle = -pose.angle;
    return pose;
}

} // namespace

// The first call makes the holders for all parts, whatever index it is given; an index out of
// range then yields null.
opengl::Texture* getRagdollTexture(int part) {
    static std::unique_ptr<opengl::KeptTexture> textures[Ragdoll::NUM_PARTS];
    if (!textures[0]) {
        for (int i = 0; i < Ragdoll::NUM_PARTS; ++i)
            textures[i] = std::make_unique<opengl::KeptTexture>(kParts[i].texture);
    }
    if (part < 0 || part >= Ragdoll::NUM_PARTS)
        return nullptr;
    return textures[part]->get();
}

sound::SoundBuffer* getRandomScreamSoundBuffer() {
    ScreamList& list = screams();
    if (!list.filled) {
        // Set before the scan, so that a folder without matching files is not searched again at
        // every launch.
        list.filled = true;
        std::vector<std::string> names;
        file::FileMgr::scanDirWithPattern(names, "sound_to_preload/snd", "Ragdoll_VO_Canon_Fire_*",
                                          file::ListAs::Names);
        // The directory gives its entries in no particular order: sort, so that the favoured last
        // entry is the same on every machine.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            list.buffers.push_back(sound::SoundMgr::getSoundBuffer("sound_to_preload/snd/" + name));
        v_ragdoll_sound_sources[0] = sound::SoundMgr::getSoundSource();
        v_ragdoll_sound_sources[1] = sound::SoundMgr::getSoundSource();
    }
    int n = static_cast<int>(list.buffers.size());
    if (n == 0)
        return nullptr;
    // The upper bound is cut to the last index: with three buffers, a draw of 3 becomes 2.
    return list.buffers[std::min(rnd::randomi(0, n), n - 1)];
}

// Only stores the launch. Nothing exists in ODE until attachToPhysics, and the cannon is a
// borrowed pointer that the forgetCannon hook clears.
Ragdoll::Ragdoll(Cannon* cannon, Vector2<float> position, Vector2<float> velocity)
    : Object(RAGDOLL, &PropertyTableOfType<Ragdoll>::table), m_spawn_position(position),
      m_spawn_velocity(velocity), m_cannon(cannon), m_warp_target(g_no_warp),
      m_absorb_target(g_no_animation) {
    for (dMass& mass : m_masses)
        dMassSetZero(&mass);
}

Ragdoll::~Ragdoll() {
    // The object manager detaches before deleting; this covers ragdolls deleted any other way.
    detachFromPhysics();
}

void Ragdoll::loadRagdollTextures() {
    // Asking for one part is enough, since the first call sets up the holders of all of them.
    getRagdollTexture(0);
}

// The unit vector of the launch. A velocity of zero, or one whose length is not finite, counts as
// straight up, so the division never yields NaN.
Vector2<float> Ragdoll::launchDirection(Vector2<float> velocity) {
    float length = velocity.length();
    if (!std::isfinite(length) || length == 0.0f)
        return {0.0f, 1.0f};
    return velocity / length;
}

// The turn that brings the figure's head, which lies along +y, onto the launch direction. Straight
// up gives π/2 - π/2 = 0, right gives 0 - π/2 = -π/2, and left gives π - π/2 = π/2. The clamp
// keeps rounding just past 1 from making acos return NaN.
float Ragdoll::launchRotation(Vector2<float> velocity) {
    Vector2<float> d = launchDirection(velocity);
    double a = std::acos(std::clamp(static_cast<double>(d.x), -1.0, 1.0));
    if (d.y < 0.0f)
        a = -a;
    return static_cast<float>(a - kPi / 2.0);
}

// Grows linearly from 0.1 at rest to 1 at kMaxLen: half that speed, 288.4441, gives 0.55. Faster
// launches stay at 1.
float Ragdoll::screamVolume(float speed) {
    return std::clamp(0.1f + 0.9f * speed / kMaxLen, 0.0f, 1.0f);
}

// Hands out bits 16 to 30 in turn. Bit 31 is never given, as attachToPhysics uses it as a separate
// collide bit. After fifteen ragdolls the bits repeat, and two ragdolls may then share one.
unsigned Ragdoll::nextCollisionBit() {
    collision_index = (collision_index + 1) % 15;
    return 1u << (16 + collision_index);
}

bool Ragdoll::isAbsorbing() const {
    return m_absorb_target.x != g_no_animation.x || m_absorb_target.y != g_no_animation.y;
}

void Ragdoll::attachToPhysics() {
    // Does nothing when already attached, so a second call can't leak a set of bodies, or when
    // there is no world to build in.
    if (m_space || !g_ode_world)
        return;
    m_collision_bit = nextCollisionBit();

    // Spawn values come from scripts through Cannon.fireObject: keep NaN out of ODE.
    Vector2<float> spawn = m_spawn_position;
    if (!std::isfinite(spawn.x) || !std::isfinite(spawn.y))
        spawn = {0.0f, 0.0f};
    const Vector2<float> d = launchDirection(m_spawn_velocity);
    const double a = launchRotation(m_spawn_velocity);
    // The centre starts 10 pixels ahead of the spawn point along the flight. For a launch to the
    // right from (0, 0) it is (10, 0), and the head, 13.5 pixels further along the turned body,
    // starts at (23.5, 0).
    const Vector2<float> c = spawn + d * 10.0f;

    m_space = dSimpleSpaceCreate(g_ode_space);
    m_total_mass = 0.0f;
    for (int i = 0; i < NUM_PARTS; ++i) {
        const PartSpec& spec = kParts[i];
        Vector2<float> pixels = textureFrameSize(getRagdollTexture(i), spec.fallback_size);
        float w = pixels.x * kWorldScale, h = pixels.y * kWorldScale;
        m_sizes[i] = {w, h};
        m_perimeters[i] = 2.0f * (w + h);

        m_bodies[i] = dBodyCreate(g_ode_world);
        if (i == HEAD)
            m_geoms[i] = dCreateSphere(m_space, w / 2.0f);
        else
            m_geoms[i] = dCreateBox(m_space, w, h, 1.0);
        dGeomSetBody(m_geoms[i], m_bodies[i]);

        // ODE tests a pair when either geom's category meets the other's collide bits. Torso and
        // head carry all fifteen ragdoll bits, so they meet the parts of every ragdoll. A limb
        // carries only its own ragdoll's bit, so limbs of two ragdolls pass through each other
        // unless they share a bit.
        if (i == TORSO || i == HEAD) {
            dGeomSetCollideBits(m_geoms[i], 0xffff0000u);
            dGeomSetCategoryBits(m_geoms[i], 0x7fff0000u);
        } else {
            dGeomSetCollideBits(m_geoms[i], m_collision_bit | 0x80000000u);
            dGeomSetCategoryBits(m_geoms[i], m_collision_bit);
        }

        // Density 1 and depth 1 make the mass equal to the area w × h. The head gets a box mass as
        // well, although its geom is a sphere. applyImpulse later divides by the total summed
        // here.
        dMassSetBox(&m_masses[i], 1.0, w, h, 1.0);
        dBodySetMass(m_bodies[i], &m_masses[i]);
        m_total_mass += static_cast<float>(m_masses[i].mass);

        Vector2<float> p = (c + rotated(spec.position, a)) * kWorldScale;
        dBodySetPosition(m_bodies[i], p.x, p.y, 0.0);
        dMatrix3 r;
        // dRFromEulerAngles turns the opposite way about z from rotated(), so the angle goes in
        // negated: the body ends up turned by a minus the part's own rotation.
        dRFromEulerAngles(r, 0.0, 0.0, spec.rotation * kPi / 180.0 - a);
        dBodySetRotation(m_bodies[i], r);

        // ODE puts a part to sleep once it has stayed below both speed thresholds for six steps.
        dBodySetAutoDisableFlag(m_bodies[i], 1);
        dBodySetAutoDisableLinearThreshold(m_bodies[i], 0.01);
        dBodySetAutoDisableAngularThreshold(m_bodies[i], 1.0);
        dBodySetAutoDisableSteps(m_bodies[i], 6);

        // Plain back pointers for whoever gets hold of the geom or body. They hold only while the
        // ragdoll lives, which is why the destructor detaches.
        dGeomSetData(m_geoms[i], this);
        dBodySetData(m_bodies[i], this);
    }

    // Runs after all bodies are in place: ODE takes the pose at the time the anchor and axis are
    // set as the hinge's angle 0, and the stops count from there. Each hinge has to be attached
    // before its anchor is set.
    for (int k = 1; k < NUM_PARTS; ++k) {
        const PartSpec& spec = kParts[k];
        dJointID hinge = dJointCreateHinge(g_ode_world, nullptr);
        m_hinges[k - 1] = hinge;
        dJointAttach(hinge, m_bodies[k], m_bodies[spec.parent]);
        Vector2<float> anchor = (c + rotated(spec.joint, a)) * kWorldScale;
        dJointSetHingeAnchor(hinge, anchor.x, anchor.y, 0.0);
        dJointSetHingeAxis(hinge, 0.0, 0.0, 1.0);
        float lo = static_cast<float>(spec.limit_lo) * 3.1415927f / 180.0f;
        float hi = static_cast<float>(spec.limit_hi) * 3.1415927f / 180.0f;
        setStops(hinge, dJointSetHingeParam, lo, hi);
        // A maximum force of 0 leaves the hinge motor off, so the joints hang loose between their
        // stops.
        dJointSetHingeParam(hinge, dParamFMax, 0.0);
    }
    noteAttachedToPhysics(this);
    scream();
}

void Ragdoll::scream() const {
    float speed = m_spawn_velocity.length();
    float volume = screamVolume(std::isfinite(speed) ? speed : 0.0f);
    // Must come before the choice of a source, since its first call is what fills
    // v_ragdoll_sound_sources.
    sound::SoundBuffer* buffer = getRandomScreamSoundBuffer();
    bool idle = false;
    sound::SoundSource* source = getIdleOrMostSilentSource(v_ragdoll_sound_sources, 2, idle);
    if (!source)
        return;
    source->setVolume(volume);
    source->setPitch(1.0f);
    source->setBuffer(buffer);
    // Half of the launches are silent. The random number is drawn before the buffer is tested, so
    // it is used up even when there is no buffer.
    if (rnd::randomf(0.0f, 1.0f) < 0.5f && buffer)
        source->play();
}

// Hinges go before the bodies they join, and the space goes last. Without a world the handles are
// just dropped. All of them end up null, so a second call, such as the destructor's, destroys
// nothing more and only repeats the detach notice.
void Ragdoll::detachFromPhysics() {
    if (g_ode_world) {
        for (dJointID& hinge : m_hinges) {
            if (hinge)
                dJointDestroy(hinge);
        }
        for (int i = 0; i < NUM_PARTS; ++i) {
            if (m_geoms[i])
                dGeomDestroy(m_geoms[i]);
            if (m_bodies[i])
                dBodyDestroy(m_bodies[i]);
        }
        // Destroying the space frees the ghost geoms it still holds.
        if (m_space)
            dSpaceDestroy(m_space);
    }
    for (int i = 0; i < NUM_PARTS; ++i) {
        m_geoms[i] = nullptr;
        m_bodies[i] = nullptr;
        m_ghost_geoms[i] = nullptr;
    }
    for (dJointID& hinge : m_hinges)
        hinge = nullptr;
    m_space = nullptr;
    noteDetachedFromPhysics(this);
}

// Replaces the velocity of every part, then adds the impulse as a force for the next step. Each
// part gets the share its mass has in the total: a part with a quarter of the mass gets a quarter
// of the impulse. All parts thus gain the same speed, 2 × kWorldScale × the adjusted impulse, and
// the hinges are not pulled apart.
void Ragdoll::applyImpulse(Vector2<float> impulse, Vector2<float> velocity) {
    if (!m_space || m_total_mass <= 0.0f)
        return;
    if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y))
        velocity = {0.0f, 0.0f};
    Vector2<float> j = adjustImpulseDirection(impulse);
    if (!std::isfinite(j.x) || !std::isfinite(j.y))
        j = {0.0f, 0.0f};
    Vector2<float> total = j * (kWorldScale * 2.0f * m_total_mass);
    for (int i = 0; i < NUM_PARTS; ++i) {
        dBodySetLinearVel(m_bodies[i], velocity.x, velocity.y, 0.0);
        float share = static_cast<float>(m_masses[i].mass) / m_total_mass;
        dVector3 force;
        // ODE takes forces, not impulses; this gives the force that delivers the impulse within
        // one step of g_ode_step_size.
        dWorldImpulseToForce(g_ode_world, g_ode_step_size, total.x * share, total.y * share, 0.0, force);
        dBodyAddForce(m_bodies[i], force[0], force[1], 0.0);
    }
}

void Ragdoll::update(double dt) {
    applyWarp();
    updateGhostGeoms();
    if (isAbsorbing())
        updateAbsorption(dt);
}

// Gives each fast part an extra sphere as wide as its path in one step, so that contacts are found
// before the part can jump past a thin obstacle. Spheres are rebuilt on each call, since their
// radius follows the speed. With a shorter side of 0.0125 and a step of 0.01, a part needs a ghost
// above a speed of 1.25.
void Ragdoll::updateGhostGeoms() {
    for (int i = 0; i < NUM_PARTS; ++i) {
        if (!m_bodies[i])
            continue;
        if (m_ghost_geoms[i]) {
            dGeomDestroy(m_ghost_geoms[i]);
            m_ghost_geoms[i] = nullptr;
        }
        const dReal* v = dBodyGetLinearVel(m_bodies[i]);
        double reach = std::sqrt(v[0] * v[0] + v[1] * v[1]) * g_ode_step_size;
        // Checked after the old ghost is gone, so a part with a broken velocity has none, and NaN
        // never becomes a radius.
        if (!std::isfinite(reach))
            continue;
        if (std::min(m_sizes[i].x, m_sizes[i].y) < reach) {
            // The ghost shares the part's body and collision bits, but gets no geom data of its
            // own: the ragdoll is reached through the body. The ragdoll's space holds it, which
            // lets detachFromPhysics free it along with the space.
            dGeomID ghost = dCreateSphere(dGeomGetSpace(m_geoms[i]), reach);
            dGeomSetBody(ghost, m_bodies[i]);
            dGeomSetCategoryBits(ghost, dGeomGetCategoryBits(m_geoms[i]));
            dGeomSetCollideBits(ghost, dGeomGetCollideBits(m_geoms[i]));
            m_ghost_geoms[i] = ghost;
        }
    }
}

void Ragdoll::updateAbsorption(double dt) {
    // The first round, while still attached: the poses have to be read before detachFromPhysics
    // destroys the geoms. Each part is to shrink to size 0 at the target and keep its angle. The
    // countdown starts at the next update.
    if (m_absorb_time == 0.0f && m_space) {
        for (int i = 0; i < NUM_PARTS; ++i) {
            Matrix4<float> m;
            matrixForODEGeom(m, m_geoms[i]);
            m_absorb_start[i] = poseOf(m);
            m_absorb_end[i] = {m_absorb_target.x, m_absorb_target.y, 0.0f, 0.0f, m_absorb_start[i].angle};
        }
        detachFromPhysics();
        m_absorb_time = g_absorbtion_animation_dur;
        return;
    }
    m_absorb_time = static_cast<float>(m_absorb_time - dt);
    // A ragdoll that was never attached skips the first round, so its time drops below 0 at once
    // and it is released without an animation.
    if (m_absorb_time < 0.0f)
        g_object_mgr.releaseObject(this);
}

// Only notes the target; the next update begins the animation. A ragdoll already being absorbed
// keeps its first target.
void Ragdoll::startAbsorbAnimation(Vector2<float> target) {
    if (isAbsorbing())
        return;
    m_absorb_target = target;
}

// Overwrites what is pending, so of several contacts in one step the last one counts. The bodies
// are left alone until update, because ODE must not have them moved in the middle of a collision
// pass.
void Ragdoll::setWarp(Vector2<float> target, float angle) {
    m_warp_target = target;
    m_warp_angle = angle;
}

void Ragdoll::applyWarp() {
    if (m_warp_target.x == g_no_warp.x && m_warp_target.y == g_no_warp.y)
        return;
    const Vector2<float> target = m_warp_target;
    const double angle = m_warp_angle;
    // Cleared before the checks, so a target that can't be used is dropped instead of being tried
    // again at each update.
    m_warp_target = g_no_warp;
    m_warp_angle = 0.0f;
    if (!m_space || !std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(angle))
        return;
    // The plain mean of the part positions, in pixels, is the pivot: it lands exactly on the
    // target.
    Vector2<float> mean(0.0f, 0.0f);
    for (dBodyID body : m_bodies)
        mean += posForODEBody(body) / kWorldScale;
    mean /= static_cast<float>(NUM_PARTS);
    const double c = std::cos(angle), s = std::sin(angle);
    // Turns the whole figure as one rigid piece, which leaves the hinge angles as they were. With
    // an angle of π/2, a part 10 pixels above the mean lands 10 pixels left of the target, and its
    // velocity (0, 2) becomes (-2, 0). Spin is not touched, as a turn about z doesn't change it.
    for (dBodyID body : m_bodies) {
        Vector2<float> p = posForODEBody(body) * 320.0f - mean;
        Vector2<float> q = (target + rotated(p, angle)) * kWorldScale;
        dBodySetPosition(body, q.x, q.y, 0.0);
        dMatrix3 r;
        dRFromEulerAngles(r, 0.0, 0.0, -(rotForODEBody(body) + angle));
        dBodySetRotation(body, r);
        const dReal* v = dBodyGetLinearVel(body);
        // v points into the body itself, so both components are worked out before
        // dBodySetLinearVel overwrites them.
        double vx = v[0] * c - v[1] * s, vy = v[0] * s + v[1] * c;
        dBodySetLinearVel(body, vx, vy, 0.0);
    }
}

Vector2<float> Ragdoll::getSimulatedPosition() const {
    if (m_geoms[TORSO])
        return posForODEGeom(m_geoms[TORSO]) / kWorldScale;
    // Out of physics, the torso's place comes from the absorption: k runs from 0 at the start to 1
    // when the time is used up, and is 0.5 halfway. setupRender uses the same k, so this position
    // matches the torso drawn.
    float k = 1.0f - m_absorb_time / g_absorbtion_animation_dur;
    const PartPose& from = m_absorb_start[TORSO];
    const PartPose& to = m_absorb_end[TORSO];
    return {from.x + k * (to.x - from.x), from.y + k * (to.y - from.y)};
}

// The plain mean over the parts, not weighted by mass, in world units; zero when the ragdoll is
// not attached.
Vector2<float> Ragdoll::getVelocity() const {
    if (!m_bodies[TORSO])
        return {0.0f, 0.0f};
    Vector2<float> sum(0.0f, 0.0f);
    for (dBodyID body : m_bodies) {
        const dReal* v = dBodyGetLinearVel(body);
        sum += Vector2<float>(static_cast<float>(v[0]), static_cast<float>(v[1]));
    }
    return sum / static_cast<float>(NUM_PARTS);
}

void Ragdoll::setupRender() {
    // Ten steps per object priority leave room for the part offsets 0 to 2: priority 3 draws its
    // parts at 30 to 32, below all parts of priority 4.
    const int base = 10 * m_priority;
    const Vector4<float> white(1.0f, 1.0f, 1.0f, 1.0f);
    if (m_space) {
        Matrix4<float> m;
        matrixForODEGeom(m, m_geoms[TORSO]);
        // The torso alone decides whether the whole figure is drawn.
        if (!boxInRect(kScaleUp * m, getViewRect()))
            return;
        static opengl::KeptTexture ghost_texture("img/ghost_geom");
        opengl::Texture* ghost = ghost_texture.get();
        for (int i = 0; i < NUM_PARTS; ++i) {
            const int priority = base + kParts[i].priority_offset;
            if (m_geoms[i]) {
                matrixForODEGeom(m, m_geoms[i]);
                g_render_mgr.queueSimple(priority, kScaleUp * m, getRagdollTexture(i), white, {0.0f, 0.0f},
                                         {1.0f, 1.0f}, 0.0f);
            }
            if (g_render_ghost_geoms && m_ghost_geoms[i]) {
                matrixForODEGeom(m, m_ghost_geoms[i]);
                g_render_mgr.queueSimple(priority, kScaleUp * m, ghost, white, {0.0f, 0.0f}, {1.0f, 1.0f},
                                         0.0f);
            }
        }
        return;
    }
    if (!isAbsorbing())
        return;
    const float k = 1.0f - m_absorb_time / g_absorbtion_animation_dur;
    for (int i = 0; i < NUM_PARTS; ++i) {
        const PartPose& from = m_absorb_start[i];
        const PartPose& to = m_absorb_end[i];
        // Read from the right: scale about the part's centre, then turn, then move. The poses are
        // already in pixels, so kScaleUp is not applied here.
        Matrix4<float> model =
            Matrix4<float>::translation(from.x + k * (to.x - from.x), from.y + k * (to.y - from.y)) *
            Matrix4<float>::rotationZ(from.angle + k * (to.angle - from.angle)) *
            Matrix4<float>::scale(from.width + k * (to.width - from.width),
                                  from.height + k * (to.height - from.height));
        g_render_mgr.queueSimple(base + kParts[i].priority_offset, model, getRagdollTexture(i), white,
                                 {0.0f, 0.0f}, {1.0f, 1.0f}, 0.0f);
    }
}

namespace {


} // namespace

// Checks the type tag before the cast, so null or another kind of object gives null.
Ragdoll* asRagdoll(Object* object) {
    return object && object->getType() == Object::RAGDOLL ? static_cast<Ragdoll*>(object) : nullptr;
}

const Ragdoll* asRagdoll(const Object* object) {
    return object && object->getType() == Object::RAGDOLL ? static_cast<const Ragdoll*>(object) : nullptr;
}

// Fills in the function pointers through which other code makes and queries ragdolls without
// knowing the class. The object made by the first one belongs to the caller. The others accept any
// object: one that is not a ragdoll gives (0, 0) or is left alone.
void registerRagdollKind(ObjectKinds& kinds) {
    kinds.ragdoll = [](Object* cannon, const Vector2<float>& position,
                       const Vector2<float>& velocity) -> Object* {
        return new Ragdoll(asCannon(cannon), position, velocity);
    };
    kinds.ragdolls.getSimulatedPosition = [](const Object* ragdoll) {
        const Ragdoll* r = asRagdoll(ragdoll);
        return r ? r->getSimulatedPosition() : Vector2<float>(0.0f, 0.0f);
    };
    // Clears the pointer only if it is the cannon named, so a ragdoll fired by another cannon
    // keeps its own.
    kinds.ragdolls.forgetCannon = [](Object* ragdoll, const Object* cannon) {
        Ragdoll* r = asRagdoll(ragdoll);
        if (r && cannon && static_cast<const Object*>(r->getCannon()) == cannon)
            r->forgetCannon();
    };
    kinds.ragdolls.forgetPortal = [](Object* ragdoll, const Object* portal) {
        Ragdoll* r = asRagdoll(ragdoll);
        // A portal is a body, first and only base Object: its address is the object's.
        if (r && portal && reinterpret_cast<const Object*>(r->getLastPortal()) == portal)
            r->setLastPortal(nullptr);
    };
}

} // namespace zd2
