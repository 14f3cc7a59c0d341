/*
 * Starts a new path, dropping any unfinished one, and traces four edges joined by arcs; the
 * straight runs are w - 2r and h - 2r long, so r must not exceed half the shorter side.
 */
#include "shell/kit/rounded_rect.h"

void CGContextAddRoundedRect(platform::ui::Canvas& context, float x, float y, float w, float h, float r) {
    context.beginPath();
    context.moveTo({x, y + r});
    context.addArcToPoint({x, y}, {x + r, y}, r);
    context.lineTo({x + w - r, y});
    context.addArcToPoint({x + w, y}, {x + w, y + r}, r);
    context.lineTo({x + w, y + h - r});
    context.addArcToPoint({x + w, y + h}, {x + w - r, y + h}, r);
    context.lineTo({x + r, y + h});
    context.addArcToPoint({x, y + h}, {x, y + h - r}, r);
    context.lineTo({x, y + r});
    context.closePath();
}
