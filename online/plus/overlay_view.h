#pragma once
// The overlay's frame: a dimmed screen, the network's board with its name, three tabs (the player,
// awards, leaderboards) and Done, and the content area where a page shows.

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"

#include <array>
#include <functional>
#include <memory>

namespace plus {

enum class OverlayTab { Player, Awards, Leaderboards, None };

class OverlayView : public platform::ui::View {
public:
    static inline const platform::ui::Rect kBoardFrame{12, 6, 456, 308};
    /// Where pages go, in the board's coordinates.
    static inline const platform::ui::Rect kContentFrame{16, 52, 424, 244};

    OverlayView();

    /// Puts `page` into the content area (replacing the one there) and marks the tab.
    void setPage(std::shared_ptr<platform::ui::View> page, OverlayTab tab);
    std::shared_ptr<platform::ui::View> page() const { return m_page; }
    std::shared_ptr<platform::ui::View> board() const { return m_board; }
    std::shared_ptr<platform::ui::Button> doneButton() const { return m_done; }
    std::shared_ptr<platform::ui::Button> tabButton(OverlayTab tab) const;

    std::function<void()> onDone;
    std::function<void(OverlayTab)> onTab;

    /// Slides the board in from below while the screen dims; `done` when it is in place.
    void animateIn(double seconds, std::function<void()> done);
    /// The reverse.
    void animateOut(double seconds, std::function<void()> done);

private:
    std::shared_ptr<platform::ui::View> m_dim;
    std::shared_ptr<platform::ui::View> m_board;
    std::shared_ptr<platform::ui::Button> m_done;
    std::array<std::shared_ptr<platform::ui::Button>, 3> m_tabs;
    std::shared_ptr<platform::ui::View> m_page;
};

} // namespace plus
