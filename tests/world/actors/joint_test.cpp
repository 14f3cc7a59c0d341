// Joints in a small level: hinge settings as ODE sees them, springs, breaking, fades, handles, sliders
// and the faults a script can provoke.

#include "actors_fixture.h"
#include "world/joint_hinge.h"
#include "world/joint_slider.h"

#include <cmath>
#include <limits>

namespace actors_test {
namespace {

using namespace zd2;

/// A static post at (240, 200) and a 20-pixel box "bob" at (300, 200) joined by "hinge" at the post.
const char* kPendulum = R"(
    local function body(name, density, x, y)
        local b = object_mgr:createBody(Body.NORMAL)
        b:setProperties({name = name, density = density})
        local g = object_mgr:createGeometry()
        g:setProperties({position = {x, y}, size = {20, 20}})
        b:addChild(g)
        return b
    end
    post = body('post', 0, 240, 200)
    bob = body('bob', 1, 300, 200)
    hinge = object_mgr:createJoint(Joint.HINGE)
    hinge:setProperties({name = 'hinge', position = {240, 200}})
    post:addChild(hinge)
    bob:addChild(hinge)
)";

// The accessors look their object up by name at each call, so a test that clears the level and
// builds it again gets the new hinge and bob.
class JointTest : public ActorsTest {
protected:
    static HingeJoint* hinge() { return static_cast<HingeJoint*>(asJoint(named("hinge"))); }
    static Body* bob() { return asBody(named("bob")); }
    // Reads the setting from the live ODE joint and not from the hinge's own fields, so the hinge
    // must be attached when this is called: after startSimulation() and before it breaks or is
    // detached.
    static double param(int which) { return dJointGetHingeParam(hinge()->getODEJoint(), which); }
};

// Every row puts a property table on the hinge, attaches it and compares what ODE then holds.
// Equal limits (0.5 and 0.5) count as no limits, and a spring is expressed as both stops at 0,
// softened through ERP and CFM.
TEST_F(JointTest, HingeSettingsAsODESeesThem) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* props;
        // The stops in radians, the two numbers that make the stops soft, and the motor's force
        // limit and speed.
        double lo, hi, erp, cfm, fmax, vel;
    };
    // With a step of 0.02 s, stiffness k and damping d give ERP = 0.02k / (0.02k + d) and CFM = 1
    // / (0.02k + d). For k = 100 and d = 1 that is 2/3 and 1/3; for k = 0 and d = 4 it is 0 and
    // 0.25. With k = -50 and d = 1 the divisor is -1 + 1 = 0, so that row expects the plain stop
    // values 0.2 and 1e-5.
    const Case cases[] = {
        {"{}", -inf, inf, 0.2, 1e-5, 0, 0},
        {"{rotation_limit_lo = 0.5, rotation_limit_hi = 0.5}", -inf, inf, 0.2, 1e-5, 0, 0},
        {"{rotation_limit_lo = -1, rotation_limit_hi = 1}", -1, 1, 0.2, 1e-5, 0, 0},
        {"{hinge_stiffness = 100, hinge_damping = 1}", 0, 0, 2.0 / 3.0, 1.0 / 3.0, 0, 0},
        {"{hinge_damping = 4}", 0, 0, 0, 0.25, 0, 0},
        {"{angular_velocity = 2}", -inf, inf, 0.2, 1e-5, 0.9765626, 2},
        {"{angular_velocity = 0/0}", -inf, inf, 0.2, 1e-5, 0, 0},
        // No solvable spring: a hard stop instead of an infinite CFM.
        {"{hinge_stiffness = -50, hinge_damping = 1}", 0, 0, 0.2, 1e-5, 0, 0},
        {"{hinge_stiffness = 0/0}", 0, 0, 0.2, 1e-5, 0, 0},
    };
    for (const Case& c : cases) {
        // The level is built afresh for each row, so no property set by the row before carries
        // over.
        run(kPendulum);
        run(std::string("hinge:setProperties(") + c.props + ")");
        startSimulation();
        ASSERT_NE(hinge()->getODEJoint(), nullptr) << c.props;
        EXPECT_EQ(param(dParamLoStop), c.lo) << c.props;
        EXPECT_EQ(param(dParamHiStop), c.hi) << c.props;
        EXPECT_NEAR(param(dParamStopERP), c.erp, 1e-6) << c.props;
        EXPECT_NEAR(param(dParamStopCFM), c.cfm, 1e-6) << c.props;
        EXPECT_NEAR(param(dParamFMax), c.fmax, 1e-6) << c.props;
        // A motor with no force has no use for its speed, so the speed is compared only where the
        // row expects a force. The row with a NaN speed therefore checks just that the motor is
        // off.
        if (c.fmax != 0) {
            EXPECT_EQ(param(dParamVel), c.vel) << c.props;
        }
        // A few steps let the solver work with the settings: a NaN or an infinity among them would
        // spread to the bob's position.
        simulate(5);
        EXPECT_TRUE(std::isfinite(Body::getPosition(bob()).y)) << c.props;
        // The order matters: the objects leave ODE while its world still exists, then the world
        // goes, then the level is emptied, so that the next row finds one "hinge" and one "bob".
        g_object_mgr.detachObjectsFromPhysics();
        killPhysicsSimulation();
        g_object_mgr.clear();
    }
}

