#pragma once

#include "platform/ui/view.h"

/// A level row's look while it is selected: a half-transparent black band over the row's plank,
/// (24, 2, 245, 49) inside the row.
class CellSelectView : public platform::ui::View {
public:
    explicit CellSelectView(const platform::ui::Rect& frame);
    void drawRect(platform::ui::Canvas& canvas, const platform::ui::Rect& rect) override;
};
