#pragma once
// The game library's cover row. A tap on the selected cover tells the delegate (which opens the game's
// details); in detail mode the selected cover shrinks into the top-left corner and the others fade out.

#include "platform/ui/cover_flow_view.h"

#include <functional>

/// Hears a tap on the selected cover. The owner fills it with a call that holds the owner weakly.
struct VantrelLibraryViewDelegate {
    std::function<void(int index)> selectedItemTapped;
};

class VantrelLibraryView : public platform::ui::CoverFlowView {
public:
    static constexpr double kExitDuration = 1.0;   ///< seconds, "wrapper"
    static constexpr double kFadeDuration = 0.75;  ///< seconds, "fadeChildren"
    static constexpr double kMoveDuration = 1.0;   ///< seconds, "moveSelected"
    static constexpr float kDetailScale = 0.6f;

    explicit VantrelLibraryView(const platform::ui::Rect& frame) : CoverFlowView(frame) {}

    void setLibraryDelegate(VantrelLibraryViewDelegate delegate) { m_libraryDelegate = std::move(delegate); }
    /// Takes no touches, centres the selected cover at once, fades the others out and moves the
    /// selected one into the corner.
    void enterDetailMode();
    /// Brings the covers back; touches are taken again when that is over.
    void exitDetailMode();
    /// Sets `alpha` on every cover on screen but the selected one, over 0.75 s.
    void fadeChildren(float alpha);
    /// Moves the selected cover into the corner at 0.6 of its size (`toCorner`) or back into the
    /// middle of the row at full size, over 1 s.
    void moveSelected(bool toCorner);
    int selectedIndex() const { return selectedCover(); }

    /// A single tap on the selected cover goes to the delegate; everything else as the row does it.
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

private:
    VantrelLibraryViewDelegate m_libraryDelegate;
};
