#pragma once

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

/// A push button with per-state titles, title colours, title shadow colours, images and background
/// images (a state without its own falls back to the normal one), edge insets, and the two touch
/// feedbacks: a darker image while highlighted and, optionally, a glow under the finger.
class Button : public Control {
public:
    enum class Type { Custom, InfoLight };

    explicit Button(const Rect& frame = {}, Type type = Type::Custom);
    Type buttonType() const { return m_type; }

    void setTitle(const std::string& title, ControlState state);
    std::string titleForState(ControlState state) const;
    void setTitleColor(const Color& color, ControlState state);
    Color titleColorForState(ControlState state) const;
    void setTitleShadowColor(const Color& color, ControlState state);
    void setImage(Image::Ptr image, ControlState state);
    Image::Ptr imageForState(ControlState state) const;
    void setBackgroundImage(Image::Ptr image, ControlState state);
    Image::Ptr backgroundImageForState(ControlState state) const;
    std::string currentTitle() const { return titleForState(state()); }

    /// The label that shows the title (style its font, lines, shadow offset here).
    std::shared_ptr<Label> titleLabel() const { return m_titleLabel; }
    std::shared_ptr<ImageView> imageView() const { return m_imageView; }
    EdgeInsets contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(const EdgeInsets& e);
    EdgeInsets titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(const EdgeInsets& e);
    EdgeInsets imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(const EdgeInsets& e);
    void setShowsTouchWhenHighlighted(bool on) { m_glow = on; }
    bool showsTouchWhenHighlighted() const { return m_glow; }
    void setAdjustsImageWhenHighlighted(bool on) { m_darken = on; }

    void layoutSubviews() override;
    void drawContent(Compositor& compositor, float alpha) override;
    Rect opaqueContentArea() const override;
    void setHighlighted(bool highlighted) override;
    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    Size sizeThatFits(Size size) const override;

private:
    template <class T> static std::optional<T> pick(const std::map<ControlState, T>& m, ControlState s);
    void refresh();

    Type m_type;
    std::map<ControlState, std::string> m_titles;
    std::map<ControlState, Color> m_titleColors;
    std::map<ControlState, Color> m_shadowColors;
    std::map<ControlState, Image::Ptr> m_images;
    std::map<ControlState, Image::Ptr> m_backgrounds;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<ImageView> m_imageView;
    EdgeInsets m_contentInsets, m_titleInsets, m_imageInsets;
    bool m_glow = false;
    bool m_darken = true;
};

} // namespace platform::ui
