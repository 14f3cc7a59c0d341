// What the game moves in the level from outside the world (the intro's fly-ins) leaves the bodies'
// rectangles as measuring their geoms gives.

#include "gameplay/game_world.h"
#include "support/world/level_test.h"

namespace zd2 {
namespace {

class GameWorldTest : public test::LevelTest {};

// A body's rectangle that still counts as measured is grown, not measured again, by the next geom added:
// a geom moved without the body forgetting its rectangle would leave the rectangle where it was.
TEST_F(GameWorldTest, AGeomMovedByTheGameIsMeasuredWithTheNextGeomAdded) {
    const auto addGeom = [](Body* body, Vector2<float> position) {
        Geom* g = asGeom(g_object_mgr.createGeometry());
        g->m_position = position;
        g->m_size = g->m_size_visible = {20, 20};
        body->addChild(g);
        return g;
    };
    Body* body = asBody(g_object_mgr.createBody(Body::NORMAL));
    Geom* moved = addGeom(body, {100, 100});
    addGeom(body, {140, 100});
    body->updateRect();

    game_world::setGeomPosition(moved, {-700, 900});
    addGeom(body, {120, 140});
    EXPECT_EQ(body->m_rect, Vector4<float>(-710, 90, 150, 910));
}

} // namespace
} // namespace zd2
