/*
 * Fills the page once, in the constructor, from the award list it is given. A first pass reads the
 * unlocked states and counts them, so the heading can be written before any row exists. A second
 * pass builds one row per award from those stored states. The labels are not refreshed afterwards,
 * so a later unlock does not change a page already built.
 */
#include "menus/plus/plus_awards_page.h"

#include "menus/progression/awards.h"
#include "online/plus/kit_look.h"
#include "platform/localization.h"
#include "platform/ui/image_view.h"
#include "shell/kit/asset_provider.h"

namespace ui = platform::ui;

PlusAwardsPage::PlusAwardsPage(const ui::Rect& frame, const Awards& awards) : View(frame) {
    setBackgroundColor(ui::Color::clear());
    const float w = frame.width();
    const unsigned total = awards.count();
    unsigned unlocked = 0;
    std::vector<bool> state;
    // Each state is asked for once and kept, so the count in the heading and the look of the rows
    // cannot disagree.
    for (unsigned position = 0; position < total; ++position) {
        state.push_back(awards.awardIsUnlocked(position));
        unlocked += state.back() ? 1 : 0;
    }

    addSubview(plus::makeKitLabel({0, 0, w / 2, 28}, platform::localized("Plus+ Awards Title"), plus::kitBoldFont(20)));
    m_count = plus::makeKitLabel({w / 2, 4, w / 2, 22},
                                 platform::localizedFormat("Plus+ Awards Count", unlocked, total),
                                 plus::kitFont(15));
    m_count->setTextAlignment(ui::TextAlignment::Right);
    m_count->setTextColor(plus::kitDimTextColor());
    addSubview(m_count);

    m_list = std::make_shared<ui::ScrollView>(ui::Rect(0, 34, w, frame.height() - 34));
    m_list->setClipsToBounds(true);
    m_list->setAlwaysBounceVertical(true);
    // The height follows from the row count: 10 awards give 520 points, and an empty list gives 0.
    m_list->setContentSize({w, kRowHeight * float(total)});
    addSubview(m_list);

    AssetProvider& assets = AssetProvider::assetProvider();
    for (unsigned position = 0; position < total; ++position) {
        const float y = kRowHeight * float(position);
        const float alpha = state[position] ? 1.0f : 0.45f;
        auto row = std::make_shared<ui::View>(ui::Rect(0, y, w, kRowHeight));
        row->setBackgroundColor(position % 2 ? ui::Color::clear() : ui::Color::white(1, 0.05f));
        m_list->addSubview(row);

        const std::string icon = awards.iconNameForAward(position);
        auto picture = std::make_shared<ui::ImageView>(ui::Rect(6, (kRowHeight - kIconSize) / 2, kIconSize, kIconSize));
        // With no icon name the picture stays empty but keeps its place, so the texts still line
        // up with the other rows.
        if (!icon.empty())
            picture->setImage(assets.imageAtPath("img/awards/" + icon));
        picture->setContentMode(ui::ContentMode::ScaleAspectFit);
        picture->setAlpha(alpha);
        row->addSubview(picture);

        const float textX = kIconSize + 16;
        // Width kept free at the right for the status. The texts start at 56, so on a page 400
        // wide they run from 56 to 308, where the status begins; it is 84 wide and ends 8 points
        // before the edge.
        const float statusWidth = 92;
        auto name = plus::makeKitLabel({textX, 5, w - textX - statusWidth, 22}, awards.localizedNameForAward(position),
                                       plus::kitBoldFont(16));
        name->setAlpha(alpha);
        row->addSubview(name);
        auto description = plus::makeKitLabel({textX, 26, w - textX - statusWidth, 20},
                                              awards.localizedDescriptionForAward(position), plus::kitFont(13));
        description->setTextColor(plus::kitDimTextColor());
        description->setAlpha(alpha);
        row->addSubview(description);
        auto status = plus::makeKitLabel({w - statusWidth, 15, statusWidth - 8, 22},
                                         platform::localized(state[position] ? "Plus+ Award Unlocked"
                                                                             : "Plus+ Award Locked"),
                                         plus::kitBoldFont(14));
        status->setTextAlignment(ui::TextAlignment::Right);
        status->setTextColor(state[position] ? ui::Color{0.953f, 0.753f, 0.31f, 1} : plus::kitDimTextColor());
        row->addSubview(status);
        // Only these two labels are kept, because rowTexts() reads back what they display.
        m_rows.emplace_back(name, status);
    }
}

std::vector<std::string> PlusAwardsPage::rowTexts() const {
    std::vector<std::string> out;
    for (const auto& [name, status] : m_rows)
        out.push_back(name->text() + ": " + status->text());
    return out;
}
