#include "core/file_mgr.h"
#include "media/image/image.h"
#include "media/opengl/pixel_scale.h"
#include "media/opengl/renderer_mgr.h"
#include "media/opengl/texture.h"
#include "media/opengl/texture_mgr.h"
#include "media/opengl/texture_object.h"
#include "platform/gl_check.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/particle.h"
#include "services/particle_manager.h"
#include "services/render_circle.h"
#include "services/render_infos.h"
#include "services/render_manager.h"
#include "support/services/services_gl_test.h"

#include <GLES/gl.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zd2;
using Info = RenderManager::RenderInfo;

const Vector4<float> kWhite(1, 1, 1, 1);
const Vector2<float> kOrigin(0, 0);
const Vector2<float> kUnit(1, 1);

std::string kindOf(const Info& item) {
    if (dynamic_cast<const SimpleRenderInfo*>(&item)) {
        return "simple";
    }
    if (dynamic_cast<const AnimatedRenderInfo*>(&item)) {
        return "animated";
    }
    if (dynamic_cast<const BumpmappedRenderInfo*>(&item)) {
        return "bump";
    }
    if (dynamic_cast<const ParticleRenderInfo*>(&item)) {
        return "particles";
    }
    if (dynamic_cast<const CircleRenderInfo*>(&item)) {
        return "circle";
    }
    if (dynamic_cast<const LineRenderInfo*>(&item)) {
        return "line";
    }
    if (dynamic_cast<const LineQuadRenderInfo*>(&item)) {
        return "linequad";
    }
    if (dynamic_cast<const ExplosionRenderInfo*>(&item)) {
        return "explosion";
    }
    if (dynamic_cast<const GridRenderInfo*>(&item)) {
        return "grid";
    }
    return "?";
}

// What one frame drew, item by item, with the blending GL really had while the item was drawn.
struct Drawn {
    std::string kind;
    int priority;
    bool blended;
    const Info* item;
};

class RenderQueueTest : public test::ServicesGLTest {
protected:
    void SetUp() override {
        test::ServicesGLTest::SetUp();
        g_render_mgr.setDrawObserver([this](const Info& item) {
            drawn.push_back(Drawn{kindOf(item), item.priority, glIsEnabled(GL_BLEND) == GL_TRUE, &item});
        });
    }

    void TearDown() override {
        opengl::setPixelsPerPoint(1);
        test::ServicesGLTest::TearDown();
    }

    /// sync and render one frame; returns what it drew.
    std::vector<Drawn> frame() {
        drawn.clear();
        g_render_mgr.sync();
        g_render_mgr.render();
        return drawn;
    }

    /// A square of side `size` pixels centred on a game point.
    static Matrix4<float> square(float x, float y, float size) {
        return Matrix4<float>::translation(x, y) * Matrix4<float>::scale(size, size);
    }

    void simple(int priority, const opengl::Texture* texture = nullptr) {
        g_render_mgr.queueSimple(priority, square(10, 10, 4), texture, kWhite, kOrigin, kUnit, 0.0f);
    }

    std::vector<Drawn> drawn;
};

TEST_F(RenderQueueTest, DrawsInPriorityOrderWithTheBackgroundUnblended) {
    const Matrix4<float> m = square(50, 50, 10);
    g_render_mgr.queueLine(300, m, {0, 0}, {1, 1}, kWhite, 1);
    g_render_mgr.queueSimple(-10000, m, nullptr, kWhite, kOrigin, kUnit, 0);
    g_render_mgr.queueCircle(-9999, getViewMatrix(), {20, 20}, 10, kWhite, 2, 12);
    g_render_mgr.queueLineQuad(10000, m, kWhite, 1);
    g_render_mgr.queueSimple(-10001, m, nullptr, kWhite, kOrigin, kUnit, 0);
    g_render_mgr.queueExplosion(0, m, nullptr, 0.5f);
    EXPECT_EQ(g_render_mgr.queuedCount(), 6u);

    const std::vector<Drawn> d = frame();
    ASSERT_EQ(d.size(), 6u);
    const int priorities[] = {-10001, -10000, -9999, 0, 300, 10000};
    const bool blended[] = {false, false, true, true, true, true};
    const char* kinds[] = {"simple", "simple", "circle", "explosion", "line", "linequad"};
    for (std::size_t i = 0; i < d.size(); ++i) {
        EXPECT_EQ(d[i].priority, priorities[i]) << i;
        EXPECT_EQ(d[i].blended, blended[i]) << i;
        EXPECT_EQ(d[i].kind, kinds[i]) << i;
    }
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "blending stays on for whatever draws after the queue";
    EXPECT_EQ(g_render_mgr.drawnItems().size(), 6u);
}

