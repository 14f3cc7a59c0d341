/*
 * Draws the framed dialog and runs its two kinds, login by code and publishing a story. Each make
 * function constructs the object and then calls build, because the button actions need a shared
 * pointer to the dialog. A button starts a session request under m_pending, and its answer ends
 * the dialog. Every ending goes through dismissWithSuccess or dismissWithError: the first call
 * wins, tells the delegate, and then finish removes the view, after a fade if asked. The base lays
 * out the frame and m_content; subclasses fill m_content in layoutContent.
 */
#include "online/facebook/fb_dialog.h"

#include "online/net/http.h"
#include "online/net/json_value.h"
#include "online/posting/posting_support.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/percent_encoding.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/layer.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"
#include "shell/kit/weak_action.h"

#include <cmath>

namespace ui = platform::ui;

namespace {

// Also the side of the square close button, which sits inside the bar.
constexpr float kTitleBarHeight = 30;
const ui::Color kText{0.2f, 0.2f, 0.2f, 1};

std::shared_ptr<ui::Image> bundleImage(const std::string& name) {
    return ui::Image::fromFile(platform::resourceDir() + "/Facebook.bundle/images/" + name);
}

std::shared_ptr<ui::Button> dialogButton(const std::string& image, const std::string& title,
                                         const ui::Color& color) {
    auto button = std::make_shared<ui::Button>();
    // A missing picture leaves a plain coloured button, so the dialog can still be used without
    // the bundle.
    if (auto background = bundleImage(image))
        button->setBackgroundImage(background->stretchable(10, 17), ui::ControlState::Normal);
    else
        button->setBackgroundColor(ui::Color(0.85f, 0.87f, 0.9f, 1));
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleColor(color, ui::ControlState::Normal);
    button->titleLabel()->setFont(ui::Font::boldSystemFont(16));
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    return button;
}

} // namespace

// ---- FBDialog

FBDialog::~FBDialog() = default;

void FBDialog::build() {
    setBackgroundColor(ui::Color::clear());
    m_titleLabel = std::make_shared<ui::Label>();
    m_titleLabel->setBackgroundColor(ui::Color::clear());
    m_titleLabel->setTextColor(ui::Color::white());
    m_titleLabel->setFont(ui::Font::boldSystemFont(15));
    addSubview(m_titleLabel);
    m_closeButton = std::make_shared<ui::Button>();
    m_closeButton->setImage(bundleImage("close.png"), ui::ControlState::Normal);
    m_closeButton->setShowsTouchWhenHighlighted(true);
    // Closing counts as a cancel. The dialog owns the button and the button its action, so a
    // strong pointer in the action would form a cycle and keep the dialog alive.
    m_closeButton->addTarget(
        this,
        weakCall(std::static_pointer_cast<FBDialog>(ptr()),
                 [](FBDialog& dialog, ui::Control&) { dialog.dismissWithSuccess(false, true); }),
        ui::ControlEventTouchUpInside);
    addSubview(m_closeButton);
    m_content = std::make_shared<ui::View>();
    m_content->setBackgroundColor(ui::Color(0.93f, 0.94f, 0.96f, 1));
    addSubview(m_content);
    m_spinner = std::make_shared<ui::ActivityIndicator>(ui::ActivityIndicator::Style::Gray);
    addSubview(m_spinner);
}

std::string FBDialog::title() const {
    return m_titleLabel->text();
}

void FBDialog::setTitle(const std::string& title) {
    m_titleLabel->setText(title);
}

void FBDialog::show(ui::Window* window) {
    if (window == nullptr)
        window = ui::Window::keyWindow();
    // Without a window the dialog is still given a size, 460 by 300 after the margins, but it is
    // attached to nothing.
    ui::Rect area{0, 0, 480, 320};
    if (window != nullptr)
        area = window->bounds();
    setFrame({10, 10, area.width() - 20, area.height() - 20});
    if (window != nullptr)
        window->addSubview(ptr());
    // Set outside the animation block, so that it is the starting value; only the change to 1
    // inside the block is animated.
    setAlpha(0);
    View::beginAnimations("FBDialogFadeIn");
    View::setAnimationDuration(0.2);
    setAlpha(1);
    View::commitAnimations();
    // Places the subviews now instead of leaving it to a later pass.
    layoutIfNeeded();
}