TEST_F(JointTest, SettingsChangedDuringPlayReachODE) {
    run(kPendulum);
    startSimulation();
    run("hinge:setProperties({rotation_limit_lo = -0.25, rotation_limit_hi = 0.75})");
    EXPECT_NEAR(param(dParamLoStop), -0.25, 1e-7);
    EXPECT_NEAR(param(dParamHiStop), 0.75, 1e-7);
    // This makes the limits equal at -0.25. The lower stop must go to minus infinity although only
    // the upper limit was set, so a change to one limit has to recompute both stops from the pair.
    run("hinge:setProperty('rotation_limit_hi', -0.25)");
    EXPECT_EQ(param(dParamLoStop), -std::numeric_limits<double>::infinity()) << "equal limits: free";
}

/// The hinge angle after the bob was spun and left for two seconds without gravity, and the largest
/// angle on the way.
double angleAfterSpin(const char* props, double* largest = nullptr) {
    // Without gravity the bob turns only through the spin given below and whatever the hinge does
    // to it.
    g_gravity = {0, 0, 0};
    lbl::RunString(kPendulum);
    lbl::RunString((std::string("hinge:setProperties(") + props + ")").c_str());
    startPhysicsSimulation();
    g_object_mgr.attachObjectsToPhysics();
    // The bob sits 60 pixels to the right of the hinge, so a velocity straight up is at right
    // angles to the arm and goes wholly into turning. It is set after attaching because the ODE
    // body holds it.
    Body::setVelocity(asBody(g_object_mgr.getObjectWithName("bob")), {0.0f, 150.0f});
    dJointID joint = static_cast<Joint*>(g_object_mgr.getObjectWithName("hinge"))->getODEJoint();
    double most = 0;
    // 100 frames of 0.02 s make the two seconds. Contacts have to be found before the step that
    // solves them, hence the collision step ahead of the simulation step.
    for (int i = 0; i < 100; ++i) {
        g_object_mgr.update(0.02, false);
        advanceSimulationClock();
        performCollisionStep();
        performSimulationStep();
        // The largest angle is taken from samples after each step and by absolute value, as the
        // hinge may swing to either side.
        most = std::max(most, std::fabs(dJointGetHingeAngle(joint)));
    }
    if (largest)
        *largest = most;
    // Read before the teardown below, since the joint handle belongs to the world that is about to
    // go.
    double angle = dJointGetHingeAngle(joint);
    g_object_mgr.detachObjectsFromPhysics();
    killPhysicsSimulation();
    g_object_mgr.clear();
    return angle;
}

