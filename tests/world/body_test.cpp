/*
 * Builds bodies from geoms and checks what they become in ODE and in the level: mass, pose,
 * bounding rectangle, links to children, text forms, and the two ways they leave play. Most tests
 * go the same way: make a managed body, add geoms, attach it to a world that must already be
 * running, act on it, then compare the body's own answer with ODE's. The object manager and the
 * ODE world are global, so a test that loops over cases and needs a fresh level clears the manager
 * between them. Two tests count work instead of results, so that adding or letting go of thousands
 * of geoms does not become quadratic.
 */
#include "services/camera.h"
#include "support/world/level_test.h"
#include "world/physics_simul.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace world_test {
namespace {

using test::kHelloLevel;
using test::LevelTest;
using test::WorldLuaTest;

using namespace zd2;

class BodyTest : public LevelTest {
protected:
    /// A managed body with one geom per (type, position, size, rotation) row.
    struct Shape {
        // Geom::BOX or Geom::CIRCLE; a circle's size is its diameter.
        int type;
        Vector2<float> position, size;
        float rotation;
    };
    Body* makeBody(float density, std::initializer_list<Shape> shapes) {
        Body* b = asBody(g_object_mgr.createBody(Body::NORMAL));
        // The fields are written directly and not through properties, so no property handler runs.
        // The body is returned unattached.
        b->m_density = density;
        for (const Shape& s : shapes) {
            Geom* g = asGeom(g_object_mgr.createGeometry());
            g->m_geom_type = s.type;
            g->m_position = s.position;
            g->m_size = s.size;
            g->m_size_visible = s.size;
            g->m_rotation = s.rotation;
            // Added last, since addChild() takes the geom's position, size and rotation into the
            // body's rectangle.
            b->addChild(g);
        }
        return b;
    }
    /// A managed body of `count` small boxes in rows, attached when `density` is not NaN.
    static Body* manyGeoms(int count, float density) {
        Body* b = asBody(g_object_mgr.createBody(Body::NORMAL));
        // NaN is a signal for "leave it unattached", not a density: the body itself gets 0.
        b->m_density = std::isnan(density) ? 0.0f : density;
        for (int i = 0; i < count; ++i) {
            Geom* g = asGeom(g_object_mgr.createGeometry());
            // Twenty to a row, 12 pixels apart, so boxes of 10 do not touch: number 45 goes to x =
            // 5 × 12 = 60 and y = 100 + 2 × 12 = 124.
            g->m_position = {float(i % 20) * 12, 100 + float(i / 20) * 12};
            g->m_size = g->m_size_visible = {10, 10};
            b->addChild(g);
        }
        if (!std::isnan(density))
            b->attachToPhysics();
        return b;
    }
    /// Whether the rectangle is, to the bit, what measuring the body's geoms as they stand gives.
    static bool rectIsMeasured(Body* b) {
        // The kept rectangle is copied first because updateRect() overwrites it. As a side effect
        // the body is left freshly measured.
        const Vector4<float> kept = b->m_rect;
        b->updateRect();
        // Compares bytes and not values: a NaN then matches the same NaN, and 0 differs from -0.
        return std::memcmp(&kept, &b->m_rect, sizeof kept) == 0;
    }
};

TEST_F(BodyTest, FreshBodyReadsItsDefaults) {
    Body* b = asBody(g_object_mgr.createBody(Body::NORMAL));
    setGlobalObject("b", b);
    // The flags are counted instead of tested one by one: a count of 0 means that all six are
    // false.
    run("t = Body.getType(b) d = b:getProperty('density') f = b:getProperty('surface_friction')"
        " a = b:getProperty('autolock') s = b:getProperty('spin_on_detach') m = "
        "b:getProperty('material_type')"
        " u = b:getProperty('update') i = b:getProperty('info') p = b:getProperty('priority')"
        " ok = type(i) == 'table' and next(i) == nil and #b:getChildren() == 0"
        " bools = 0 for _, n in ipairs({'is_target', 'allow_absorb', 'temporary', 'required',"
        " 'triggers_detonation', 'immune_to_forces'}) do if b:getProperty(n) then bools = bools + 1 end end");
    EXPECT_EQ(globalNumber("t"), Body::NORMAL);
    EXPECT_EQ(globalNumber("d"), 0);
    EXPECT_EQ(globalNumber("f"), 1);
    EXPECT_TRUE(globalBool("a"));
    EXPECT_TRUE(globalBool("s"));
    EXPECT_EQ(globalNumber("m"), 0);
    EXPECT_EQ(globalString("u"), "");
    EXPECT_EQ(globalNumber("p"), 0);
    EXPECT_TRUE(globalBool("ok"));
    EXPECT_EQ(globalNumber("bools"), 0);
    // An empty rectangle is inside out, with its low corner at plus infinity and its high corner
    // at minus infinity, so taking the minimum and maximum with the first geom gives that geom's
    // own bounds.
    Vector4<float> rect = b->m_rect;
    EXPECT_TRUE(std::isinf(rect.x) && rect.x > 0 && std::isinf(rect.z) && rect.z < 0);
}

TEST_F(BodyTest, MassTable) {
    startPhysicsSimulation();
    // One pixel is 1/320 of an ODE unit. The first box is 64 / 320 = 0.2 by 32 / 320 = 0.1, and at
    // density 2 weighs 2 × 0.02 = 0.04.
    const double s = 0.003125;
    const double pi = 3.1415927;
    // Mass is density times area, summed over the geoms. A rotation leaves the area as it is, and
    // a circle uses half its size as the radius.
    const struct {
        const char* what;
        float density;
        std::vector<Shape> shapes;
        double mass;
    } cases[] = {
        {"box", 2.0f, {{Geom::BOX, {100, 100}, {64, 32}, 0}}, 2.0 * 64 * s * 32 * s},
        {"circle", 1.0f, {{Geom::CIRCLE, {100, 100}, {40, 40}, 0}}, pi * (40 * s / 2) * (40 * s / 2)},
        {"turned box and circle",
         3.0f,
         {{Geom::BOX, {0, 0}, {20, 80}, 0.7f}, {Geom::CIRCLE, {50, 0}, {10, 10}, 0}},
         3.0 * 20 * s * 80 * s + 3.0 * pi * (10 * s / 2) * (10 * s / 2)},
        {"zero-size circle weighs nothing",
         1.0f,
         {{Geom::BOX, {0, 0}, {32, 32}, 0}, {Geom::CIRCLE, {40, 0}, {0, 0}, 0}},
         32 * s * 32 * s},
    };
    for (const auto& c : cases) {
        Body* b = asBody(g_object_mgr.createBody(Body::NORMAL));
        b->m_density = c.density;
        for (const Shape& sh : c.shapes) {
            Geom* g = asGeom(g_object_mgr.createGeometry());
            g->m_geom_type = sh.type;
            g->m_position = sh.position;
            // The drawn size is left alone here, so the mass has to come from m_size.
            g->m_size = sh.size;
            g->m_rotation = sh.rotation;
            b->addChild(g);
        }
        b->attachToPhysics();
        ASSERT_NE(b->getODEBody(), nullptr) << c.what;
        EXPECT_NEAR(b->getMass(), c.mass, c.mass * 1e-5) << c.what;
        dMass m;
        // ODE is asked as well, since the mass the body reports and the mass the solver uses are
        // held apart and must agree.
        dBodyGetMass(b->getODEBody(), &m);
        EXPECT_NEAR(m.mass, c.mass, c.mass * 1e-5) << c.what;
    }
}

// ODE needs a positive, finite mass. Shapes with no area, a negative or NaN size, or a negative
// density must still end up as a dynamic body with such a mass.
TEST_F(BodyTest, DegenerateShapesNeverReachODEAsBadMass) {
    startPhysicsSimulation();
    const struct {
        const char* what;
        int type;
        Vector2<float> size;
        float density;
    } cases[] = {{"zero box", Geom::BOX, {0, 0}, 1},
                 {"zero circle", Geom::CIRCLE, {0, 0}, 1},
                 {"negative box", Geom::BOX, {-10, 20}, 1},
                 {"NaN size", Geom::BOX, {std::nanf(""), 5}, 1},
                 {"negative density", Geom::BOX, {10, 10}, -1}};
    for (const auto& c : cases) {
        Body* b = makeBody(c.density, {{c.type, {10, 10}, c.size, 0}});
        b->attachToPhysics();
        ASSERT_NE(b->getODEBody(), nullptr) << c.what;
        dMass m;
        dBodyGetMass(b->getODEBody(), &m);
        EXPECT_GT(m.mass, 0) << c.what;
        EXPECT_TRUE(std::isfinite(m.mass)) << c.what;
    }
    // The five bodies are still attached and lie on the same spot, so the steps also put these
    // shapes through collision and the solver.
    simulate(3);
}

TEST_F(BodyTest, StaticBodyHasNoODEBodyButABlastExposure) {
    startPhysicsSimulation();
    Body* b = makeBody(0, {{Geom::BOX, {100, 50}, {64, 64}, 0}});
    b->attachToPhysics();
    EXPECT_EQ(b->getODEBody(), nullptr);
    EXPECT_EQ(b->getMass(), 0);
    // About 0.628: pi times the box's 64 pixels in ODE units, 0.2. It has a value even though the
    // mass is 0.
    EXPECT_FLOAT_EQ(b->getBlastExposure(), 3.1415927f * 64 / 320);
    // With no ODE body there is nothing to hold a velocity, so these calls must do nothing and the
    // velocity must read back as zero.
    Body::setVelocity(b, {10, 10});
    Body::setAngularVelocity(b, 1);
    EXPECT_EQ(Body::getVelocity(b), Vector2<float>(0, 0));
    // A static body still puts its geoms into the world, so that others can collide with it.
    EXPECT_NE(b->getGeoms()[0]->getODEGeom(), nullptr);
    EXPECT_EQ(Body::getPosition(b), Vector2<float>(100, 50));
}

TEST_F(BodyTest, AttachingTwiceDetachesFirstAndWithoutAWorldDoesNothing) {
    Body* b = makeBody(1, {{Geom::BOX, {100, 50}, {64, 64}, 0}});
    setGlobalObject("b", b);
    // No world is running yet, so attaching has to be a harmless no-op, and so has detaching a
    // body that was not attached.
    run("b:attachToPhysics() b:detachFromPhysics()");
    EXPECT_FALSE(b->isAttached());
    startPhysicsSimulation();
    run("b:attachToPhysics() b:attachToPhysics()");
    EXPECT_TRUE(b->isAttached());
    // A second attach replaces the first, so the body is counted once.
    EXPECT_EQ(attachedObjectCount(), 1);
    // Starting a world while it is attached detaches it from the old one.
    startPhysicsSimulation();
    EXPECT_FALSE(b->isAttached());
    EXPECT_EQ(b->getGeoms()[0]->getODEGeom(), nullptr);
}

TEST_F(BodyTest, RotationOfADynamicBodyAddsItsFirstGeomsOffset) {
    startPhysicsSimulation();
    Body* b = makeBody(1, {{Geom::BOX, {100, 50}, {64, 32}, 0.3f}});
    b->attachToPhysics();
    // On a dynamic body the rotation goes to the ODE body, and the geom keeps its own 0.3 relative
    // to it: reading back gives 0.5 + 0.3 = 0.8. The static body below has no such layer and reads
    // back the value that was set.
    Body::setRotation(b, 0.5f);
    EXPECT_NEAR(Body::getRotation(b), 0.8f, 1e-5);
    Body* s = makeBody(0, {{Geom::BOX, {100, 50}, {64, 32}, 0.3f}, {Geom::BOX, {140, 50}, {10, 10}, 0.3f}});
    s->attachToPhysics();
    Body::setRotation(s, 1.0f);
    EXPECT_NEAR(Body::getRotation(s), 1.0f, 1e-5);
    // Turned about the geoms' mean position.
    EXPECT_NEAR(Body::getPosition(s).x, 120, 1e-3);
}

TEST_F(BodyTest, DensityChangeRebuildsWhereItStands) {
    startPhysicsSimulation();
    Body* b = makeBody(1, {{Geom::BOX, {100, 200}, {32, 32}, 0}});
    b->attachToPhysics();
    // Lets the body fall, so that its simulated position differs from the designed one before the
    // density changes.
    simulate(20);
    float y = Body::getPosition(b).y;
    EXPECT_LT(y, 200);
    setGlobalObject("b", b);
    run("b:setProperty('density', 0)");
    EXPECT_EQ(b->getODEBody(), nullptr);
    // Becoming static takes the ODE body away, so the pose it had reached must be written back to
    // the geoms; otherwise the body would jump back to y = 200.
    EXPECT_NEAR(b->getGeoms()[0]->m_position.y, y, 1e-3);
    EXPECT_NEAR(Body::getPosition(b).y, y, 1e-3);
    Body* d = makeBody(1, {{Geom::BOX, {0, 0}, {32, 32}, 0}});
    // The script finds the body as the second in the manager's list, after the one made above.
    run("local d = object_mgr:getObjectsOfType(Object.BODY)[2] d:setProperty('density', 5)");
    EXPECT_FALSE(d->isAttached()) << "a body that is not attached only keeps the value";
    EXPECT_EQ(d->m_density, 5);
}

TEST_F(BodyTest, ChildrenLinks) {
    Body* a = makeBody(0, {});
    Body* b = makeBody(0, {});
    Geom* g = asGeom(g_object_mgr.createGeometry());
    g->m_size = g->m_size_visible = {10, 20};
    a->addChild(g);
    a->addChild(g); // already listed: ignored
    EXPECT_EQ(a->getChildCount(), 1);
    EXPECT_EQ(g->getBody(), a);
    // A geom has one body at a time, so adding it to a second takes it from the first, and both
    // sides of the link must change together.
    b->addChild(g); // moves
    EXPECT_EQ(a->getChildCount(), 0);
    EXPECT_EQ(b->getChildCount(), 1);
    EXPECT_EQ(g->getBody(), b);
    setGlobalObject("b", b);
    setGlobalObject("g", g);
    run("n = #b:getChildren() same = b:getChildren()[1] == g parent = g:getParents()[1] == b");
    EXPECT_EQ(globalNumber("n"), 1);
    EXPECT_TRUE(globalBool("same"));
    EXPECT_TRUE(globalBool("parent"));
    b->removeChild(g);
    EXPECT_EQ(g->getBody(), nullptr);
    // With its last geom gone the body's rectangle is empty again, not left at the old bounds.
    EXPECT_TRUE(std::isinf(b->m_rect.x));
}

TEST_F(BodyTest, RectangleFollowsGeoms) {
    Body* b = makeBody(0, {{Geom::BOX, {100, 100}, {40, 20}, 0}, {Geom::CIRCLE, {200, 100}, {30, 30}, 0}});
    b->updateRect();
    // The box covers 80 to 120 and 90 to 110, the circle 185 to 215 and 85 to 115. The position is
    // the rectangle's centre, (80 + 215) / 2 = 147.5, and not the mean of the geoms, which would
    // be 150.
    EXPECT_EQ(b->m_rect, Vector4<float>(80, 85, 215, 115));
    setGlobalObject("b", b);
    run("r = Body.getRect(b) p = Body.getPosition(b)");
    run("ok = r.x == 80 and r.y == 85 and r.z == 215 and r.w == 115 and p.x == 147.5 and p.y == 100");
    EXPECT_TRUE(globalBool("ok"));
}

// ODE takes a geom off its body's list by walking the list from the head, where each new geom goes: a
// body that let its geoms go oldest first walked the whole list for each, and one of 19,000 geoms took
// most of a second to let go of the world. Every way a body lets go of its ODE geoms takes each from
// the head of the list.
TEST_F(BodyTest, EveryWayABodyLetsGoOfODETakesEachGeomFromTheHeadOfItsList) {
    constexpr int kGeoms = 300;
    startPhysicsSimulation();
    // "attached again", the new density and the end of the level let go of ODE and take hold
    // again, so they leave all the geoms in the space; the others leave none.
    const struct {
        const char* what;
        std::function<void(Body*)> act;
        int geomsLeft; ///< the ODE geoms left in the world's space
    } cases[] = {
        {"detached", [](Body* b) { b->detachFromPhysics(); }, 0},
        {"attached again", [](Body* b) { b->attachToPhysics(); }, kGeoms},
        {"density changed",
         [](Body* b) {
             b->m_density = 2;
             b->applyDensity();
         },
         kGeoms},
        {"turned loose at the level's end", [](Body* b) { b->detachFromWorld(); }, kGeoms},
        {"released", [](Body* b) { g_object_mgr.releaseObject(b); }, 0},
        {"every child taken", [](Body* b) { b->removeAllChildren(); }, 0},
        {"cleared with the level", [](Body*) { g_object_mgr.clear(); }, 0},
    };
    // Density 1 gives a dynamic body with its geoms on an ODE body, density 0 a static one whose
    // geoms belong to the space alone. The two let go by different routes.
    for (float density : {1.0f, 0.0f}) {
        for (const auto& c : cases) {
            Body* b = manyGeoms(kGeoms, density);
            ASSERT_EQ(dSpaceGetNumGeoms(g_ode_space), kGeoms);
            // The counter runs on across cases, so just the difference made by the action counts.
            const std::uint64_t before = geomsUnlinkedBehindTheHead();
            c.act(b);
            EXPECT_EQ(geomsUnlinkedBehindTheHead() - before, 0u) << c.what << ", density " << density;
            EXPECT_EQ(dSpaceGetNumGeoms(g_ode_space), c.geomsLeft) << c.what << ", density " << density;
            // In several rows the body is still attached at this point; clearing empties the space
            // so that the next row starts from 0 geoms.
            g_object_mgr.clear();
        }
    }
}

// A level may build a body a geom at a time, thousands of them in a frame: each new geom grows the
// rectangle instead of measuring all of them again. The rectangle is what measuring gives, to the bit,
// whatever the shapes and whatever moved the geoms since the body was last measured.
TEST_F(BodyTest, AGeomAddedGrowsTheRectangleToWhatMeasuringGives) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Besides ordinary shapes there are a point, NaN positions and rotations, an infinite size,
    // huge coordinates and a negative size. Growing and measuring have to treat these alike, down
    // to which operand a comparison with NaN keeps.
    const Shape shapes[] = {
        {Geom::BOX, {100, 100}, {40, 20}, 0},       {Geom::CIRCLE, {200, 90}, {30, 30}, 0},
        {Geom::BOX, {150, 300}, {70, 10}, 0.7f},    {Geom::CIRCLE, {-40, 120}, {0, 0}, 0},
        {Geom::BOX, {nan, 50}, {10, 10}, 0},        {Geom::BOX, {60, 60}, {inf, 5}, 0.2f},
        {Geom::CIRCLE, {1e30f, -1e30f}, {8, 8}, 0}, {Geom::BOX, {10, 10}, {-5, 4}, -2.5f},
        {Geom::BOX, {120, 200}, {12, 12}, nan}};
    // The geom is filled in before addChild(), which is the call that grows the rectangle.
    const auto addShape = [](Body* b, const Shape& s) {
        Geom* g = asGeom(g_object_mgr.createGeometry());
        g->m_geom_type = s.type;
        g->m_position = s.position;
        g->m_size = g->m_size_visible = s.size;
        g->m_rotation = s.rotation;
        b->addChild(g);
    };
    // What moves or resizes the geoms between two additions; the body is dynamic and attached.
    const struct {
        const char* what;
        std::function<void(Body*)> act;
    } moves[] = {
        {"nothing", [](Body*) {}},
        {"a step of the world", [](Body*) { performSimulationStep(); }},
        {"a new position",
         [](Body* b) {
             Body::setPosition(b, {300, 200});
         }},
        {"a turn", [](Body* b) { Body::setRotation(b, 1.0f); }},
        {"a new density",
         [](Body* b) {
             b->m_density = 3;
             b->applyDensity();
         }},
        {"attached where it was designed",
         [](Body* b) {
             // The rectangle is measured from the designed pose and the body then attached, so its
             // pose comes from ODE with other rounding. The row after this one does the reverse.
             b->detachFromPhysics();
             b->updateRect();
             b->attachToPhysics();
         }},
        {"detached where it was designed",
         [](Body* b) {
             performSimulationStep();
             b->updateRect();
             b->detachFromPhysics();
         }},
        {"a drawn size (not attached)",
         [](Body* b) {
             // Changes the drawn size through the property, after the rectangle was measured with
             // the old one.
             b->detachFromPhysics();
             b->updateRect();
             setGlobalObject("g", b->getGeoms()[0]);
             run("g:setProperty('size_visible', {400, 4})");
         }},
        {"a design pose moved from outside the world, then a new update pass",
         [](Body* b) {
             b->detachFromPhysics();
             b->updateRect();
             // Written straight into the field, so the body is not told. The update pass that
             // follows is what makes the old rectangle count as out of date.
             b->getGeoms()[0]->m_position = {-700, 900};
             g_object_mgr.update(0.02, false);
         }},
        {"the level turned loose",
         [](Body* b) {
             b->detachFromWorld();
             simulate(2);
         }},
        {"static, moved",
         [](Body* b) {
             // Made static first and measured in that state, so the row tests a move of geoms that
             // have no ODE body. The turn below does the same.
             b->m_density = 0;
             b->applyDensity();
             b->updateRect();
             Body::setPosition(b, {0, 0});
         }},
        {"static, turned",
         [](Body* b) {
             b->m_density = 0;
             b->applyDensity();
             b->updateRect();
             Body::setRotation(b, -2.0f);
         }},
    };
    startPhysicsSimulation();
    for (const auto& move : moves) {
        // Poses that ODE gives back rounded otherwise than they were designed.
        Body* b = makeBody(
            1, {{Geom::BOX, {100.3f, 97.7f}, {40, 20}, 0.7f}, {Geom::CIRCLE, {161.3f, 99.1f}, {20, 20}, 0}});
        b->attachToPhysics();
        Body::setVelocity(b, {50, 80});
        Body::setAngularVelocity(b, 2);
        // Without this the rectangle might already be out of date from attaching, and the move
        // would prove nothing.
        b->updateRect();
        move.act(b);
        for (const Shape& s : shapes) {
            addShape(b, s);
            // The check measures the body again, so the first shape is the one that meets the
            // effect of the move; the later ones grow a rectangle known to be right.
            EXPECT_TRUE(rectIsMeasured(b)) << move.what << ": geom " << b->getGeoms().size();
        }
        g_object_mgr.clear();
    }