TEST_F(RenderQueueTest, EqualPrioritiesGroupByTextureAndKeepQueueOrder) {
    // The texture made later has the higher id and draws first, wherever the two lie in memory.
    opengl::Texture* low = solidTexture(2, 2, 255, 0, 0);
    opengl::Texture* high = solidTexture(2, 2, 0, 255, 0);
    ASSERT_LT(low->m_object->m_id, high->m_object->m_id);

    // Queued interleaved, tagged by their colour's red channel so the order can be read back.
    const opengl::Texture* order[] = {nullptr, low, high, low, nullptr, high, high};
    for (std::size_t i = 0; i < std::size(order); ++i) {
        g_render_mgr.queueSimple(7, square(10, 10, 4), order[i], Vector4<float>(float(i), 0, 0, 1), kOrigin,
                                 kUnit, 0);
    }
    const std::vector<Drawn> d = frame();
    ASSERT_EQ(d.size(), std::size(order));
    std::vector<int> tags;
    for (const Drawn& x : d) {
        tags.push_back(int(static_cast<const SimpleRenderInfo*>(x.item)->color.x));
    }
    const std::vector<int> expected = {2, 5, 6, 1, 3, 0, 4}; // higher texture id, lower, none
    EXPECT_EQ(tags, expected);
}

// Within a priority each item sorts by the key its queuing call gives it: textured items of every kind
// by their texture, the higher id first; untextured ones, rings and lines among them, all alike, so
// that they keep the order they were queued in.
TEST_F(RenderQueueTest, ItemsOfOnePriorityGroupByTheKeyOfTheirQueuingCall) {
    opengl::Texture* low = solidTexture(2, 2, 255, 0, 0);
    opengl::Texture* high = solidTexture(2, 2, 0, 255, 0);
    const Matrix4<float> m = square(10, 10, 4);
    Particle particles[1];
    const std::vector<unsigned short> one = {0};
    using Queue = std::function<void(const opengl::Texture*)>;
    const Queue simple = [&](const opengl::Texture* t) {
        g_render_mgr.queueSimple(5, m, t, kWhite, kOrigin, kUnit, 0);
    };
    const Queue animated = [&](const opengl::Texture* t) {
        g_render_mgr.queueAnimated(5, m, t, kOrigin, kUnit, 0);
    };
    const Queue bump = [&](const opengl::Texture* t) {
        g_render_mgr.queueBumpmapped(5, m, t, low, Vector3<float>(0, 0, 1), kWhite, kOrigin, kUnit, 0);
    };
    const Queue sprites = [&](const opengl::Texture* t) {
        g_render_mgr.queueParticles(5, one, particles, 1, 4, t);
    };
    const Queue explosion = [&](const opengl::Texture* t) { g_render_mgr.queueExplosion(5, m, t, 1); };
    const Queue line = [&](const opengl::Texture*) {
        g_render_mgr.queueLine(5, m, {0, 0}, {1, 1}, kWhite, 1);
    };
    const Queue ring = [&](const opengl::Texture*) {
        g_render_mgr.queueCircle(5, getViewMatrix(), {10, 10}, 4, kWhite, 1, 8);
    };
    struct Case {
        Queue first;  ///< queued with the lower texture
        Queue second; ///< then with the higher
        std::vector<std::string> drawn;
    };
    const Case cases[] = {
        {simple, simple, {"simple high", "simple low"}},
        {animated, animated, {"animated high", "animated low"}},
        {bump, bump, {"bump high", "bump low"}},
        {sprites, sprites, {"particles high", "particles low"}},
        {explosion, explosion, {"explosion high", "explosion low"}},
        {line, ring, {"line", "circle"}}, // a bomb's ring over the lines queued before it
    };
    for (const Case& c : cases) {
        c.first(low);
        c.second(high);
        std::vector<std::string> drawn;
        for (const Drawn& d : frame()) {
            const std::uint64_t key = d.item->getSortTexture();
            drawn.push_back(d.kind + (key == high->m_object->m_id  ? " high"
                                      : key == low->m_object->m_id ? " low"
                                                                   : ""));
        }
        EXPECT_EQ(drawn, c.drawn) << c.drawn[0];
    }
}

