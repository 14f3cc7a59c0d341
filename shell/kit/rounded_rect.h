#pragma once

#include "platform/ui/canvas.h"

/// Adds a closed rounded rectangle (x, y, w, h) with corner radius r to the canvas's path: from
/// (x, y + r) clockwise on screen through the four corners, each an arc of radius r.
void CGContextAddRoundedRect(platform::ui::Canvas& context, float x, float y, float w, float h, float r);
