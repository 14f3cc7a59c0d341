// The broad phase hands the near callback the very pairs ODE's hash space search would, each the same
// way round and in the same sequence, over scenes built to reach every corner of that search; and a
// search that finds more pairs than it is allowed hands over none.

#include "services/ode_init.h"
#include "world/broad_phase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace world_test {
namespace {

using namespace zd2;

using Pairs = std::vector<std::pair<dGeomID, dGeomID>>;

void record(void* data, dGeomID g1, dGeomID g2) {
    static_cast<Pairs*>(data)->emplace_back(g1, g2);
}

/// The pairs of ODE's own search and of ours, on the space as it is now.
std::pair<Pairs, Pairs> bothSearches(dSpaceID space, BroadPhase& broad_phase, bool& searched_itself) {
    Pairs ode;
    Pairs ours;
    dSpaceCollide(space, &ode, &record);
    searched_itself = broad_phase.collide(space, &ours, &record);
    return {ode, ours};
}

/// How a scene is drawn at random.
struct SceneKind {
    const char* name;
    double spread;      // positions within +-spread on x and y
    double depth_range; // z positions within +-depth_range
    double max_size;    // sides up to this
    bool on_grid;       // positions and sizes on quarter units, boxes touching at cell borders
    bool unit_depth;    // every box one unit deep on z at z = 0, as in the game
    bool big_geoms;     // a plane and a box too large for the hash grid
};

/// A random scene in a hash space: boxes, spheres and capsules of every size from tiny to larger than a
/// cell of level 3, some on shared bodies, some disabled or of no size, with category bits, and small
/// simple spaces among them.
class Scene {
public:
    Scene(const SceneKind& kind, unsigned seed) : m_kind(kind), m_random(seed) {
        m_world = dWorldCreate();
        m_space = dHashSpaceCreate(nullptr);
        for (int i = 0; i < 12; ++i)
            m_bodies.push_back(dBodyCreate(m_world));
        for (dBodyID body : m_bodies)
            placeBody(body);
        for (int i = 0; i < 160; ++i)
            addGeom(m_space, true);
        for (int i = 0; i < 4; ++i) {
            dSpaceID sub = dSimpleSpaceCreate(m_space);
            dSpaceSetCleanup(sub, 1);
            const int members = 1 + int(uniform(0, 3.99));
            for (int k = 0; k < members; ++k)
                addGeom(sub, false);
        }
        if (kind.big_geoms) {
            m_movable.push_back(dCreateBox(m_space, 5000, 3000, 1));
            dCreatePlane(m_space, 0, 1, 0, -4);
        }
    }
    ~Scene() {
        dSpaceDestroy(m_space);
        dWorldDestroy(m_world);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    dSpaceID space() const { return m_space; }

    /// Moves some geoms and bodies, in random order (each moved geom goes to the front of the space's
    /// list), and switches a few geoms on or off.
    void shuffle() {
        for (int i = 0; i < 40; ++i) {
            if (uniform(0, 1) < 0.3) {
                placeBody(m_bodies[std::size_t(uniform(0, double(m_bodies.size()) - 0.01))]);
                continue;
            }
            dGeomID geom = m_movable[std::size_t(uniform(0, double(m_movable.size()) - 0.01))];
            if (uniform(0, 1) < 0.1) {
                if (dGeomIsEnabled(geom))
                    dGeomDisable(geom);
                else
                    dGeomEnable(geom);
            } else {
                place(geom);
            }
        }
    }

private:
    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_random); }
    double coordinate(double range) {
        const double value = uniform(-range, range);
        return m_kind.on_grid ? std::round(value * 4) / 4 : value;
    }
    double size() {
        // Log-uniform: as many slivers as crates as walls.
        const double value = std::exp(uniform(std::log(0.01), std::log(m_kind.max_size)));
        return m_kind.on_grid ? std::max(0.25, std::round(value * 4) / 4) : value;
    }
    double depth() { return m_kind.unit_depth ? 1.0 : size(); }
    double z() { return m_kind.unit_depth ? 0.0 : coordinate(m_kind.depth_range); }

