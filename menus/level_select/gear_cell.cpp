/*
 * Makes a pair of gears for a cell and later points them at another room. The cell holds them
 * weakly, so setting a room after they are gone does nothing.
 */
#include "menus/level_select/gear_cell.h"

#include "shell/kit/asset_provider.h"

namespace ui = platform::ui;

void GearCell::addGearsWithContainer(ui::View& container, std::vector<GearView::Ptr>& leftGears,
                                     std::vector<GearView::Ptr>& rightGears) {
    AssetProvider& assets = AssetProvider::assetProvider();
    auto make = [&](const char* path, float x) {
        auto image = assets.imageAtPath(path);
        auto gear = std::make_shared<GearView>(image);
        // Without a picture the gear gets zero size instead of a null dereference.
        ui::Size size = image ? image->size() : ui::Size{};
        gear->setFrame(ui::Rect(x, kGearStartY, size.width, size.height));
        container.addSubview(gear);
        // Sent back one by one, so the right gear, made second, lies behind the left.
        container.sendSubviewToBack(gear.get());
        return gear;
    };
    auto left = make(kBigGearImage, 0);
    auto right = make(kSmallGearImage, kRightGearX);
    leftGears.push_back(left);
    rightGears.push_back(right);
    _leftGear = left;
    _rightGear = right;
}

void GearCell::setGearRoom(unsigned room) {
    if (auto gear = leftGear())
        gear->setRoom(room);
    if (auto gear = rightGear())
        gear->setRoom(room);
}
