#pragma once
// A level-select cell with a pair of gears beside it (room headers and locked rooms).

#include "menus/level_select/gear_view.h"
#include "platform/ui/table_view.h"

#include <memory>
#include <string>
#include <vector>

/// A table cell that made a pair of gears and knows them. The gears live in the screen's container,
/// behind the list, for as long as the screen's view does; the cell only points at them, and a reused
/// cell hands its gears to its new room.
class GearCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kBigGearImage = "img/UI/levelselect_gearbig.png";
    static constexpr const char* kSmallGearImage = "img/UI/levelselect_gearsmall.png";
    static constexpr float kGearStartY = -250; ///< where new gears wait, above the screen
    static constexpr float kRightGearX = 322;  ///< the small gear's left edge in the container

    using platform::ui::TableViewCell::TableViewCell;

    GearView::Ptr leftGear() const { return _leftGear.lock(); }
    GearView::Ptr rightGear() const { return _rightGear.lock(); }

    /// Makes the big gear at (0, −250) and the small one at (322, −250), each at its picture's size,
    /// appends them to the lists, puts them into `container` behind everything there and keeps them.
    void addGearsWithContainer(platform::ui::View& container, std::vector<GearView::Ptr>& leftGears,
                               std::vector<GearView::Ptr>& rightGears);
    /// Both gears follow `room` from now on.
    void setGearRoom(unsigned room);

private:
    std::weak_ptr<GearView> _leftGear;  ///< owned by the container and the screen's list
    std::weak_ptr<GearView> _rightGear; ///< owned by the container and the screen's list
};
