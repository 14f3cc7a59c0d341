#include "world/physics_simul.h"

#include "core/debug.h"
#include "services/globals.h"
#include "services/ode_init.h"
#include "world/object.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace zd2 {

dWorldID g_ode_world = nullptr;
dSpaceID g_ode_space = nullptr;
dJointGroupID g_ode_contact_group = nullptr;
uint64_t g_simulation_steps_performed = ~uint64_t(0);
double g_simulation_time = -1.0;

namespace {

std::uint64_t g_attached_entries_visited = 0;

/// The noted objects in the order they were noted. Noting one or taking it off costs the same however
/// many there are: a body's release lets thousands of joints go, each taking itself off.
class AttachedObjects {
public:
    void add(Object* object) {
        ++g_attached_entries_visited;
        if (m_places.emplace(object, m_order.size()).second)
            m_order.push_back(object);
    }
    void remove(const Object* object) {
        ++g_attached_entries_visited;
        auto it = m_places.find(object);
        if (it == m_places.end())
            return;
        m_order[it->second] = nullptr;
        m_places.erase(it);
        // The holes are closed once they are half the slots: each slot is moved at most once for
        // every object taken off since the last time.
        if (2 * m_places.size() < m_order.size())
            closeHoles();
    }
    /// The noted objects, in order.
    std::vector<Object*> objects() const {
        g_attached_entries_visited += m_order.size();
        std::vector<Object*> out;
        out.reserve(m_places.size());
        for (Object* object : m_order) {
            if (object)
                out.push_back(object);
        }
        return out;
    }
    std::size_t size() const { return m_places.size(); }

private:
    void closeHoles() {
        g_attached_entries_visited += m_order.size();
        m_order.erase(std::remove(m_order.begin(), m_order.end(), nullptr), m_order.end());
        for (std::size_t i = 0; i < m_order.size(); ++i)
            m_places[m_order[i]] = i;
    }

    std::vector<Object*> m_order; ///< null where an object was taken off
    std::unordered_map<const Object*, std::size_t> m_places;
};

AttachedObjects& attachedObjects() {
    static AttachedObjects objects;
    return objects;
}

void formatODEMessage(const char* kind, int errnum, const char* msg, va_list ap, bool alsoStderr) {
    char text[1024];
    std::vsnprintf(text, sizeof text, msg, ap);
    dbg::print("ODE %s %d: %s\n", kind, errnum, text);
    // ODE ends the process after errors and failed assertions: leave the reason where a person sees it.
    if (alsoStderr)
        std::fprintf(stderr, "ODE %s %d: %s\n", kind, errnum, text);
}

void odeMessage(int errnum, const char* msg, va_list ap) {
    formatODEMessage("message", errnum, msg, ap, false);
}
void odeError(int errnum, const char* msg, va_list ap) {
    formatODEMessage("error", errnum, msg, ap, true);
}
void odeDebug(int errnum, const char* msg, va_list ap) {
    formatODEMessage("internal error", errnum, msg, ap, true);
}

/// Bytes of step working memory reserved at once: what a crowded level of a thousand touching bodies
/// needs, so that the step does not grow its memory as a level fills up.
constexpr unsigned kStepMemoryReserve = 4u << 20;

/// A world that never steps, kept for the process's life as the owner of the step working memory that
/// every level's world shares: reserved once, not again for each level.
dWorldID g_memory_world = nullptr;

void shareStepMemory(dWorldID world) {
    if (!g_memory_world) {
        g_memory_world = dWorldCreate();
        const dWorldStepReserveInfo reserve{sizeof(dWorldStepReserveInfo), dWORLDSTEP_RESERVEFACTOR_DEFAULT,
                                            kStepMemoryReserve};
        if (!dWorldSetStepMemoryReservationPolicy(g_memory_world, &reserve))
            dbg::print("ODE: step memory policy not set\n");
    }
    // Without the shared memory the world works as well with its own.
    if (!dWorldUseSharedWorkingMemory(world, g_memory_world))
        dbg::print("ODE: step memory not shared\n");
}

void closeODEAtExit() {
    killPhysicsSimulation();
    if (g_memory_world) {
        dWorldDestroy(g_memory_world);
        g_memory_world = nullptr;
    }
    dCloseODE();
}

/// Once per process: ODE's reports go to the debug print, and ODE is closed at exit.
void prepareODE() {
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    dSetMessageHandler(&odeMessage);
    dSetErrorHandler(&odeError);
    dSetDebugHandler(&odeDebug);
    std::atexit(&closeODEAtExit);
}

/// Detaches every noted object, the later kinds first (joints before the bodies they hold).
void detachAttachedObjects() {
    std::vector<Object*> objects = attachedObjects().objects();
    std::stable_sort(objects.begin(), objects.end(),
                     [](const Object* a, const Object* b) { return a->getType() > b->getType(); });
    for (Object* object : objects) {
        if (Object::isLive(object))
            object->detachFromPhysics();
        noteDetachedFromPhysics(object);
    }
}

/// acos of a value clamped to [-1, 1]: rounding can carry a unit quaternion's w past 1.
double clampedAcos(double v) {
    return std::acos(std::clamp(v, -1.0, 1.0));
}

} // namespace

void noteAttachedToPhysics(Object* object) {
    attachedObjects().add(object);
}