TEST_F(RenderQueueTest, QueuedItemsKeepCopiesOfTheirData) {
    Matrix4<float> model = square(100, 100, 20);
    Vector4<float> color(0.25f, 0.5f, 0.75f, 1);
    Vector2<float> from(1, 2), to(3, 4);
    Particle particles[3];
    particles[0].position = {10, 20};
    particles[2].position = {30, 40};
    particles[2].color = {0.5f, 0.5f, 0.5f, 0.5f};
    const std::vector<unsigned short> indices = {2, 0};

    g_render_mgr.queueSimple(1, model, nullptr, color, kOrigin, kUnit, 0.5f);
    g_render_mgr.queueLine(2, model, from, to, color, 3);
    g_render_mgr.queueParticles(3, indices, particles, 1.0f, 8.0f, nullptr);
    const Matrix4<float> queued_model = model;
    model = Matrix4<float>::identity();
    color = Vector4<float>(9, 9, 9, 9);
    from = to = Vector2<float>(-1, -1);
    particles[0].position = particles[2].position = {-5, -5};
    particles[2].color = {0, 0, 0, 0};

    const std::vector<Drawn> d = frame();
    ASSERT_EQ(d.size(), 3u);
    const auto* s = static_cast<const SimpleRenderInfo*>(d[0].item);
    EXPECT_EQ(s->model, queued_model);
    EXPECT_EQ(s->color, Vector4<float>(0.25f, 0.5f, 0.75f, 1));
    EXPECT_FLOAT_EQ(s->tex_angle, 0.5f);
    const auto* l = static_cast<const LineRenderInfo*>(d[1].item);
    EXPECT_EQ(l->from, Vector2<float>(1, 2));
    EXPECT_EQ(l->to, Vector2<float>(3, 4));
    EXPECT_FLOAT_EQ(l->width, 3);
    const auto* p = static_cast<const ParticleRenderInfo*>(d[2].item);
    ASSERT_EQ(p->positions.size(), 2u);
    EXPECT_EQ(p->positions[0], Vector2<float>(30, 40));
    EXPECT_EQ(p->positions[1], Vector2<float>(10, 20));
    EXPECT_EQ(p->colors[0], Vector4<float>(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(p->colors[1], Vector4<float>(1, 1, 1, 1));
}

TEST_F(RenderQueueTest, DrawnItemsAreReusedNoEarlierThanTwoFramesLater) {
    simple(1);
    const std::vector<Drawn> n = frame(); // frame N draws item x
    ASSERT_EQ(n.size(), 1u);
    const Info* x = n[0].item;

    simple(1); // frame N+1 prepares: x has been drawn but is not back in its pool yet
    const std::vector<Drawn> n1 = frame();
    ASSERT_EQ(n1.size(), 1u);
    EXPECT_NE(n1[0].item, x);

    simple(1); // frame N+2: the sync that ended N+1's preparation returned x
    const std::vector<Drawn> n2 = frame();
    ASSERT_EQ(n2.size(), 1u);
    EXPECT_EQ(n2[0].item, x);

    // Reused particle items start with empty arrays.
    Particle one[1];
    const std::vector<unsigned short> first = {0, 0, 0};
    const std::vector<unsigned short> second = {0};
    g_render_mgr.queueParticles(1, first, one, 1, 4, nullptr);
    frame();
    frame();
    g_render_mgr.queueParticles(1, second, one, 1, 4, nullptr);
    const std::vector<Drawn> p = frame();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(static_cast<const ParticleRenderInfo*>(p[0].item)->positions.size(), 1u);
}

TEST_F(RenderQueueTest, ClearDropsEveryQueuedItemUndrawnAndBackToItsPool) {
    simple(1);
    const std::vector<Drawn> n = frame(); // x drawn
    ASSERT_EQ(n.size(), 1u);
    const Info* x = n[0].item;
    simple(2);
    g_render_mgr.sync(); // handed over for drawing, not drawn yet
    simple(3);           // still being filled

    g_render_mgr.clear();
    EXPECT_EQ(g_render_mgr.queuedCount(), 0u);
    EXPECT_TRUE(frame().empty()) << "nothing queued before the clear is drawn after it";

    // Every item the clear returned is free again for the next items queued.
    simple(4);
    simple(5);
    simple(6);
    const std::vector<Drawn> after = frame();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].priority, 4);
    bool reused = false;
    for (const Drawn& d : after) {
        reused = reused || d.item == x;
    }
    EXPECT_TRUE(reused) << "the item drawn before the clear went back to its pool";
}

TEST_F(RenderQueueTest, ClearsToBlackOnlyWhenAFrameHasNoBackground) {
    struct Case {
        bool queue_item;
        int priority;
        bool cleared;
    };
    const Case cases[] = {{false, 0, false}, {true, -10000, false}, {true, -9999, true}};
    for (const Case& c : cases) {
        clear(1, 0, 0);
        if (c.queue_item) {
            simple(c.priority); // a small quad far from the probed corner
        }
        const std::vector<Drawn> d = frame();
        EXPECT_EQ(d.size(), c.queue_item ? 1u : 0u);
        const std::array<int, 4> corner = pixelAt(470, 310);
        EXPECT_EQ(corner[0], c.cleared ? 0 : 255) << "priority " << c.priority;
    }
}