    // Built a geom at a time, unattached, attached or from a body's own update function while the world
    // steps, a body is measured a few times, not once per geom it has.
    constexpr int kGeoms = 2000;
    // NaN stands for unattached, 0 for static and 1 for dynamic. The one geom made here is why the
    // loop below starts at 1.
    for (float density : {nan, 0.0f, 1.0f}) {
        Body* b = manyGeoms(1, density);
        const std::uint64_t before = geomsMeasuredForRects();
        for (int i = 1; i < kGeoms; ++i)
            addShape(b, shapes[i % std::size(shapes)]);
        // The limit is 4,000 geoms measured. Measuring them all again at each addition would take
        // about 2,000 × 2,000 / 2 = 2 million.
        EXPECT_LE(geomsMeasuredForRects() - before, std::uint64_t(2 * kGeoms)) << "density " << density;
        EXPECT_TRUE(rectIsMeasured(b));
        g_object_mgr.clear();
    }
    // The update function adds 200 geoms each time it runs, on a body that is attached and moving.
    // It starts with one geom, as a dynamic body needs some mass.
    run("builder = object_mgr:createBody(Body.NORMAL) builder:setProperties({name = 'builder', density = 1, "
        "update ="
        " 'function(self) for i = 1, 200 do local g = object_mgr:createGeometry()"
        " g:setProperties({position = {i, 300}, size = {4, 4}}) self:addChild(g) end end'})"
        " local g = object_mgr:createGeometry() g:setProperty('size', {4, 4}) builder:addChild(g)"
        " builder:attachToPhysics()");
    const std::uint64_t before = geomsMeasuredForRects();
    simulate(9);
    // A tenth update without a step after it, so the rectangle is looked at just as the last
    // addition left it. Ten updates of 200 and the first geom make 2,001.
    g_object_mgr.update(0.02, false);
    Body* builder = body("builder");
    ASSERT_NE(builder, nullptr);
    ASSERT_EQ(builder->getGeoms().size(), 2001u);
    // Measured once a frame (the step moves it), grown by each geom: 10 frames of at most 2,200 geoms.
    EXPECT_LE(geomsMeasuredForRects() - before, std::uint64_t(10 * 2200));
    EXPECT_TRUE(rectIsMeasured(builder)) << "as the last geom of the frame left it";
}

