/*
 * Converts between content offsets and scrollbar percents by offset = insetTop + range × percent;
 * scrollOverflow alone measures against the last room's top instead of range().
 */
#include "menus/level_select/level_select_scroll_geometry.h"

#include <algorithm>

float LevelSelectScrollGeometry::range() const {
    if (!sectionTops.empty()) {
        const float toLast = sectionTops.back() - insetTop;
        if (toLast > 0)
            return toLast;
    }
    return std::max(0.0f, maximumOffset - insetTop);
}

float LevelSelectScrollGeometry::sectionPercent(unsigned section) const {
    const float r = range();
    if (section >= sectionTops.size() || r <= 0)
        return 0;
    return (sectionTops[section] - insetTop) / r;
}

float LevelSelectScrollGeometry::percentForOffset(float offsetY) const {
    const float r = range();
    return r > 0 ? (offsetY - insetTop) / r : 0;
}

float LevelSelectScrollGeometry::offsetForPercent(float percent) const {
    return insetTop + range() * percent;
}

float LevelSelectScrollGeometry::scrollOverflow() const {
    if (gameIsComplete || !lastRoomTop || !lastRoomHeight)
        return 0;
    const float y = *lastRoomTop;
    const float toLast = y - insetTop;
    if (toLast <= 0)
        return 0;
    // Top 1100, height 500, table 320 and inset 100 give 1180 ÷ 1000 − 1 = 0.18; a last room
    // shorter than the table gives a negative value.
    return (y + *lastRoomHeight - tableHeight - insetTop) / toLast - 1;
}