// The same spin is given to a sprung, a free and a limited hinge. The zero of the hinge angle is
// the pose at attachment, so a return to about 0 means a return to that pose.
TEST_F(JointTest, SprungHingeReturnsToTheAngleItWasAttachedAt) {
    double largest = 0;
    EXPECT_NEAR(angleAfterSpin("{hinge_stiffness = 50, hinge_damping = 2}", &largest), 0.0, 0.02);
    EXPECT_GT(largest, 0.01) << "it did swing";
    // The end angle is ignored here: ODE reports a hinge angle between -pi and pi, so a bob that
    // turns right round may end at a small one. The peak is what tells a free hinge from a sprung
    // one.
    angleAfterSpin("{}", &largest);
    EXPECT_GT(largest, 2.0) << "a free hinge turns on";
    // The peak has to pass 0.4 to show that the bob came up against the stop at 0.5, and may
    // overshoot to 0.75 because the stops give a little.
    angleAfterSpin("{rotation_limit_lo = -0.5, rotation_limit_hi = 0.5}", &largest);
    EXPECT_LT(largest, 0.75) << "held by its (soft) stops";
    EXPECT_GT(largest, 0.4);
}

TEST_F(JointTest, BreaksOnlyAfterTheFirstTwoSteps) {
    run(kPendulum);
    // The threshold is far below the bob's weight, so nothing but the initial delay keeps the
    // joint whole during the first three frames.
    run("hinge:setProperty('breaking_force', 1e-6)");
    startSimulation();
    simulate(3);
    EXPECT_NE(hinge()->getODEJoint(), nullptr) << "0.04 s: nothing breaks yet";
    simulate(1);
    EXPECT_EQ(hinge()->getODEJoint(), nullptr) << "broken by the bob's weight";
    // Breaking takes away the ODE joint but leaves the links to the post and the bob in the level.
    EXPECT_EQ(hinge()->getParentCount(), 2) << "the joint stays, unattached";
    // Taken after the break, so the drop below is measured from where the free fall starts.
    Vector2<float> before = Body::getPosition(bob());
    simulate(25);
    EXPECT_LT(Body::getPosition(bob()).y, before.y - 5) << "the bob falls free";
    // A joint that still pulled would swing the bob round the post and change its x; falling free
    // it keeps it.
    EXPECT_NEAR(Body::getPosition(bob()).x, before.x, 1);
}

TEST_F(JointTest, TorqueThresholdAndUnbreakableJoints) {
    run(kPendulum);
    run("hinge:setProperty('breaking_torque', 1e-9)");
    startSimulation();
    simulate(10);
    // A hinge carries no torque about its own axis, and the bob hangs in the plane: nothing to break.
    EXPECT_NE(hinge()->getODEJoint(), nullptr);
    // A threshold of 0 means that the joint cannot break, not that the slightest torque breaks it.
    run("hinge:setProperty('breaking_torque', 0)");
    simulate(100);
    EXPECT_NE(hinge()->getODEJoint(), nullptr);
    Vector2<float> p = Body::getPosition(bob());
    // The arm is 300 - 240 = 60 pixels long, and the distance from the post stays near that at
    // whatever point of the swing the bob is.
    EXPECT_NEAR(std::hypot(p.x - 240, p.y - 200), 60, 2) << "swinging on its hinge";
}

// The post keeps the default density of 0 and so has no ODE body, and the hinge has no second
// parent. ODE keeps a hinge's anchor relative to its bodies, so here the anchor has to come from
// the position property.
TEST_F(JointTest, HingeWithoutODEBodiesDrawsAtItsPosition) {
    run(R"(
        local post = object_mgr:createBody(Body.NORMAL)
        local g = object_mgr:createGeometry()
        g:setProperties({position = {100, 100}, size = {20, 20}})
        post:addChild(g)
        hinge = object_mgr:createJoint(Joint.HINGE)
        hinge:setProperties({name = 'hinge', position = {130, 90}})
        post:addChild(hinge)
    )");
    startSimulation();
    ASSERT_NE(hinge()->getODEJoint(), nullptr);
    EXPECT_EQ(hinge()->getAnchor(), Vector2<float>(130, 90));
    // The last column of the matrix holds the translation.
    Matrix4<float> m = hinge()->getTransform();
    EXPECT_EQ(m(0, 3), 130);
    EXPECT_EQ(m(1, 3), 90);
    simulate(3);
}

