/*
 * Draws with the fixed-function GL ES renderers into an offscreen context, then compares pixels
 * read back, GL state and error flags with worked-out values. Binding a renderer ends the pass of
 * the one before and begins its own, and the bound renderer stays current until the next bind.
 * Tests therefore bind first, then set textures and colours, then draw. Those that bind a renderer
 * living on their own stack switch to a shared one before they return.
 */
#include "media/opengl/client_arrays.h"
#include "media/opengl/quad_batch.h"
#include "media/opengl/renderer_mgr.h"
#include "media/opengl/texture.h"
#include "media/opengl/texture_mgr.h"
#include "media/opengl/texture_object.h"
#include "platform/gl_check.h"
#include "support/media/media_gl_test.h"

#include <cmath>
#include <numbers>

namespace {

using namespace opengl;
using test::makeImage;
using test::solidImage;

// Remembers the textures made from images so that a test can create them freely and never release
// them itself.
class RendererTest : public test::MediaGLTest {
protected:
    // A texture made from an image in memory; released by TearDown.
    Texture* texture(const image::Image& img) {
        Texture* t = TextureMgr::createTexture();
        // A failed load is recorded but the texture is still added to the list, so it is released
        // like the others.
        EXPECT_TRUE(t->load(img, false, Vector2<int>(0, 0)));
        m_textures.push_back(t);
        return t;
    }

    void TearDown() override {
        // Textures are released before the base class takes down what it set up, since releasing
        // them needs the texture manager.
        for (Texture* t : m_textures) {
            TextureMgr::releaseTexture(t);
        }
        test::MediaGLTest::TearDown();
    }

    // The texture coordinate array has a separate switch for each client unit, so the unit is
    // selected before asking. Unit 0 is selected again afterwards, because later coordinate
    // pointer calls act on whichever unit is selected.
    static bool clientArrayEnabled(GLenum array, unsigned unit = 0) {
        glClientActiveTexture(GLenum(GL_TEXTURE0 + unit));
        const bool on = glIsEnabled(array);
        glClientActiveTexture(GL_TEXTURE0);
        return on;
    }

    // GL_TEXTURE_2D is also switched per unit. Unlike clientArrayEnabled, this leaves the queried
    // unit active.
    static bool texturingEnabledOn(unsigned unit) {
        TextureMgr::getUnit(unit)->activate();
        return glIsEnabled(GL_TEXTURE_2D);
    }

