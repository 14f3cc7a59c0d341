#pragma once
// A gear beside a room of the level select, turning as the list scrolls.

#include "platform/ui/image_view.h"

#include <memory>
#include <numbers>

/// A gear picture that rides with the header (or locked panel) of one room and turns with the list's
/// scroll position: the left gear (20 teeth) rolls down the left rack, the right gear (7 teeth) down the
/// right one, one tooth per 32 points of scrolling, so the two turn in opposite directions. The gear lives
/// in the screen's container, behind the list, not in the cell. Main thread only.
class GearView : public platform::ui::ImageView {
public:
    using Ptr = std::shared_ptr<GearView>;
    enum class Side { Left, Right };

    static constexpr float LEFT_GEAR_RADIANS_PER_GEAR = float(2 * std::numbers::pi / 20);
    static constexpr float RIGHT_GEAR_RADIANS_PER_GEAR = float(2 * std::numbers::pi / 7);
    static constexpr float kPointsPerGear = 32;  ///< points of scrolling per tooth
    static constexpr float kChainHeight = 180;   ///< the list's chain views, above the first room
    static constexpr float kPhasePeriod = 320;   ///< points; a whole number of teeth on both gears
    static constexpr float kLeftCentreY = 108;   ///< below the room's top, points
    static constexpr float kRightCentreY = 159;  ///< below the room's top, points

    using platform::ui::ImageView::ImageView;

    /// The room whose header the gear follows.
    unsigned room() const { return _room; }
    void setRoom(unsigned room) { _room = room; }

    /// |fmod(sectionTop − 180, 320)|, in double precision: where the room sits in the teeth's cycle.
    static float phase(float sectionTop);
    /// The gear's centre y in the container for a room whose section starts at `sectionTop` (content
    /// points) while the list's content offset is `offsetY`.
    static float centreY(Side side, float sectionTop, float offsetY);
    /// The gear's turn in radians (clockwise on screen): left −(offset − phase) × radians per point,
    /// right +(offset − phase) × radians per point.
    static float angle(Side side, float sectionTop, float offsetY);

    /// Moves the gear to its room's place and turns it (x unchanged).
    void follow(Side side, float sectionTop, float offsetY);

private:
    unsigned _room = 0;
};
