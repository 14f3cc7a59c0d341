#pragma once
// The Twitter dialog: a framed panel floating over the whole game (a title bar with the bird, the title
// and a close button above a web view) that opens with a bounce and makes room for the keyboard. It
// holds the Twitter engine and reports to its delegate, which it does not hold. The window never
// rotates on the desktop, so the panel is laid out once for the landscape window.

#include "online/twitter/twitter_dialog_delegate.h"
#include "online/twitter/twitter_engine.h"
#include "platform/ui/web_view.h"

#include <memory>
#include <string>

namespace platform::ui {
class ActivityIndicator;
class Button;
class Canvas;
class ImageView;
class Label;
class Window;
} // namespace platform::ui

class TwitterDialog : public platform::ui::View, public platform::ui::WebViewDelegate {
public:
    /// Interface orientations, numbered as the window system numbers them.
    enum Orientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4 };

    /// Seconds of the bounce: grows to 1.1, shrinks to 0.9, settles at 1.
    static constexpr double kBounce1 = 0.2;
    static constexpr double kBounce2 = 0.15;
    static constexpr double kBounce3 = 0.15;
    static constexpr double kFadeOut = 0.3;

    static std::shared_ptr<TwitterDialog> make(std::shared_ptr<TwitterEngine> engine,
                                               std::weak_ptr<TwitterDialogDelegate> delegate);
    ~TwitterDialog() override;

    /// Lays out, shows in `window` (the key window when null) and bounces in.
    virtual void show(platform::ui::Window* window = nullptr);
    /// Fades out over 0.3 s and removes itself (at once without animation).
    void dismiss(bool animated);
    /// The close button: a cancel to the delegate, then dismissed.
    void cancel();

    std::string title() const;
    void setTitle(const std::string& title);

    /// Hooks for the authorisation dialog.
    virtual void load() {}
    virtual void updateWebOrientation() {}

    // WebViewDelegate
    void webViewDidFinishLoad(platform::ui::WebView& webView) override;
    bool webViewShouldStartLoad(platform::ui::WebView&, const platform::ui::WebRequest&,
                                platform::ui::WebNavigationType) override {
        return false;
    }

    void drawRect(platform::ui::Canvas& canvas, const platform::ui::Rect& rect) override;
    /// Fills `rect` as a rounded rectangle of `radius` (0: square).
    void drawRect(platform::ui::Canvas& canvas, const platform::ui::Rect& rect,
                  const platform::ui::Color& fill, float radius);
    /// Strokes the four edges of `rect` as 1-point lines.
    void strokeLines(platform::ui::Canvas& canvas, const platform::ui::Rect& rect,
                     const platform::ui::Color& stroke);
    static void addRoundedRectToPath(platform::ui::Canvas& canvas, const platform::ui::Rect& rect,
                                     float radius);

    /// Frames the dialog in its window: 10 points in from every edge, centred.
    void sizeToFitOrientation(bool transform);
    platform::ui::AffineTransform transformForOrientation() const;
    bool shouldRotateToOrientation(int orientation) const;
    void deviceOrientationDidChange();
    virtual void keyboardWillShow();
    virtual void keyboardWillHide();

    bool isShowingKeyboard() const { return m_showingKeyboard; }
    /// Dismissed (it may still be fading out).
    bool isDismissed() const { return m_dismissed; }
    int orientation() const { return m_orientation; }
    std::shared_ptr<platform::ui::WebView> webView() const { return m_webView; }
    std::shared_ptr<platform::ui::Label> titleLabel() const { return m_titleLabel; }
    std::shared_ptr<platform::ui::Button> closeButton() const { return m_closeButton; }
    std::shared_ptr<platform::ui::ActivityIndicator> spinner() const { return m_spinner; }
    const std::shared_ptr<TwitterEngine>& engine() const { return m_engine; }

    // Frame colours.
    static platform::ui::Color outerFrameColor() { return {0.3f, 0.3f, 0.3f, 0.8f}; }
    static platform::ui::Color titleBarFillColor() { return {142 / 255.f, 192 / 255.f, 219 / 255.f, 1}; }
    static platform::ui::Color titleBarEdgeColor() { return {0.23f, 0.35f, 0.6f, 1}; }
    static platform::ui::Color webAreaEdgeColor() { return {0.3f, 0.3f, 0.3f, 1}; }

protected:
    TwitterDialog(std::shared_ptr<TwitterEngine> engine, std::weak_ptr<TwitterDialogDelegate> delegate);
    /// Builds the panel (after construction, when the dialog has a shared owner).
    virtual void build();
    std::shared_ptr<TwitterDialogDelegate> delegate() const { return m_delegate.lock(); }
    void addObservers();
    void removeObservers();
    /// The view that grows over the title bar while the keyboard shows.
    virtual std::shared_ptr<platform::ui::View> keyboardView() const { return m_webView; }
    void cleanUp();
    /// An image of the dialog's resources ("Twitter.bundle/images/<name>"); null when missing.
    static std::shared_ptr<platform::ui::Image> bundleImage(const std::string& name);

    std::shared_ptr<TwitterEngine> m_engine;
    std::weak_ptr<TwitterDialogDelegate> m_delegate;
    std::shared_ptr<platform::ui::WebView> m_webView;
    std::shared_ptr<platform::ui::ActivityIndicator> m_spinner;
    std::shared_ptr<platform::ui::ImageView> m_iconView;
    std::shared_ptr<platform::ui::Label> m_titleLabel;
    std::shared_ptr<platform::ui::Button> m_closeButton;
    int m_orientation = 0;
    bool m_showingKeyboard = false;
    bool m_observing = false;
    bool m_dismissed = false;
};
