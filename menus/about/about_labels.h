#pragma once
// The three kinds of text of the about screen's credits: a centred line, a role with its names beside
// it, and centred lines. All are 282 points wide (the credits' width) and start at `y`; their heights
// are those of their texts in the font.

#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

#include <memory>
#include <string>
#include <vector>

/// White text with a black shadow at (0, 2) on a clear background: every text of the credits.
void setCreditsDefaults(platform::ui::Label& label);

/// One centred line (an UnderlineLabel when `underlined`), centres aligned when it shrinks.
std::shared_ptr<platform::ui::Label> centeredLabel(float y, const platform::ui::Font& font, const std::string& text,
                                                   bool underlined);
/// A role right-aligned in the left column (0, 136) and its names, one per line, left-aligned in the
/// right column (146, 136). The container is as tall as the names.
std::shared_ptr<platform::ui::View> justifiedLabel(float y, const platform::ui::Font& font, const std::string& role,
                                                   const std::vector<std::string>& names);
/// Centred lines in one label as tall as all of them.
std::shared_ptr<platform::ui::Label> centeredMultiLabel(float y, const platform::ui::Font& font,
                                                        const std::vector<std::string>& lines);
