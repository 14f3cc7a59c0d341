#pragma once
// One page of the new awards strip: a length of chain across its middle and an award's icon hanging
// on it, with a soft shadow behind the icon. Pages without an icon carry the chain only, so the chain
// runs on past both ends of the strip while it bounces. The award icons are round medals, so the
// shadow takes the icon's own outline (softened) rather than the icon's square bounds.

#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"

#include <memory>

class AwardView : public platform::ui::View {
public:
    using Ptr = std::shared_ptr<AwardView>;

    static constexpr const char* kChainImage = "img/UI/chain_horizontal2.png";
    static constexpr float kIconSize = 100;                   ///< points, square
    static constexpr platform::ui::Point kShadowOffset{4, 6}; ///< from the icon's centre
    static constexpr float kShadowAlpha = 0.45f;
    static constexpr float kShadowCornerRadius = 15;
    static constexpr float kShadowZPosition = -5; ///< behind the chain and the icon

    static Ptr create(const platform::ui::Rect& frame);
    explicit AwardView(const platform::ui::Rect& frame);

    platform::ui::Image::Ptr awardImage() const { return m_iv->image(); }
    /// Hangs the icon on the chain; the first icon also lays the shadow. A null icon leaves the chain alone.
    void setAwardImage(platform::ui::Image::Ptr image);

    std::shared_ptr<platform::ui::View> chain() const { return m_chain; }
    std::shared_ptr<platform::ui::ImageView> iconView() const { return m_iv; }
    /// Null until an icon was set.
    std::shared_ptr<platform::ui::ImageView> shadow() const { return m_ivShadow; }

    /// The icon's outline in black at `kShadowAlpha`, softened by a few pixels; null for no icon.
    static platform::ui::Image::Ptr shadowImage(const platform::ui::Image& icon);

private:
    std::shared_ptr<platform::ui::View> m_chain;
    std::shared_ptr<platform::ui::ImageView> m_iv;
    std::shared_ptr<platform::ui::ImageView> m_ivShadow;
};
