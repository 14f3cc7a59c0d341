#pragma once
// The broad phase of the top-level space: which geom pairs reach the near callback, and in what order.
// The world's space is an ODE hash space; its own search walks long hash chains, since every geom of
// the game is one world unit deep and so shares its cells with all its neighbours. This one finds the
// pairs whose boxes overlap by a sweep along x, then hands them to the callback exactly as ODE 0.16.2's
// hash space would: the same pairs, the same geom first, in the same sequence. ODE's contact solver
// depends on the order of contacts, so anything less would change how the game plays.
//
// Where it can't be sure of ODE's order (not a hash space, a user geom class with its own box test,
// coordinates past what the hash grid holds, boxes that aren't numbers) it calls dSpaceCollide itself.
// The callback must not move, add or remove geoms of the space (ODE forbids it during its search too).

#include <ode/ode.h>

#include <cstdint>
#include <vector>

namespace zd2 {

class BroadPhase {
public:
    /// Calls callback(data, g1, g2) for the pairs of space's geoms that dSpaceCollide would, in its order.
    /// False when it left the search to dSpaceCollide.
    bool collide(dSpaceID space, void* data, dNearCallback* callback);

private:
    /// A geom taking part: its box, and for a box the hash grid holds, its level and cell bounds there.
    struct Entry {
        dGeomID geom;
        dBodyID body;
        unsigned long category;
        unsigned long collide;
        dReal aabb[6];
        int level;
        int cells[6];
    };
    /// A pair the hash search meets, sorted into the order it meets them. `first` searches at `level`
    /// and meets `second` in cell (x, y, z) of that level.
    struct Meeting {
        std::uint32_t first;
        int level;
        int x, y, z;
        std::uint32_t second;
    };

    /// Fills m_grid and m_big from the space's geoms; false where the order can't be vouched for.
    bool gather(dSpaceID space);
    /// Fills m_meetings with the overlapping pairs of m_grid in the order ODE's search meets them.
    void findMeetings();
    /// Whether ODE's search of entry `first` finds entry `second`, and where first.
    bool firstMeeting(std::uint32_t first, std::uint32_t second, Meeting& meeting) const;

    std::vector<Entry> m_grid;
    std::vector<Entry> m_big;
    std::vector<std::uint32_t> m_by_x;
    std::vector<Meeting> m_meetings;
    unsigned long m_table_size = 1;
};

} // namespace zd2
