#pragma once
// The overlay's page of the game's awards: how many are unlocked, then every award of the list in its
// order with its icon, name and description, dimmed while locked. Whether an award is unlocked is the
// network kit's answer (the logged-in player's, or this computer's while nobody is logged in).

#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

#include <memory>
#include <string>
#include <vector>

class Awards;

class PlusAwardsPage : public platform::ui::View {
public:
    static constexpr float kRowHeight = 52;
    static constexpr float kIconSize = 40;

    /// A page over `awards` (which must outlive the page), at `frame` in the overlay's content.
    PlusAwardsPage(const platform::ui::Rect& frame, const Awards& awards);

    std::shared_ptr<platform::ui::Label> countLabel() const { return m_count; }
    std::shared_ptr<platform::ui::ScrollView> list() const { return m_list; }
    /// Each row as "name: Unlocked" / "name: Locked", in list order.
    std::vector<std::string> rowTexts() const;

private:
    std::shared_ptr<platform::ui::Label> m_count;
    std::shared_ptr<platform::ui::ScrollView> m_list;
    std::vector<std::pair<std::shared_ptr<platform::ui::Label>, std::shared_ptr<platform::ui::Label>>> m_rows;
};