TEST_F(BodyTest, TextForms) {
    Body* b = makeBody(0, {});
    b->m_material_type = 2;
    EXPECT_EQ(b->getPropertyAsString("material_type"), "METAL");
    b->m_material_type = 0;
    EXPECT_EQ(b->getPropertyAsString("material_type"), "WOOD");
    // The quotes inside the function's text have to be escaped on the way out, or the text would
    // not load as a string.
    b->m_update = "function(b) x = \"y\" end";
    setGlobalObject("b", b);
    // Every property's text reads back as its value.
    run("b:setProperties({density = 2.5, surface_softness = 0.25, is_target = true, priority = 4,"
        " material_type = METAL})"
        " for _, n in ipairs(b:getPropertyList()) do"
        "   local text = b:getPropertyAsString(n)"
        "   local v = loadstring('return ' .. text)()"
        "   if n ~= 'info' and n ~= 'update' then assert(v == b:getProperty(n), n .. ' ' .. text) end"
        " end"
        " u = loadstring('return ' .. b:getPropertyAsString('update'))()");
    EXPECT_EQ(globalString("u"), b->m_update);
}

TEST_F(BodyTest, LevelEndTurnsEveryBodyLoose) {
    run(kHelloLevel);
    Body* floor = body("floor");
    // Without the spin the floor keeps its pose when turned loose, so its position can be compared
    // exactly below.
    floor->m_spin_on_detach = false;
    startSimulation();
    // Gives the boxes time to come to rest and be put to sleep by ODE.
    simulate(50);
    // The floor was static: it now gets an ODE body with density 1, no longer locks, and is marked
    // temporary and detached.
    g_object_mgr.detachObjectsFromWorld();
    EXPECT_NE(floor->getODEBody(), nullptr) << "the floor is dynamic now";
    EXPECT_EQ(floor->m_density, 1.0f);
    EXPECT_FALSE(floor->m_autolock);
    EXPECT_TRUE(floor->m_temporary);
    EXPECT_TRUE(floor->isDetached());
    EXPECT_EQ(Body::getPosition(floor), Vector2<float>(240, 20));
    Body* box = body("box0");
    EXPECT_TRUE(dBodyIsEnabled(box->getODEBody())) << "bodies at rest wake up";
    float w = static_cast<float>(dBodyGetAngularVel(body("box2")->getODEBody())[2]);
    EXPECT_LE(std::abs(w), 10.0f);
    simulate(200);
    EXPECT_LT(Body::getPosition(floor).y, -500) << "everything falls";
    // A loose dynamic, non-locking, temporary body only gets the flag.
    Body* again = body("ball");
    // The ball was turned loose above, so a second call has nothing left to change. The same ODE
    // body shows that it was not rebuilt, which would have lost its motion.
    dBodyID before = again->getODEBody();
    again->detachFromWorld();
    EXPECT_EQ(again->getODEBody(), before);
}

