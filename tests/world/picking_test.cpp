/*
 * Checks touch picking and visibility as plain geometry, with no level loaded: the matrices come
 * from a small camera and from model(). For pickObject, a level point is turned into a touch by
 * Camera::toScreen, and the function has to find its way back through projection and view.
 * pickPointInRegion goes the other way, from a level point to a rectangle on the screen. The
 * expected hits do not depend on the camera, so each table is run under several.
 */
#include "world/picking.h"

#include <gtest/gtest.h>

namespace world_test {
namespace {

using namespace zd2;

/// A camera showing 480 × 320 pixels × zoom around its centre on a 480 × 320 screen.
struct Camera {
    Vector2<float> centre;
    float zoom;
    Matrix4<float> projection() const {
        return Matrix4<float>::orthographic(-240 * zoom, 240 * zoom, -160 * zoom, 160 * zoom, -1, 1);
    }
    Matrix4<float> view() const { return Matrix4<float>::translation(-centre.x, -centre.y); }
    /// Where a level point shows on the screen.
    Vector2<float> toScreen(Vector2<float> p) const {
        // For the camera at (500, 400) with zoom 2, the level point (600, 380) shows at (240 + 50,
        // 160 - 10) = (290, 150).
        return {240 + (p.x - centre.x) / zoom, 160 + (p.y - centre.y) / zoom};
    }
};

const Vector2<float> kScreen(480, 320);

// Builds the matrix that places a unit shape centred on the origin. Scaling acts first, so w and h
// are measured along the shape's own axes before it is turned and moved.
Matrix4<float> model(float x, float y, float angle, float w, float h) {
    return Matrix4<float>::translation(x, y) * Matrix4<float>::rotationZ(angle) * Matrix4<float>::scale(w, h);
}

TEST(PickingTest, PickObjectUnderMovedAndZoomedCameras) {
    const Camera cameras[] = {{{240, 160}, 1}, {{1000, -300}, 1}, {{500, 400}, 2}, {{-80, 60}, 0.5f}};
    // A 100 × 40 box and a disc of diameter 60 at (600, 380); the box turned by 90 degrees.
    Matrix4<float> boxModel = model(600, 380, 1.5707964f, 100, 40);
    Matrix4<float> discModel = model(600, 380, 0, 60, 60);
    // After the turn the box covers x 580 to 620 and y 330 to 430, and the disc reaches 30 from
    // the centre. The points sit just inside or outside these borders; (625, 405) is about 35.4
    // from the centre and misses both.
    const struct {
        Vector2<float> levelPoint;
        bool box, disc;
    } cases[] = {
        {{600, 380}, true, true},   {{619, 380}, true, true},   {{600, 429}, true, false},
        {{621, 380}, false, true},  {{600, 431}, false, false}, {{629, 380}, false, true},
        {{631, 380}, false, false}, {{600, 332}, true, false},  {{625, 405}, false, false},
    };
    for (const Camera& camera : cameras) {
        for (const auto& c : cases) {
            Vector2<float> touch = camera.toScreen(c.levelPoint);
            EXPECT_EQ(pickObject(touch, kScreen, camera.projection(), camera.view(), boxModel, box), c.box)
                << c.levelPoint.x << "," << c.levelPoint.y << " zoom " << camera.zoom;
            EXPECT_EQ(pickObject(touch, kScreen, camera.projection(), camera.view(), discModel, circle),
                      c.disc)
                << c.levelPoint.x << "," << c.levelPoint.y << " zoom " << camera.zoom;
        }
    }
}

TEST(PickingTest, ASingularModelPicksNothing) {
    Camera camera{{240, 160}, 1};
    // Width 0 makes the matrix impossible to invert, so even a touch on the shape's centre must
    // miss.
    Matrix4<float> flat = model(240, 160, 0, 0, 40);
    EXPECT_FALSE(pickObject({240, 160}, kScreen, camera.projection(), camera.view(), flat, box));
    EXPECT_FALSE(pickObject({240, 160}, kScreen, camera.projection(), camera.view(), flat, circle));
}

TEST(PickingTest, PointInScreenRegionUnderMovedAndZoomedCameras) {
    const Camera cameras[] = {{{240, 160}, 1}, {{1000, -300}, 1}, {{500, 400}, 2}};
    for (const Camera& camera : cameras) {
        // The offset grows with the zoom, so the point lands on (250, 150) under each camera.
        Vector2<float> inside = {camera.centre.x + 10 * camera.zoom, camera.centre.y - 10 * camera.zoom};
        // (250, 150) on screen sits in (200, 100)-(300, 200); edges count.
        const struct {
            Vector4<float> rect;
            bool hit;
        } cases[] = {{{200, 100, 300, 200}, true},
                     {{249, 149, 260, 160}, true},
                     {{251, 100, 300, 200}, false},
                     {{300, 100, 200, 200}, false},  // x1 < x0
                     {{200, 200, 300, 100}, false}}; // y1 < y0
        for (const auto& c : cases) {
            EXPECT_EQ(pickPointInRegion(inside, c.rect, kScreen, camera.projection(), camera.view()), c.hit)
                << c.rect.x << " zoom " << camera.zoom;
        }
    }
}

TEST(PickingTest, BoxInRect) {
    const Vector4<float> view(0, 0, 480, 320);
    // Testing corners alone would not do. The box in the row "edge crossing only" spans x -260 to
    // 740 and y -90 to 10, so it covers the view's top with none of its own corners inside. A box
    // that merely touches is not visible: 530 - 50 is exactly 480.
    const struct {
        const char* what;
        Matrix4<float> m;
        bool visible;
    } cases[] = {
        {"centre inside", model(470, 160, 0, 400, 400), true},
        {"wholly left of x0", model(-60, 160, 0, 100, 100), false},
        {"touches x = x1 from the right", model(530, 160, 0, 100, 100), false},
        {"overlaps a corner without its centre inside", model(500, 340, 0.3f, 60, 60), true},
        {"edge crossing only", model(240, -40, 0.0f, 1000, 100), true},
        {"above", model(240, 400, 0.2f, 50, 50), false},
        {"rotated, corner near but outside", model(520, 360, 0.785398f, 40, 40), false},
        {"huge rotated box containing the view", model(1500, 160, 0.4f, 4000, 4000), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(boxInRect(c.m, view), c.visible) << c.what;
}

} // namespace
} // namespace world_test
