#include "world/force_phase.h"

#include "world/bomb.h"
#include "world/geom.h"
#include "world/gravity_region.h"
#include "world/gravity_well.h"
#include "world/object_manager.h"
#include "world/physics_simul.h"
#include "world/ragdoll.h"

#include <cmath>
#include <vector>

namespace zd2 {

namespace {

struct Receiver {
    dBodyID body;
    float exposure; ///< world units
};

struct Source {
    const Body* body;
    Vector2<float> position; ///< world units
};

/// A source's place: its ODE body, else its first geom's ODE geom. A source that has neither (not
/// attached, or being absorbed) has no place and exerts nothing, instead of acting from the origin.
bool sourcePosition(const Body& body, Vector2<float>& position) {
    if (dBodyID ode_body = body.getODEBody()) {
        position = posForODEBody(ode_body);
        return true;
    }
    if (!body.getGeoms().empty() && body.getGeoms().front()->getODEGeom()) {
        position = posForODEGeom(body.getGeoms().front()->getODEGeom());
        return true;
    }
    return false;
}

bool finite(const Vector2<float>& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

} // namespace

void applyGravityWellsAndBombs() {
    // Every frame runs this on the main thread: the lists keep their capacity from frame to frame.
    static std::vector<Receiver> receivers;
    static std::vector<Source> wells;
    static std::vector<Source> bombs;
    static std::vector<const GravityRegion*> regions;
    receivers.clear();
    wells.clear();
    bombs.clear();
    regions.clear();

    for (Object* object : g_object_mgr.m_objects[Object::BODY]) {
        const Body* body = asBody(object);
        if (!body)
            continue;
        if (body->getODEBody() && !body->m_immune_to_forces)
            receivers.push_back({body->getODEBody(), body->getBlastExposure()});
        Vector2<float> position;
        if (body->getBodyType() == Body::GRAVITY_WELL) {
            if (sourcePosition(*body, position))
                wells.push_back({body, position});
        } else if (body->getBodyType() == Body::BOMB) {
            if (static_cast<const Bomb*>(body)->explosionGoesOff() && sourcePosition(*body, position))
                bombs.push_back({body, position});
        }
    }
    for (Object* object : g_object_mgr.m_objects[Object::RAGDOLL]) {
        const Ragdoll* ragdoll = asRagdoll(object);
        if (!ragdoll || !ragdoll->m_bodies[0])
            continue;
        for (int i = 0; i < Ragdoll::NUM_PARTS; ++i) {
            if (ragdoll->m_bodies[i])
                receivers.push_back({ragdoll->m_bodies[i], ragdoll->m_perimeters[i]});
        }
    }
    for (Object* object : g_object_mgr.m_objects[Object::GRAVITY_REGION]) {
        if (const GravityRegion* region = asGravityRegion(object))
            regions.push_back(region);
    }
    if (wells.empty() && bombs.empty() && regions.empty())
        return;

    // The scale squared in single precision, as the blast constant is defined.
    const float scale_squared = kWorldScale * kWorldScale;
    for (const Receiver& receiver : receivers) {
        const Vector2<float> p = posForODEBody(receiver.body);
        dMass mass;
        dMassSetZero(&mass);
        dBodyGetMass(receiver.body, &mass);
        const float m = float(mass.mass);
        Vector2<float> force;
        // Every contribution is checked on its own: a script's huge pull_power or tnt_amount must not
        // hand ODE a NaN or an infinity.
        auto add = [&force](const Vector2<float>& contribution) {
            if (finite(contribution))
                force = force + contribution;
        };
        for (const Source& well : wells) {
            if (well.body->getODEBody() == receiver.body)
                continue;
            const GravityWell* source = static_cast<const GravityWell*>(well.body);
            const Vector2<float> d = well.position - p;
            const float r = std::sqrt(d.x * d.x + d.y * d.y);
            if (r <= 0.00001f)
                continue;
            const float falloff = float(std::pow(double(r), double(source->m_pull_power)));
            add(d / r * (m * source->m_pull) * (1.0f / falloff));
        }
        for (const Source& bomb : bombs) {
            if (bomb.body->getODEBody() == receiver.body)
                continue;
            const Bomb* source = static_cast<const Bomb*>(bomb.body);
            const Vector2<float> d = bomb.position - p;
            const float r = std::sqrt(d.x * d.x + d.y * d.y);
            if (r <= 0.00001f)
                continue;
            const float strength = source->m_tnt_amount * scale_squared * receiver.exposure * 1000.0f;
            add(-(d / r) * strength / (r * r));
        }
        if (!regions.empty()) {
            const Vector2<float> pixels = p / kWorldScale;
            for (const GravityRegion* region : regions) {
                if (region->contains(pixels))
                    add(region->getGravity() * m);
            }
        }
        if (force.x != 0.0f || force.y != 0.0f) {
            if (!dBodyIsEnabled(receiver.body))
                dBodyEnable(receiver.body);
            dBodyAddForce(receiver.body, force.x, force.y, 0.0);
        }
    }
}

} // namespace zd2
