// Text drawn for a framebuffer of two pixels per point: twice the pixels, the same size in points.

#include "media/image/font_format.h"
#include "media/image/image.h"
#include "media/opengl/pixel_scale.h"
#include "media/opengl/texture.h"
#include "media/opengl/texture_mgr.h"
#include "media/opengl/texture_object.h"
#include "support/media/media_gl_test.h"

namespace {

// The scale is set process-wide, so teardown puts it back to 1 even when a failed ASSERT leaves
// the test half way.
class TextScaleTest : public test::MediaGLTest {
protected:
    void TearDown() override {
        opengl::setPixelsPerPoint(1);
        MediaGLTest::TearDown();
    }
};

TEST_F(TextScaleTest, TextIsRasterisedAtTheDrawingScaleAndItsTextureMeasuresInPoints) {
    image::FontFormat style;
    style.m_font_name = "TimesNewRomanPS-BoldMT";
    style.m_fill_color = {1, 1, 1, 1};
    style.m_font_size = 22;
    style.m_shadow_color = {0, 0, 0, 1};
    style.m_shadow_blur = 3.0f;
    style.m_shadow_offset = Vector2<int>(2, 2);

    image::Image one, two;
    ASSERT_TRUE(one.loadText("Hit the bullseye", style));
    opengl::setPixelsPerPoint(2);
    ASSERT_TRUE(two.loadText("Hit the bullseye", style));
    // Each size is rounded to whole pixels, hence the slack: a text 150 pixels wide at scale 1 may
    // be 296 to 304 wide at scale 2.
    EXPECT_NEAR(two.m_format.m_width, 2 * one.m_format.m_width, 4);
    EXPECT_NEAR(two.m_format.m_height, 2 * one.m_format.m_height, 4);

    opengl::Texture* sharp = opengl::TextureMgr::createTexture();
    ASSERT_NE(sharp, nullptr);
    ASSERT_TRUE(sharp->load(two, false, Vector2<int>(0, 0)));
    // At scale 1 a pixel is a point, so the size in points of the sharp texture is compared with
    // the pixels of the first image.
    const Vector2<int> points = sharp->m_object->getSize();
    EXPECT_NEAR(points.x, one.m_format.m_width, 2);
    EXPECT_NEAR(points.y, one.m_format.m_height, 2);
    EXPECT_GE(sharp->m_object->m_pot_size.x, two.m_format.m_width) << "the texture holds every pixel";
    opengl::TextureMgr::releaseTexture(sharp);

    // Out of range scales count as one.
    opengl::setPixelsPerPoint(0.25f);
    // 0.25 lies below one pixel per point, so the setter must replace it instead of storing it.
    EXPECT_EQ(opengl::pixelsPerPoint(), 1.0f);
}

} // namespace
