#pragma once
// The cannon smoke: up to ten puffs rising from the active cannon while a level runs, drawn as one
// batch of point sprites. All state is class-static. Main thread only.

#include "core/vector2.h"
#include "services/particle.h"

#include <vector>

namespace opengl {
class Texture;
}

namespace zd2 {

class ParticleManager {
public:
    /// Where the smoke rises from: sets `position` to the active cannon's current position (game
    /// pixels) and answers true, or answers false when there is no active cannon. Installed by the
    /// game, which knows the object manager; without it no puff spawns.
    using ActiveCannonPosition = bool (*)(Vector2<float>& position);

    /// Kills every puff (life 0, alpha 0).
    static void reset();
    /// Advances the puffs by dt seconds and may spawn one at the active cannon.
    static void update(double dt);
    /// Moves every puff by `offset` (game pixels): the smoke goes where the cannon it rose from goes.
    static void shift(Vector2<float> offset);
    /// Queues the live puffs as one particle item just below the foreground.
    static void render();

    /// Gives the smoke texture back (before the texture manager shuts down, for a GL context that goes
    /// away); the next render fetches it again.
    static void releaseSmokeTexture();

    static Particle m_cannon_puffs[10];
    /// The puffs alive at the last update, in array order.
    static std::vector<unsigned short> m_cannon_puffs_render_indices;
    static ActiveCannonPosition m_active_cannon_position;

private:
    static const opengl::Texture* smokeTexture();
};

} // namespace zd2
