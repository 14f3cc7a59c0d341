#pragma once
// The menus' turning gears: a picture that turns for ever at a steady speed until it is stopped.

namespace platform::ui {
class View;
}

/// Turns `gear` by `turn` radians (negative: anticlockwise) every `secondsPerTurn`, for ever.
void startSpinning(platform::ui::View& gear, float turn, double secondsPerTurn);
/// Stops the turning; the gear stays at the angle it reached when `keepAngle`, else jumps back to its own.
void stopSpinning(platform::ui::View& gear, bool keepAngle);