TEST_F(RenderQueueTest, GridShowsFromTheFrameAfterItIsSwitchedOn) {
    g_render_mgr.queueSimple(-10000, square(240, 160, 480), nullptr, Vector4<float>(0, 0, 1, 1), kOrigin,
                             kUnit, 0);
    evt::doPublish("showGrid", const_cast<char*>("1"));
    std::vector<Drawn> d = frame(); // the sync queues the grid for the next frame
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].kind, "simple");

    g_render_mgr.queueSimple(-10000, square(240, 160, 480), nullptr, Vector4<float>(0, 0, 1, 1), kOrigin,
                             kUnit, 0);
    d = frame();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1].kind, "grid");
    EXPECT_EQ(d[1].priority, -9998);
    EXPECT_TRUE(d[1].blended);
    // A middle line at x = 480 lies off screen at the start-up camera; x = 16 is an ordinary line.
    const bool line_at_16 = test::pixelNear(pixelAt(16, 100), {64, 64, 64, 255}, 2) ||
                            test::pixelNear(pixelAt(15, 100), {64, 64, 64, 255}, 2);
    EXPECT_TRUE(line_at_16);
    EXPECT_TRUE(test::pixelNear(pixelAt(8, 100), {0, 0, 255, 255}, 2));
    savePNG("render_queue_grid");

    d = frame();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].kind, "grid");

    evt::doPublish("showGrid", const_cast<char*>("0"));
    d = frame(); // queued by the last sync while the switch was still on
    EXPECT_EQ(d.size(), 1u);
    EXPECT_TRUE(frame().empty());
}

// Neighbours in the drawing order with one texture and renderer are drawn with one call; a change of
// priority in between, of texture, or the background line starts a new call. Each quad keeps its own
// colour and place.
TEST_F(RenderQueueTest, NeighboursOfOneTextureAndRendererShareADrawCall) {
    opengl::Texture* red = solidTexture(2, 2, 255, 0, 0);
    opengl::Texture* green = solidTexture(2, 2, 0, 255, 0);
    const Vector4<float> half(0.5f, 0.5f, 0.5f, 1.0f);
    g_render_mgr.queueSimple(-10000, square(240, 160, 480), nullptr, Vector4<float>(0, 0, 1, 1), kOrigin,
                             kUnit, 0);
    g_render_mgr.queueSimple(5, square(20, 20, 10), red, kWhite, kOrigin, kUnit, 0);
    g_render_mgr.queueSimple(5, square(40, 20, 10), red, half, kOrigin, kUnit, 0);
    // A texture of one frame on the animated path joins the simple run.
    g_render_mgr.queueAnimated(5, square(60, 20, 10), red, kOrigin, kUnit, 0);
    g_render_mgr.queueSimple(5, square(80, 20, 10), red, kWhite, kOrigin, kUnit, 0.5f);
    g_render_mgr.queueSimple(6, square(100, 20, 10), green, kWhite, kOrigin, kUnit, 0);
    g_render_mgr.queueSimple(7, square(120, 20, 10), red, kWhite, kOrigin, kUnit, 0);
    g_render_mgr.queueSimple(7, square(140, 20, 10), red, kWhite, kOrigin, kUnit, 0);

    const std::vector<Drawn> d = frame();
    ASSERT_EQ(d.size(), 8u);
    EXPECT_EQ(g_render_mgr.drawCalls(), 4u) << "background, the run at 5, green at 6, the run at 7";
    const char* kinds[] = {"simple", "simple", "simple", "animated", "simple", "simple", "simple", "simple"};
    for (std::size_t i = 0; i < d.size(); ++i) {
        EXPECT_EQ(d[i].kind, kinds[i]) << i;
    }
    EXPECT_TRUE(test::pixelNear(pixelAt(20, 20), {255, 0, 0, 255}, 1));
    EXPECT_TRUE(test::pixelNear(pixelAt(40, 20), {128, 0, 0, 255}, 1)) << "its own colour";
    EXPECT_TRUE(test::pixelNear(pixelAt(60, 20), {255, 0, 0, 255}, 1));
    EXPECT_TRUE(test::pixelNear(pixelAt(80, 20), {255, 0, 0, 255}, 1));
    EXPECT_TRUE(test::pixelNear(pixelAt(100, 20), {0, 255, 0, 255}, 1));
    EXPECT_TRUE(test::pixelNear(pixelAt(140, 20), {255, 0, 0, 255}, 1));
    EXPECT_TRUE(test::pixelNear(pixelAt(20, 40), {0, 0, 255, 255}, 1)) << "nothing drawn between the quads";
    EXPECT_TRUE(test::pixelNear(pixelAt(30, 20), {0, 0, 255, 255}, 1));

    // The same texture on both sides of the background line: two calls, the first unblended.
    g_render_mgr.queueSimple(-10000, square(240, 160, 480), red, kWhite, kOrigin, kUnit, 0);
    g_render_mgr.queueSimple(-9999, square(20, 20, 10), red, Vector4<float>(1, 1, 1, 0.5f), kOrigin, kUnit,
                             0);
    const std::vector<Drawn> e = frame();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_FALSE(e[0].blended);
    EXPECT_TRUE(e[1].blended);
    EXPECT_EQ(g_render_mgr.drawCalls(), 2u);
}

