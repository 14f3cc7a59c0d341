#pragma once
// The loading box shown while a level is being prepared.

#include "platform/ui/activity_indicator.h"
#include "platform/ui/view.h"

#include <memory>

/// A dark rounded box of 110 × 110 points centred in the frame, with a gloss, a spinner and the
/// localised "GR Loading". It covers its whole frame and takes the touches in it, so the screen below
/// cannot be used while it shows. The spinner runs only while the overlay is in a window.
class LoadingOverlayView : public platform::ui::View {
public:
    static constexpr float kBoxSize = 110; ///< points

    explicit LoadingOverlayView(const platform::ui::Rect& frame);

    std::shared_ptr<platform::ui::ActivityIndicator> activity() const { return m_activity; }
    void didMoveToWindow() override;

private:
    std::shared_ptr<platform::ui::ActivityIndicator> m_activity;
};
