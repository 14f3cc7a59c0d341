/*
 * Works out a gear's place and turn from the section top and scroll offset alone; nothing
 * accumulates between calls, so skipped scroll steps cause no drift.
 */
#include "menus/level_select/gear_view.h"

#include <cmath>

namespace ui = platform::ui;

namespace {
/// Radians per scrolled point, worked out once: one tooth per 32 points.
float radiansPerPoint(GearView::Side side) {
    static const float left = GearView::LEFT_GEAR_RADIANS_PER_GEAR / GearView::kPointsPerGear;
    static const float right = GearView::RIGHT_GEAR_RADIANS_PER_GEAR / GearView::kPointsPerGear;
    return side == GearView::Side::Left ? left : right;
}
} // namespace

// A top of 600 gives fmod(420, 320) = 100; a top of 0 gives 180, since fabs drops the sign.
float GearView::phase(float sectionTop) {
    return float(std::fabs(std::fmod(double(sectionTop) - kChainHeight, double(kPhasePeriod))));
}

float GearView::centreY(Side side, float sectionTop, float offsetY) {
    return sectionTop - offsetY + (side == Side::Left ? kLeftCentreY : kRightCentreY);
}

float GearView::angle(Side side, float sectionTop, float offsetY) {
    // At phase 100 and offset 132 this covers 32 points, one tooth: -2π/20 left, +2π/7 right.
    const float turn = (offsetY - phase(sectionTop)) * radiansPerPoint(side);
    return side == Side::Left ? -turn : turn;
}

void GearView::follow(Side side, float sectionTop, float offsetY) {
    setCenter({center().x, centreY(side, sectionTop, offsetY)});
    setTransform(ui::AffineTransform::rotation(angle(side, sectionTop, offsetY)));
}