void FBDialog::layoutSubviews() {
    // For a dialog of 460 by 300 the title runs from x 20 to 410, the close button from 420 to
    // 450, and the content is 440 by 250 at (10, 40), which leaves a margin of 10 at the right and
    // the bottom.
    const ui::Rect b = bounds();
    m_titleLabel->setFrame({20, 10, b.width() - 40 - kTitleBarHeight, kTitleBarHeight});
    m_closeButton->setFrame({b.width() - 10 - kTitleBarHeight, 10, kTitleBarHeight, kTitleBarHeight});
    m_content->setFrame({10, 10 + kTitleBarHeight, b.width() - 20, b.height() - 20 - kTitleBarHeight});
    m_spinner->sizeToFit();
    m_spinner->setCenter({b.midX(), b.midY()});
    // Must come after m_content has its frame, because the subclasses compute their layout from
    // its bounds.
    layoutContent();
}

void FBDialog::drawRect(ui::Canvas& canvas, const ui::Rect&) {
    const ui::Rect b = bounds();
    canvas.saveState();
    canvas.beginPath();
    canvas.addRoundedRect({0.5f, 0.5f, b.width() - 1, b.height() - 1}, 10);
    canvas.setFillColor(ui::Color(0.3f, 0.3f, 0.3f, 0.8f));
    canvas.fillPath();
    // Painted over the translucent frame, in the same rows as the title label, whose clear
    // background lets the bar show through.
    canvas.setFillColor(titleBarColor());
    canvas.fillRect({10, 10, b.width() - 20, kTitleBarHeight});
    canvas.restoreState();
}

void FBDialog::dismissWithSuccess(bool success, bool animated) {
    if (m_dismissed)
        return;
    // Set before the delegate is told, so that a delegate that closes the dialog again, or a late
    // answer from the session, finds it dismissed and no second notice goes out.
    m_dismissed = true;
    setUserInteractionEnabled(false);
    auto keep = ptr(); // the delegate's answer may drop the last other owner
    // The delegate hears of the end before the fade begins. After a login the stream dialog is
    // thus opened while the login dialog is still fading out.
    if (auto d = delegate()) {
        if (success)
            d->dialogDidSucceed(*this);
        else
            d->dialogDidCancel(*this);
    }
    if (!animated) {
        finish();
        return;
    }
    View::beginAnimations("FBDialogFadeOut");
    View::setAnimationDuration(kFadeOut);
    // The callback's copy of the pointer keeps the dialog alive until the fade is over and finish
    // has run.
    View::setAnimationDidStop([keep](const std::string&, bool, const std::any&) {
        std::static_pointer_cast<FBDialog>(keep)->finish();
    });
    setAlpha(0);
    View::commitAnimations();
}

void FBDialog::dismissWithError(const std::string& error, bool animated) {
    if (m_dismissed)
        return;
    m_dismissed = true;
    setUserInteractionEnabled(false);
    auto keep = ptr();
    // The order is the same as in dismissWithSuccess; only the notice differs, and it carries the
    // error text to the delegate.
    if (auto d = delegate())
        d->dialogDidFailWithError(*this, error);
    if (!animated) {
        finish();
        return;
    }
    View::beginAnimations("FBDialogFadeOut");
    View::setAnimationDuration(kFadeOut);
    View::setAnimationDidStop([keep](const std::string&, bool, const std::any&) {
        std::static_pointer_cast<FBDialog>(keep)->finish();
    });
    setAlpha(0);
    View::commitAnimations();
}

void FBDialog::finish() {
    // A field of this dialog gives up the input focus before it leaves the window; a field
    // elsewhere keeps it.
    if (auto field = ui::TextField::firstResponder(); field && field->isDescendantOf(this))
        field->resignFirstResponder();
    removeFromSuperview();
}

void FBDialog::navigate(const std::string& url) {
    // The call is virtual, so a subclass's own rule is asked first. Its side effect is what counts
    // here: an fbconnect address closes the dialog.
    if (m_dismissed || !shouldLoadRequest(url))
        return;
    // The client's dialogs have no pages of their own beyond their content: nothing else to load.
}