    std::vector<Texture*> m_textures;
};

// Counts its passes; the base's quad drawing is not needed.
class CountingRenderer : public Renderer {
public:
    void passBegin() override { ++begins; }
    void passEnd() override { ++ends; }
    int begins = 0;
    int ends = 0;
};

TEST(RendererQuad, CornersAndTextureCoordinates) {
    struct Case {
        float angle;
        float tex[8];
    };
    const float half_pi = std::numbers::pi_v<float> / 2;
    const Case cases[] = {{0.0f, {0, 0, 1, 0, 1, 1, 0, 1}}, {half_pi, {0, 0, 0, 1, -1, 1, -1, 0}}};
    for (const Case& c : cases) {
        // The position is the centre: 10 ± 2 and 20 ± 1 give the corners, counter-clockwise from
        // the bottom left. The angle leaves them alone and turns the texture coordinates about (0,
        // 0), so a quarter turn takes (1, 0) to (0, 1) and (1, 1) to (-1, 1).
        QuadArrays q = makeQuad({10, 20}, {4, 2}, {0, 0}, {1, 1}, 0.0f, c.angle);
        const float corners[12] = {8, 19, 0, 12, 19, 0, 12, 21, 0, 8, 21, 0};
        for (int i = 0; i < 12; ++i) {
            EXPECT_FLOAT_EQ(q.positions[i], corners[i]) << "angle " << c.angle << " " << i;
        }
        for (int i = 0; i < 8; ++i) {
            // A float half pi has a cosine slightly off zero, so turned coordinates are compared
            // within a tolerance.
            EXPECT_NEAR(q.tex[i], c.tex[i], 1e-6) << "angle " << c.angle << " " << i;
        }
    }
}

TEST(RendererMgrInit, MakesEverySingletonOnce) {
    RendererMgr::init();
    Renderer* simple = r_simple;
    RendererMgr::init();
    // The same pointer after a second init shows that the existing renderer was kept, so pointers
    // held elsewhere stay valid.
    EXPECT_EQ(r_simple, simple);
    for (Renderer* r :
         std::initializer_list<Renderer*>{r_simple, r_lines, r_widget, r_mask_texture, r_blend_2_textures,
                                          r_smooth_animated_texture, r_bump_dot3}) {
        EXPECT_NE(r, nullptr);
    }
}

TEST_F(RendererTest, BindingTheCurrentRendererAgainDoesNothing) {
    CountingRenderer a, b;
    RendererMgr::bindRenderer(&a);
    RendererMgr::bindRenderer(&a);
    EXPECT_EQ(a.begins, 1);
    EXPECT_EQ(a.ends, 0);
    RendererMgr::bindRenderer(&b);
    EXPECT_EQ(a.ends, 1);
    EXPECT_EQ(b.begins, 1);
    EXPECT_EQ(curr_renderer, &b);
    // a and b are about to be destroyed; without this bind curr_renderer would go on pointing at
    // b.
    RendererMgr::bindRenderer(r_simple);
}

TEST_F(RendererTest, LeavingAMixRendererSwitchesUnitOneOff) {
    RendererMgr::bindRenderer(r_simple);
    EXPECT_FALSE(texturingEnabledOn(1));
    RendererMgr::bindRenderer(r_smooth_animated_texture);
    EXPECT_TRUE(texturingEnabledOn(1));
    RendererMgr::bindRenderer(r_simple);
    EXPECT_FALSE(texturingEnabledOn(1));
    // The flag kept in memory is checked along with GL's own state, because code relying on the
    // flag goes wrong once the two disagree.
    EXPECT_FALSE(g_texture2d_enabled[1]);
    EXPECT_FALSE(clientArrayEnabled(GL_TEXTURE_COORD_ARRAY, 1));
}

TEST_F(RendererTest, DrawHelpersLeaveNoArrayPointingAtTheirStack) {
    usePixelProjection();
    // This renderer feeds coordinates to units 0 and 1, so both arrays have to be found off. One
    // left on would make a later draw call read stack memory that is gone.
    RendererMgr::bindRenderer(r_smooth_animated_texture);
    r_smooth_animated_texture->renderQuad({20, 20}, {10, 10}, {0, 0}, {1, 1}, 0.0f, 0.0f);
    EXPECT_FALSE(clientArrayEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(clientArrayEnabled(GL_TEXTURE_COORD_ARRAY, 0));
    EXPECT_FALSE(clientArrayEnabled(GL_TEXTURE_COORD_ARRAY, 1));
    RendererMgr::bindRenderer(r_lines);
    const Vector2<float> points[2] = {{0, 0}, {10, 10}};
    r_lines->renderLines(points, 2, true);
    r_lines->renderQuad({20, 20}, {10, 10}, {0, 0}, {1, 1}, 0.0f, 0.0f);
    EXPECT_FALSE(clientArrayEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(clientArrayEnabled(GL_TEXTURE_COORD_ARRAY, 0));

    const float colours[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    bindVertexColorPointer(colours, 4, TYPE_FLOAT, 0, 0);
    EXPECT_TRUE(clientArrayEnabled(GL_COLOR_ARRAY));
    // A null pointer means "no array": it switches the array off instead of leaving it enabled
    // with nothing behind it.
    bindVertexColorPointer(nullptr, 4, TYPE_FLOAT, 0, 0);
    EXPECT_FALSE(clientArrayEnabled(GL_COLOR_ARRAY));
    bindVertexPointer(colours, 2, TYPE_INT, 0, 0); // no GL ES type: switched off, no GL error
    EXPECT_FALSE(clientArrayEnabled(GL_VERTEX_ARRAY));
    EXPECT_EQ(DecodeType(TYPE_UNSIGNED_SHORT), GL_UNSIGNED_SHORT);
    // Doubles have no GL ES 1.1 vertex type, and -1 reports that.
    EXPECT_EQ(DecodeType(TYPE_DOUBLE), -1);
}

TEST_F(RendererTest, SimpleModulatesTextureByVertexColour) {
    // Red follows x and green follows y, so the four texels differ and a flipped or turned image
    // would fail at least one sample.
    image::Image img = makeImage(2, 2, 4, [](int x, int y) -> std::vector<std::uint8_t> {
        return {std::uint8_t(x ? 255 : 0), std::uint8_t(y ? 255 : 0), 255, 255};
    });
    Texture* t = texture(img);
    // Filter settings go to the texture bound on the active unit, hence the bind before setFilter.
    // Nearest filtering keeps each quarter of the quad one flat colour.
    TextureMgr::getUnit(0)->bind(t, nullptr);
    t->m_object->setFilter(FILTER_NEAREST, FILTER_NEAREST);
    clear(0.1f, 0.1f, 0.1f);
    usePixelProjection();
    RendererMgr::bindRenderer(r_simple);
    r_simple->setTexture(t);
    r_simple->setColor(Vector4<float>(1.0f, 1.0f, 0.5f, 1.0f));
    // Model-view placement of a unit quad, as the render queue does it.
    Renderer::pushModelview();
    // The scale acts first, then the move: the unit quad around the origin becomes 20 to 220 on
    // both axes, with the texels meeting at 120. The samples at 70 and 170 are the middles of the
    // quarters.
    Renderer::multModelview(Matrix4<float>::translation(120, 120, 0) * Matrix4<float>::scale(200, 200, 1));
    r_simple->renderNormalizedQuad({0, 0}, {1, 1}, 0.0f, 0.0f);
    Renderer::popModelview();
    savePNG("renderer_simple");
    // Blue is 255 * 0.5 = 127.5, and the clear colour 0.1 * 255 = 25.5; the tolerance of 1 allows
    // either rounding.
    EXPECT_TRUE(test::pixelNear(pixelAt(70, 70), {0, 0, 128, 255}, 1));
    EXPECT_TRUE(test::pixelNear(pixelAt(170, 70), {255, 0, 128, 255}, 1));
    EXPECT_TRUE(test::pixelNear(pixelAt(70, 170), {0, 255, 128, 255}, 1));
    EXPECT_TRUE(test::pixelNear(pixelAt(170, 170), {255, 255, 128, 255}, 1));
    EXPECT_TRUE(test::pixelNear(pixelAt(300, 70), {26, 26, 26, 255}, 1));
}

TEST_F(RendererTest, LinesDrawOutlinesStripsAndSegments) {
    clear(0, 0, 0);
    usePixelProjection();
    RendererMgr::bindRenderer(r_lines);
    r_lines->setColor(Vector4<float>(1, 1, 0, 1));
    r_lines->setWidth(1.0f);
    // Half-pixel coordinates run the lines through pixel centres: 60.5 ± 40 puts the edges at 20.5
    // and 100.5, which light column 20 and row 100.
    r_lines->renderQuad({60.5f, 60.5f}, {80, 80}, {0, 0}, {1, 1}, 0.0f, 0.0f);
    // Five points along a zigzag: the strip draws all four segments, the separate form only 0-1 and 2-3.
    const Vector2<float> zig[5] = {
        {150.5f, 20.5f}, {150.5f, 60.5f}, {190.5f, 60.5f}, {190.5f, 100.5f}, {230.5f, 100.5f}};
    r_lines->renderLines(zig, 5, true);
    Vector2<float> zag[5];
    for (int i = 0; i < 5; ++i) {
        // The copy is moved 150 to the right so that both forms can be checked in one picture.
        zag[i] = zig[i] + Vector2<float>(150, 0);
    }
    r_lines->setColor(Vector4<float>(0, 1, 1, 1));
    r_lines->renderLines(zag, 5, false);
    savePNG("renderer_lines");
    const std::array<int, 4> yellow{255, 255, 0, 255}, cyan{0, 255, 255, 255}, black{0, 0, 0, 255};
    EXPECT_EQ(pixelAt(20, 60), yellow);   // left edge of the outline
    EXPECT_EQ(pixelAt(60, 100), yellow);  // top edge
    EXPECT_EQ(pixelAt(60, 60), black);    // inside stays empty
    EXPECT_EQ(pixelAt(170, 60), yellow);  // strip segment 1-2
    EXPECT_EQ(pixelAt(210, 100), yellow); // strip segment 3-4
    EXPECT_EQ(pixelAt(300, 40), cyan);    // separate segment 0-1
    EXPECT_EQ(pixelAt(340, 80), cyan);    // separate segment 2-3
    EXPECT_EQ(pixelAt(320, 60), black);   // 1-2 is not drawn
    EXPECT_EQ(pixelAt(360, 100), black);  // nor is the lone fifth point joined
}

// A two-frame sheet, red then blue side by side, shown halfway from frame 0 to frame 1 and a quarter of
// the way: the renderer mixes the two frames by the Texture's blend.
TEST_F(RendererTest, SmoothAnimatedBlendsTwoFrames) {
    image::Image img = makeImage(32, 16, 4, [](int x, int) -> std::vector<std::uint8_t> {
        return x < 16 ? std::vector<std::uint8_t>{255, 0, 0, 255} : std::vector<std::uint8_t>{0, 0, 255, 255};
    });
    // The frame matrices split the sheet into two columns and one row. They are set before the
    // texture is made, because the second Texture below learns of the animation only through the
    // shared texture object.
    img.m_frames = {image::compute_matrix_for_frame(0, {2, 1}), image::compute_matrix_for_frame(1, {2, 1})};
    img.m_format.m_frame_speed = 2.0f;
    img.m_format.m_frame_count = 2;
    Texture* sheet = texture(img);
    Texture animated(sheet->m_object);
    ASSERT_TRUE(animated.m_animated);
    clear(0, 0, 0);
    usePixelProjection();
    RendererMgr::bindRenderer(r_smooth_animated_texture);
    // The dt values add up. At 2 frames a second, 0.25 s moves half a frame, giving 128 red and
    // 128 blue. Another 0.375 s moves 0.75 more, to 1.25: frame 1 with a blend of 0.25 back
    // towards frame 0, so red is 64 and blue 191.
    const struct {
        double dt;
        float x;
        std::array<int, 4> expected;
    } steps[] = {
        {0.0, 60, {255, 0, 0, 255}}, {0.25, 180, {128, 0, 128, 255}}, {0.375, 300, {64, 0, 191, 255}}};
    for (const auto& s : steps) {
        animated.updateAnimation(s.dt);
        r_smooth_animated_texture->setTexture(&animated);
        r_smooth_animated_texture->renderQuad({s.x, 160}, {100, 100}, {0, 0}, {1, 1}, 0.0f, 0.0f);
        EXPECT_TRUE(test::pixelNear(pixelAt(int(s.x), 160), s.expected, 2))
            << "blend " << animated.m_blend << " got " << pixelAt(int(s.x), 160)[0] << ","
            << pixelAt(int(s.x), 160)[2];
    }
    EXPECT_EQ(animated.m_frame, 1);
    // The frame after the last one is the first again.
    EXPECT_EQ(animated.m_next_frame, 0);
    savePNG("renderer_smooth_animated");
    RendererMgr::bindRenderer(r_simple);
}

// The game's explosion renderer derives from the smooth animated one and fades the whole layer by the
// vertex alpha; this stand-in shows that the derived pass set-up works on top of the base.
class ExplosionRenderer : public RendererSmoothAnimatedTexture {
public:
    void passBegin() override {
        // The base sets up both units for mixing the frames, and the calls below replace just the
        // alpha part. Run afterwards, the base could overwrite them.
        RendererSmoothAnimatedTexture::passBegin();
        TextureUnit* unit0 = TextureMgr::getUnit(0);
        TextureUnit* unit1 = TextureMgr::getUnit(1);
        unit0->setCombineMode(COMBINE_ALPHA, MODE_MODULATE);
        unit0->setCombineSource(COMBINE_ALPHA, 0, SOURCE_TEXTURE, OPERAND_SRC_ALPHA);
        unit0->setCombineSource(COMBINE_ALPHA, 1, SOURCE_PRIMARY_COLOR, OPERAND_SRC_ALPHA);
        // Unit 1 multiplies its texture alpha by what unit 0 passed on. With an opaque texture and
        // a vertex alpha of 0.5, unit 0 gives 1 * 0.5 and unit 1 again 1 * 0.5, so the fade
        // arrives unchanged.
        unit1->setCombineMode(COMBINE_ALPHA, MODE_MODULATE);
        unit1->setCombineSource(COMBINE_ALPHA, 0, SOURCE_TEXTURE, OPERAND_SRC_ALPHA);
        unit1->setCombineSource(COMBINE_ALPHA, 1, SOURCE_PREVIOUS, OPERAND_SRC_ALPHA);
    }
};

TEST_F(RendererTest, ExplosionFadesByVertexAlpha) {
    // One flat colour without animation: mixing it with itself changes nothing, which leaves the
    // fade as the only effect to measure.
    Texture* fire = texture(solidImage(8, 8, {255, 200, 0, 255}));
    ExplosionRenderer explosions;
    clear(0, 0, 1);
    usePixelProjection();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    RendererMgr::bindRenderer(&explosions);
    explosions.setTexture(fire);
    const float fades[] = {1.0f, 0.5f, 0.0f};
    // Three layers side by side, placed through the model-view as the render queue does.
    for (int i = 0; i < 3; ++i) {
        Renderer::pushModelview();
        Renderer::multModelview(Matrix4<float>::translation(80.0f + 120.0f * float(i), 160, 0) *
                                Matrix4<float>::scale(100, 100, 1));
        // With no colour array enabled, the current colour is the primary colour that unit 0
        // reads, so each quad can have its own fade within one pass.
        glColor4f(1, 1, 1, fades[i]);
        explosions.renderNormalizedQuad({0, 0}, {1, 1}, 0.0f, 0.0f);
        Renderer::popModelview();
    }
    glDisable(GL_BLEND);
    savePNG("renderer_explosion");
    EXPECT_TRUE(test::pixelNear(pixelAt(80, 160), {255, 200, 0, 255}, 1));
    const std::array<int, 4> half = pixelAt(200, 160);
    // Destination alpha blends too: 0.5 x 0.5 + 1 x 0.5.
    EXPECT_TRUE(test::pixelNear(half, {128, 100, 128, 191}, 2))
        << half[0] << "," << half[1] << "," << half[2] << "," << half[3];
    EXPECT_TRUE(test::pixelNear(pixelAt(320, 160), {0, 0, 255, 255}, 1));
    // The renderer is a local object, so another has to become current before it is destroyed.
    RendererMgr::bindRenderer(r_simple);
}

// A normal map facing the viewer on the left half and facing +x on the right; the light comes from the
// viewer. DOT3 gives d = 1 where normal and light agree, so the tinted vertex colour shows, and d = 0
// where they are at right angles, so the colour texture shows.
TEST_F(RendererTest, BumpMappingLightsByTheNormalMap) {
    // A normal component n is stored as (n + 1) / 2 * 255, so 0 becomes about 128 and 1 becomes
    // 255: the left half holds (0, 0, 1), the right half (1, 0, 0).
    image::Image normals = makeImage(16, 16, 4, [](int x, int) -> std::vector<std::uint8_t> {
        return x < 8 ? std::vector<std::uint8_t>{128, 128, 255, 255}
                     : std::vector<std::uint8_t>{255, 128, 128, 255};
    });
    Texture* normal_map = texture(normals);
    TextureMgr::getUnit(0)->bind(normal_map, nullptr);
    normal_map->m_object->setFilter(FILTER_NEAREST, FILTER_NEAREST);
    Texture* colour = texture(solidImage(16, 16, {0, 160, 0, 255}));
    clear(0, 0, 0);
    usePixelProjection();
    RendererMgr::bindRenderer(r_bump_dot3);
    // Reading the error here ties it to the bind; after the draw it could have come from either.
    EXPECT_EQ(takeGLError(), unsigned(GL_NO_ERROR)) << "the pass set-up raised a GL error";
    r_bump_dot3->setTextures(colour, normal_map);
    r_bump_dot3->setLocalLightVector(Vector3<float>(0, 0, 1));
    r_bump_dot3->setColor(Vector4<float>(1, 1, 1, 1));
    // The quad spans x from 80 to 400 and the normals change at 240, so the samples at 150 and 330
    // lie well inside the two halves.
    r_bump_dot3->renderQuad({240, 160}, {320, 200}, {0, 0}, {1, 1}, 0.0f, 0.0f);
    savePNG("renderer_bump_dot3");
    // DOT3 gives 4 * (1 - 0.5) * (1 - 0.5) = 1 on the left, so the white vertex colour shows after
    // tinting. On the right, blue 128 leaves 4 * 0.002 * 0.5, about 0.004, so the green texture
    // shows almost unchanged.
    EXPECT_TRUE(test::pixelNear(pixelAt(150, 160), {229, 207, 190, 255}, 3));
    EXPECT_TRUE(test::pixelNear(pixelAt(330, 160), {0, 160, 0, 255}, 3));

    // The environment queries below answer for the active unit. Unit 0's constant holds the light
    // packed as (n + 1) / 2, so (0, 0, 1) reads back as (0.5, 0.5, 1).
    TextureMgr::getUnit(0)->activate();
    GLfloat constant[4];
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
    EXPECT_FLOAT_EQ(constant[0], 0.5f);
    EXPECT_FLOAT_EQ(constant[1], 0.5f);
    EXPECT_FLOAT_EQ(constant[2], 1.0f);
    EXPECT_FLOAT_EQ(constant[3], 1.0f);
    GLint rgb = 0, alpha = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB, &rgb);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, &alpha);
    EXPECT_EQ(rgb, GL_DOT3_RGB);
    // GL ES 1.1 has no dot product as an alpha mode, so alpha keeps a plain multiply beside the
    // RGB dot product.
    EXPECT_EQ(alpha, GL_MODULATE);
    RendererMgr::bindRenderer(r_simple);
}

// The bump mapping of many quads in one call lights exactly as the one-quad pass: the light from the
// vertex colour, the tinted colour from unit 1's constant. Normals and colours vary across the quad.
TEST_F(RendererTest, BumpMappingWithTheLightInTheVerticesMatchesTheConstantLightPixelForPixel) {
    image::Image normals = makeImage(16, 16, 4, [](int x, int y) -> std::vector<std::uint8_t> {
        return {std::uint8_t(x * 16), std::uint8_t(255 - y * 16), std::uint8_t(128 + x * 4), 255};
    });
    // The maps differ from texel to texel, including in alpha, so a shift, a flip or a mix-up of
    // the two textures would change some pixel.
    Texture* normal_map = texture(normals);
    Texture* colour = texture(makeImage(16, 16, 4, [](int x, int y) -> std::vector<std::uint8_t> {
        return {std::uint8_t(y * 16), 160, std::uint8_t(x * 16), std::uint8_t(64 + x * 12)};
    }));
    struct Case {
        Vector3<float> light;
        Vector4<float> color;
    };
    // A light along an axis, one whose parts need rounding when packed, and one with a tinted,
    // partly transparent colour.
    const Case cases[] = {
        {{0, 0, 1}, {1, 1, 1, 1}},
        {{-0.37f, 0.91f, 0.18f}, {1, 1, 1, 1}},
        {{0.6f, -0.64f, 0.48f}, {0.5f, 0.8f, 1, 0.7f}},
    };
    usePixelProjection();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const Case& c : cases) {
        clear(0.2f, 0.1f, 0.3f);
        RendererMgr::bindRenderer(r_bump_dot3);
        r_bump_dot3->setTextures(colour, normal_map);
        r_bump_dot3->setLocalLightVector(c.light);
        r_bump_dot3->setColor(c.color);
        r_bump_dot3->renderQuad({240, 160}, {320, 200}, {0, 0}, {1, 1}, 0.0f, 0.0f);
        const std::vector<std::uint8_t> one = readPixels();

        // Blending mixes in what is already there, so the second drawing needs the same clean
        // background as the first.
        clear(0.2f, 0.1f, 0.3f);
        RendererMgr::bindRenderer(r_bump_dot3_vertex_light);
        r_bump_dot3_vertex_light->setTextures(colour, normal_map);
        // setColor was given the plain colour, but setSurfaceColor needs it already tinted; the
        // plain colour here would break the match.
        r_bump_dot3_vertex_light->setSurfaceColor(RendererBumpDOT3::tint(c.color));
        QuadBatch batch;
        // The matrix places the quad where renderQuad put it, centred on (240, 160) and 320 by
        // 200.
        batch.addNormalizedQuad(Matrix4<float>::translation(240, 160) * Matrix4<float>::scale(320, 200), {0, 0},
                                {1, 1}, 0.0f, RendererBumpDOT3::packLightVector(c.light));
        batch.draw(1);
        EXPECT_EQ(takeGLError(), unsigned(GL_NO_ERROR));
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole framebuffers; the
        // light names the case instead.
        EXPECT_TRUE(readPixels() == one) << c.light.x << "," << c.light.y << "," << c.light.z;
    }
    glDisable(GL_BLEND);
    RendererMgr::bindRenderer(r_simple);
}

TEST_F(RendererTest, EveryRendererPassLeavesNoGLError) {
    Texture* t = texture(solidImage(4, 4, {255, 255, 255, 255}));
    usePixelProjection();
    // r_simple comes last as well as first so that leaving the bump renderer is covered too.
    // Checking after each draw ties an error to one renderer.
    for (Renderer* r :
         std::initializer_list<Renderer*>{r_simple, r_lines, r_widget, r_mask_texture, r_blend_2_textures,
                                          r_smooth_animated_texture, r_bump_dot3, r_simple}) {
        RendererMgr::bindRenderer(r);
        r->renderQuad({20, 20}, {10, 10}, {0, 0}, {1, 1}, 0.0f, 0.0f);
        EXPECT_EQ(takeGLError(), unsigned(GL_NO_ERROR));
    }
    // r_simple is current here, so these setters run outside their renderers' own passes and must
    // cope with that, and with null textures.
    r_blend_2_textures->setMixCoefficient(0.25f);
    r_smooth_animated_texture->setTexture(nullptr);
    r_smooth_animated_texture->setTexture(t);
    r_bump_dot3->setTextures(nullptr, nullptr);
    EXPECT_EQ(takeGLError(), unsigned(GL_NO_ERROR));
    // Combinations GL ES 1.1 rejects are refused before they reach GL: dot products and colour operands
    // for alpha.
    TextureUnit* unit0 = TextureMgr::getUnit(0);
    unit0->setCombineMode(COMBINE_BOTH, MODE_DOT3_RGBA);
    unit0->setCombineSource(COMBINE_ALPHA, 0, SOURCE_TEXTURE, OPERAND_SRC_COLOR);
    EXPECT_EQ(takeGLError(), unsigned(GL_NO_ERROR));
    GLint rgb = 0;
    // Only the alpha half of the request is refused: the RGB half still has to reach GL.
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB, &rgb);
    EXPECT_EQ(rgb, GL_DOT3_RGBA);
}

} // namespace