// A model matrix GL would divide by w cannot be placed on the CPU: that quad is drawn on its own, as
// before, between its neighbours.
TEST_F(RenderQueueTest, AQuadWithAProjectiveModelIsDrawnOnItsOwn) {
    opengl::Texture* red = solidTexture(2, 2, 255, 0, 0);
    Matrix4<float> projective = square(60, 20, 10);
    projective(3, 3) = 2.0f; // GL divides by 2: a square of 5 at (30, 10)
    g_render_mgr.queueSimple(5, square(20, 20, 10), red, kWhite, kOrigin, kUnit, 0);
    g_render_mgr.queueSimple(5, projective, red, kWhite, kOrigin, kUnit, 0);
    g_render_mgr.queueSimple(5, square(100, 20, 10), red, kWhite, kOrigin, kUnit, 0);
    EXPECT_EQ(frame().size(), 3u);
    EXPECT_EQ(g_render_mgr.drawCalls(), 3u);
    EXPECT_TRUE(test::pixelNear(pixelAt(30, 10), {255, 0, 0, 255}, 1));
    EXPECT_TRUE(test::pixelNear(pixelAt(100, 20), {255, 0, 0, 255}, 1));
}

} // namespace

// The pixels an item's drawing covers, clipped to the 480 x 320 screen (one game pixel a window pixel at
// the start-up camera): a huge picture counts one screen, one off the screen nothing.
TEST_F(RenderQueueTest, EachItemCountsThePixelsItCoversOnTheScreen) {
    const float nan = std::nanf("");
    Particle particles[3];
    particles[0].position = {100, 100};
    particles[1].position = {200, 100};
    particles[2].position = {900, 100};
    struct Case {
        const char* name;
        std::function<void()> queue;
        double pixels;
    };
    const double screen = 480.0 * 320.0;
    const Case cases[] = {
        {"a quad on the screen",
         [] { g_render_mgr.queueSimple(0, square(100, 100, 40), nullptr, kWhite, kOrigin, kUnit, 0); }, 1600},
        {"a quad turned by 45 degrees",
         [] {
             g_render_mgr.queueAnimated(0,
                                        Matrix4<float>::translation(240, 160) *
                                            Matrix4<float>::rotationZ(0.785398f) *
                                            Matrix4<float>::scale(100, 50),
                                        nullptr, kOrigin, kUnit, 0);
         },
         5000},
        {"a quad half past the left edge",
         [] { g_render_mgr.queueSimple(0, square(0, 100, 40), nullptr, kWhite, kOrigin, kUnit, 0); }, 800},
        {"a quad far larger than the screen",
         [] { g_render_mgr.queueSimple(0, square(240, 160, 6000), nullptr, kWhite, kOrigin, kUnit, 0); },
         screen},
        {"a quad off the screen",
         [] { g_render_mgr.queueSimple(0, square(2000, 160, 100), nullptr, kWhite, kOrigin, kUnit, 0); }, 0},
        {"a quad past every number",
         [nan] { g_render_mgr.queueSimple(0, square(nan, 160, 100), nullptr, kWhite, kOrigin, kUnit, 0); },
         screen},
        {"an explosion layer larger than the screen",
         [] { g_render_mgr.queueExplosion(0, square(240, 160, 3000), nullptr, 0.5f); }, screen},
        {"a line across the screen and beyond",
         [] {
             g_render_mgr.queueLine(0, Matrix4<float>::identity(), {-1000, 100}, {2000, 100}, kWhite, 3);
         },
         480 * 3},
        {"the outline of a quad", [] { g_render_mgr.queueLineQuad(0, square(100, 100, 40), kWhite, 2); },
         4 * 40 * 2},
        {"particles, one off the screen",
         [&particles] {
             g_render_mgr.queueParticles(0, {0, 1, 2}, particles, 1.0f, 10.0f, nullptr);
         },
         200},
        {"a ring",
         [] {
             g_render_mgr.queueCircle(0, getViewMatrix(), {240, 160}, 50, kWhite, 10, 64);
         },
         3.14159265 * (50 * 50 - 40 * 40)},
        {"a ring around the screen's middle far larger than it",
         [] {
             g_render_mgr.queueCircle(0, getViewMatrix(), {240, 160}, 1e5f, kWhite, 5e4f, 64);
         },
         screen},
    };
    for (const Case& c : cases) {
        c.queue();
        frame();
        EXPECT_NEAR(g_render_mgr.frameScreens() * screen, c.pixels, 0.5) << c.name;
    }
    frame();
    EXPECT_EQ(g_render_mgr.frameScreens(), 0.0) << "an empty frame";
}