bool FBDialog::shouldLoadRequest(const std::string& url) {
    // Addresses of other schemes are left alone and may load.
    if (url.rfind("fbconnect:", 0) != 0)
        return true;
    std::string rest = url.substr(10);
    if (rest.rfind("//", 0) == 0)
        rest = rest.substr(2);
    if (rest.rfind("success", 0) == 0)
        dismissWithSuccess(true, true);
    else
        dismissWithSuccess(false, true);
    return false;
}

// ---- FBLoginDialog

std::shared_ptr<FBLoginDialog> FBLoginDialog::make(std::shared_ptr<FBSession> session) {
    std::shared_ptr<FBLoginDialog> dialog(new FBLoginDialog(std::move(session)));
    dialog->build();
    return dialog;
}

FBLoginDialog::~FBLoginDialog() = default;

void FBLoginDialog::build() {
    // Comes first, because it makes the title label, m_content and the spinner used from here on.
    FBDialog::build();
    auto self = std::static_pointer_cast<FBLoginDialog>(ptr());
    setTitle(platform::localized("SM Facebook Login Title"));
    m_webView = std::make_shared<ui::WebView>();
    m_webView->setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(self));
    m_content->addSubview(m_webView);
    m_prompt = std::make_shared<ui::Label>();
    m_prompt->setText(platform::localized("SM Facebook Code Prompt"));
    m_prompt->setFont(ui::Font::boldSystemFont(14));
    m_prompt->setTextColor(kText);
    m_prompt->setBackgroundColor(ui::Color::clear());
    m_content->addSubview(m_prompt);
    m_codeField = std::make_shared<ui::TextField>();
    m_codeField->setMaxLength(512);
    m_codeField->setPlaceholder(platform::localized("SM Facebook Code Placeholder"));
    // The field and the button both lead to logInButtonClicked, where m_pending keeps a second
    // request from starting while one is under way.
    m_codeField->addTarget(this, weakAction(self, &FBLoginDialog::logInButtonClicked),
                           ui::ControlEventEditingDidEndOnExit);
    m_content->addSubview(m_codeField);
    m_logInButton =
        dialogButton("blue_button.png", platform::localized("SM Facebook Log In Button"), ui::Color::white());
    m_logInButton->addTarget(this, weakAction(self, &FBLoginDialog::logInButtonClicked),
                             ui::ControlEventTouchUpInside);
    m_content->addSubview(m_logInButton);

    // Without a session the page is empty: no browser is opened, the message below is still shown,
    // and the log-in button does nothing.
    const std::string page = m_session ? m_session->loginPageAddress() : std::string();
    // Only a page on the loopback address is loaded inside the dialog. Other pages open in the
    // player's desktop browser, and the web view shows a message instead; the code is then typed
    // into the field below.
    if (net::isLoopbackAddress(page)) {
        posting::installWebPageLoader();
        ui::WebRequest request;
        request.url = page;
        m_webView->loadRequest(request);
    } else {
        if (!page.empty())
            posting::openInDesktopBrowser(page);
        m_webView->loadHTMLString(
            "<html><head><title>" + platform::localized("SM Facebook Browser Page Title") +
            "</title></head><body><p>" + platform::localized("SM Facebook Browser Page Message") +
            "</p></body></html>");
    }
}

void FBLoginDialog::layoutContent() {
    // In a content area of 440 by 250 the web view is 158 high, the prompt spans y 162 to 182, and
    // the field and button span 188 to 228. The field ends at x 306 and the button starts at 316,
    // 10 further on.
    const ui::Rect c = m_content->bounds();
    m_webView->setFrame({0, 0, c.width(), c.height() - 92});
    m_prompt->setFrame({14, c.height() - 88, c.width() - 28, 20});
    m_codeField->setFrame({14, c.height() - 62, c.width() - 28 - 120, 40});
    m_logInButton->setFrame({c.width() - 14 - 110, c.height() - 62, 110, 40});
}

void FBLoginDialog::webViewDidFinishLoad(ui::WebView&) {
    m_spinner->stopAnimating();
}

void FBLoginDialog::webViewDidFailLoad(ui::WebView&, const ui::WebError& error) {
    m_spinner->stopAnimating();
    // A page that fails to load ends the whole login as an error. The fixed text makes sure that
    // the delegate has something to log when the web view gives no message.
    dismissWithError(error.message.empty() ? "the login page could not be loaded" : error.message, true);
}

