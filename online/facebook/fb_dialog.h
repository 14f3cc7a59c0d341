#pragma once
// The Facebook client's dialogs: a framed panel over the whole game with a title bar, a close button
// and a content area. Every dialog tells its delegate exactly one of: succeeded, cancelled (also when
// dismissed without success) or failed. Page requests go through `shouldLoadRequest`, whose rule
// turns the client's result addresses ("fbconnect:success...", "fbconnect:cancel") into the outcome.
//
// `FBLoginDialog`: the service's login page (fetched into the web view for a service on this computer,
// opened in the desktop's browser otherwise) and a field for the code it gives; the session exchanges
// the code for the login. `FBStreamPublishDialog`: the story as it will show, with Publish and Skip.

#include "online/facebook/fb_session.h"
#include "platform/ui/view.h"
#include "platform/ui/web_view.h"

#include <memory>
#include <string>

namespace platform::ui {
class ActivityIndicator;
class Button;
class Canvas;
class Label;
class TextField;
class Window;
} // namespace platform::ui

class FBDialog;

class FBDialogDelegate {
public:
    virtual ~FBDialogDelegate() = default;
    virtual void dialogDidSucceed(FBDialog& /*dialog*/) {}
    virtual void dialogDidCancel(FBDialog& /*dialog*/) {}
    virtual void dialogDidFailWithError(FBDialog& /*dialog*/, const std::string& /*error*/) {}
};

class FBDialog : public platform::ui::View, public platform::ui::WebViewDelegate {
public:
    static constexpr double kFadeOut = 0.3;
    ~FBDialog() override;

    void setDelegate(std::weak_ptr<FBDialogDelegate> delegate) { m_delegate = std::move(delegate); }
    std::string title() const;
    void setTitle(const std::string& title);

    /// Shows in `window` (the key window when null), framed 10 points in from its edges.
    void show(platform::ui::Window* window = nullptr);
    /// Removes the dialog (fading over 0.3 s when animated) and tells the delegate: success or cancel.
    void dismissWithSuccess(bool success, bool animated);
    /// Removes the dialog and tells the delegate it failed.
    void dismissWithError(const std::string& error, bool animated);
    bool isDismissed() const { return m_dismissed; }

    /// A page request of the dialog: loaded when `shouldLoadRequest` agrees.
    void navigate(const std::string& url);
    /// The client's rule: its result addresses end the dialog (success or cancel) and are not loaded;
    /// every other address is.
    virtual bool shouldLoadRequest(const std::string& url);

    std::shared_ptr<platform::ui::View> contentView() const { return m_content; }
    std::shared_ptr<platform::ui::Button> closeButton() const { return m_closeButton; }
    std::shared_ptr<platform::ui::Label> titleLabel() const { return m_titleLabel; }

    void layoutSubviews() override;
    void drawRect(platform::ui::Canvas& canvas, const platform::ui::Rect& rect) override;

    static platform::ui::Color titleBarColor() { return {0.23f, 0.35f, 0.6f, 1}; }

protected:
    FBDialog() = default;
    virtual void build();
    /// Lays out the content area's own views.
    virtual void layoutContent() {}
    std::shared_ptr<FBDialogDelegate> delegate() const { return m_delegate.lock(); }
    void finish(); // removes the dialog from its window

    std::weak_ptr<FBDialogDelegate> m_delegate;
    std::shared_ptr<platform::ui::View> m_content;
    std::shared_ptr<platform::ui::Label> m_titleLabel;
    std::shared_ptr<platform::ui::Button> m_closeButton;
    std::shared_ptr<platform::ui::ActivityIndicator> m_spinner;
    bool m_dismissed = false;
};

class FBLoginDialog : public FBDialog {
public:
    static std::shared_ptr<FBLoginDialog> make(std::shared_ptr<FBSession> session);
    ~FBLoginDialog() override;

    /// Log In: the typed code goes to the session. A code that cannot be one is refused here.
    void logInButtonClicked();

    std::shared_ptr<platform::ui::WebView> webView() const { return m_webView; }
    std::shared_ptr<platform::ui::TextField> codeField() const { return m_codeField; }
    std::shared_ptr<platform::ui::Button> logInButton() const { return m_logInButton; }

    void webViewDidFinishLoad(platform::ui::WebView& webView) override;
    void webViewDidFailLoad(platform::ui::WebView& webView, const platform::ui::WebError& error) override;

protected:
    explicit FBLoginDialog(std::shared_ptr<FBSession> session) : m_session(std::move(session)) {}
    void build() override;
    void layoutContent() override;

private:
    std::shared_ptr<FBSession> m_session;
    std::shared_ptr<platform::ui::WebView> m_webView;
    std::shared_ptr<platform::ui::Label> m_prompt;
    std::shared_ptr<platform::ui::TextField> m_codeField;
    std::shared_ptr<platform::ui::Button> m_logInButton;
    bool m_pending = false;
};

class FBStreamPublishDialog : public FBDialog {
public:
    static std::shared_ptr<FBStreamPublishDialog> make(std::shared_ptr<FBSession> session);
    ~FBStreamPublishDialog() override;

    const std::string& attachment() const { return m_attachment; }
    /// The attachment's JSON text, passed on unchanged; its name and caption show in the dialog.
    void setAttachment(const std::string& attachment);
    const std::string& actionLinks() const { return m_actionLinks; }
    void setActionLinks(const std::string& actionLinks) { m_actionLinks = actionLinks; }

    /// Publish: the story goes to the feed; the answer's post id leads to the success address, an
    /// answer without one to the bare success address; a failure fails the dialog (a refused login
    /// also logs the session out).
    void publishButtonClicked();
    /// Skip: the cancel address.
    void skipButtonClicked();

    std::shared_ptr<platform::ui::Button> publishButton() const { return m_publishButton; }
    std::shared_ptr<platform::ui::Button> skipButton() const { return m_skipButton; }
    std::shared_ptr<platform::ui::Label> storyNameLabel() const { return m_name; }
    std::shared_ptr<platform::ui::Label> storyCaptionLabel() const { return m_caption; }

protected:
    explicit FBStreamPublishDialog(std::shared_ptr<FBSession> session) : m_session(std::move(session)) {}
    void build() override;
    void layoutContent() override;

private:
    std::shared_ptr<FBSession> m_session;
    std::string m_attachment;
    std::string m_actionLinks;
    std::shared_ptr<platform::ui::View> m_card;
    std::shared_ptr<platform::ui::Label> m_name;
    std::shared_ptr<platform::ui::Label> m_caption;
    std::shared_ptr<platform::ui::Label> m_link;
    std::shared_ptr<platform::ui::Button> m_publishButton;
    std::shared_ptr<platform::ui::Button> m_skipButton;
    bool m_pending = false;
};