// Items no level should draw but a level's numbers can produce: sizes and places that are not numbers
// or are infinite, corners behind the eye, rings folded over their centre. Each counts no less than GL
// could fill of the 480 x 320 screen, and a frame of all of them sums to a number: one NaN would make the
// frame's sum NaN and switch the bound off for everything else in it.
TEST_F(RenderQueueTest, ExtremeItemsCountWhatGLCouldFillAndNeverMakeTheFrameNaN) {
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    const double screen = 480.0 * 320.0;
    // GL clips a line with an end it cannot place to the screen: at most the screen's diagonal long.
    const double diagonal = std::hypot(480.0, 320.0);
    const Matrix4<float> identity = Matrix4<float>::identity();
    Matrix4<float> past_the_eye = identity; // w falls below 0 past x = 100
    past_the_eye(3, 0) = -0.01f;
    Matrix4<float> behind = square(240, 160, 40);
    behind(3, 3) = -1.0f;
    Matrix4<float> half_behind = square(240, 160, 40);
    half_behind(3, 0) = 4.0f; // w from -1 to 3 across the quad
    Matrix4<float> ring_behind = getViewMatrix();
    ring_behind(3, 3) = -1.0f;
    Particle on_screen[1];
    on_screen[0].position = {100, 100};
    Particle lost[2];
    lost[0].position = {nan, 100};
    lost[1].position = {inf, 100};
    // A ring whose inner radius (-10) passes the centre: its triangles overlap and GL fills every one.
    std::vector<Vector2<float>> folded;
    buildRingVertices(folded, 50, 60, 64);
    double folded_pixels = 0;
    for (std::size_t i = 0; i + 2 < folded.size(); i += 3) {
        const Vector2<float> u = folded[i + 1] - folded[i];
        const Vector2<float> v = folded[i + 2] - folded[i];
        folded_pixels += std::abs(double(u.x) * v.y - double(u.y) * v.x) / 2;
    }
    const double pi = 3.14159265358979;

    struct Case {
        const char* name;
        std::function<void()> queue;
        double pixels;
    };
    const Case cases[] = {
        // Quads of every kind.
        {"an infinitely large quad",
         [&] { g_render_mgr.queueSimple(0, square(240, 160, inf), nullptr, kWhite, kOrigin, kUnit, 0); },
         screen},
        {"a quad behind the eye",
         [&] { g_render_mgr.queueSimple(0, behind, nullptr, kWhite, kOrigin, kUnit, 0); }, screen},
        {"a quad partly behind the eye",
         [&] { g_render_mgr.queueAnimated(0, half_behind, nullptr, kOrigin, kUnit, 0); }, screen},
        {"a mirrored quad",
         [&] {
             g_render_mgr.queueBumpmapped(
                 0, Matrix4<float>::translation(100, 100) * Matrix4<float>::scale(-40, 40), nullptr, nullptr,
                 Vector3<float>(0, 0, 1), kWhite, kOrigin, kUnit, 0);
         },
         1600},
        {"a quad folded flat",
         [&] {
             g_render_mgr.queueExplosion(
                 0, Matrix4<float>::translation(100, 100) * Matrix4<float>::scale(0, 40), nullptr, 1);
         },
         0},
        {"an explosion at a place not a number",
         [&] { g_render_mgr.queueExplosion(0, square(240, nan, 10), nullptr, 1); }, screen},
        // Lines.
        {"a line from a place not a number",
         [&] {
             g_render_mgr.queueLine(0, identity, {nan, 100}, {200, 100}, kWhite, 1);
         },
         diagonal},
        {"a line from an infinite place, wider than the screen is high",
         [&] {
             g_render_mgr.queueLine(0, identity, {-inf, 100}, {200, 100}, kWhite, 400);
         },
         screen},
        {"a line through the eye",
         [&] {
             g_render_mgr.queueLine(0, past_the_eye, {0, 100}, {200, 100}, kWhite, 3);
         },
         3 * diagonal},
        {"a line across the screen not a number wide",
         [&] {
             g_render_mgr.queueLine(0, identity, {-1000, 100}, {2000, 100}, kWhite, nan);
         },
         480},
        {"a line across the screen infinitely wide",
         [&] {
             g_render_mgr.queueLine(0, identity, {-1000, 100}, {2000, 100}, kWhite, inf);
         },
         screen},
        {"an infinitely wide line of no length",
         [&] {
             g_render_mgr.queueLine(0, identity, {100, 100}, {100, 100}, kWhite, inf);
         },
         0},
        // Outlines.
        {"an outline not a number wide",
         [&] { g_render_mgr.queueLineQuad(0, square(100, 100, 40), kWhite, nan); }, 4 * 40},
        {"an outline at a place not a number",
         [&] { g_render_mgr.queueLineQuad(0, square(nan, 100, 40), kWhite, 2); }, 4 * 2 * diagonal},
        {"an outline behind the eye", [&] { g_render_mgr.queueLineQuad(0, behind, kWhite, 1); },
         4 * diagonal},
        {"an outline infinitely wide",
         [&] { g_render_mgr.queueLineQuad(0, square(100, 100, 40), kWhite, inf); }, screen},
        // Sprites: each at most its own square, clipped to the screen when GL can place it.
        {"sprites at places not numbers",
         [&] {
             g_render_mgr.queueParticles(0, {0, 1}, lost, 1, 10, nullptr);
         },
         2 * 10 * 10},
        {"huge sprites at places not numbers",
         [&] {
             g_render_mgr.queueParticles(0, {0, 1}, lost, 1, 1000, nullptr);
         },
         2 * screen},
        {"a sprite not a number wide",
         [&] { g_render_mgr.queueParticles(0, {0}, on_screen, 1, nan, nullptr); }, screen},
        {"a sprite infinitely wide", [&] { g_render_mgr.queueParticles(0, {0}, on_screen, 1, inf, nullptr); },
         screen},
        {"a sprite under no attenuation",
         [&] { g_render_mgr.queueParticles(0, {0}, on_screen, 0, 10, nullptr); }, screen},
        {"a sprite under an attenuation not a number",
         [&] { g_render_mgr.queueParticles(0, {0}, on_screen, nan, 10, nullptr); }, screen},
        // Rings.
        {"a ring of a radius not a number",
         [&] {
             g_render_mgr.queueCircle(0, getViewMatrix(), {240, 160}, nan, kWhite, 10, 64);
         },
         screen},
        {"a ring infinitely thick",
         [&] {
             g_render_mgr.queueCircle(0, getViewMatrix(), {240, 160}, 50, kWhite, inf, 64);
         },
         screen},
        {"a ring around a place not a number",
         [&] {
             g_render_mgr.queueCircle(0, getViewMatrix(), {nan, 160}, 50, kWhite, 10, 64);
         },
         screen},
        {"a ring behind the eye",
         [&] {
             g_render_mgr.queueCircle(0, ring_behind, {240, 160}, 50, kWhite, 10, 64);
         },
         screen},
        {"a ring of a segment count not a number",
         [&] {
             g_render_mgr.queueCircle(0, getViewMatrix(), {240, 160}, 50, kWhite, 10, nan);
         },
         0},
        {"a ring turned inside out",
         [&] {
             g_render_mgr.queueCircle(0, getViewMatrix(), {240, 160}, 40, kWhite, -10, 64);
         },
         pi * (50 * 50 - 40 * 40)},
        {"a ring folded over its centre",
         [&] {
             g_render_mgr.queueCircle(0, getViewMatrix(), {240, 160}, 50, kWhite, 60, 64);
         },
         folded_pixels},
        // Its 128 triangles all run through the middle of the screen, each filling about half of it: each
        // counts the screen.
        {"a huge ring folded over its centre",
         [&] {
             g_render_mgr.queueCircle(0, getViewMatrix(), {240, 160}, 1e5f, kWhite, 2e5f, 64);
         },
         128 * screen},
    };
    double total = 0;
    for (const Case& c : cases) {
        c.queue();
        frame();
        EXPECT_NEAR(g_render_mgr.frameScreens() * screen, c.pixels, 0.5) << c.name;
        total += c.pixels;
    }
    for (const Case& c : cases) {
        c.queue();
    }
    frame();
    ASSERT_TRUE(std::isfinite(g_render_mgr.frameScreens())) << "a frame of all of them";
    EXPECT_NEAR(g_render_mgr.frameScreens() * screen, total, 0.5) << "a frame of all of them";
}

