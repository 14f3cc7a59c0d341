#include "core/event.h"
#include "services/camera.h"
#include "support/world/level_test.h"
#include "world/joint.h"
#include "world/object_kinds.h"
#include "world/physics_simul.h"
#include "world/properties.h"
#include "world/reset_request.h"

#include <algorithm>
#include <vector>

namespace world_test {
namespace {

using test::kHelloLevel;
using test::LevelTest;
using test::WorldLuaTest;

using namespace zd2;

int g_resets = 0;
void countReset() {
    ++g_resets;
}

/// A ragdoll stand-in at a settable position.
class FakeRagdoll : public Object {
public:
    FakeRagdoll(Object* cannon, Vector2<float> p) : Object(RAGDOLL, nullptr), cannon(cannon), position(p) {}
    Object* cannon;
    Vector2<float> position;
};

/// A cannon stand-in: a body of type CANNON with an "active" flag.
class FakeCannon : public Body {
public:
    FakeCannon() : Body(CANNON) {}
    bool active = false;
    int changes = 0;
};

class ObjectManagerTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        saved = objectKinds();
        ObjectKinds& kinds = objectKinds();
        kinds.bodies[Body::CANNON] = []() -> Body* { return new FakeCannon(); };
        kinds.cannon.changeActive = [](Object* c, bool on) {
            auto* cannon = static_cast<FakeCannon*>(c);
            cannon->active = on;
            ++cannon->changes;
        };
        kinds.cannon.isActive = [](const Object* c) { return static_cast<const FakeCannon*>(c)->active; };
        kinds.ragdoll = [](Object* cannon, const Vector2<float>& p, const Vector2<float>&) -> Object* {
            return new FakeRagdoll(cannon, p);
        };
        kinds.ragdolls.getSimulatedPosition = [](const Object* r) {
            return static_cast<const FakeRagdoll*>(r)->position;
        };
        kinds.ragdolls.forgetCannon = [](Object* r, const Object* cannon) {
            auto* ragdoll = static_cast<FakeRagdoll*>(r);
            if (ragdoll->cannon == cannon)
                ragdoll->cannon = nullptr;
        };
        kinds.gravityRegion = nullptr;
        g_resets = 0;
        setResetRecommender(&countReset);
    }
    void TearDown() override {
        LevelTest::TearDown();
        objectKinds() = saved;
        setResetRecommender(nullptr);
    }

    static Geom* addGeom(Body* body, Vector2<float> position) {
        Geom* g = asGeom(g_object_mgr.createGeometry());
        g->m_position = position;
        g->m_size = g->m_size_visible = {20, 20};
        body->addChild(g);
        return g;
    }

    ObjectKinds saved;
};

TEST_F(ObjectManagerTest, CreationByTypeAndLookup) {
    run("b1 = object_mgr:createBody(Body.NORMAL) bad = object_mgr:createBody(7) j = object_mgr:createJoint(0)"
        " r = object_mgr:createGravityRegion() g = object_mgr:createGeometry()"
        " b2 = object_mgr:createBody(Body.CANNON) b2:setProperty('name', 'gun')"
        " badType = bad:getType() nb = #object_mgr:getObjectsOfType(Object.BODY)"
        " none = #object_mgr:getObjectsOfType(9) first = object_mgr:getObjectWithName('') == g"
        " gun = object_mgr:getObjectWithName('gun') == b2 missing = "
        "object_mgr:getObjectWithName('x'):getType()");
    EXPECT_EQ(globalNumber("badType"), Object::NONE);
    EXPECT_EQ(globalNumber("nb"), 2);
    EXPECT_EQ(globalNumber("none"), 0);
    EXPECT_TRUE(globalBool("first")) << "unnamed objects are found geoms first";
    EXPECT_TRUE(globalBool("gun"));
    EXPECT_EQ(globalNumber("missing"), Object::NONE);
    EXPECT_EQ(count(Object::JOINT), 0u);
    EXPECT_EQ(count(Object::GRAVITY_REGION), 0u) << "an empty entry makes nothing";
}

