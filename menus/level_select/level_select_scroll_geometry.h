#pragma once
// Where the rooms of the level select lie in its scroll range, for the section scrollbar.

#include <optional>
#include <vector>

/// The level select's list measured once: the first room starts `insetTop` points down the content
/// (below the chains), and the scrollbar's percent 0 … 1 runs from there to the top of the last section.
/// Rooms, and the total-score section once the game is complete, are the scrollbar's sections. With a
/// single section there is nothing below the first to measure against, so the range is the list's whole
/// scroll range instead; with no room to scroll at all every percent is 0 and every offset the top.
/// Nothing here divides by zero or reads before the first section.
struct LevelSelectScrollGeometry {
    float insetTop = 0;                ///< t: the chain height hidden above the first room, points
    std::vector<float> sectionTops;    ///< y(s) of every section, content points, ascending
    float maximumOffset = 0;           ///< the largest content offset y without bouncing
    float tableHeight = 0;             ///< H, points
    bool gameIsComplete = false;       ///< the last section is the total score, not a room
    std::optional<float> lastRoomTop;    ///< top of the last room's section, none without rooms
    std::optional<float> lastRoomHeight; ///< height of the last room's section

    /// y(L) − t for the last section L; or, when that is not above 0, the list's scroll range below t;
    /// never below 0.
    float range() const;
    /// (y(s) − t) ÷ range, 0 for a section the list does not have or without a range.
    float sectionPercent(unsigned section) const;
    /// (offset − t) ÷ range, 0 without a range.
    float percentForOffset(float offsetY) const;
    /// t + range × p.
    float offsetForPercent(float percent) const;
    /// How far past the last room's position the list still scrolls, as a fraction of the range up to
    /// it: (y + h − H − t) ÷ (y − t) − 1 for the last room at y, h. 0 once the game is complete, without
    /// rooms, and when the last room is the first (the range then covers that room itself).
    float scrollOverflow() const;
};
