/*
 * Checks a ring's triangles as plain numbers, then the ring as drawn on screen. The vertex builder
 * gets an outer radius, a band width and a segment count, and is tested without graphics. The
 * drawing test calls renderCircle and reads back pixels, matrices and client state, since the call
 * must leave OpenGL as it found it.
 */
#include "core/file_mgr.h"
#include "media/image/image.h"
#include "platform/gl_check.h"
#include "media/opengl/renderer_mgr.h"
#include "media/opengl/texture.h"
#include "media/opengl/texture_mgr.h"
#include "services/camera.h"
#include "services/particle_manager.h"
#include "services/render_circle.h"
#include "services/render_manager.h"
#include "support/services/services_gl_test.h"

#include <GLES/gl.h>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace zd2;

TEST(RingVertices, SixPointsPerSegmentBetweenTheTwoRadii) {
    std::vector<Vector2<float>> wide;
    // Built first and compared at the end with a ring of the same values, after one of 20 segments
    // came between.
    buildRingVertices(wide, 30.0f, 5.0f, 50);
    std::vector<Vector2<float>> ring;
    buildRingVertices(ring, 10.0f, 3.0f, 20);
    ASSERT_EQ(ring.size(), 120u);
    // The inner radius is 10 - 3 = 7, and 20 segments of 6 points make 120.
    for (const Vector2<float>& p : ring) {
        const float r = p.length();
        EXPECT_TRUE(std::fabs(r - 7.0f) < 1e-4f || std::fabs(r - 10.0f) < 1e-4f) << r;
    }
    // Segment k: outer k, inner k, inner k+1, inner k+1, outer k+1, outer k; the last closes on the first.
    EXPECT_EQ(ring[0], Vector2<float>(10.0f, 0.0f));
    EXPECT_EQ(ring[1], Vector2<float>(7.0f, 0.0f));
    EXPECT_EQ(ring[2], ring[3]);
    EXPECT_EQ(ring[5], ring[0]);
    EXPECT_NEAR(ring[4].x, ring[6].x, 1e-5f);
    EXPECT_NEAR(ring[4].y, ring[6].y, 1e-5f);
    // Point 118 is 19 * 6 + 4, the outer end of the last segment, which must meet ring[0].
    EXPECT_NEAR(ring[118].x, 10.0f, 1e-4f);
    EXPECT_NEAR(ring[118].y, 0.0f, 1e-4f);

    // A ring of another count built afterwards is built from its own count only.
    std::vector<Vector2<float>> again;
    buildRingVertices(again, 30.0f, 5.0f, 50);
    EXPECT_EQ(again, wide);
}

TEST(RingVertices, NoSegmentsMeansNoPointsAndNoAllocation) {
    // Capacity is checked as well as size: a negative count turned into an unsigned size would ask
    // for a huge block.
    for (int segments : {0, -1, -1000}) {
        std::vector<Vector2<float>> out;
        buildRingVertices(out, 10.0f, 3.0f, segments);
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(out.capacity(), 0u) << segments;
    }
    std::vector<Vector2<float>> huge;
    // 2^30 * 6 does not fit a 32-bit int, so the count has to be capped before it is multiplied.
    buildRingVertices(huge, 10.0f, 3.0f, 1 << 30);
    EXPECT_EQ(huge.size(), std::size_t(kMaxCircleSegments) * 6);
}

class RenderCircleTest : public test::ServicesGLTest {};

TEST_F(RenderCircleTest, DrawsTheBandOnlyAndRestoresTheMatrices) {
    clear(0, 0, 0);
    const Matrix4<float> projection = Matrix4<float>::orthographic(0, 480, 0, 320, -1, 1);
    // Shifts x by 100, so the centre at 140 lands on 240. The band runs from 30 to 40 pixels out:
    // 35 hits it, 45 misses.
    const Matrix4<float> model = Matrix4<float>::translation(100, 0);
    // Identity matrices make a missed restore visible: the model matrix would leave 100 in m[12],
    // the projection 2 / 480 in m[0].
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    renderCircle({140, 160}, 40, 10, Vector4<float>(0, 0, 1, 1), 64, projection, model);
    renderCircle({60, 60}, 40, 10, Vector4<float>(1, 0, 0, 1), 0, projection, model);
    renderCircle({60, 60}, 40, 10, Vector4<float>(1, 0, 0, 1), -3, projection, model);
    savePNG("render_circle_band");
    EXPECT_TRUE(test::pixelNear(pixelAt(240 + 35, 160), {0, 0, 255, 255}, 2)) << "in the band";
    EXPECT_TRUE(test::pixelNear(pixelAt(240, 160 - 35), {0, 0, 255, 255}, 2)) << "in the band";
    EXPECT_TRUE(test::pixelNear(pixelAt(240, 160), {0, 0, 0, 255}, 2)) << "inside the inner radius";
    EXPECT_TRUE(test::pixelNear(pixelAt(240 + 45, 160), {0, 0, 0, 255}, 2)) << "outside";
    EXPECT_TRUE(test::pixelNear(pixelAt(160 + 35, 60), {0, 0, 0, 255}, 2)) << "rings of no segments";
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_FLOAT_EQ(m[12], 0.0f) << "model-view restored";
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_FLOAT_EQ(m[0], 1.0f) << "projection restored";
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
}

} // namespace