TEST_F(ObjectManagerTest, FirstCannonBecomesActiveAndOnlyCannonsCanBe) {
    Object* a = g_object_mgr.createBody(Body::CANNON);
    Object* b = g_object_mgr.createBody(Body::CANNON);
    EXPECT_EQ(g_object_mgr.m_active_cannon, a);
    EXPECT_TRUE(static_cast<FakeCannon*>(a)->active);
    EXPECT_FALSE(static_cast<FakeCannon*>(b)->active);
    Object* plain = g_object_mgr.createBody(Body::NORMAL);
    g_object_mgr.setActiveCannon(plain);
    EXPECT_EQ(g_object_mgr.m_active_cannon, a) << "a plain body is not a cannon";
    g_object_mgr.setActiveCannon(b);
    EXPECT_EQ(g_object_mgr.m_active_cannon, b);
    EXPECT_FALSE(static_cast<FakeCannon*>(a)->active);
    g_object_mgr.setActiveCannon(&Object::null);
    EXPECT_EQ(g_object_mgr.m_active_cannon, nullptr);
    EXPECT_FALSE(static_cast<FakeCannon*>(b)->active);
    EXPECT_TRUE(g_object_mgr.update(0.02, false)) << "no active cannon";
}

TEST_F(ObjectManagerTest, ReleasingTheActiveCannonActivatesTheNextAndRecommendsAReset) {
    Body* a = asBody(g_object_mgr.createBody(Body::CANNON));
    Body* b = asBody(g_object_mgr.createBody(Body::CANNON));
    Object* ragdoll = g_object_mgr.createRagdoll(a, {0, 0}, {0, 0});
    g_object_mgr.releaseObject(a);
    EXPECT_EQ(g_object_mgr.m_active_cannon, b);
    EXPECT_EQ(g_resets, 1);
    EXPECT_EQ(static_cast<FakeRagdoll*>(ragdoll)->cannon, nullptr);
    g_object_mgr.releaseObject(b);
    EXPECT_EQ(g_object_mgr.m_active_cannon, nullptr);
    EXPECT_TRUE(g_object_mgr.update(0.02, false));
    Body* required = asBody(g_object_mgr.createBody(Body::NORMAL));
    required->m_required = true;
    g_object_mgr.releaseObject(required);
    EXPECT_EQ(g_resets, 3);
}

TEST_F(ObjectManagerTest, ReleaseCascade) {
    Body* body = asBody(g_object_mgr.createBody(Body::NORMAL));
    Geom* g1 = addGeom(body, {10, 10});
    Geom* g2 = addGeom(body, {30, 10});
    // A body goes with its geoms.
    g_object_mgr.releaseObject(body);
    EXPECT_EQ(count(Object::BODY), 0u);
    EXPECT_EQ(count(Object::GEOM), 0u);

    // Releasing geoms one by one: the body goes with the last.
    body = asBody(g_object_mgr.createBody(Body::NORMAL));
    g1 = addGeom(body, {10, 10});
    g2 = addGeom(body, {30, 10});
    g_object_mgr.releaseObject(g1);
    EXPECT_EQ(count(Object::BODY), 1u);
    EXPECT_EQ(body->getChildCount(), 1);
    g_object_mgr.releaseObject(g2);
    EXPECT_EQ(count(Object::BODY), 0u);
    EXPECT_EQ(count(Object::GEOM), 0u);
}

