// The UI toolkit's cost per frame: 300 views (coloured panels, images and labels), 50 of them animating,
// composited with GLES 1.1 into an offscreen 480x320 frame. One iteration is one run-loop frame: the
// animation stage, layout and the composite, finished with glFinish so the GL work is counted too.

#include "platform/gl_context.h"
#include "platform/ui/animator.h"
#include "platform/ui/canvas.h"
#include "platform/ui/compositor.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/run_loop.h"
#include "platform/ui/window.h"

#include <GLES/gl.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <memory>

using namespace platform::ui;

namespace {

// Builds the screen once, outside the timed loop, then steps it frame by frame on a simulated
// clock.
void BM_CompositeAnimatedScreen(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::GLContext::Options options;
    options.headless = true;
    auto context = platform::GLContext::create(options);
    if (!context) {
        state.SkipWithError("no GL context");
        return;
    }
    double now = 0;
    // The clock reads the local variable by reference, so animation progress depends on the number
    // of iterations and not on the machine's speed. The lambda is valid only during this call.
    RunLoop::main().setClock([&now] { return now; });

    Canvas tile({32, 32});
    tile.setFillColor(Color(0.9f, 0.6f, 0.2f));
    tile.beginPath();
    tile.addRoundedRect(Rect(2, 2, 28, 28), 6);
    tile.fillPath();
    auto image = tile.makeImage();

    auto window = std::make_shared<Window>();
    std::vector<std::shared_ptr<View>> animated;
    for (int i = 0; i < 300; ++i) {
        // The ranges keep a 40 by 30 panel inside the 480x320 frame: at most 439 + 40 and 289 +
        // 30.
        float x = float((i * 37) % 440), y = float((i * 53) % 290);
        std::shared_ptr<View> v;
        switch (i % 3) {
        case 0:
            v = std::make_shared<View>(Rect(x, y, 40, 30));
            v->setBackgroundColor(Color(float(i % 7) / 7, 0.4f, 0.7f, 0.8f));
            break;
        case 1:
            v = std::make_shared<ImageView>(image);
            v->setCenter({x + 16, y + 16});
            break;
        default: {
            auto label = std::make_shared<Label>(Rect(x, y, 60, 20));
            label->setText("Item " + std::to_string(i));
            label->setFont(Font::boldSystemFont(12));
            label->setBackgroundColor(Color::clear());
            label->setTextColor(Color::white());
            v = label;
        }
        }
        window->addSubview(v);
        // Picks items 0, 6, up to 294, which is exactly 50. Multiples of 6 are also multiples of
        // 3, so the animated views are all coloured panels.
        if (i % 6 == 0 && animated.size() < 50)
            animated.push_back(v);
    }
    for (auto& v : animated) {
        View::beginAnimations("bench");
        View::setAnimationDuration(1);
        // Endless repetition keeps the views moving however many iterations run. At 0.025 s a
        // frame, one direction takes 40 frames and the way there and back 80.
        View::setAnimationRepeatCount(INFINITY);
        View::setAnimationRepeatAutoreverses(true);
        v->setCenter(v->center() + Point{30, 10});
        v->setAlpha(0.3f);
        v->setTransform(AffineTransform::rotation(0.5f));
        View::commitAnimations();
    }
    Compositor compositor;
    for (auto _ : state) {
        // Time moves first, so that the pass, the layout and the composite all work on the new
        // frame.
        now += 0.025;
        RunLoop::main().runPass();
        window->layoutIfNeeded();
        compositor.render(*window, context->width(), context->height());
        glFinish();
    }
    state.counters["quads"] = compositor.quadsDrawn();
    // The animator and the run loop are shared objects that outlive this function, which the
    // benchmark library may call several times, so their state is reset before returning.
    Animator::shared().reset();
    RunLoop::main().reset();
}
BENCHMARK(BM_CompositeAnimatedScreen)->Unit(benchmark::kMillisecond);

} // namespace
