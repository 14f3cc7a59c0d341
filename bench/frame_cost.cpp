// What one game frame costs on the main thread and the physics thread together: the update, the world
// step and the render (finished with glFinish, so that a software renderer's work is counted) of a
// busy level, on the offscreen GL context. Counters split the frame into its three parts.

#include "core/event.h"
#include "gameplay/game.h"
#include "gameplay/touch.h"
#include "platform/gl_context.h"

#include <GLES/gl.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

/// A floor and walls, a pyramid of 45 crates, 12 balls, a cannon that keeps firing and no target.
const char* kBusyLevel = R"(
game:setLevelName('Busy')
game:setBackground('bg_workshop')
local function shape(body, props)
    local g = object_mgr:createGeometry()
    g:setProperties(props)
    body:addChild(g)
end
local function static(name, x, y, w, h, texture)
    local b = object_mgr:createBody(Body.NORMAL)
    b:setProperties({name = name, density = 0})
    shape(b, {position = {x, y}, size = {w, h}, texture = texture, tile_texture = true})
end
static('floor', 240, 8, 480, 16, 'ground')
static('left wall', 4, 160, 8, 320, 'metal_tile')
static('right wall', 476, 160, 8, 320, 'metal_tile')
local n = 0
for row = 0, 8 do
    for i = 0, 8 - row do
        n = n + 1
        local b = object_mgr:createBody(Body.NORMAL)
        b:setProperties({name = 'crate' .. n, density = 1})
        shape(b, {position = {200 + i * 25 + row * 12.5, 28 + row * 25}, size = {24, 24}, texture = 'wood_crate'})
    end
end
for i = 0, 11 do
    local b = object_mgr:createBody(Body.NORMAL)
    b:setProperties({name = 'ball' .. i, density = 1, material_type = METAL})
    shape(b, {geom_type = CIRCLE, position = {120 + (i % 4) * 24, 120 + math.floor(i / 4) * 24}, size = {20, 20},
              texture = 'metal_ball'})
end
local cannon = object_mgr:createBody(Body.CANNON)
cannon:setProperties({name = 'cannon', texture = 'cannon', inactive_texture = 'cannon_inactive'})
shape(cannon, {position = {50, 60}, size = {48, 48}, color = {1, 1, 1, 0}})
)";

bool g_ready = false;
std::unique_ptr<platform::GLContext> g_context;

bool startGame() {
    if (g_ready)
        return true;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    platform::GLContext::Options options;
    options.headless = true;
    g_context = platform::GLContext::create(options);
    if (!g_context)
        return false;
    zd2::g_game.initializeEvent.publish();
    zd2::g_game.stopSimulationEvent.publish();
    zd2::g_game.clearLevelEvent.publish();
    zd2::InMemoryLevel level{kBusyLevel, static_cast<unsigned>(std::char_traits<char>::length(kBusyLevel))};
    zd2::g_game.loadLevelFromMemoryEvent.publish(level);
    // No intro: straight into play, as a reset does.
    zd2::g_game.startSimulationEvent.publish();
    g_ready = true;
    return true;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_GameFrame(benchmark::State& state) {
    if (!startGame()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    double update = 0, physics = 0, render = 0;
    long frame = 0;
    for (auto _ : state) {
        // A shot every half second, at changing points over the pyramid: ragdolls keep flying.
        if (frame % 25 == 3) {
            zd2::Touch touch;
            touch.x = 220.0f + static_cast<float>((frame / 25) % 8) * 20.0f;
            touch.y = 200.0f;
            zd2::g_game.onTouchDownEvent.publish(touch);
            zd2::g_game.onTouchUpEvent.publish(touch);
        }
        ++frame;
        auto t0 = std::chrono::steady_clock::now();
        const double step = 0.02;
        zd2::g_game.update(&step);
        auto t1 = std::chrono::steady_clock::now();
        zd2::g_game.performPhysics();
        auto t2 = std::chrono::steady_clock::now();
        zd2::g_game.render();
        glFinish();
        render += secondsSince(t2);
        physics += std::chrono::duration<double>(t2 - t1).count();
        update += std::chrono::duration<double>(t1 - t0).count();
    }
    using benchmark::Counter;
    state.counters["update_ms"] = Counter(update * 1e3, Counter::kAvgIterations);
    state.counters["physics_ms"] = Counter(physics * 1e3, Counter::kAvgIterations);
    state.counters["render_ms"] = Counter(render * 1e3, Counter::kAvgIterations);
    state.counters["state"] = zd2::g_game.getState();
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
