// Cost of one frame of a level's objects: the object update pass, a plain contact pass and one world
// step, for stacks of boxes that fall and come to rest (resting bodies fall asleep and cost less).

#include "services/camera.h"
#include "support/world/plain_contacts.h"
#include "world/body.h"
#include "world/geom.h"
#include "world/object_manager.h"
#include "world/physics_simul.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zd2;

Body* makeBody(float density, Vector2<float> position, Vector2<float> size) {
    Body* body = asBody(g_object_mgr.createBody(Body::NORMAL));
    body->m_density = density;
    Geom* geom = asGeom(g_object_mgr.createGeometry());
    geom->m_position = position;
    geom->m_size = geom->m_size_visible = size;
    body->addChild(geom);
    return body;
}

void frame() {
    g_object_mgr.update(0.02, false);
    advanceSimulationClock();
    test::plainContactPass();
    performSimulationStep();
}

void BM_LevelFrame(benchmark::State& state) {
    const int boxes = static_cast<int>(state.range(0));
    const int settleFrames = static_cast<int>(state.range(1));
    setCameraPosition(Vector2<float>(240, 160));
    makeBody(0, {2000, 20}, {4000, 40});
    for (int i = 0; i < boxes; ++i)
        makeBody(1, {static_cast<float>(40 + (i % 40) * 42), static_cast<float>(61 + (i / 40) * 41)},
                 {40, 40});
    startPhysicsSimulation();
    g_object_mgr.attachObjectsToPhysics();
    for (int i = 0; i < settleFrames; ++i)
        frame();
    for (auto _ : state)
        frame();
    state.SetItemsProcessed(state.iterations() * boxes);
    g_object_mgr.detachObjectsFromPhysics();
    killPhysicsSimulation();
    g_object_mgr.clear();
}
// Boxes still moving, and the same boxes after five simulated seconds at rest.
BENCHMARK(BM_LevelFrame)->Args({50, 0})->Args({200, 0})->Args({200, 250})->Unit(benchmark::kMicrosecond);

void BM_VisibilityOfRestingGeoms(benchmark::State& state) {
    setCameraPosition(Vector2<float>(240, 160));
    makeBody(0, {2000, 20}, {4000, 40});
    for (int i = 0; i < 200; ++i)
        makeBody(1, {static_cast<float>(40 + (i % 40) * 42), static_cast<float>(61 + (i / 40) * 41)},
                 {40, 40});
    startPhysicsSimulation();
    g_object_mgr.attachObjectsToPhysics();
    for (int i = 0; i < 250; ++i)
        frame();
    Matrix4<float> m;
    for (auto _ : state) {
        for (Object* geom : g_object_mgr.m_objects[Object::GEOM])
            benchmark::DoNotOptimize(asGeom(geom)->getTransformAndCheckVisible(m));
    }
    g_object_mgr.detachObjectsFromPhysics();
    killPhysicsSimulation();
    g_object_mgr.clear();
}
BENCHMARK(BM_VisibilityOfRestingGeoms)->Unit(benchmark::kMicrosecond);

} // namespace