TEST_F(JointTest, DensityChangeKeepsTheJointHolding) {
    run(kPendulum);
    startSimulation();
    // Lets the bob swing away from its starting pose first, so the rebuild happens with the hinge
    // turned.
    simulate(20);
    run("bob:setProperty('density', 3)");
    simulate(1);
    // Fetched after the change, because the joint may have been made anew together with the body.
    dJointID joint = hinge()->getODEJoint();
    ASSERT_NE(joint, nullptr);
    dBodyID rebuilt = bob()->getODEBody();
    // Either slot will do: what counts is that the joint holds the new ODE body and not the one
    // that was replaced.
    EXPECT_TRUE(dJointGetBody(joint, 0) == rebuilt || dJointGetBody(joint, 1) == rebuilt);
    simulate(100);
    Vector2<float> p = Body::getPosition(bob());
    EXPECT_NEAR(std::hypot(p.x - 240, p.y - 200), 60, 3) << "still swinging on its hinge, not falling";
}

TEST_F(JointTest, FadeInEndsWithTheIntroAndFadeOutHides) {
    run(kPendulum);
    HingeJoint* j = hinge();
    j->startFade(true);
    struct Step {
        int frames; ///< since the start of the intro
        float alpha;
    };
    // At 0.02 s a frame the fade-in runs from 1.875 s to 2.5 s, that is from frame 93.75 to frame
    // 125. Frame 94 gives (1.88 - 1.875) / 0.625 = 0.008 and frame 110 gives (2.2 - 1.875) / 0.625
    // = 0.52.
    const Step fadeIn[] = {{0, 0}, {50, 0}, {93, 0}, {94, 0.008f}, {110, 0.52f}, {125, 1}, {130, 1}};
    int done = 0;
    for (const Step& s : fadeIn) {
        // The rows count frames from the start, so only the difference is run: going from 50 to 93
        // takes 43 updates.
        for (; done < s.frames; ++done)
            j->update(0.02);
        EXPECT_NEAR(j->getFadeAlpha(), s.alpha, 0.002) << s.frames;
    }
    j->detachFromWorld();
    // The fade-out takes 0.25 s from the call above: after 5 frames 1 - 0.1 / 0.25 = 0.6 is left,
    // after 12 frames 0.04, and the thirteenth would go below 0 and is held there.
    const Step fadeOut[] = {{0, 1}, {5, 0.6f}, {12, 0.04f}, {13, 0}, {40, 0}};
    done = 0;
    for (const Step& s : fadeOut) {
        for (; done < s.frames; ++done)
            j->update(0.02);
        EXPECT_NEAR(j->getFadeAlpha(), s.alpha, 0.002) << s.frames;
    }
}

