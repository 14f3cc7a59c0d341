/*
 * Builds the list cell that heads a room: a fixed picture with a logo and a glowing score on top.
 * The views are made once in the constructor, and the setters then swap their contents each time
 * the cell serves another room.
 */
#include "menus/level_select/room_header.h"

#include "shell/kit/asset_provider.h"
#include "shell/kit/glowing_text_view.h"
#include "shell/kit/view_utilities.h"

#include <algorithm>
#include <string>

namespace ui = platform::ui;

RoomHeader::RoomHeader(const ui::Rect& frame, const std::string& reuseIdentifier)
    : GearCell(reuseIdentifier), m_scoreFont(menuFontOfSize(28)) {
    setFrame(frame);
    auto content = contentView();
    auto picture = std::make_shared<ui::ImageView>(AssetProvider::assetProvider().imageAtPath(kPicture));
    picture->sizeToFit();
    picture->setFrame(ui::Rect(0, 0, picture->frame().width(), picture->frame().height()));
    content->addSubview(picture);

    m_logoView = std::make_shared<ui::ImageView>(ui::Rect(5, 38, 0, 0));
    content->addSubview(m_logoView);

    m_scoreView = std::make_shared<GlowingTextView>(ui::Rect(162, 110, 52, 28), m_scoreFont);
    content->addSubview(m_scoreView);
}

ui::Image::Ptr RoomHeader::logo() const {
    return m_logoView->image();
}

void RoomHeader::setLogo(ui::Image::Ptr logo) {
    // The size is read before the move empties the pointer. A null logo gives a zero size, and the
    // origin (5, 38) stays.
    ui::Size size = logo ? logo->size() : ui::Size{};
    m_logoView->setImage(std::move(logo));
    m_logoView->setFrame(ui::Rect(m_logoView->frame().origin, size));
}

void RoomHeader::setScore(unsigned score) {
    // Both branches set the colour, since a reused cell may carry the other one.
    if (score > 0) {
        m_score = std::min(score, kMaxScore);
        m_scoreView->setText(std::to_string(m_score));
        m_scoreView->setTextColor(ui::Color::black());
    } else {
        m_scoreView->setText("-");
        m_scoreView->setTextColor(ui::Color::darkGray());
    }
}
