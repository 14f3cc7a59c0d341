// The gears beside the rooms: where they ride and how far they turn. Each rolls down its rack: its
// pitch point against the rack stands still while the list moves, and a tooth meets the rack's gaps at
// the same screen heights wherever its room is in the list.
#include "menus/level_select/gear_view.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using Side = GearView::Side;
constexpr double kPi = std::numbers::pi;

double pitchRadius(Side side) {
    const int teeth = side == Side::Left ? 20 : 7;
    return teeth * 32.0 / (2 * kPi);
}

TEST(GearView, PhaseCentreAndTurnForARoom) {
    EXPECT_FLOAT_EQ(GearView::phase(180), 0);
    EXPECT_FLOAT_EQ(GearView::phase(180 + 705), 705 - 640);
    EXPECT_FLOAT_EQ(GearView::phase(0), 180); // above the chains: the distance, never negative
    EXPECT_FLOAT_EQ(GearView::centreY(Side::Left, 1000, 900), 1000 - 900 + 108);
    EXPECT_FLOAT_EQ(GearView::centreY(Side::Right, 1000, 900), 1000 - 900 + 159);
    // One tooth per 32 points of scrolling, the two gears in opposite directions.
    EXPECT_NEAR(GearView::angle(Side::Left, 180, 180 + 32) - GearView::angle(Side::Left, 180, 180), -2 * kPi / 20,
                1e-5);
    EXPECT_NEAR(GearView::angle(Side::Right, 180, 180 + 32) - GearView::angle(Side::Right, 180, 180), 2 * kPi / 7,
                1e-5);
    // Unturned when the offset equals the room's phase: −(offset − phase) × radians per point.
    EXPECT_FLOAT_EQ(GearView::angle(Side::Left, 180 + 705, 65), 0);
    EXPECT_NEAR(GearView::angle(Side::Right, 180 + 705, 65 + 64), 2 * 2 * kPi / 7, 1e-5);
}

TEST(GearView, EachGearRollsDownItsRackWithoutSlipping) {
    // The big gear's rack is on its left, the small gear's on its right. The contact point moves with
    // the centre (dy) plus the turn (dθ × r at the rack's side): it must not move at all.
    for (Side side : {Side::Left, Side::Right}) {
        const double r = pitchRadius(side);
        const double contactSign = side == Side::Left ? -1 : 1; // which way a clockwise turn moves it
        for (float sectionTop : {180.f, 839.f, 4000.f}) {
            for (float offset : {180.f, 300.f, 611.f, 2999.f}) {
                const float dy = 7.5f;
                const double centreMove =
                    GearView::centreY(side, sectionTop, offset + dy) - GearView::centreY(side, sectionTop, offset);
                const double turn =
                    GearView::angle(side, sectionTop, offset + dy) - GearView::angle(side, sectionTop, offset);
                // A clockwise turn (positive, y down) moves the leftmost point up and the rightmost down.
                const double contactMove = centreMove + contactSign * turn * r;
                EXPECT_NEAR(contactMove, 0, 1e-3) << "side " << int(side) << " top " << sectionTop;
            }
        }
    }
}

TEST(GearView, TeethMeetTheRacksGapsAtTheSameHeightsForEveryRoom) {
    // Unturned, a tooth points along +x (and, with 20 teeth, along −x). The left rack's gaps are at
    // screen heights 0 + 32k, the right rack's at 19 + 32k: whenever a gear's centre is at such a
    // height, a tooth points straight into the gap.
    const double leftTooth = 2 * kPi / 20, rightTooth = 2 * kPi / 7;
    for (float sectionTop : {180.f, 180.f + 259 + 54 * 7, 5000.f}) {
        for (float offset = 180; offset < 1200; offset += 1) {
            const float leftY = GearView::centreY(Side::Left, sectionTop, offset);
            if (std::fmod(std::fabs(leftY), 32.0f) < 1e-3f) {
                const double a = GearView::angle(Side::Left, sectionTop, offset);
                const double teeth = a / leftTooth;
                EXPECT_NEAR(teeth, std::round(teeth), 1e-3) << "top " << sectionTop << " offset " << offset;
            }
            const float rightY = GearView::centreY(Side::Right, sectionTop, offset);
            if (std::fabs(std::fmod(rightY - 19 + 3200, 32.0f)) < 1e-3f) {
                const double a = GearView::angle(Side::Right, sectionTop, offset);
                const double teeth = a / rightTooth;
                EXPECT_NEAR(teeth, std::round(teeth), 1e-3) << "top " << sectionTop << " offset " << offset;
            }
        }
    }
}

TEST(GearView, FollowMovesTheCentreAndTurnsKeepingX) {
    auto gear = std::make_shared<GearView>(platform::ui::Rect(0, -250, 230, 230));
    gear->setRoom(3);
    EXPECT_EQ(gear->room(), 3u);
    gear->follow(Side::Left, 900, 700);
    EXPECT_FLOAT_EQ(gear->center().x, 115);
    EXPECT_FLOAT_EQ(gear->center().y, 900 - 700 + 108);
    const auto expected = platform::ui::AffineTransform::rotation(GearView::angle(Side::Left, 900, 700));
    EXPECT_FLOAT_EQ(gear->transform().a, expected.a);
    EXPECT_FLOAT_EQ(gear->transform().b, expected.b);
}

} // namespace