// The screen is measured in window pixels: at two pixels a point a 480 x 320 point screen has four times
// the pixels, and widths and sprite sizes given in points are doubled. Sprites shrink by the square
// root of their attenuation, the camera's scale for cannon puffs: zoomed in they grow.
TEST_F(RenderQueueTest, AtTwoPixelsAPointItemsCountWindowPixels) {
    opengl::setPixelsPerPoint(2);
    Particle particles[2];
    particles[0].position = {100, 100};
    particles[1].position = {200, 100};
    const double pi = 3.14159265358979;
    struct Case {
        const char* name;
        std::function<void()> queue;
        double pixels;
    };
    const Case cases[] = {
        {"a quad",
         [] { g_render_mgr.queueSimple(0, square(100, 100, 40), nullptr, kWhite, kOrigin, kUnit, 0); },
         80 * 80},
        {"a line across the screen",
         [] {
             g_render_mgr.queueLine(0, Matrix4<float>::identity(), {-1000, 100}, {2000, 100}, kWhite, 3);
         },
         960 * 6},
        {"the outline of a quad", [] { g_render_mgr.queueLineQuad(0, square(100, 100, 40), kWhite, 2); },
         4 * 80 * 4},
        {"sprites",
         [&] {
             g_render_mgr.queueParticles(0, {0, 1}, particles, 1, 10, nullptr);
         },
         2 * 20 * 20},
        {"cannon puffs zoomed in",
         [&] {
             g_render_mgr.queueParticles(0, {0, 1}, particles, 0.25f, 10, nullptr);
         },
         2 * 40 * 40},
        {"cannon puffs zoomed out",
         [&] {
             g_render_mgr.queueParticles(0, {0, 1}, particles, 4, 10, nullptr);
         },
         2 * 10 * 10},
        {"a ring",
         [] {
             g_render_mgr.queueCircle(0, getViewMatrix(), {240, 160}, 50, kWhite, 10, 64);
         },
         pi * (100 * 100 - 80 * 80)},
    };
    const double screen = 960.0 * 640.0;
    for (const Case& c : cases) {
        c.queue();
        frame();
        EXPECT_NEAR(g_render_mgr.frameScreens() * screen, c.pixels, 0.5) << c.name;
    }
}

