#pragma once
// The first row of an unlocked room on the level select: the room's title, its score and its gears.

#include "menus/level_select/gear_cell.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"

#include <memory>
#include <string>

class GlowingTextView;

/// The header picture, the room's logo at (5, 38) and the room score in a glowing text at
/// (162, 110, 52, 28): the score when it is above 0 (at most 999), else "-" in dark gray.
class RoomHeader : public GearCell {
public:
    static constexpr const char* kPicture = "img/UI/levelselect_roomheader.png";
    static constexpr unsigned kMaxScore = 999;

    RoomHeader(const platform::ui::Rect& frame, const std::string& reuseIdentifier);

    platform::ui::Image::Ptr logo() const;
    /// Shows the picture at its own size.
    void setLogo(platform::ui::Image::Ptr logo);
    unsigned score() const { return m_score; }
    /// Above 0: stores min(score, 999) and shows it in black; 0: shows "-" in dark gray and keeps the
    /// stored score.
    void setScore(unsigned score);

    std::shared_ptr<platform::ui::ImageView> logoView() const { return m_logoView; }
    std::shared_ptr<GlowingTextView> scoreView() const { return m_scoreView; }

private:
    std::shared_ptr<platform::ui::ImageView> m_logoView;
    unsigned m_score = 0;
    platform::ui::Font m_scoreFont;
    std::shared_ptr<GlowingTextView> m_scoreView;
};