TEST_F(JointTest, HandlesAndParents) {
    // The joint is given to "other" first and to "only" second, then taken from "other". That
    // leaves the first slot empty and the second filled, and the script must still see a list
    // without a gap.
    run(R"(
        only = object_mgr:createBody(Body.NORMAL)
        local g = object_mgr:createGeometry()
        g:setProperties({position = {50, 60}, size = {20, 40}})
        only:addChild(g)
        other = object_mgr:createBody(Body.NORMAL)
        j = object_mgr:createJoint(Joint.FIXED)
        j:setProperty('name', 'fixed')
        other:addChild(j)
        only:addChild(j)
        other:removeChild(j)
        parents = j:getParents()
        n = #parents
        same = parents[1] == only
        kind = Joint.getType(j)
        handle = Joint.getHandlePos(j)
        hx, hy = handle.x, handle.y
        Joint.setHandlePos(j, {x = 10.7, y = -3.2})
        handle = Joint.getHandlePos(j)
        hx2, hy2 = handle.x, handle.y
        none = object_mgr:createJoint(Joint.HINGE)
    )");
    EXPECT_EQ(globalNumber("n"), 1);
    EXPECT_TRUE(globalBool("same")) << "the body in the second slot comes at index 1";
    EXPECT_EQ(globalNumber("kind"), Joint::FIXED);
    EXPECT_EQ(globalNumber("hx"), 50);
    EXPECT_EQ(globalNumber("hy"), 60);
    // The stored handle position keeps its fraction; the transform checked below does not.
    EXPECT_NEAR(globalNumber("hx2"), 10.7, 1e-5);
    EXPECT_NEAR(globalNumber("hy2"), -3.2, 1e-5);
    Matrix4<float> m = asJoint(named("fixed"))->getHandleTransform();
    // The drawn handle is cut to whole pixels toward zero: 10.7 becomes 10 and -3.2 becomes -3,
    // where rounding down would give -4.
    EXPECT_EQ(m(0, 3), 10);
    EXPECT_EQ(m(1, 3), -3);
    EXPECT_EQ(m(0, 0), 16) << "the handle image's size";
    // A joint with no parent has its handle at the camera.
    const HingeJoint* lonely = static_cast<HingeJoint*>(asJoint(g_object_mgr.m_objects[Object::JOINT][1]));
    // Index 1 is the second joint made, the hinge called "none" in the script.
    EXPECT_EQ(lonely->getHandlePos(), getCameraPosition());

    EXPECT_NE(errorOf("Joint.getType(only)").find("a joint expected"), std::string::npos);
    EXPECT_NE(errorOf("Joint.setHandlePos(Object.new(), {1, 2})").find("joint"), std::string::npos);
    // The mark for "no handle position" is readable from scripts too.
    run("nj = Joint.NO_HANDLE_POS.x");
    EXPECT_EQ(globalNumber("nj"), -100);
}

TEST_F(JointTest, PropertiesAndTextForms) {
    run(kPendulum);
    run(R"(
        hinge:setProperty('rotation_limit_lo', 1.5707964)
        lo = hinge:getPropertyAsString('rotation_limit_lo')
        hinge:setProperty('texture', 'no such image')
        tex = hinge:getProperty('texture')
        slider = object_mgr:createJoint(Joint.SLIDER)
        force = slider:getPropertyDefault('linear_velocity_max_force')
        sound = slider:getProperty('play_spring_sound')
        names = hinge:getPropertyList()
    )");
    // An angle is stored in radians and written as text in degrees: 1.5707964 becomes 90.
    EXPECT_EQ(lbl::RunString("assert(lo == '90')"), true);
    // The name of an image that does not exist is not kept: the property reads back as an empty
    // string.
    run("ok = tex == '' and force == 100000 and sound == true");
    EXPECT_TRUE(globalBool("ok"));
    EXPECT_EQ(hinge()->m_loaded_texture, nullptr);
    EXPECT_EQ(hinge()->m_size, Vector2<float>(16, 16)) << "the base image's size";
    // Turns the list of names into a set, so the check does not depend on their order.
    run("has = {} for _, n in ipairs(names) do has[n] = true end"
        " ok = has.breaking_force and has.hinge_damping and has.name and has.priority and has.position");
    EXPECT_TRUE(globalBool("ok"));
    run("hinge:setProperty('texture', 'spring')");
    EXPECT_NE(hinge()->m_loaded_texture, nullptr);
    EXPECT_EQ(hinge()->m_size, Vector2<float>(32, 64));
}

TEST_F(JointTest, SliderWithoutABodyIsNotAttached) {
    run("s = object_mgr:createJoint(Joint.SLIDER) s:setProperty('name', 's')");
    startSimulation();
    auto* slider = static_cast<SliderJoint*>(asJoint(named("s")));
    EXPECT_EQ(slider->getODEJoint(), nullptr);
    EXPECT_EQ(slider->getMotorSlider(), nullptr);
    Vector2<float> centre, size;
    // Starts at 1 so that the 0 checked below proves getRenderInfo() wrote it.
    float angle = 1;
    slider->getRenderInfo(centre, size, angle);
    EXPECT_EQ(size, Vector2<float>(0, 0));
    EXPECT_EQ(angle, 0);
    // A joint that never reached ODE must still get through the frame updates.
    simulate(2);
}

