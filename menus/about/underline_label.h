#pragma once
// A label with a line under its text.

#include "platform/ui/label.h"

/// Draws a 5-point line under the text, at the text's height, as wide as the text (centred under it
/// for a centred label, from the left edge otherwise); with a shadow colour, first a line in that colour
/// shifted by the shadow offset (only downwards when the label is not centred).
class UnderlineLabel : public platform::ui::Label {
public:
    static constexpr float kLineWidth = 5; ///< points

    using Label::Label;
    /// The span of the line (x, width) and its y for the current text.
    platform::ui::Rect underline() const;
    void drawRect(platform::ui::Canvas& canvas, const platform::ui::Rect& rect) override;
};
