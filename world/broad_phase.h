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
//
// Its own search holds every pair it finds before the first call (they are sorted into ODE's order), so
// it takes a bound on the pairs of boxes it compares: a heap of thousands of geoms on one spot has
// millions of pairs, gigabytes to hold, and a column of them as many comparisons along x.

#include <ode/ode.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zd2 {

class BroadPhase {
public:
    /// Calls callback(data, g1, g2) for the pairs of space's geoms that dSpaceCollide would, in its order.
    /// False when it left the search to dSpaceCollide, which knows no bound (the callback has to count).
    /// A search of its own that would compare more than max_pairs pairs of boxes (each pair it finds is
    /// one of them) stops at the one past them and calls the callback for none: stoppedPastLimit() then
    /// tells.
    bool collide(dSpaceID space, void* data, dNearCallback* callback, std::size_t max_pairs = SIZE_MAX);
    /// Whether the last search stopped past its max_pairs.
    bool stoppedPastLimit() const { return m_stopped; }
    /// The pairs of boxes the last search of its own compared: max_pairs + 1 where it stopped, 0 where
    /// it left the search to dSpaceCollide.
    std::size_t pairsCompared() const { return m_compared; }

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
    /// Fills m_meetings with the overlapping pairs of m_grid in the order ODE's search meets them; false,
    /// with the list left unsorted, as soon as m_compared passes max_pairs.
    bool findMeetings(std::size_t max_pairs);
    /// Fills m_big_pairs with the pairs involving boxes too big for the grid, in ODE's order; false as
    /// soon as m_compared passes max_pairs.
    bool findBigPairs(std::size_t max_pairs);
    /// Whether ODE's search of entry `first` finds entry `second`, and where first.
    bool firstMeeting(std::uint32_t first, std::uint32_t second, Meeting& meeting) const;

    std::vector<Entry> m_grid;
    std::vector<Entry> m_big;
    std::vector<std::uint32_t> m_by_x;
    std::vector<Meeting> m_meetings;
    std::vector<std::pair<dGeomID, dGeomID>> m_big_pairs;
    unsigned long m_table_size = 1;
    std::size_t m_compared = 0;
    bool m_stopped = false;
};

} // namespace zd2