TEST_F(JointTest, SliderMotorDrivesAlongItsAxis) {
    run(R"(
        local b = object_mgr:createBody(Body.NORMAL)
        b:setProperties({name = 'cart', density = 1})
        local g = object_mgr:createGeometry()
        g:setProperties({position = {100, 200}, size = {20, 20}})
        b:addChild(g)
        s = object_mgr:createJoint(Joint.SLIDER)
        s:setProperties({name = 's', position = {300, 200}, linear_velocity = 50, position_limit_lo = -40,
                         position_limit_hi = 40})
        b:addChild(s)
    )");
    auto* slider = static_cast<SliderJoint*>(asJoint(named("s")));
    // The cart is at (100, 200) and the joint at (300, 200), so the direction from one to the
    // other is (1, 0). It is known before anything is attached.
    Vector3<float> axis = slider->getAxis();
    EXPECT_NEAR(axis.x, 1, 1e-6);
    EXPECT_NEAR(axis.y, 0, 1e-6);
    startSimulation();
    // The motor is an ODE joint of its own beside the slider, switched on while linear_velocity is
    // not 0 and off again once it is set to 0.
    EXPECT_TRUE(dJointIsEnabled(slider->getMotorSlider()));
    simulate(100);
    Vector2<float> p = Body::getPosition(asBody(named("cart")));
    EXPECT_NEAR(p.y, 200, 0.5) << "held on its line against gravity";
    // The motor presses past the soft stop by a few pixels, more or less with the solver's order.
    EXPECT_GT(p.x - 100, 38) << "driven along +x to its stop";
    EXPECT_LT(p.x - 100, 48);
    run("s:setProperty('linear_velocity', 0)");
    EXPECT_FALSE(dJointIsEnabled(slider->getMotorSlider()));
}

TEST_F(JointTest, SpringSoundVolume) {
    struct Case {
        float peak;
        float volume;
    };
    // The volume is 1.6 times the size of the peak, whatever its sign, and at most 0.75: 0.3 gives
    // 0.48, while 0.5 would give 0.8 and is cut to 0.75.
    const Case cases[] = {{0.03f, 0.048f}, {-0.03f, 0.048f}, {0.3f, 0.48f}, {0.5f, 0.75f}, {5.0f, 0.75f}};
    for (const Case& c : cases)
        EXPECT_NEAR(SliderJoint::springSoundVolume(c.peak), c.volume, 1e-6) << c.peak;
}

TEST_F(JointTest, SliderSpriteSpansTheFacingEdges) {
    run(R"(
        local function body(name, x, y)
            local b = object_mgr:createBody(Body.NORMAL)
            b:setProperty('name', name)
            local g = object_mgr:createGeometry()
            g:setProperties({position = {x, y}, size = {20, 20}})
            b:addChild(g)
            return b
        end
        local a = body('a', 100, 100)
        local b = body('b', 100, 200)
        s = object_mgr:createJoint(Joint.SLIDER)
        s:setProperties({name = 's', texture = 'spring'})
        a:addChild(s)
        b:addChild(s)
    )");
    auto* slider = static_cast<SliderJoint*>(asJoint(named("s")));
    Vector2<float> centre, size;
    float angle;
    // No simulation is running, so the layout comes from the designed positions. The boxes are 20
    // high, so the facing edges lie at y = 110 and y = 190: the centre is 150 and the length 80,
    // while the width of 32 is the image's.
    slider->getRenderInfo(centre, size, angle);
    EXPECT_EQ(centre, Vector2<float>(100, 150));
    EXPECT_EQ(size, Vector2<float>(32, 80));
    EXPECT_EQ(angle, 0.0f) << "upright between a body and the one above it";
    EXPECT_FALSE(slider->pick({100, 150})) << "a slider between two bodies is picked by its handle only";
}

} // namespace
} // namespace actors_test