void FBLoginDialog::logInButtonClicked() {
    if (m_pending || m_dismissed || !m_session)
        return;
    const std::string code = m_codeField->text();
    // A text that cannot be a code is cleared and no request is sent; the dialog stays open for
    // another try.
    if (!isPlausibleFacebookCode(code)) {
        m_codeField->setText({});
        return;
    }
    // The close button still works during the request. If the player uses it, the dismissal in the
    // answer below finds the dialog already dismissed and does nothing.
    m_pending = true;
    m_logInButton->setEnabled(false);
    m_spinner->startAnimating();
    m_session->loginWithCode(code, weakCall(std::static_pointer_cast<FBLoginDialog>(ptr()),
                                            [](FBLoginDialog& self, bool ok, const std::string& message) {
                                                // The log-in button is not enabled again, since
                                                // either outcome closes the dialog.
                                                self.m_pending = false;
                                                self.m_spinner->stopAnimating();
                                                if (ok)
                                                    self.dismissWithSuccess(true, true);
                                                else
                                                    self.dismissWithError(message, true);
                                            }));
}

// ---- FBStreamPublishDialog

std::shared_ptr<FBStreamPublishDialog> FBStreamPublishDialog::make(std::shared_ptr<FBSession> session) {
    std::shared_ptr<FBStreamPublishDialog> dialog(new FBStreamPublishDialog(std::move(session)));
    dialog->build();
    return dialog;
}

FBStreamPublishDialog::~FBStreamPublishDialog() = default;

void FBStreamPublishDialog::build() {
    FBDialog::build();
    auto self = std::static_pointer_cast<FBStreamPublishDialog>(ptr());
    setTitle(platform::localized("SM Facebook Post Dialog Title"));
    m_card = std::make_shared<ui::View>();
    m_card->setBackgroundColor(ui::Color::white());
    m_card->layer().setCornerRadius(8);
    m_content->addSubview(m_card);
    if (auto icon = bundleImage("story_icon.png")) {
        auto iconView = std::make_shared<ui::ImageView>(icon);
        // layoutContent finds the icon by this tag; when the picture is missing there is no such
        // view, and the texts take its room.
        iconView->setTag(1);
        m_card->addSubview(iconView);
    }
    m_name = std::make_shared<ui::Label>();
    m_name->setFont(ui::Font::boldSystemFont(17));
    m_name->setTextColor(titleBarColor());
    m_name->setBackgroundColor(ui::Color::clear());
    m_card->addSubview(m_name);
    m_caption = std::make_shared<ui::Label>();
    m_caption->setFont(ui::Font::systemFont(15));
    m_caption->setTextColor(kText);
    // The caption may wrap over several lines; layoutContent measures it and limits its height to
    // the room in the card.
    m_caption->setNumberOfLines(0);
    m_caption->setLineBreakMode(ui::LineBreakMode::WordWrap);
    m_caption->setBackgroundColor(ui::Color::clear());
    m_card->addSubview(m_caption);
    m_link = std::make_shared<ui::Label>();
    m_link->setFont(ui::Font::systemFont(12));
    m_link->setTextColor(ui::Color(0.45f, 0.45f, 0.5f, 1));
    m_link->setBackgroundColor(ui::Color::clear());
    m_card->addSubview(m_link);
    m_publishButton = dialogButton("blue_button.png", platform::localized("SM Facebook Publish Button"),
                                   ui::Color::white());
    m_publishButton->addTarget(this, weakAction(self, &FBStreamPublishDialog::publishButtonClicked),
                               ui::ControlEventTouchUpInside);
    m_content->addSubview(m_publishButton);
    m_skipButton = dialogButton("grey_button.png", platform::localized("SM Facebook Skip Button"), kText);
    m_skipButton->addTarget(this, weakAction(self, &FBStreamPublishDialog::skipButtonClicked),
                            ui::ControlEventTouchUpInside);
    m_content->addSubview(m_skipButton);
}

