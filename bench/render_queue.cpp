// The render queue's frame cost: queuing 2,000 mixed items (textured, animated and bump-mapped quads,
// lines, outlines, rings, particle batches, explosions) over 8 textures, handing them over and drawing
// them on the offscreen GL ES 1.1 context (Mesa llvmpipe), glFinish included.

#include "services/camera.h"
#include "services/globals.h"
#include "services/particle.h"
#include "services/render_manager.h"
#include "media/image/image.h"
#include "media/opengl/renderer_mgr.h"
#include "media/opengl/texture.h"
#include "media/opengl/texture_mgr.h"
#include "platform/gl_context.h"

#include <GLES/gl.h>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace zd2;

// Fills the image with one colour, then uploads it into a texture obtained from the manager. At
// four bytes a pixel a row is always a multiple of the row alignment of 4, so rows carry no
// padding and pixel i starts at byte i * 4.
opengl::Texture* solidTexture(int size, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    image::Image img;
    image::ImageFormat format;
    format.m_width = size;
    format.m_height = size;
    format.m_row_alignment = 4;
    format.m_bytes_per_pixel = 4;
    img.create(format);
    for (int i = 0; i < size * size; ++i) {
        std::uint8_t* p = &img.m_data[std::size_t(i) * 4];
        p[0] = r;
        p[1] = g;
        p[2] = b;
        // Alpha climbs from 128 to 255 and starts over every 128 pixels: pixel 127 gets 255, pixel
        // 128 gets 128 again. At 64 pixels a row one ramp covers two rows, so the blending has
        // varied input.
        p[3] = std::uint8_t(128 + (i % 128));
    }
    opengl::Texture* t = opengl::TextureMgr::createTexture();
    t->load(img, false, Vector2<int>(0, 0));
    return t;
}

// Holds what the queued items refer to. open() must have succeeded before queueFrame(), which
// indexes eight textures that open() creates.
struct Scene {
    std::unique_ptr<platform::GLContext> context;
    std::vector<opengl::Texture*> textures;
    Particle particles[10];
    std::vector<unsigned short> indices{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

    bool open() {
        // The final 0 keeps a driver already set in the environment. It has to run before the
        // context is created to have an effect on it.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform::GLContext::Options options;
        options.headless = true;
        context = platform::GLContext::create(options);
        if (!context) {
            return false;
        }
        // The managers, the blend state and the textures come after the context, since GL calls
        // need a current one.
        opengl::TextureMgr::init();
        opengl::RendererMgr::init();
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        for (int i = 0; i < 8; ++i) {
            // With i up to 7 the products stay within a byte: the last texture has red 210 and
            // green 45.
            textures.push_back(solidTexture(64, std::uint8_t(i * 30), std::uint8_t(255 - i * 30), 128));
        }
        for (int i = 0; i < 10; ++i) {
            particles[i].position = Vector2<float>(float(20 + i * 40), float(40 + i * 25));
            particles[i].color = Vector4<float>(1, 1, 1, 0.5f);
        }
        return true;
    }

    // 2,000 items spread over the screen and over 40 priorities, as a busy level queues them.
    void queueFrame() {
        const Vector4<float> colour(1, 1, 1, 0.8f);
        const Vector2<float> origin(0, 0), unit(1, 1);
        for (int i = 0; i < 2000; ++i) {
            // 37 shares no factor with 480, nor 53 with 320, so positions scatter and a pair (x,
            // y) comes back only after 960 items. Item 13 lands at (1, 49).
            const float x = float((i * 37) % 480);
            const float y = float((i * 53) % 320);
            const Matrix4<float> model = Matrix4<float>::translation(x, y) *
                                         Matrix4<float>::rotationZ(float(i)) *
                                         Matrix4<float>::scale(24.0f, 24.0f);
            // Runs from -200 to 190 in steps of 10, 50 items to each. As 40 is a multiple of both
            // 20 and 8, items of equal priority also share their kind and their texture; changing
            // one of these moduli changes how well a sorted queue groups.
            const int priority = (i % 40) * 10 - 200;
            const opengl::Texture* texture = textures[std::size_t(i % 8)];
            // Each remainder stands for 100 items, so the default branch makes 800 simple quads
            // and the three line cases 300 lines.
            switch (i % 20) {
            case 0:
                g_render_mgr.queueParticles(priority, indices, particles, 1.0f, 16.0f, texture);
                break;
            case 1:
            case 2:
                g_render_mgr.queueCircle(priority, getViewMatrix(), Vector2<float>(x, y), 20.0f, colour, 4.0f,
                                         24.0f);
                break;
            case 3:
            case 4:
            case 5:
                g_render_mgr.queueLine(priority, Matrix4<float>::identity(), Vector2<float>(x, y),
                                       Vector2<float>(x + 30, y + 10), colour, 2.0f);
                break;
            case 6:
                g_render_mgr.queueLineQuad(priority, model, colour, 1.0f);
                break;
            case 7:
                g_render_mgr.queueExplosion(priority, model, texture, 0.7f);
                break;
            case 8:
            case 9:
                g_render_mgr.queueAnimated(priority, model, texture, origin, unit, 0.0f);
                break;
            case 10:
            case 11:
                // The second texture is the next of the eight, wrapping to the first: item 10 uses
                // 2 and 3, item 71 uses 7 and 0.
                g_render_mgr.queueBumpmapped(priority, model, texture, textures[std::size_t((i + 1) % 8)],
                                             g_v_to_light.normalized(), colour, origin, unit, 0.0f);
                break;
            default:
                g_render_mgr.queueSimple(priority, model, texture, colour, origin, unit, 0.0f);
                break;
            }
        }
    }
};

// One context for the whole program.
Scene* sharedScene() {
    static Scene scene;
    // Initialised on the first call only, so a failed open() is remembered and later calls return
    // null without trying again.
    static const bool ready = scene.open();
    return ready ? &scene : nullptr;
}

void BM_QueueAndDraw2000MixedItems(benchmark::State& state) {
    Scene* scene = sharedScene();
    if (scene == nullptr) {
        state.SkipWithError("no offscreen GL ES 1.1 context");
        return;
    }
    for (auto _ : state) {
        scene->queueFrame();
        g_render_mgr.sync();
        g_render_mgr.render();
        // Waits until GL has completed the frame; otherwise an iteration could end with drawing
        // still pending.
        glFinish();
    }
    // The 2000 must match the loop count in queueFrame(), or the reported rate is wrong.
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_QueueAndDraw2000MixedItems)->Unit(benchmark::kMillisecond);

// The queue's own share of a frame: queuing, handing over and sorting, with drawing left out by
// queuing only items that draw nothing (rings of no segments).
void BM_QueueAndSort2000Items(benchmark::State& state) {
    const Vector4<float> colour(1, 1, 1, 1);
    // The scene itself is not used here, but the call makes the context and initialises the
    // managers before anything is rendered.
    if (sharedScene() == nullptr) {
        state.SkipWithError("no offscreen GL ES 1.1 context");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < 2000; ++i) {
            // 7919 shares no factor with 400, so each priority from -200 to 199 occurs five times,
            // in scrambled order: -200, 119, 38 and so on. That gives the sort unordered input
            // with ties.
            g_render_mgr.queueCircle((i * 7919) % 400 - 200, getViewMatrix(), Vector2<float>(0, 0), 1.0f,
                                     colour, 1.0f, 0.0f);
        }
        g_render_mgr.sync();
        g_render_mgr.render();
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_QueueAndSort2000Items)->Unit(benchmark::kMicrosecond);

} // namespace
