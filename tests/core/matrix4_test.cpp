/*
 * Tests Matrix4<float> as a transform of column vectors: composition, general inversion,
 * determinant and orthographic projection, and ends with the vector, rectangle and colour types.
 * Inversion is table-driven: each InverseCase pairs a matrix with its known inverse, and one
 * parameterised body runs over them. Results that involve rounding are compared with a tolerance,
 * while a matrix that must stay unchanged has to match exactly.
 */
#include "core/color.h"
#include "core/matrix4.h"
#include "platform/log.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using M = Matrix4<float>;

void expectNear(const M& a, const M& b, float eps = 1e-5f) {
    for (int i = 0; i < 16; ++i) {
        // Splits the flat index into two coordinates, four to a row, so that index 7 is reported
        // as 1,3.
        EXPECT_NEAR(a.m[i], b.m[i], eps) << "element " << i / 4 << "," << i % 4;
    }
}

TEST(Matrix4, TransformsColumnPointsWithTranslationInTheLastColumn) {
    const M t = M::translation(10, 20, 30);
    EXPECT_EQ(t(0, 3), 10);
    EXPECT_EQ(t(1, 3), 20);
    EXPECT_EQ(t(2, 3), 30);
    // translation * rotation * scale: scale first, then rotate by 90 degrees, then move.
    const M model = t * M::rotationZ(static_cast<float>(M_PI / 2)) * M::scale(2, 3);
    // The point (1, 1, 0) scales to (2, 3, 0), the quarter turn makes it (-3, 2, 0), and the move
    // ends at (7, 22, 30).
    const Vector3<float> p = model.transformPoint(Vector3<float>(1, 1, 0));
    EXPECT_NEAR(p.x, 10 - 3, 1e-5f);
    EXPECT_NEAR(p.y, 20 + 2, 1e-5f);
    EXPECT_NEAR(p.z, 30, 1e-5f);
    EXPECT_EQ(model.transposed().transposed(), model);
    EXPECT_EQ(model.transposed()(3, 0), model(0, 3));
}

struct InverseCase {
    const char* name;
    M matrix;
    M inverse;
};

class Inverse : public ::testing::TestWithParam<InverseCase> {};

TEST_P(Inverse, InvertsInPlace) {
    const InverseCase& c = GetParam();
    M m = c.matrix;
    // Inversion overwrites m, so the product below needs the untouched c.matrix.
    ASSERT_TRUE(m.inverseGeneral());
    expectNear(m, c.inverse);
    expectNear(m * c.matrix, M::identity());
}

const float kA = 0.7f;
// The inverse of a product is the product of the inverses in reverse order, which is how the
// "transform" case is built. The lambda turns each name into a test name, so names must be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Matrix4, Inverse,
    ::testing::Values(InverseCase{"identity", M::identity(), M::identity()},
                      InverseCase{"translation", M::translation(3, -4, 5), M::translation(-3, 4, -5)},
                      InverseCase{"rotation", M::rotationZ(kA), M::rotationZ(kA).transposed()},
                      InverseCase{"scale", M::scale(2, 4, 0.5f), M::scale(0.5f, 0.25f, 2)},
                      InverseCase{"transform", M::translation(5, 6) * M::rotationZ(kA) * M::scale(2, 2),
                                  M::scale(0.5f, 0.5f) * M::rotationZ(-kA) * M::translation(-5, -6)},
                      InverseCase{"general", M(2, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1),
                                  M(0.5f, 0, 0, -0.5f, 0, 1, 0, 0, -0.5f, 0, 1, 0.5f, 0, 0, 0, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Matrix4, ASingularMatrixIsReportedAndLeftUnchanged) {
    platform::LogCapture log;
    // A zero scale on one axis makes the determinant 1 * 0 * 1 = 0.
    const M singular = M::scale(1, 0, 1);
    M m = singular;
    EXPECT_FALSE(m.inverseGeneral());
    EXPECT_EQ(m, singular);
    EXPECT_TRUE(log.contains("Error: Trying to inverse matrix with determinant 0"));

    // Here the first two rows are equal, so the determinant is 0 although neither row is zero.
    M rows_equal(1, 2, 3, 4, 1, 2, 3, 4, 0, 0, 1, 0, 0, 0, 0, 1);
    const M before = rows_equal;
    EXPECT_FALSE(rows_equal.inverseGeneral());
    EXPECT_EQ(rows_equal, before);
}

TEST(Matrix4, DeterminantAndOrthographic) {
    EXPECT_FLOAT_EQ(M::scale(2, 3, 4).determinant(), 24.0f);
    // The projection maps 0..480 and 0..320 onto -1..1, so the two corners land on the ends of
    // that range.
    const M ortho = M::orthographic(0, 480, 0, 320, -1, 1);
    const Vector3<float> lo = ortho.transformPoint(Vector3<float>(0, 0, 0));
    const Vector3<float> hi = ortho.transformPoint(Vector3<float>(480, 320, 0));
    EXPECT_FLOAT_EQ(lo.x, -1);
    EXPECT_FLOAT_EQ(lo.y, -1);
    EXPECT_FLOAT_EQ(hi.x, 1);
    EXPECT_FLOAT_EQ(hi.y, 1);
}

TEST(MathTypes, VectorsRectanglesAndColours) {
    EXPECT_EQ(Vector2<float>(3, 4).length(), 5.0f);
    // A zero vector has no direction; dividing by its length would give NaN, so it comes back
    // unchanged.
    EXPECT_EQ(Vector2<float>(0, 0).normalized(), Vector2<float>(0, 0));
    // The conversion truncates toward zero: 2.9 becomes 2 and -1.5 becomes -1, not -2.
    EXPECT_EQ(Vector2<int>(Vector2<float>(2.9f, -1.5f)), Vector2<int>(2, -1));
    EXPECT_EQ(Vector3<float>(1, 0, 0).cross(Vector3<float>(0, 1, 0)), Vector3<float>(0, 0, 1));
    const Vector4<float> rect(0, 0, 10, 5); // inclusive on all four sides
    EXPECT_TRUE(rect.rectContains(0, 0));
    EXPECT_TRUE(rect.rectContains(10, 5));
    EXPECT_FALSE(rect.rectContains(10.01f, 5));
    EXPECT_FALSE(rect.rectContains(5, -0.01f));
    const Color<float> c(0.1f, 0.2f, 0.3f, 1);
    EXPECT_EQ(Color<float>::fromVector4(c.toVector4()), c);
}

} // namespace