void FBStreamPublishDialog::setAttachment(const std::string& attachment) {
    // This unparsed text is what gets published. The parsed values below only fill the preview, so
    // a text that is not valid JSON shows an empty card but is passed on as it came.
    m_attachment = attachment;
    std::string name;
    std::string caption;
    std::string href;
    if (auto json = net::JsonValue::parse(attachment)) {
        name = json->stringAt("name").value_or("");
        caption = json->stringAt("caption").value_or("");
        // The description stands in when the caption is missing or empty.
        if (caption.empty())
            caption = json->stringAt("description").value_or("");
        href = json->stringAt("href").value_or("");
    }
    m_name->setText(name);
    m_caption->setText(caption);
    // Only the label shows the shortened address; the attachment keeps the link as given.
    m_link->setText(posting::redactedAddress(href));
    // The caption's height depends on its text, so the card has to be laid out again.
    setNeedsLayout();
}

void FBStreamPublishDialog::layoutContent() {
    const ui::Rect c = m_content->bounds();
    // 50 is kept free for the row of buttons: in a content area of 440 by 250 the card is 412 by
    // 172 and ends at y 186, 10 above the buttons at 196.
    const ui::Rect card{14, 14, c.width() - 28, c.height() - 28 - 50};
    m_card->setFrame(card);
    float x = 12;
    if (auto icon = m_card->viewWithTag(1)) {
        icon->sizeToFit();
        icon->setFrame({12, 12, 64, 64});
        x = 88;
    }
    // In a card 412 wide the texts get 312 beside the icon and 388 without it.
    const float w = card.width() - x - 12;
    m_name->setFrame({x, 12, w, 22});
    // Without a valid font nothing can be measured, so a height of 40 is assumed.
    const float h =
        m_caption->font().isValid() ? m_caption->font().sizeOfText(m_caption->text(), {w, 0}).height : 40;
    // In a card 172 high the caption gets at most 108 and so ends at y 146, just above the link at
    // 148; a longer text does not run into the link.
    m_caption->setFrame({x, 38, w, std::min(h, card.height() - 38 - 26)});
    m_link->setFrame({x, card.height() - 24, w, 16});
    m_publishButton->setFrame({c.width() - 14 - 110, c.height() - 54, 110, 40});
    // Placed from the right edge, 12 to the left of the publish button: at a width of 440 it spans
    // x 194 to 304 and the other 316 to 426.
    m_skipButton->setFrame({c.width() - 14 - 110 - 12 - 110, c.height() - 54, 110, 40});
}

void FBStreamPublishDialog::publishButtonClicked() {
    if (m_pending || m_dismissed || !m_session)
        return;
    m_pending = true;
    m_publishButton->setEnabled(false);
    // Skip is disabled too, because a post already on its way can no longer be skipped.
    m_skipButton->setEnabled(false);
    m_spinner->startAnimating();
    // The session is handed the callback, so a strong pointer in it could make the session keep
    // itself alive.
    std::weak_ptr<FBSession> session = m_session;
    m_session->publishToFeed(
        m_attachment, m_actionLinks,
        weakCall(std::static_pointer_cast<FBStreamPublishDialog>(ptr()),
                 [session](FBStreamPublishDialog& self, const net::HttpResponse& response) {
                     self.m_pending = false;
                     self.m_spinner->stopAnimating();
                     // A failed request ends here as an error, which is distinct from an answer
                     // that arrives well but names no post.
                     if (!response.ok()) {
                         platform::log(platform::LogLevel::Warning, "facebook: feed post failed: %s",
                                       response.message.c_str());
                         // The service no longer accepts the login: forget it, so that the next post logs in
                         // again.
                         if (response.status == 401)
                             if (auto s = session.lock())
                                 s->logout();
                         self.dismissWithError(response.message, true);
                         return;
                     }
                     std::string postId;
                     // The id is looked for under "id" first and then under "post_id". A body that
                     // is not JSON leaves it empty, just like an answer without either.
                     if (auto json = net::JsonValue::parse(response.body)) {
                         postId = json->stringAt("id").value_or("");
                         if (postId.empty())
                             postId = json->stringAt("post_id").value_or("");
                     }
                     self.navigate(postId.empty()
                                       ? std::string("fbconnect:success")
                                       : "fbconnect://success?post_id=" + platform::percentEncode(postId));
                 }));
}

void FBStreamPublishDialog::skipButtonClicked() {
    if (m_pending || m_dismissed)
        return;
    // Goes through the same rules as an answer from the service and ends in
    // dismissWithSuccess(false, true), so the delegate sees a cancel.
    navigate("fbconnect:cancel");
}