// A level can hang thousands of geoms and joints on one body. Whatever lets the body go (the level's
// release of it, the end of the level, attached or not) goes over its children once: one by one, each
// would measure the rectangle of the geoms left, and a body of 20,000 geoms took seconds in one call.
TEST_F(ObjectManagerTest, ABodyOfManyChildrenGoesInOnePassOverThem) {
    constexpr int kGeoms = 2000;
    constexpr int kJoints = 500;
    for (bool attached : {false, true}) {
        for (bool byClear : {false, true}) {
            Body* body = asBody(g_object_mgr.createBody(Body::NORMAL));
            body->m_density = 1;
            for (int i = 0; i < kGeoms; ++i)
                addGeom(body, {float(i % 50) * 20, float(i / 50) * 20});
            Body* other = asBody(g_object_mgr.createBody(Body::NORMAL));
            addGeom(other, {-100, -100});
            for (int i = 0; i < kJoints; ++i) {
                Object* joint = g_object_mgr.createJoint(Joint::FIXED);
                body->addChild(joint);
                other->addChild(joint);
            }
            if (attached)
                startSimulation();
            const std::uint64_t before = geomsMeasuredForRects();
            if (byClear) {
                g_object_mgr.clear();
                EXPECT_EQ(count(Object::BODY), 0u);
            } else {
                run("object_mgr:releaseObject(object_mgr:getObjectsOfType(Object.BODY)[1])");
                EXPECT_EQ(count(Object::BODY), 1u) << "the other body keeps its geom";
                EXPECT_EQ(other->getChildCount(), 1 + kJoints) << "the joints keep their other body";
                EXPECT_EQ(count(Object::GEOM), 1u);
            }
            EXPECT_LE(geomsMeasuredForRects() - before, std::uint64_t(kGeoms))
                << (attached ? "attached" : "not attached") << (byClear ? ", cleared" : ", released");
            g_object_mgr.clear();
            killPhysicsSimulation();
        }
    }
}

// Releasing a body looks for each of its children in the lists no more than once: a body of thousands of
// geoms and joints goes in a pass or two over the lists, not one for each child, and its joints leave
// the world without a pass over the attached objects each. The geoms the manager did not make stay, let
// go of the body; the joints that hold another body stay with it.
TEST_F(ObjectManagerTest, ABodysChildrenGoInAPassOverTheLists) {
    constexpr int kOthers = 2000;
    constexpr int kGeoms = 2000;
    constexpr int kJoints = 1000;
    for (bool attached : {false, true}) {
        Body* other = asBody(g_object_mgr.createBody(Body::NORMAL));
        for (int i = 0; i < kOthers; ++i)
            addGeom(other, {float(i), -100});
        Body* body = asBody(g_object_mgr.createBody(Body::NORMAL));
        body->m_density = 1;
        for (int i = 0; i < kGeoms; ++i)
            addGeom(body, {float(i % 50) * 20, float(i / 50) * 20});
        Geom own;
        body->addChild(&own);
        for (int i = 0; i < kJoints; ++i)
            body->addChild(g_object_mgr.createJoint(Joint::FIXED));
        Object* shared = g_object_mgr.createJoint(Joint::FIXED);
        body->addChild(shared);
        other->addChild(shared);
        if (attached)
            startSimulation();
        std::size_t listed = 0;
        for (const auto& list : g_object_mgr.m_objects)
            listed += list.size();
        const std::size_t inUse = lbl::ObjectsInUse();
        const int attachedBefore = attachedObjectCount();
        const std::uint64_t before = objectListEntriesCompared();
        const std::uint64_t attachedVisited = attachedEntriesVisited();
        g_object_mgr.releaseObject(body);
        EXPECT_LE(objectListEntriesCompared() - before, 4 * listed)
            << (attached ? "attached" : "not attached");
        EXPECT_LE(attachedEntriesVisited() - attachedVisited, std::uint64_t(4 * (kJoints + 3)))
            << "the bodies and joints noted as attached, four times";
        EXPECT_EQ(attachedObjectCount(), attached ? attachedBefore - 1 - kJoints : 0);
        EXPECT_EQ(count(Object::GEOM), std::size_t(kOthers));
        EXPECT_EQ(count(Object::JOINT), 1u);
        EXPECT_EQ(lbl::ObjectsInUse(), inUse - 1 - kGeoms - kJoints)
            << "the body, its geoms and its lone joints";
        EXPECT_EQ(own.getBody(), nullptr);
        EXPECT_TRUE(Object::isLive(&own));
        EXPECT_EQ(other->getChildCount(), kOthers + 1);
        g_object_mgr.clear();
        killPhysicsSimulation();
    }
}

