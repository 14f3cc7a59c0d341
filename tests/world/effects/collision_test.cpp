/*
 * Runs single collision passes over small overlapping scenes and checks what a pair of bodies
 * produces: contact joints, published events, a triggered bomb, an absorption or a warp. Scenes
 * are built and attached first, then performCollisionStep runs, and the results are read from ODE
 * joint counts and the bodies' own fields. No simulation step follows, so nothing moves between
 * passes and a scene can be collided again with the same result. Later tests limit the pass with
 * g_collision_budget, and the last ones check the surface, impact speed and pitch functions
 * directly.
 */
#include "core/event.h"
#include "effects_fixture.h"
#include "world/bomb.h"
#include "world/cannon.h"
#include "world/gravity_well.h"
#include "world/hit_events.h"
#include "world/portal.h"
#include "world/ragdoll.h"

#include <cmath>
#include <string>
#include <vector>

namespace effects_test {
namespace {

using namespace zd2;

/// Counts the publishes of one event and keeps the last payload.
struct EventCounter {
    explicit EventCounter(const char* name) : name(name) {
        evt::subscribe(name, evt::Callback::fromFunction(&EventCounter::count, this));
    }
    // Unsubscribing takes a callback equal to the one registered: same function, same object
    // address. The counter must therefore stay where it was constructed, and no publish can reach
    // it after it is gone.
    ~EventCounter() { evt::unsubscribe(name, evt::Callback::fromFunction(&EventCounter::count, this)); }
    static void count(void* user, void* payload) {
        auto* self = static_cast<EventCounter*>(user);
        ++self->calls;
        // The payload is cast without a check, so count only events that carry a CannonInfo or
        // nothing. A null payload still counts as a call but leaves the last value as it was.
        if (payload)
            self->last = *static_cast<CannonInfo*>(payload);
    }
    std::string name;
    int calls = 0;
    CannonInfo last;
};

// Puts small static bodies against a ragdoll's head and counts the joints a pass adds there. Spawn
// the ragdoll first, because the other helpers take their position from its head.
class CollisionTest : public EffectsTest {
protected:
    // Without a cannon the ragdoll gets Object::null as its owner, not a null pointer. It is
    // already attached to physics on return.
    Ragdoll* spawn(Object* cannon = nullptr) {
        Ragdoll* ragdoll =
            asRagdoll(g_object_mgr.createRagdoll(cannon ? cannon : &Object::null, {0, 0}, {0, 0}));
        EXPECT_NE(ragdoll, nullptr);
        ragdoll->attachToPhysics();
        return ragdoll;
    }
    /// Pixels: a point on the head's far side from the torso, where only the head can touch.
    static Vector2<float> headTip(const Ragdoll* ragdoll) {
        // Steps from the head's centre along the unit vector away from the torso by the head's
        // radius, then converts world units to pixels. With the torso at (0, 0), the head at (0,
        // 0.2) and radius 0.05, the tip is (0, 0.25), or pixel (0, 80) at 320 pixels a unit. The
        // two centres must differ, or the division is by zero.
        const Vector2<float> head = posForODEBody(ragdoll->m_bodies[Ragdoll::HEAD]);
        const Vector2<float> torso = posForODEBody(ragdoll->m_bodies[Ragdoll::TORSO]);
        const Vector2<float> d = head - torso;
        const float r = ragdoll->m_sizes[Ragdoll::HEAD].x * 0.5f;
        return (head + d / std::sqrt(d.x * d.x + d.y * d.y) * r) / kWorldScale;
    }
    /// Contact joints on the head after one collision pass (its hinge excluded).
    static int headContacts(const Ragdoll* ragdoll) {
        const dBodyID head = ragdoll->m_bodies[Ragdoll::HEAD];
        // Correct only if the previous pass left no contact on the head. With a hinge and one old
        // contact this reads 2; the pass drops the old contact, adds a new one, and the difference
        // comes out as 0.
        const int before = dBodyGetNumJoints(head);
        performCollisionStep();
        return dBodyGetNumJoints(head) - before;
    }
    /// A static body of the kind touching the head's tip.
    static Body* atHead(int type, const Ragdoll* ragdoll) {
        Body* body = makeBody(type, 0, headTip(ragdoll), {4, 4});
        body->attachToPhysics();
        return body;
    }
};

TEST_F(CollisionTest, RagdollHittingATargetPublishesOnceAndBounces) {
    EventCounter hits("targetHit");
    Ragdoll* ragdoll = spawn();
    Body* target = atHead(Body::NORMAL, ragdoll);
    // Set after attaching but before the pass, which is when the flag matters. The pass may create
    // several contacts, yet the event is expected once.
    target->m_is_target = true;
    EXPECT_GT(headContacts(ragdoll), 0);
    EXPECT_EQ(hits.calls, 1);
}

TEST_F(CollisionTest, EnteringAnotherCannonSwitchesButNotItsOwn) {
    EventCounter switches("cannonSwitch");
    // The ragdoll needs its cannon at creation, before there is a head to aim at, so the cannon
    // starts far away.
    Body* own = makeBody(Body::CANNON, 0, {1000, 1000}, {4, 4});
    Ragdoll* ragdoll = spawn(own);
    ASSERT_EQ(static_cast<Object*>(ragdoll->getCannon()), own);
    // The move comes before attachToPhysics, so the cannon enters the physics world already
    // touching the head.
    own->getGeoms()[0]->m_position = headTip(ragdoll);
    own->attachToPhysics();
    EXPECT_EQ(headContacts(ragdoll), 0) << "passes through its own cannon";
    EXPECT_EQ(switches.calls, 0);
    // Removed so that the joints and the event counted next can come only from the other cannon at
    // the same spot.
    own->detachFromPhysics();

    Body* other = atHead(Body::CANNON, ragdoll);
    EXPECT_GT(headContacts(ragdoll), 0);
    EXPECT_EQ(switches.calls, 1);
    EXPECT_EQ(switches.last.cannon, other);
    EXPECT_EQ(switches.last.ragdoll, ragdoll);
}

TEST_F(CollisionTest, WellsSwallowRagdollsOnlyWithPositivePull) {
    const struct {
        float pull;
        bool absorbed;
    } cases[] = {{1, true}, {0, false}, {-1, false}};
    for (const auto& c : cases) {
        // A fresh world for each case, so that a ragdoll already being absorbed does not affect
        // the next one.
        g_object_mgr.clear();
        startPhysicsSimulation();
        Ragdoll* ragdoll = spawn();
        GravityWell* well = asGravityWell(atHead(Body::GRAVITY_WELL, ragdoll));
        well->m_pull = c.pull;
        EXPECT_EQ(headContacts(ragdoll), 0) << c.pull << ": never a contact with a well";
        EXPECT_EQ(ragdoll->isAbsorbing(), c.absorbed) << c.pull;
        if (c.absorbed) {
            EXPECT_EQ(ragdoll->m_absorb_target, Body::getPosition(well));
        }
    }
}

TEST_F(CollisionTest, PortalWarpsWithoutContact) {
    Ragdoll* ragdoll = spawn();
    Portal* entry = asPortal(makeBody(Body::PORTAL, 0, headTip(ragdoll), {4, 4}));
    entry->m_destination = "exit";
    Portal* exit = asPortal(makeBody(Body::PORTAL, 0, {500, 200}, {4, 4}));
    exit->setName("exit");
    exit->attachToPhysics();
    entry->attachToPhysics();
    // The destination is stored as a name and resolved to the portal that carries it; the checks
    // below mean nothing unless that lookup succeeds.
    ASSERT_EQ(entry->getDestination(), exit);
    EXPECT_EQ(headContacts(ragdoll), 0);
    EXPECT_EQ(ragdoll->m_warp_target, Vector2<float>(500, 200));
    // The last portal is the one the ragdoll comes out of, not the one it entered.
    EXPECT_EQ(ragdoll->getLastPortal(), exit);
}

TEST_F(CollisionTest, RagdollsSetOffBombsAndCollide) {
    Ragdoll* ragdoll = spawn();
    Bomb* bomb = asBomb(atHead(Body::BOMB, ragdoll));
    // Unlike a well or a portal, a bomb still makes contact while it is being set off.
    EXPECT_GT(headContacts(ragdoll), 0);
    EXPECT_TRUE(bomb->m_triggered);
}

TEST_F(CollisionTest, BodyPairOutcomes) {
    const struct {
        const char* what;
        int first;
        int second;
        // Inputs set on the moving body; the three flags after them are the expected results.
        bool triggers, allow_absorb;
        bool triggered, absorbed, contact;
    } cases[] = {
        {"triggers_detonation sets off a bomb", Body::BOMB, Body::NORMAL, true, false, true, false, true},
        {"an ordinary body does not", Body::BOMB, Body::NORMAL, false, false, false, false, true},
        {"bomb against bomb does not", Body::BOMB, Body::BOMB, false, false, false, false, true},
        {"a well swallows an absorbable body", Body::GRAVITY_WELL, Body::NORMAL, false, true, false, true,
         false},
        {"a well collides with other bodies", Body::GRAVITY_WELL, Body::NORMAL, false, false, false, false,
         true},
    };
    for (const auto& c : cases) {
        g_object_mgr.clear();
        startPhysicsSimulation();
        Body* fixed = makeBody(c.first, 0, {0, 0});
        // Default geoms are 20 pixels wide, so centres 15 apart overlap by 5.
        Body* moving = makeBody(c.second, 1, {15, 0});
        moving->m_triggers_detonation = c.triggers;
        moving->m_allow_absorb = c.allow_absorb;
        g_object_mgr.attachObjectsToPhysics();
        performCollisionStep();
        // Cases whose first body is a well give null here and skip the bomb check.
        if (Bomb* bomb = asBomb(fixed)) {
            EXPECT_EQ(bomb->m_triggered, c.triggered) << c.what;
        }
        // g_no_animation is the value the absorb target holds while no absorption is under way.
        EXPECT_EQ(moving->m_absorb_target != g_no_animation, c.absorbed) << c.what;
        // Nothing else joins this body to another, so a joint on it must be a contact.
        EXPECT_EQ(dBodyGetNumJoints(moving->getODEBody()) > 0, c.contact) << c.what;
    }
}

TEST_F(CollisionTest, ContactsLastOnePassAndStaticPairsNeverMeet) {
    Body* a = makeBody(Body::NORMAL, 0, {0, 0});
    Body* b = makeBody(Body::NORMAL, 0, {10, 0});
    // Overlaps both static bodies: 5 pixels in height, and the full width of one and half the
    // width of the other.
    Body* crate = makeBody(Body::NORMAL, 1, {0, 15});
    g_object_mgr.attachObjectsToPhysics();
    performCollisionStep();
    const int contacts = dBodyGetNumJoints(crate->getODEBody());
    EXPECT_GT(contacts, 0);
    // Nothing has moved, so the same contacts are found again. If the old ones stayed, the count
    // would double.
    performCollisionStep();
    EXPECT_EQ(dBodyGetNumJoints(crate->getODEBody()), contacts) << "the last pass's contacts are gone";
    (void)a;
    (void)b;
}

/// The collision pass under a budget the test lowers; the game's own again after it.
class CollisionBudgetTest : public CollisionTest {
protected:
    // The budget is global and would otherwise limit the collision passes of later tests.
    void TearDown() override {
        g_collision_budget = defaultCollisionBudget();
        CollisionTest::TearDown();
    }
};

TEST_F(CollisionBudgetTest, TwoStaticBodiesMakeAPairThatCounts) {
    makeBody(Body::NORMAL, 0, {0, 0});
    makeBody(Body::NORMAL, 0, {10, 0});
    g_object_mgr.attachObjectsToPhysics();
    EXPECT_TRUE(performCollisionStep());
    EXPECT_EQ(lastCollisionCounts().compared, 1);
    EXPECT_EQ(lastCollisionCounts().pairs, 1);
    // The pair is compared and counted although two static bodies produce no contact.
    EXPECT_EQ(lastCollisionCounts().contacts, 0);
    g_collision_budget.pairs = 0;
    EXPECT_FALSE(performCollisionStep()) << "a heap of static bodies is held to the budget too";
}

// A crate resting on a static floor, another static block overlapping the floor, and a ragdoll's head
// against a static block (its space is one pair to the broad phase, and each of its geoms touching the
// block one more to the near callback). A pass that makes exactly its budget's contacts and pairs is
// within it; one contact or one pair fewer in the budget, and the pass is past it.
TEST_F(CollisionBudgetTest, APassIsWithinItsBudgetUpToItsLastContactAndPair) {
    Ragdoll* ragdoll = spawn();
    atHead(Body::NORMAL, ragdoll);
    // The floor spans x 900 to 1100 and the block 1090 to 1110, so they overlap. The crate spans
    // 990 to 1010 and its lower 5 pixels lie in the floor, clear of the block.
    for (Body* body : {makeBody(Body::NORMAL, 0, {1000, 0}, {200, 20}), makeBody(Body::NORMAL, 0, {1100, 0}),
                       makeBody(Body::NORMAL, 1, {1000, 15})})
        body->attachToPhysics();
    // A pass under the default budget supplies the reference counts from which the cases below are
    // derived.
    ASSERT_TRUE(performCollisionStep());
    const CollisionCounts full = lastCollisionCounts();
    ASSERT_GE(full.contacts, 2);
    ASSERT_EQ(full.compared, 3) << "ragdoll and block, crate and floor, floor and block";
    // Needed for the "one pair short" case: full.pairs - 1 must still cover the broad phase's 3
    // comparisons, so that the near callback is what runs out.
    ASSERT_GT(full.pairs, full.compared) << "the ragdoll's own geoms count beyond its space";

    const struct {
        const char* what;
        int contacts;
        int pairs;
        bool within;
    } cases[] = {
        {"exactly the pass's contacts and pairs", full.contacts, full.pairs, true},
        {"one contact short", full.contacts - 1, full.pairs, false},
        {"one pair short: the near callback's count is past it", full.contacts, full.pairs - 1, false},
        {"short of the pairs the broad phase compares: none is handed over", full.contacts, full.compared - 1,
         false},
        {"no pair at all", full.contacts, 0, false},
    };
    for (const auto& c : cases) {
        // Contacts come first, then pairs. The unchanged scene asks for the same work each time,
        // so the budget alone decides the outcome.
        g_collision_budget = {c.contacts, c.pairs};
        EXPECT_EQ(performCollisionStep(), c.within) << c.what;
        const CollisionCounts counts = lastCollisionCounts();
        EXPECT_LE(counts.contacts, c.contacts) << c.what << ": no contact past the budget";
        // The "one contact short" case enters none of these branches; it is covered by the return
        // value and the limit on contacts above.
        if (c.within) {
            EXPECT_EQ(counts.contacts, full.contacts) << c.what;
            EXPECT_EQ(counts.pairs, full.pairs) << c.what;
        } else if (c.pairs < full.compared) {
            // With 3 comparisons needed and a budget of 2, the third goes over it and the pass
            // stops at compared = 3. With a budget of 0 it stops at 1.
            EXPECT_EQ(counts.compared, c.pairs + 1) << c.what << ": the comparison past the budget is the last";
            EXPECT_EQ(counts.pairs, 0) << c.what;
            EXPECT_EQ(counts.contacts, 0) << c.what;
        } else if (c.pairs < full.pairs) {
            EXPECT_EQ(counts.pairs, c.pairs + 1) << c.what << ": the pair past the budget is the last";
        }
    }
}

TEST(ContactSurfaceTest, MixedValuesTable) {
    constexpr int kHard = dContactApprox1_1 | dContactApprox1_2;
    constexpr int kSoft = dContactSoftERP | dContactSoftCFM;
    const struct {
        float mu, softness, bounciness;
        int mode;
        double cfm, bounce;
    } cases[] = {
        {1, 0, 0, kHard, 0, 0},
        {0.25f, 2, 0, kHard | kSoft, 0.9, 0},
        {1, 1, 0, kHard | kSoft, 0.00001 + 0.5 * 0.89999, 0},
        {1, 0, 3, kHard | dContactBounce, 0, 1},
        {1, 0, 0.5f, kHard | dContactBounce, 0, 0.25},
        {1, 0, -1, kHard | dContactBounce, 0, 0},
        {NAN, NAN, NAN, kHard, 0, 0}, // a script's NaN never reaches ODE
    };
    for (const auto& c : cases) {
        // Softness 0 to 2 maps linearly to a CFM of 0.00001 to 0.9, so softness 1 gives 0.450005.
        // Bounce is held between 0 and 1: 3 becomes 1 and -1 becomes 0, though any non-zero
        // bounciness sets the bounce flag.
        const dSurfaceParameters s = contactSurface(c.mu, c.softness, c.bounciness);
        EXPECT_EQ(s.mode, c.mode) << c.mu << " " << c.softness << " " << c.bounciness;
        // A NaN friction falls back to 1, while NaN softness and bounciness leave their flags
        // unset.
        EXPECT_EQ(s.mu, std::isnan(c.mu) ? 1.0 : double(c.mu));
        // ODE reads the soft and bounce fields only when their mode flags are set, so they are
        // checked only then.
        if (c.mode & kSoft) {
            EXPECT_NEAR(s.soft_cfm, c.cfm, 1e-6);
            EXPECT_NEAR(s.soft_erp, 0.2, 1e-7);
        }
        if (c.mode & dContactBounce) {
            EXPECT_NEAR(s.bounce, c.bounce, 1e-7);
            EXPECT_EQ(s.bounce_vel, 0.0);
        }
    }
}

TEST(CollisionSoundTest, ImpactSpeedAlongTheNormal) {
    EXPECT_FLOAT_EQ(impactSpeed({1, 0, 0}, {0, 0, 0}, {1, 0, 0}), 1.0f);
    EXPECT_FLOAT_EQ(impactSpeed({1, 0, 0}, {0, 0, 0}, {0, 1, 0}), 0.0f) << "sliding makes no impact";
    // The normal need not have unit length and its sign does not matter: the dot product is -2,
    // divided by length 2 gives -1, and the speed is 1.
    EXPECT_FLOAT_EQ(impactSpeed({1, 1, 0}, {0, 0, 0}, {0, -2, 0}), 1.0f);
    EXPECT_FLOAT_EQ(impactSpeed({3, 4, 0}, {0, 0, 0}, {0, 0, 0}), 5.0f) << "no normal: the whole speed";
}

TEST_F(CollisionTest, ImpactPitchFromBlastExposureAndSetByMaterial) {
    Body* small = makeBody(Body::NORMAL, 1, {0, 0}, {10, 10}, Geom::CIRCLE);
    Body* large = makeBody(Body::NORMAL, 1, {200, 0}, {200, 200}, Geom::CIRCLE);
    Body* fixed = makeBody(Body::NORMAL, 0, {400, 0});
    fixed->m_material_type = Body::METAL;
    g_object_mgr.attachObjectsToPhysics();
    // Both expectations below divide by the exposure, so it has to be positive.
    ASSERT_GT(small->getBlastExposure(), 0.0f);
    // Pitch is 0.3 / exposure, held between 0.3 and 5. An exposure of 0.1 gives 3, 0.05 would give
    // 6 and is cut to 5, and 2 would give 0.15 and is raised to 0.3.
    EXPECT_FLOAT_EQ(impactPitch(small), std::min(5.0f, 0.3f / small->getBlastExposure()));
    EXPECT_FLOAT_EQ(impactPitch(large), std::max(0.3f, 0.3f / large->getBlastExposure()));
    EXPECT_GT(impactPitch(small), impactPitch(large)) << "larger bodies sound lower";
    EXPECT_EQ(impactPitch(fixed), 1.0f) << "a static body keeps the recorded pitch";
    EXPECT_EQ(impactPitch(nullptr), 1.0f);
    EXPECT_TRUE(usesMetalSounds(fixed));
    EXPECT_FALSE(usesMetalSounds(small));
    EXPECT_FALSE(usesMetalSounds(nullptr));
}

} // namespace
} // namespace effects_test