    void placeBody(dBodyID body) {
        dBodySetPosition(body, coordinate(m_kind.spread), coordinate(m_kind.spread), z());
        dMatrix3 rotation;
        dRFromAxisAndAngle(rotation, 0, 0, 1, uniform(-3.2, 3.2));
        dBodySetRotation(body, rotation);
    }
    void place(dGeomID geom) {
        if (dGeomGetBody(geom)) {
            dGeomSetOffsetPosition(geom, coordinate(1), coordinate(1), 0);
            return;
        }
        dGeomSetPosition(geom, coordinate(m_kind.spread), coordinate(m_kind.spread), z());
        dMatrix3 rotation;
        if (m_kind.on_grid)
            dRFromAxisAndAngle(rotation, 0, 0, 1, 0);
        else
            dRFromAxisAndAngle(rotation, uniform(-1, 1), uniform(-1, 1), 1, uniform(-3.2, 3.2));
        dGeomSetRotation(geom, rotation);
    }

    void addGeom(dSpaceID space, bool top) {
        const double shape = uniform(0, 1);
        dGeomID geom;
        if (shape < 0.04)
            geom = dCreateBox(space, 0, size(), depth()); // no size: ODE leaves it out
        else if (shape < 0.65)
            geom = dCreateBox(space, size(), size(), depth());
        else if (shape < 0.9)
            geom = dCreateSphere(space, size() / 2);
        else
            geom = dCreateCapsule(space, size() / 2, size());
        if (top && uniform(0, 1) < 0.3)
            dGeomSetBody(geom, m_bodies[std::size_t(uniform(0, double(m_bodies.size()) - 0.01))]);
        place(geom);
        if (uniform(0, 1) < 0.08)
            dGeomDisable(geom);
        const unsigned long bits[] = {~0UL, 1UL, 2UL, 3UL, 0UL};
        if (uniform(0, 1) < 0.2) {
            dGeomSetCategoryBits(geom, bits[int(uniform(0, 3.99))]);
            dGeomSetCollideBits(geom, bits[1 + int(uniform(0, 3.99))]);
        }
        if (top)
            m_movable.push_back(geom);
    }

    SceneKind m_kind;
    std::mt19937 m_random;
    dWorldID m_world = nullptr;
    dSpaceID m_space = nullptr;
    std::vector<dBodyID> m_bodies;
    std::vector<dGeomID> m_movable;
};

class BroadPhaseTest : public ::testing::Test {
protected:
    void SetUp() override { initODEForCurrentThread(); }
};

TEST_F(BroadPhaseTest, RandomScenesGetOdesPairsInOdesOrder) {
    const SceneKind kinds[] = {
        {"a heap of game-like boxes", 8, 0, 3, false, true, false},
        {"everything near the origin, many z levels", 4, 6, 8, false, false, false},
        {"boxes on cell borders", 6, 3, 4, true, false, false},
        // ODE files the cells of level 0 about the origin under slots that depend on where a box starts
        // on z, and misses some pairs there: so must we.
        {"small boxes about the origin, across z = 0", 1, 0.6, 1.2, false, false, false},
        {"spread wide with big geoms", 400, 20, 200, false, false, true},
        {"crowded with a plane", 2, 2, 2, false, true, true},
    };
    BroadPhase broad_phase;
    std::size_t pairs_seen = 0;
    for (const SceneKind& kind : kinds) {
        for (unsigned seed = 1; seed <= 8; ++seed) {
            Scene scene(kind, seed);
            for (int round = 0; round < 6; ++round) {
                bool searched_itself = false;
                const auto [ode, ours] = bothSearches(scene.space(), broad_phase, searched_itself);
                EXPECT_TRUE(searched_itself) << kind.name;
                ASSERT_EQ(ode, ours) << kind.name << ", seed " << seed << ", round " << round;
                pairs_seen += ode.size();
                scene.shuffle();
            }
        }
    }
    // Scenes that touched nowhere would prove nothing.
    EXPECT_GT(pairs_seen, 5000u);
}

TEST_F(BroadPhaseTest, LeavesWhatItCantVouchForToOde) {
    BroadPhase broad_phase;
    bool searched_itself = true;

    // Not a hash space.
    dSpaceID simple = dSimpleSpaceCreate(nullptr);
    dCreateBox(simple, 1, 1, 1);
    dCreateSphere(simple, 0.5);
    auto [ode, ours] = bothSearches(simple, broad_phase, searched_itself);
    EXPECT_FALSE(searched_itself);
    EXPECT_EQ(ours, ode);
    EXPECT_EQ(ours.size(), 1u);
    // ODE's search knows no limit: the callback has to count.
    ours.clear();
    EXPECT_FALSE(broad_phase.collide(simple, &ours, &record, 0));
    EXPECT_EQ(ours, ode);
    EXPECT_FALSE(broad_phase.stoppedPastLimit());
    dSpaceDestroy(simple);

    // Past the cells the hash grid can number.
    dSpaceID hash = dHashSpaceCreate(nullptr);
    dGeomID far = dCreateBox(hash, 1, 1, 1);
    dGeomSetPosition(far, 3e9, 0, 0);
    dGeomID near = dCreateBox(hash, 1, 1, 1);
    dGeomSetPosition(near, 3e9, 0.5, 0);
    std::tie(ode, ours) = bothSearches(hash, broad_phase, searched_itself);
    EXPECT_FALSE(searched_itself);
    EXPECT_EQ(ours, ode);
    EXPECT_EQ(ours.size(), 1u);
    dSpaceDestroy(hash);
}