// A frame that asks for more screens than the bound is drawn in its order only as far as the bound;
// the items past it go back to their pools undrawn. A frame just under it draws everything.
TEST_F(RenderQueueTest, AFramePastTheBoundOfScreensIsDrawnOnlyUpToIt) {
    struct Case {
        std::vector<float> layers; ///< screens' worth of each quarter-white layer, drawn in this order
        std::size_t drawn;
    };
    const Case cases[] = {
        {{1, 1, 0.9f}, 3},          // 2.9 screens: all of it
        {{1, 1, 1, 1}, 3},          // 4: the fourth would go past
        {{1, 0.5f, 1, 1, 0.1f}, 3}, // drawing stops at the first item past the bound
    };
    g_render_mgr.setScreensBound(3);
    for (const Case& c : cases) {
        clear(0, 0, 0);
        for (std::size_t i = 0; i < c.layers.size(); ++i) {
            // Full width, a fraction of the height, all of them over the probed middle.
            const Matrix4<float> model =
                Matrix4<float>::translation(240, 160) * Matrix4<float>::scale(480, 320 * c.layers[i]);
            g_render_mgr.queueSimple(int(i) + 1, model, nullptr, Vector4<float>(1, 1, 1, 0.25f), kOrigin,
                                     kUnit, 0);
        }
        g_render_mgr.sync();
        double asked = 0;
        for (float layer : c.layers) {
            asked += layer;
        }
        EXPECT_NEAR(g_render_mgr.frameScreens(), asked, 1e-3);
        EXPECT_EQ(g_render_mgr.pastScreensBound(), asked > 3);
        const std::size_t free_before = InfoReserve<SimpleRenderInfo>::reserve.size();
        drawn.clear();
        g_render_mgr.render();
        ASSERT_EQ(drawn.size(), c.drawn) << asked << " screens";
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].priority, int(i) + 1) << "in the drawing order";
        }
        EXPECT_EQ(InfoReserve<SimpleRenderInfo>::reserve.size(), free_before + c.layers.size() - c.drawn)
            << "what was not drawn is free again";
        // Each layer covers the middle: a quarter of what is left to white.
        const int expected = int(std::lround(255.0 * (1.0 - std::pow(0.75, double(c.drawn)))));
        EXPECT_NEAR(pixelAt(240, 160)[0], expected, 2) << asked << " screens";
    }
}

// The cut of a frame past the bound adds up the items in the order they are drawn, which sorting makes
// out of the order they were queued in.
TEST_F(RenderQueueTest, APastTheBoundCutAddsItemsUpInDrawingOrder) {
    opengl::Texture* low = solidTexture(2, 2, 255, 0, 0);
    opengl::Texture* high = solidTexture(2, 2, 0, 255, 0);
    struct Layer {
        int priority;
        const opengl::Texture* texture;
        float screens; ///< at most one: the screen clips each
    };
    struct Case {
        const char* name;
        std::vector<Layer> queued;
        std::vector<int> drawn; ///< places in the queue, in drawing order
    };
    const Case cases[] = {
        {"priorities queued backwards",
         {{5, nullptr, 0.1f}, {4, nullptr, 1}, {3, nullptr, 0.5f}, {2, nullptr, 1}, {1, nullptr, 1}},
         {4, 3, 2}},
        {"one priority, grouped by texture",
         {{1, nullptr, 0.1f}, {1, low, 0.5f}, {1, high, 1}, {1, high, 1}, {1, low, 1}},
         {2, 3, 1}},
    };
    g_render_mgr.setScreensBound(3);
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < c.queued.size(); ++i) {
            const Layer& layer = c.queued[i];
            const Matrix4<float> model =
                Matrix4<float>::translation(240, 160) * Matrix4<float>::scale(480, 320 * layer.screens);
            // Tagged by the red of their colour.
            g_render_mgr.queueSimple(layer.priority, model, layer.texture, Vector4<float>(float(i), 1, 1, 1),
                                     kOrigin, kUnit, 0);
        }
        std::vector<int> tags;
        for (const Drawn& x : frame()) {
            tags.push_back(int(static_cast<const SimpleRenderInfo*>(x.item)->color.x));
        }
        EXPECT_EQ(tags, c.drawn) << c.name;
    }
}

// The game draws each frame it prepares; one prepared and never drawn (a test's frames, a surface that
// could not be drawn into) gives way to the next instead of piling up under it.
TEST_F(RenderQueueTest, AFrameNeverDrawnGivesWayToTheNext) {
    simple(1);
    g_render_mgr.sync();
    for (int priority : {2, 3, 4}) {
        simple(priority);
        const std::vector<Drawn> d = frame();
        ASSERT_EQ(d.size(), 1u) << "frame " << priority;
        EXPECT_EQ(d[0].priority, priority);
        EXPECT_NEAR(g_render_mgr.frameScreens() * 480 * 320, 16, 1e-3) << "one 4 x 4 square";
    }
}