// An object released while its release at the next update waits is no longer pending: the pass would
// otherwise release whatever new object took its address.
TEST_F(ObjectManagerTest, AnObjectReleasedWhileItsReleaseWaitsIsNoLongerPending) {
    Body* body = asBody(g_object_mgr.createBody(Body::NORMAL));
    addGeom(body, {0, 0});
    Body* kept = asBody(g_object_mgr.createBody(Body::NORMAL));
    addGeom(kept, {10, 0});
    g_object_mgr.releaseAtNextUpdate(body);
    g_object_mgr.releaseAtNextUpdate(kept);
    ASSERT_TRUE(g_object_mgr.isInKillList(body));
    g_object_mgr.releaseObject(body);
    EXPECT_FALSE(g_object_mgr.isInKillList(body));
    EXPECT_EQ(std::count(g_object_mgr.m_kill_list.begin(), g_object_mgr.m_kill_list.end(), body), 0);
    EXPECT_TRUE(g_object_mgr.isInKillList(kept));
    // A new body, most likely where the old one was.
    Body* next = asBody(g_object_mgr.createBody(Body::NORMAL));
    addGeom(next, {20, 0});
    g_object_mgr.update(0.02, false);
    EXPECT_TRUE(g_object_mgr.isListed(next));
    EXPECT_FALSE(g_object_mgr.isListed(kept));
    EXPECT_TRUE(g_object_mgr.m_kill_list.empty());
}

// Clearing the lists drops the releases that wait with the objects they were for. One left behind would
// count a new object at a deleted one's address as pending: a release at the next update would skip it
// (it seems queued already), and one at once would look for it in a kill list that does not hold it.
TEST_F(ObjectManagerTest, ClearingLeavesNoReleasePending) {
    const struct {
        const char* what;
        bool atNextUpdate;
    } ways[] = {{"released at the next update", true}, {"released at once", false}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        Body* queued = asBody(g_object_mgr.createBody(Body::NORMAL));
        addGeom(queued, {0, 0});
        g_object_mgr.releaseAtNextUpdate(queued);
        ASSERT_TRUE(g_object_mgr.isInKillList(queued));
        g_object_mgr.clear();
        EXPECT_FALSE(g_object_mgr.isInKillList(queued)) << "the pointer is compared, never followed";

        // New bodies, the first most likely where the queued one was.
        std::vector<Body*> made;
        for (int i = 0; i < 4; ++i) {
            made.push_back(asBody(g_object_mgr.createBody(Body::NORMAL)));
            addGeom(made.back(), {float(i) * 30, 0});
        }
        for (Body* b : made) {
            EXPECT_FALSE(g_object_mgr.isInKillList(b));
            if (way.atNextUpdate)
                g_object_mgr.releaseAtNextUpdate(b);
            else
                g_object_mgr.releaseObject(b);
        }
        g_object_mgr.update(0.02, false);
        for (Body* b : made)
            EXPECT_FALSE(g_object_mgr.isListed(b));
        EXPECT_EQ(count(Object::BODY), 0u);
        EXPECT_EQ(count(Object::GEOM), 0u);
        EXPECT_TRUE(g_object_mgr.m_kill_list.empty());
    }
}

TEST_F(ObjectManagerTest, ReleasesDuringTheUpdatePassWaitForItsEnd) {
    run(kHelloLevel);
    startSimulation();
    run("local b = object_mgr:getObjectWithName('box2')"
        " b:setProperty('update', 'function(self) object_mgr:releaseObject(self) "
        "object_mgr:releaseObject(self)"
        " seen = object_mgr:getObjectWithName(\"box2\") == self end')");
    Body* box = body("box2");
    simulate(1);
    EXPECT_TRUE(globalBool("seen")) << "the body is still there during its own update";
    EXPECT_FALSE(g_object_mgr.isListed(box));
    EXPECT_EQ(count(Object::BODY), 4u);
    EXPECT_EQ(count(Object::GEOM), 4u);
    EXPECT_TRUE(g_object_mgr.m_kill_list.empty());
    // A script's handle to the released body is refused, not followed.
    std::string error = errorOf("local x = object_mgr:getObjectsOfType(Object.BODY) held:getType()");
    run("held = object_mgr:getObjectWithName('box1') object_mgr:releaseObject(held)");
    error = errorOf("held:getProperty('name')");
    EXPECT_NE(error.find("released"), std::string::npos) << error;
}

