#include "services/camera.h"
#include "support/world/level_test.h"
#include "world/physics_simul.h"

#include <cmath>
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
        int type;
        Vector2<float> position, size;
        float rotation;
    };
    Body* makeBody(float density, std::initializer_list<Shape> shapes) {
        Body* b = asBody(g_object_mgr.createBody(Body::NORMAL));
        b->m_density = density;
        for (const Shape& s : shapes) {
            Geom* g = asGeom(g_object_mgr.createGeometry());
            g->m_geom_type = s.type;
            g->m_position = s.position;
            g->m_size = s.size;
            g->m_size_visible = s.size;
            g->m_rotation = s.rotation;
            b->addChild(g);
        }
        return b;
    }
};

TEST_F(BodyTest, FreshBodyReadsItsDefaults) {
    Body* b = asBody(g_object_mgr.createBody(Body::NORMAL));
    setGlobalObject("b", b);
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
    Vector4<float> rect = b->m_rect;
    EXPECT_TRUE(std::isinf(rect.x) && rect.x > 0 && std::isinf(rect.z) && rect.z < 0);
}

TEST_F(BodyTest, MassTable) {
    startPhysicsSimulation();
    const double s = 0.003125;
    const double pi = 3.1415927;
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
            g->m_size = sh.size;
            g->m_rotation = sh.rotation;
            b->addChild(g);
        }
        b->attachToPhysics();
        ASSERT_NE(b->getODEBody(), nullptr) << c.what;
        EXPECT_NEAR(b->getMass(), c.mass, c.mass * 1e-5) << c.what;
        dMass m;
        dBodyGetMass(b->getODEBody(), &m);
        EXPECT_NEAR(m.mass, c.mass, c.mass * 1e-5) << c.what;
    }
}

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
    simulate(3);
}

TEST_F(BodyTest, StaticBodyHasNoODEBodyButABlastExposure) {
    startPhysicsSimulation();
    Body* b = makeBody(0, {{Geom::BOX, {100, 50}, {64, 64}, 0}});
    b->attachToPhysics();
    EXPECT_EQ(b->getODEBody(), nullptr);
    EXPECT_EQ(b->getMass(), 0);
    EXPECT_FLOAT_EQ(b->getBlastExposure(), 3.1415927f * 64 / 320);
    Body::setVelocity(b, {10, 10});
    Body::setAngularVelocity(b, 1);
    EXPECT_EQ(Body::getVelocity(b), Vector2<float>(0, 0));
    EXPECT_NE(b->getGeoms()[0]->getODEGeom(), nullptr);
    EXPECT_EQ(Body::getPosition(b), Vector2<float>(100, 50));
}

TEST_F(BodyTest, AttachingTwiceDetachesFirstAndWithoutAWorldDoesNothing) {
    Body* b = makeBody(1, {{Geom::BOX, {100, 50}, {64, 64}, 0}});
    setGlobalObject("b", b);
    run("b:attachToPhysics() b:detachFromPhysics()");
    EXPECT_FALSE(b->isAttached());
    startPhysicsSimulation();
    run("b:attachToPhysics() b:attachToPhysics()");
    EXPECT_TRUE(b->isAttached());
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
    simulate(20);
    float y = Body::getPosition(b).y;
    EXPECT_LT(y, 200);
    setGlobalObject("b", b);
    run("b:setProperty('density', 0)");
    EXPECT_EQ(b->getODEBody(), nullptr);
    EXPECT_NEAR(b->getGeoms()[0]->m_position.y, y, 1e-3);
    EXPECT_NEAR(Body::getPosition(b).y, y, 1e-3);
    Body* d = makeBody(1, {{Geom::BOX, {0, 0}, {32, 32}, 0}});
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
    EXPECT_TRUE(std::isinf(b->m_rect.x));
}

TEST_F(BodyTest, RectangleFollowsGeoms) {
    Body* b = makeBody(0, {{Geom::BOX, {100, 100}, {40, 20}, 0}, {Geom::CIRCLE, {200, 100}, {30, 30}, 0}});
    b->updateRect();
    EXPECT_EQ(b->m_rect, Vector4<float>(80, 85, 215, 115));
    setGlobalObject("b", b);
    run("r = Body.getRect(b) p = Body.getPosition(b)");
    run("ok = r.x == 80 and r.y == 85 and r.z == 215 and r.w == 115 and p.x == 147.5 and p.y == 100");
    EXPECT_TRUE(globalBool("ok"));
}

TEST_F(BodyTest, TextForms) {
    Body* b = makeBody(0, {});
    b->m_material_type = 2;
    EXPECT_EQ(b->getPropertyAsString("material_type"), "METAL");
    b->m_material_type = 0;
    EXPECT_EQ(b->getPropertyAsString("material_type"), "WOOD");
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
    floor->m_spin_on_detach = false;
    startSimulation();
    simulate(50);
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
    ball->startAbsorbAnimation({400, 300});
    ball->startAbsorbAnimation({0, 0}); // a second well in the same frame is ignored
    simulate(1);
    EXPECT_FALSE(ball->isAttached()) << "the animation starts by leaving the world";
    EXPECT_EQ(g->m_anim_to.x, 400);
    EXPECT_EQ(g->m_anim_to.width, 0);
    EXPECT_NEAR(g->m_anim_from.width, 30, 1e-3);
    Matrix4<float> start;
    g->getTransformAndCheckVisible(start);
    EXPECT_NEAR(start(0, 3), g->m_anim_from.x, 1e-3);
    simulate(5);
    Matrix4<float> halfway;
    g->getTransformAndCheckVisible(halfway);
    EXPECT_GT(halfway(0, 3), start(0, 3));
    EXPECT_LT(halfway(0, 0), start(0, 0));
    simulate(5); // 0.2 s of frames have passed only after the eleventh
    EXPECT_TRUE(g_object_mgr.isListed(ball));
    simulate(1);
    EXPECT_FALSE(g_object_mgr.isListed(ball));
    EXPECT_FALSE(g_object_mgr.isListed(g));
}

} // namespace
} // namespace world_test