void noteDetachedFromPhysics(Object* object) {
    attachedObjects().remove(object);
}

int attachedObjectCount() {
    return static_cast<int>(attachedObjects().size());
}

std::uint64_t attachedEntriesVisited() {
    return g_attached_entries_visited;
}

void startPhysicsSimulation() {
    if (!odeInitialized())
        initODEForCurrentThread();
    prepareODE();
    killPhysicsSimulation();

    g_ode_world = dWorldCreate();
    shareStepMemory(g_ode_world);
    g_ode_space = dHashSpaceCreate(nullptr);
    g_ode_contact_group = dJointGroupCreate(0);
    g_simulation_steps_performed = 0;
    g_simulation_time = 0.0;
    // The world step reorders its constraints by ODE's own random numbers, whose seed is global: every
    // new world starts from the same seed, so that a level plays the same whatever ran before it.
    dRandSetSeed(0);

    // ODE's double-precision build starts with a CFM of 1e-10; the game is tuned for 1e-5.
    dWorldSetCFM(g_ode_world, 1e-5);
    dWorldSetQuickStepNumIterations(g_ode_world, 10);
    dWorldSetAutoDisableFlag(g_ode_world, 1);
    dWorldSetAutoDisableLinearThreshold(g_ode_world, 0.03);
    dWorldSetAutoDisableAngularThreshold(g_ode_world, 0.05);
    dWorldSetAutoDisableSteps(g_ode_world, 7);
    dWorldSetLinearDamping(g_ode_world, 0.002);
    dWorldSetLinearDampingThreshold(g_ode_world, 2.5);
}

void killPhysicsSimulation() {
    if (!g_ode_world)
        return;
    detachAttachedObjects();
    if (g_ode_contact_group) {
        dJointGroupEmpty(g_ode_contact_group);
        dJointGroupDestroy(g_ode_contact_group);
    }
    dWorldDestroy(g_ode_world);
    dSpaceDestroy(g_ode_space);
    g_ode_world = nullptr;
    g_ode_space = nullptr;
    g_ode_contact_group = nullptr;
}

void performSimulationStep() {
    if (!g_ode_world)
        return;
    // A gravity that is not a number would turn every body's pose into one; none is applied instead.
    auto usable = [](float g) { return std::isfinite(g) ? g : 0.0f; };
    dWorldSetGravity(g_ode_world, usable(g_gravity.x), usable(g_gravity.y), usable(g_gravity.z));
    dWorldQuickStep(g_ode_world, static_cast<double>(g_ode_step_size));
}

void advanceSimulationClock() {
    ++g_simulation_steps_performed;
    g_simulation_time =
        static_cast<double>(g_simulation_steps_performed) * static_cast<double>(g_ode_step_size);
}

double getSimulationTime() {
    return g_simulation_time;
}

Vector2<float> posForODEBody(dBodyID body) {
    const dReal* p = dBodyGetPosition(body);
    return {static_cast<float>(p[0]), static_cast<float>(p[1])};
}

float rotForODEBody(dBodyID body) {
    dQuaternion q;
    dBodyCopyQuaternion(body, q);
    double angle = 2.0 * clampedAcos(q[0]);
    return static_cast<float>(q[3] > 0 ? angle : -angle);
}

float zRotationByQuaternion(const Vector4<float>& q) {
    double angle = 2.0 * clampedAcos(q.x);
    return static_cast<float>(q.w > 0 ? angle : -angle);
}

void matrixForODEGeom(Matrix4<float>& out, dGeomID geom) {
    const dReal* r = dGeomGetRotation(geom);
    const dReal* p = dGeomGetPosition(geom);
    double sx = 1.0, sy = 1.0;
    switch (dGeomGetClass(geom)) {
    case dSphereClass:
        sx = sy = 2.0 * dGeomSphereGetRadius(geom);
        break;
    case dBoxClass: {
        dVector3 lengths;
        dGeomBoxGetLengths(geom, lengths);
        sx = lengths[0];
        sy = lengths[1];
        break;
    }
    default:
        break;
    }
    auto f = [](double v) { return static_cast<float>(v); };
    out = Matrix4<float>(f(r[0] * sx), f(r[1] * sy), f(r[2]), f(p[0]),  //
                         f(r[4] * sx), f(r[5] * sy), f(r[6]), f(p[1]),  //
                         f(r[8] * sx), f(r[9] * sy), f(r[10]), f(p[2]), //
                         0, 0, 0, 1);
}

float rotForODEGeom(dGeomID geom) {
    // From the rotation itself rather than the scaled matrix, so that a geom of size 0 still has an
    // angle instead of 0 / 0.
    const dReal* r = dGeomGetRotation(geom);
    double x = r[0], y = r[4];
    double length = std::sqrt(x * x + y * y);
    if (length == 0.0)
        return 0.0f;
    double angle = clampedAcos(x / length);
    return static_cast<float>(y < 0 ? -angle : angle);
}

Vector2<float> posForODEGeom(dGeomID geom) {
    const dReal* p = dGeomGetPosition(geom);
    return {static_cast<float>(p[0]), static_cast<float>(p[1])};
}

void erp_cfm_from_kp_kd(float kp, float kd, float& erp, float& cfm) {
    float h = g_ode_step_size;
    erp = h * kp / (h * kp + kd);
    cfm = 1.0f / (h * kp + kd);
}

} // namespace zd2