TEST_F(BodyTest, AbsorptionShrinksTowardTheFirstTargetAndReleasesTheBody) {
    run(kHelloLevel);
    startSimulation();
    simulate(10);
    Body* ball = body("ball");
    Geom* g = ball->getGeoms()[0];
    // The animation is set up on the next frame, when each geom gets the pose it starts from and
    // the target it shrinks into.
    ball->startAbsorbAnimation({400, 300});
    ball->startAbsorbAnimation({0, 0}); // a second well in the same frame is ignored
    simulate(1);
    EXPECT_FALSE(ball->isAttached()) << "the animation starts by leaving the world";
    EXPECT_EQ(g->m_anim_to.x, 400);
    EXPECT_EQ(g->m_anim_to.width, 0);
    EXPECT_NEAR(g->m_anim_from.width, 30, 1e-3);
    Matrix4<float> start;
    // Once absorbed, the geom is drawn from the animation and not from ODE; at its start it stands
    // exactly where the body left the world.
    g->getTransformAndCheckVisible(start);
    EXPECT_NEAR(start(0, 3), g->m_anim_from.x, 1e-3);
    simulate(5);
    Matrix4<float> halfway;
    g->getTransformAndCheckVisible(halfway);
    // The target at x = 400 is to the right of the ball, so the translation grows while the scale
    // shrinks.
    EXPECT_GT(halfway(0, 3), start(0, 3));
    EXPECT_LT(halfway(0, 0), start(0, 0));
    simulate(5); // 0.2 s of frames have passed only after the eleventh
    EXPECT_TRUE(g_object_mgr.isListed(ball));
    simulate(1);
    // The ball may be freed by now, so it is only looked up by address and never followed. Its
    // geom goes with it.
    EXPECT_FALSE(g_object_mgr.isListed(ball));
    EXPECT_FALSE(g_object_mgr.isListed(g));
}

} // namespace
} // namespace world_test
