#pragma once

#include "platform/ui/image.h"
#include "platform/ui/view.h"

namespace platform::ui {

/// A spinner of twelve spokes that turns in steps while animating.
class ActivityIndicator : public View {
public:
    enum class Style { WhiteLarge, White, Gray };

    explicit ActivityIndicator(Style style = Style::White);
    ~ActivityIndicator() override;

    Style style() const { return m_style; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    /// Hidden while stopped (on by default).
    void setHidesWhenStopped(bool on);

    void drawContent(Compositor& compositor, float alpha) override;

private:
    Style m_style;
    bool m_animating = false;
    bool m_hidesWhenStopped = true;
    double m_start = 0;
    int m_ticker = 0;
    Image::Ptr m_spokes;
};

} // namespace platform::ui
