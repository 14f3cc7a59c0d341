#pragma once
// A body that hands a ragdoll over to another portal, named by "destination": the ragdoll leaves the
// destination along that portal's facing with its speed kept, turned by the mirror rule. The collision
// pass calls warp for every contact of a ragdoll part with a portal; warp only records the hand-over,
// which the ragdoll carries out at the start of its next update. Pixels; radians about z.

#include "core/vector2.h"
#include "world/body.h"

#include <string>

namespace opengl {
class Texture;
}

namespace zd2 {

class Ragdoll;

class Portal : public Body {
public:
    Portal();
    /// The properties and body part; the copy has no destination and its own warp texture.
    Portal(const Portal& other);
    Portal& operator=(const Portal&) = delete;
    /// Releases the warp texture; every portal that led here forgets it.
    ~Portal() override;

    void update(double dt) override;
    void setupRender() override;
    /// Resolves "destination" by name among the manager's objects.
    void attachToPhysics() override;
    void detachFromPhysics() override;

    /// Hands the ragdoll over to the destination (taken at the ragdoll's next update).
    void warp(Ragdoll* ragdoll);

    /// The turn (radians) that takes a ragdoll moving with velocity v through an entry portal (world
    /// rotation and facing) out of an exit portal; false when a facing or the result has no angle.
    static bool warpTurn(float entry_rotation, Vector2<float> entry_direction, float exit_rotation,
                         Vector2<float> exit_direction, Vector2<float> velocity, float& turn);
    /// The direction's angle in (-π, π]: acos of the normalised x, negated below the x axis.
    static float angleOf(Vector2<float> u);
    /// Whether the warp animation is running (a still image or a speed of 0 never is).
    bool warpAnimationRuns() const;

    // Property hooks.
    void applyWarpTexture();
    void applyDestination();

    Portal* getDestination() const { return m_destination_portal; }

    Portal* m_destination_portal = nullptr;    ///< resolved while attached; not owned
    opengl::Texture* m_warp_texture = nullptr; ///< owned (TextureMgr::releaseTexture)

    // Properties.
    std::string m_destination;
    std::string m_warp_texture_name;
    Vector2<float> m_direction{-1.0f, 0.0f}; ///< facing in the portal's own frame

private:
    void resolveDestination();
};

Portal* asPortal(Object* object);
const Portal* asPortal(const Object* object);

} // namespace zd2