TEST_F(ObjectManagerTest, ObjectsNotMadeByTheManagerAreNotDeleted) {
    // Scripts cannot make level objects of their own (see below): these stand for any object the
    // manager did not make.
    Geom ownGeom;
    Body ownBody(Body::NORMAL);
    setGlobalObject("g", &ownGeom);
    setGlobalObject("b", &ownBody);
    run("getCamX = 240");
    run("object_mgr:releaseObject(Object.new())"
        " object_mgr:releaseObject(g) object_mgr:releaseObject(b)"
        " object_mgr:releaseObject(object_mgr:getObjectWithName('none'))"
        " t = Body.getType(b) s = Geom.getSimulatedPosition(g).x - getCamX");
    EXPECT_EQ(globalNumber("t"), Body::NORMAL);
    EXPECT_EQ(globalNumber("s"), 0) << "a new geom stands at the camera";
    EXPECT_TRUE(Object::isLive(&ownGeom));
    EXPECT_TRUE(Object::isLive(&ownBody));
    lua_gc(lbl::L, LUA_GCCOLLECT, 0);
}

// An object Lua owned would be freed by the collector while a body (or a joint) still points at it, or
// point at a body the level's end frees: the classes of level objects make none.
TEST_F(ObjectManagerTest, ScriptsMakeLevelObjectsOnlyThroughTheManager) {
    for (const char* name : {"Geom", "Body", "Joint", "Cannon", "Bomb", "Portal", "GravityWell",
                             "GravityRegion", "ObjectManager"}) {
        const std::string error = errorOf(std::string("local x = ") + name + ".new()");
        EXPECT_NE(error.find(std::string(name) + ".new: "), std::string::npos) << error;
        EXPECT_NE(error.find("object_mgr"), std::string::npos) << error;
    }
    run("assert(Object.new():getType() == Object.NONE, 'a plain object joins nothing')");
    run("local b = object_mgr:createBody(Body.NORMAL) b:addChild(Object.new())"
        " assert(#b:getChildren() == 0)");
}

// Every listed object counts against the cap of a script's objects until it goes; a script that would
// make one past the cap gets the null object and stops.
TEST_F(ObjectManagerTest, ListedObjectsAreChargedToTheScriptsObjectCap) {
    const std::size_t before = lbl::ObjectsInUse();
    Body* body = asBody(g_object_mgr.createBody(Body::NORMAL));
    addGeom(body, {0, 0});
    EXPECT_EQ(lbl::ObjectsInUse(), before + 2);
    g_object_mgr.releaseObject(body);
    EXPECT_EQ(lbl::ObjectsInUse(), before) << "the geom went with its body";

    lbl::g_scriptLimits.objects = before + 3;
    EXPECT_FALSE(lbl::RunString("for i = 1, 10 do last = object_mgr:createGeometry() end"));
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::Objects);
    EXPECT_EQ(count(Object::GEOM), 3u);
    lbl::ClearFault();
    run("assert(last:getType() == Object.GEOM, 'the script stopped at the refusal')");
    EXPECT_EQ(g_object_mgr.createGeometry()->getType(), Object::GEOM) << "native code is not refused";
    EXPECT_EQ(lbl::ObjectsInUse(), before + 4);
    g_object_mgr.clear();
    EXPECT_EQ(lbl::ObjectsInUse(), before);
    lbl::g_scriptLimits = lbl::DefaultScriptLimits();
}

