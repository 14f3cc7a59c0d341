#include "services/ode_init.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <mutex>
#include <ode/ode.h>
#include <thread>
#include <vector>

namespace {

// Simulates a falling sphere with collisions, which needs the
// thread's own collision data.
bool simulateOnThisThread() {
    dWorldID world = dWorldCreate();
    dSpaceID space = dSimpleSpaceCreate(nullptr);
    dJointGroupID contacts = dJointGroupCreate(0);
    dWorldSetGravity(world, 0, -9.81, 0);
    dCreatePlane(space, 0, 1, 0, 0);
    dBodyID body = dBodyCreate(world);
    dGeomID sphere = dCreateSphere(space, 0.5);
    dGeomSetBody(sphere, body);
    dBodySetPosition(body, 0, 2, 0);
    struct Data {
        dWorldID world;
        dJointGroupID group;
    } data{world, contacts};
    auto near = [](void* user, dGeomID a, dGeomID b) {
        auto* d = static_cast<Data*>(user);
        dContact contact{};
        contact.surface.mode = 0;
        contact.surface.mu = 1;
        if (dCollide(a, b, 1, &contact.geom, sizeof(dContact)) > 0) {
            dJointAttach(dJointCreateContact(d->world, d->group, &contact), dGeomGetBody(a), dGeomGetBody(b));
        }
    };
    for (int i = 0; i < 200; ++i) {
        dSpaceCollide(space, &data, near);
        dWorldQuickStep(world, 0.02);
        dJointGroupEmpty(contacts);
    }
    const dReal* p = dBodyGetPosition(body);
    const bool resting = std::isfinite(p[1]) && p[1] > 0.3 && p[1] < 0.7;
    dJointGroupDestroy(contacts);
    dSpaceDestroy(space);
    dWorldDestroy(world);
    return resting;
}

TEST(ODEStart, ThreadsStartingTogetherEachGetAWorkingEngine) {
    std::atomic<int> ready{0};
    std::mutex step_mutex;
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            ++ready;
            while (ready < 8) {
            }
            zd2::initODEForCurrentThread();
            // The game steps one world at a time (ODE's stepping is not reentrant); the start is what
            // runs concurrently.
            std::lock_guard<std::mutex> lock(step_mutex);
            if (simulateOnThisThread()) {
                ++ok;
            }
            dCleanupODEAllDataForThread();
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_TRUE(zd2::odeInitialized());
    EXPECT_EQ(ok, 8);
    // A second call on a thread that already has its data changes nothing.
    zd2::initODEForCurrentThread();
    EXPECT_TRUE(simulateOnThisThread());
}

} // namespace