// Six boxes on one spot (15 pairs), a box above them that each is compared with along x but touches
// none, and a plane too big for the hash grid that touches all seven (7 pairs more, compared and handed
// over after the others): up to its limit of compared pairs every pair goes to the callback as ODE's
// search has it, one past it none does, wherever among the comparisons the limit falls.
TEST_F(BroadPhaseTest, ASearchPastItsLimitHandsOverNoPair) {
    dSpaceID space = dHashSpaceCreate(nullptr);
    for (int i = 0; i < 6; ++i) {
        dGeomID box = dCreateBox(space, 1, 1, 1);
        dGeomSetPosition(box, 0.1 * i, 0, 0);
    }
    dGeomSetPosition(dCreateBox(space, 1, 1, 1), 0, 5, 0);
    dCreatePlane(space, 0, 1, 0, 10);
    const struct {
        std::size_t limit;
        bool stopped;
        std::size_t compared;
    } cases[] = {
        {SIZE_MAX, false, 28}, {28, false, 28}, {27, true, 28}, {21, true, 22}, {20, true, 21}, {0, true, 1},
    };
    BroadPhase broad_phase;
    for (const auto& c : cases) {
        Pairs ode;
        Pairs ours;
        dSpaceCollide(space, &ode, &record);
        ASSERT_EQ(ode.size(), 22u);
        EXPECT_TRUE(broad_phase.collide(space, &ours, &record, c.limit)) << c.limit;
        EXPECT_EQ(broad_phase.stoppedPastLimit(), c.stopped) << c.limit;
        EXPECT_EQ(broad_phase.pairsCompared(), c.compared) << c.limit;
        EXPECT_EQ(ours, c.stopped ? Pairs{} : ode) << c.limit;
    }
    dSpaceDestroy(space);
}

// Long walls heaped on one spot, each too big for the hash grid, and two crates among them: every wall is
// compared with each crate (the crates with each other first), then with every other wall, and the limit
// holds wherever it falls, among the walls' comparisons with each other too.
TEST_F(BroadPhaseTest, WallsTooBigForTheGridCountAgainstTheLimitAmongThemselves) {
    dSpaceID space = dHashSpaceCreate(nullptr);
    for (int i = 0; i < 2; ++i) {
        dGeomID crate = dCreateBox(space, 1, 1, 1);
        dGeomSetPosition(crate, 0.2 * i, 0, 0);
    }
    constexpr int kWalls = 40;
    for (int i = 0; i < kWalls; ++i)
        dCreateBox(space, 5000, 1, 1);
    // 1 between the crates, 2 x 40 between crates and walls, 40 x 39 / 2 between the walls.
    constexpr std::size_t kAll = 1 + 2 * kWalls + kWalls * (kWalls - 1) / 2;
    const struct {
        std::size_t limit;
        bool stopped;
        std::size_t compared;
    } cases[] = {
        {SIZE_MAX, false, kAll}, {kAll, false, kAll}, {kAll - 1, true, kAll}, {100, true, 101},
        {81, true, 82},          {80, true, 81},      {0, true, 1},
    };
    BroadPhase broad_phase;
    for (const auto& c : cases) {
        Pairs ode;
        Pairs ours;
        dSpaceCollide(space, &ode, &record);
        ASSERT_EQ(ode.size(), kAll);
        EXPECT_TRUE(broad_phase.collide(space, &ours, &record, c.limit)) << c.limit;
        EXPECT_EQ(broad_phase.stoppedPastLimit(), c.stopped) << c.limit;
        EXPECT_EQ(broad_phase.pairsCompared(), c.compared) << c.limit;
        EXPECT_EQ(ours, c.stopped ? Pairs{} : ode) << c.limit;
    }
    dSpaceDestroy(space);
}

} // namespace
} // namespace world_test