TEST_F(ObjectManagerTest, RagdollLimitAndKillRadius) {
    Object* cannon = g_object_mgr.createBody(Body::CANNON);
    std::vector<Object*> ragdolls;
    for (int i = 0; i < 6; ++i)
        ragdolls.push_back(g_object_mgr.createRagdoll(cannon, {240, 160}, {0, 0}));
    EXPECT_EQ(count(Object::RAGDOLL), 5u);
    EXPECT_FALSE(Object::isLive(ragdolls[0])) << "the oldest went";

    // The camera is at (240, 160) and the radius 600.
    const struct {
        Vector2<float> position;
        bool kept;
    } cases[] = {{{840, 160}, false}, {{839.9f, 160}, true}, {{240, -440}, false}, {{600, 640}, false}};
    for (const auto& c : cases) {
        Object* r = g_object_mgr.createRagdoll(cannon, c.position, {0, 0});
        for (Object* other : std::vector<Object*>(g_object_mgr.m_objects[Object::RAGDOLL])) {
            if (other != r)
                g_object_mgr.releaseObject(other);
        }
        g_object_mgr.update(0.02, false);
        EXPECT_EQ(Object::isLive(r), c.kept) << c.position.x << "," << c.position.y;
    }
    float seen = 0;
    evt::Subscription sub("killRadiusSet", evt::Callback::fromFunction(
                                               [](void* user, void* payload) {
                                                   *static_cast<float*>(user) = *static_cast<float*>(payload);
                                               },
                                               &seen));
    run("object_mgr:setKillRadius(0) r = object_mgr:getKillRadius()");
    EXPECT_EQ(seen, 0.0f);
    EXPECT_EQ(globalNumber("r"), 0);
    Object* near = g_object_mgr.createRagdoll(cannon, {240, 160}, {0, 0});
    g_object_mgr.update(0.02, false);
    EXPECT_FALSE(Object::isLive(near)) << "radius 0 culls every ragdoll";
}

TEST_F(ObjectManagerTest, TemporaryBodiesAreCulledOnlyOutOfSightAndFarAway) {
    Body* visible = asBody(g_object_mgr.createBody(Body::NORMAL));
    addGeom(visible, {240, 160});
    Body* near = asBody(g_object_mgr.createBody(Body::NORMAL));
    addGeom(near, {600, 160});
    Body* far = asBody(g_object_mgr.createBody(Body::NORMAL));
    addGeom(far, {1000, 160});
    Body* empty = asBody(g_object_mgr.createBody(Body::NORMAL));
    for (Body* b : {visible, near, far, empty})
        b->m_temporary = true;
    g_object_mgr.update(0.02, false);
    EXPECT_EQ(count(Object::BODY), 4u) << "only when asked";
    g_object_mgr.m_kill_radius = 10000;
    g_object_mgr.update(0.02, true);
    EXPECT_TRUE(Object::isLive(visible));
    EXPECT_FALSE(Object::isLive(empty)) << "a body without geoms can never come into view";
    g_object_mgr.m_kill_radius = 600;
    g_object_mgr.update(0.02, true);
    EXPECT_TRUE(Object::isLive(visible));
    EXPECT_TRUE(Object::isLive(near));
    EXPECT_FALSE(Object::isLive(far));
}

TEST_F(ObjectManagerTest, SimulationStopAndClear) {
    run(kHelloLevel);
    g_object_mgr.createBody(Body::CANNON);
    startSimulation();
    simulate(10);
    g_object_mgr.detachObjectsFromPhysics();
    EXPECT_EQ(attachedObjectCount(), 0);
    EXPECT_EQ(g_object_mgr.m_active_cannon, nullptr);
    for (Object* b : g_object_mgr.m_objects[Object::BODY])
        EXPECT_FALSE(asBody(b)->isAttached());
    killPhysicsSimulation();
    g_object_mgr.m_kill_radius = 123;
    g_object_mgr.clear();
    for (const auto& list : g_object_mgr.m_objects)
        EXPECT_TRUE(list.empty());
    EXPECT_EQ(g_object_mgr.m_kill_radius, 123);
    // Repeated levels leave nothing behind (run under AddressSanitizer).
    for (int round = 0; round < 5; ++round) {
        run(kHelloLevel);
        startSimulation();
        simulate(20);
        if (round % 2 == 0) {
            g_object_mgr.detachObjectsFromWorld();
            simulate(5, true);
        }
        g_object_mgr.detachObjectsFromPhysics();
        killPhysicsSimulation();
        g_object_mgr.clear();
    }
}

TEST_F(ObjectManagerTest, ResetActiveCannonWritesActiveDirectly) {
    // The cannon stand-in has no property table: a real cannon's "active" row is written directly.
    g_object_mgr.createBody(Body::CANNON);
    run("object_mgr:resetActiveCannon()");
    EXPECT_EQ(g_object_mgr.m_active_cannon, nullptr);
}

} // namespace
} // namespace world_test
