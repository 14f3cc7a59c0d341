/*
 * Runs the two stages of tweeting in one panel: signing in, then writing. load() picks what is
 * shown from the engine's state: the composer when authorised, a spinner while a token is awaited,
 * otherwise the authorisation page, either in the web view or in the desktop browser with a PIN
 * field. A PIN from either route goes through takePin() to the engine, whose notices lead back to
 * load(). The composer limits and counts the text, and the result goes to the delegate before the
 * dialog is dismissed. Whether the composer view is hidden is the state that tells the stages
 * apart.
 */
#include "online/twitter/twitter_auth_dialog.h"

#include "online/net/http.h"
#include "online/posting/posting_support.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/layer.h"
#include "platform/ui/text_field.h"
#include "shell/kit/weak_action.h"

#include <algorithm>
#include <fstream>

namespace ui = platform::ui;

namespace {

const ui::Color kDarkGrey{0.25f, 0.25f, 0.25f, 1};

// Text made only of white space gives "": the first loop carries b up to e, and the second then
// has nothing to do.
std::string trimmed(const std::string& text) {
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && isSpace(text[b]))
        ++b;
    while (e > b && isSpace(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

// Empty text is refused by hand, because all_of is true for an empty range and a blank element or
// field would pass as a PIN.
bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::shared_ptr<ui::Button> composerButton(const std::string& image, const std::string& title,
                                           const ui::Font& font) {
    auto button = std::make_shared<ui::Button>();
    // A missing image leaves a button with its title only.
    if (auto background = ui::Image::fromFile(platform::resourceDir() + "/Twitter.bundle/images/" + image))
        button->setBackgroundImage(background->stretchable(10, 17), ui::ControlState::Normal);
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleColor(kDarkGrey, ui::ControlState::Normal);
    button->titleLabel()->setFont(font);
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    return button;
}

/// The page shown while the player signs in with the browser.
std::string browserPage() {
    // The localized strings go into the page as they are, so a "<" or "&" in a translation is read
    // as HTML.
    return "<html><head><title>" + platform::localized("SM Twitter Browser Page Title") +
           "</title></head><body><p>" + platform::localized("SM Twitter Browser Page Message") +
           "</p></body></html>";
}

} // namespace

std::shared_ptr<TwitterAuthDialog> TwitterAuthDialog::make(std::shared_ptr<TwitterEngine> engine,
                                                           std::weak_ptr<TwitterDialogDelegate> delegate) {
    // build() needs ptr() for its delegates and targets, so it runs once a shared_ptr owns the
    // dialog and not in the constructor.
    std::shared_ptr<TwitterAuthDialog> dialog(new TwitterAuthDialog(std::move(engine), std::move(delegate)));
    dialog->build();
    return dialog;
}

TwitterAuthDialog::~TwitterAuthDialog() {
    // The add-on keeps the same engine for later dialogs, so this dialog's entry must not stay
    // behind in it.
    if (m_engine)
        m_engine->removeObserver(this);
}

// Makes the views and wires them up without giving them frames; show() does that through
// layoutComposer(). Text, address and counter can be set in between, since those views exist from
// here on.
void TwitterAuthDialog::build() {
    TwitterDialog::build();

    m_tweetView = std::make_shared<ui::View>();
    m_tweetView->setBackgroundColor(composerColor());
    m_tweetView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    addSubview(m_tweetView);

    // The shadow is a view of its own behind the white wrapper. It takes no touches, so it cannot
    // get in the way of the text.
    m_tfShadow = std::make_shared<ui::View>();
    m_tfShadow->setBackgroundColor(ui::Color::black());
    m_tfShadow->setAlpha(0.45f);
    m_tfShadow->layer().setCornerRadius(20);
    m_tfShadow->layer().setZPosition(-5);
    m_tfShadow->setUserInteractionEnabled(false);
    m_tweetView->addSubview(m_tfShadow);

    m_tfWrapper = std::make_shared<ui::View>();
    m_tfWrapper->setBackgroundColor(ui::Color::white());
    m_tfWrapper->layer().setCornerRadius(20);
    m_tweetView->addSubview(m_tfWrapper);

    m_text = std::make_shared<ui::TextView>();
    m_text->setFont(ui::Font::systemFont(18));
    m_text->setTextColor(kDarkGrey);
    m_text->setBackgroundColor(ui::Color::white());
    m_text->setEditable(true);
    // Makes the dialog the judge of each edit, which is how the prefilled text and the length
    // limit are kept.
    m_text->setDelegate(std::dynamic_pointer_cast<ui::TextViewDelegate>(ptr()));
    m_tfWrapper->addSubview(m_text);

    m_bubble = std::make_shared<ui::ImageView>(bundleImage("speech_bubble_bottom.png"));
    m_tfWrapper->addSubview(m_bubble);

    // Binds a method to this dialog for a button or field. The strong reference held here ends
    // with this local lambda; a control that kept one would keep its own dialog alive.
    auto action = [self = std::static_pointer_cast<TwitterAuthDialog>(ptr())](
                      void (TwitterAuthDialog::*method)()) { return weakAction(self, method); };
    m_postButton = composerButton("green_button.png", platform::localized("SM Twitter Post Button"),
                                  ui::Font::boldSystemFont(18));
    m_postButton->addTarget(this, action(&TwitterAuthDialog::postButtonClicked),
                            ui::ControlEventTouchUpInside);
    m_tweetView->addSubview(m_postButton);
    m_cancelButton =
        composerButton("red_button.png", platform::localized("SM Cancel Button"), ui::Font::systemFont(18));
    m_cancelButton->addTarget(this, action(&TwitterAuthDialog::cancelButtonClicked),
                              ui::ControlEventTouchUpInside);
    m_tweetView->addSubview(m_cancelButton);

    m_charCount = std::make_shared<ui::Label>();
    m_charCount->setTextColor(kDarkGrey);
    m_charCount->setFont(ui::Font::boldSystemFont(18));
    m_charCount->setTextAlignment(ui::TextAlignment::Center);
    m_charCount->setBackgroundColor(ui::Color::clear());
    // Transparent until the keyboard comes up or a post is refused.
    m_charCount->setAlpha(0);
    m_tweetView->addSubview(m_charCount);

    m_username = std::make_shared<ui::Label>();
    m_username->setTextColor(kDarkGrey);
    m_username->setFont(ui::Font::boldSystemFont(18));
    m_username->setTextAlignment(ui::TextAlignment::Left);
    m_username->setBackgroundColor(ui::Color::clear());
    m_tweetView->addSubview(m_username);

    m_tweetURLLabel = std::make_shared<ui::Label>();
    m_tweetURLLabel->setTextColor(kDarkGrey);
    m_tweetURLLabel->setFont(ui::Font::boldSystemFont(18));
    m_tweetURLLabel->setTextAlignment(ui::TextAlignment::Right);
    m_tweetURLLabel->setBackgroundColor(ui::Color::white());
    m_tweetURLLabel->setAdjustsFontSizeToFitWidth(true);
    m_tfWrapper->addSubview(m_tweetURLLabel);

    // More than looks: tweetDialogOpen() tests this flag, and it stays set until load() finds the
    // engine authorised.
    m_tweetView->setHidden(true);

    // Typing the PIN of a sign-in made in the browser.
    m_pinPanel = std::make_shared<ui::View>();
    m_pinPanel->setBackgroundColor(ui::Color::clear());
    m_pinPanel->setHidden(true);
    m_pinField = std::make_shared<ui::TextField>();
    m_pinField->setPlaceholder(platform::localized("SM Twitter PIN Placeholder"));
    m_pinField->setMaxLength(16);
    m_pinField->setFont(ui::Font::boldSystemFont(18));
    // The Return key and the button lead to the same method, which ignores a call once the panel
    // is hidden.
    m_pinField->addTarget(this, action(&TwitterAuthDialog::pinButtonClicked),
                          ui::ControlEventEditingDidEndOnExit);
    m_pinPanel->addSubview(m_pinField);
    m_pinButton = composerButton("green_button.png", platform::localized("SM Twitter PIN Button"),
                                 ui::Font::boldSystemFont(18));
    m_pinButton->addTarget(this, action(&TwitterAuthDialog::pinButtonClicked), ui::ControlEventTouchUpInside);
    m_pinPanel->addSubview(m_pinButton);
    addSubview(m_pinPanel);

    // Observing comes last, when the views that a notice may change exist.
    if (m_engine) {
        m_engine->addObserver(this, weakCall(std::static_pointer_cast<TwitterAuthDialog>(ptr()),
                                             [](TwitterAuthDialog& dialog, TwitterEngine::Change change,
                                                const std::string&) { dialog.onEngineChange(change); }));
    }
}

std::string TwitterAuthDialog::tweetContent() const {
    return m_text->text();
}

void TwitterAuthDialog::setTweetContent(const std::string& text) {
    // The prefilled text is remembered apart from the edited one, so that prefilledRange() can
    // find it again after the player has typed around it.
    m_tweetContent = text;
    m_text->setText(text);
    updateCounter();
}

// The address is not part of the editable text. It is shown in a label, counted by
// remainingCharacters() and joined on by finalText().
void TwitterAuthDialog::setTweetURL(const std::string& url) {
    m_tweetURL = url;
    m_tweetURLLabel->setText(url);
    updateCounter();
}

bool TwitterAuthDialog::tweetDialogOpen() const {
    return m_tweetView && !m_tweetView->isHidden();
}

void TwitterAuthDialog::show(ui::Window* window) {
    TwitterDialog::show(window);
    // The composer copies the web view's frame, so it is laid out after the base has shown the
    // panel.
    layoutComposer();
}

void TwitterAuthDialog::layoutComposer() {
    m_tweetView->setFrame(m_webView->frame());
    const float w = m_tweetView->bounds().width();
    const float h = m_tweetView->bounds().height();
    // In a web view of 400 by 300 the wrapper is 340 by 180 at (30, 35). The 120 taken from the
    // height leaves room for the name above, and for the bubble and buttons below.
    const ui::Rect wrapper{30, 35, w - 60, h - 120};
    m_tfWrapper->setFrame(wrapper);
    m_charCount->setFrame({wrapper.maxX() + 8, wrapper.y() + 5, 30, 30});
    m_tfShadow->setBounds({0, 0, wrapper.width(), wrapper.height()});
    m_tfShadow->setCenter({wrapper.midX() + 3, wrapper.midY() + 3});
    m_text->setFrame({10, 7, wrapper.width() - 15, wrapper.height() - 37});
    m_bubble->sizeToFit();
    const ui::Size bubble = m_bubble->bounds().size;
    // The bubble hangs from the wrapper's lower edge, starting 86 left of its right side. The
    // buttons take their place from its far corner, so a bubble image of another size moves them
    // too.
    m_bubble->setFrame({wrapper.width() - 86, wrapper.height(), bubble.width, bubble.height});
    const ui::Point corner = m_tfWrapper->convertPointToView(
        {m_bubble->frame().maxX(), m_bubble->frame().maxY()}, m_tweetView.get());
    m_postButton->setFrame({corner.x - 38, corner.y + 5, 76, 36});
    // Post is centred on the corner, and Cancel ends 20 before it. With the corner at x = 324,
    // Post runs from 286 to 362 and Cancel from 190 to 266.
    m_cancelButton->setFrame({corner.x - 38 - 20 - 76, corner.y + 5, 76, 36});
    m_username->setFrame({wrapper.x() + 10, wrapper.y() - 30, 100, 25});
    m_tweetURLLabel->setFrame({10, wrapper.height() - 31, wrapper.width() - 20, 25});

    const ui::Rect web = m_webView->frame();
    // A strip along the bottom of the web view. At a width of 400 the field runs from 20 to 284
    // and the button from 294 to 380.
    m_pinPanel->setFrame({web.x(), web.maxY() - 56, web.width(), 56});
    m_pinField->setFrame({20, 10, web.width() - 40 - 96, 36});
    m_pinButton->setFrame({web.width() - 20 - 86, 10, 86, 36});
}

// May be called again at each step: what it shows depends on the engine's state now, not on the
// call before. takePin() and onEngineChange() both rely on that.
void TwitterAuthDialog::load() {
    if (!m_engine)
        return;
    if (m_engine->isAuthorized()) {
        // Done once. The delegate is removed before the loading stops, so a page cut off here
        // cannot come back through webViewDidFailLoad() and close the dialog.
        if (!m_webRetired) {
            m_webRetired = true;
            m_webView->setDelegate({});
            m_webView->stopLoading();
            m_webView->setHidden(true);
        }
        m_pinPanel->setHidden(true);
        // Gives up the keyboard, which would otherwise stay up for a hidden field.
        if (m_pinField->isFirstResponder())
            m_pinField->resignFirstResponder();
        m_spinner->stopAnimating();
        m_spinner->setHidden(true);
        m_tweetView->setHidden(false);
        m_username->setText(m_engine->username());
        setTitle(platform::localized("SM Twitter Post Tweet Dialog Title"));
        updateCounter();
        return;
    }
    if (m_engine->isAccessTokenPending() || !m_engine->hasUsableRequestToken()) {
        // Waiting: for the access token after a PIN, or for a fresh request token. The engine's notice
        // brings the next step; a spent request token is never shown again.
        m_spinner->setHidden(false);
        m_spinner->startAnimating();
        m_pinPanel->setHidden(true);
        // Asks only when neither token is on its way, so repeated calls do not pile up requests.
        if (!m_engine->isAccessTokenPending() && !m_engine->isRequestTokenPending())
            m_engine->requestRequestToken();
        return;
    }
    const ui::WebRequest page = m_engine->authorizePageRequest();
    // A page on this computer is shown in the web view, where its PIN is read from the markup. One
    // from elsewhere opens in the desktop browser, and the player types the PIN.
    if (net::isLoopbackAddress(page.url)) {
        m_pinPanel->setHidden(true);
        m_webView->loadRequest(page);
    } else {
        showPinEntry(page.url);
    }
}

void TwitterAuthDialog::showPinEntry(const std::string& pageUrl) {
    // The address last opened is remembered, so coming back here with the same page does not open
    // it a second time. A different address does open.
    if (m_browserPage != pageUrl) {
        m_browserPage = pageUrl;
        posting::openInDesktopBrowser(pageUrl);
    }
    m_webView->loadHTMLString(browserPage());
    m_spinner->stopAnimating();
    m_spinner->setHidden(true);
    m_pinField->setText({});
    m_pinPanel->setHidden(false);
    m_pinField->becomeFirstResponder();
}

void TwitterAuthDialog::pinButtonClicked() {
    if (m_dismissed || m_pinPanel->isHidden())
        return;
    const std::string pin = trimmed(m_pinField->text());
    // Anything but digits empties the field and leaves the panel open for another try. Spaces
    // around the PIN have been trimmed, so " 1234 " is taken as "1234".
    if (!allDigits(pin)) {
        m_pinField->setText({});
        return;
    }
    // Hidden first, so a second tap or Return cannot hand in the same PIN again.
    m_pinPanel->setHidden(true);
    takePin(pin);
}

void TwitterAuthDialog::takePin(const std::string& pin) {
    if (!m_engine->setPin(pin))
        return;
    // The delegate starts the exchange for an access token, and load() then shows the waiting
    // state. The order matters: the other way round, load() would run before that request was
    // made.
    if (auto d = delegate())
        d->twitterDialogAuthorizationSucceeded(*this);
    // Checked again, because the delegate's call can end with the dialog dismissed.
    if (!m_dismissed)
        load();
}

void TwitterAuthDialog::onEngineChange(TwitterEngine::Change change) {
    // Notices matter only while a visible dialog is signing in. Once the composer is up, a change
    // in the engine must not pull it away from the player.
    if (m_dismissed || tweetDialogOpen() || window() == nullptr)
        return;
    switch (change) {
    case TwitterEngine::Change::RequestToken:
    case TwitterEngine::Change::Authorized:
        load();
        break;
    case TwitterEngine::Change::AuthorizationFailed:
        // The add-on tells the player, once; the sign-in ends and the next tap starts a fresh one.
        m_spinner->stopAnimating();
        m_spinner->setHidden(true);
        dismiss(true);
        break;
    case TwitterEngine::Change::RequestTokenFailed:
        m_spinner->stopAnimating();
        m_spinner->setHidden(true);
        // The delegate shows the alert and asks for a new request token. It is told before the
        // dismissal, while the dialog is still in place.
        if (auto d = delegate())
            d->twitterDialogFailed(*this);
        dismiss(true);
        break;
    }
}

void TwitterAuthDialog::updateWebOrientation() {
    if (m_webView->isLoading() || m_webView->showsLocalPage())
        return;
    // The page's own script runs nowhere here (the web view runs no scripts); reading it still tells
    // a broken installation.
    const bool landscape = m_orientation == LandscapeLeft || m_orientation == LandscapeRight;
    std::ifstream in(platform::resourceDir() + "/Twitter.bundle/js/" +
                     (landscape ? "jQueryInjectLandscape.txt" : "jQueryInject.txt"));
    if (!in)
        platform::log(platform::LogLevel::Warning, "An error occured while processing the jQueryInject file");
}

void TwitterAuthDialog::webViewDidStartLoad(ui::WebView&) {
    m_spinner->setHidden(false);
    m_spinner->startAnimating();
}

void TwitterAuthDialog::webViewDidFinishLoad(ui::WebView& webView) {
    m_spinner->stopAnimating();
    m_spinner->setHidden(true);
    updateWebOrientation();
    TwitterDialog::webViewDidFinishLoad(webView);
    // The local page only tells the player to use the browser, so there is no PIN to look for.
    if (webView.showsLocalPage())
        return;
    // The PIN where the service has put it over time. Only digits are a PIN: markup or words in an
    // element mean it is not there.
    const std::string candidates[] = {trimmed(webView.innerHTMLOfElement("oauth_pin")),
                                      trimmed(webView.innerHTMLOfFirstTagInElement("oauth_pin", "a")),
                                      trimmed(webView.innerHTMLOfElement("oauth-pin"))};
    // The first that is all digits wins. For an "oauth_pin" element holding <a>1234</a> the first
    // candidate is markup and is passed over, and the second gives "1234".
    for (const std::string& candidate : candidates) {
        if (allDigits(candidate)) {
            takePin(candidate);
            // One PIN is handed in per page; takePin() may already have moved the dialog on.
            return;
        }
    }
}

void TwitterAuthDialog::webViewDidFailLoad(ui::WebView&, const ui::WebError& error) {
    m_spinner->stopAnimating();
    m_spinner->setHidden(true);
    // This one error only stops the spinner: it is not logged or reported, and the dialog stays
    // open.
    if (error.domain == "WebKitErrorDomain" && error.code == 102)
        return;
    platform::log(platform::LogLevel::Warning, "twitter: the authorisation page failed (%s %d): %s",
                  error.domain.c_str(), error.code, error.message.c_str());
    if (auto d = delegate())
        d->twitterDialogFailed(*this);
    dismiss(true);
}

bool TwitterAuthDialog::webViewShouldStartLoad(ui::WebView&, const ui::WebRequest& request,
                                               ui::WebNavigationType) {
    // Pressing the page's own cancel button posts a form whose body holds "cancel=". A request
    // without a body, such as a followed link, goes through.
    if (request.body.empty() || request.body.find("cancel=") == std::string::npos)
        return true;
    if (auto d = delegate())
        d->twitterDialogCanceled(*this);
    dismiss(true);
    // Refused, since the dialog that would show the answer is closing.
    return false;
}

// Finds where the prefilled text now stands. False when there was none or it is no longer there in
// one piece, and then nothing is protected.
bool TwitterAuthDialog::prefilledRange(ui::TextRange& range) const {
    if (m_tweetContent.empty())
        return false;
    const std::string& text = m_text->text();
    const std::size_t at = text.find(m_tweetContent);
    if (at == std::string::npos)
        return false;
    // find() counts bytes, while text ranges count code points. In "é Hi" the text "Hi" starts at
    // byte 3 but at position 2.
    range.location = ui::codePointCount(text.substr(0, at));
    range.length = ui::codePointCount(m_tweetContent);
    return true;
}

bool TwitterAuthDialog::textViewShouldChangeTextInRange(ui::TextView& textView, ui::TextRange range,
                                                        const std::string& replacement) {
    // Return closes the keyboard and puts no line break into the tweet.
    if (replacement == "\n") {
        textView.resignFirstResponder();
        return false;
    }
    ui::TextRange prefilled;
    if (prefilledRange(prefilled)) {
        // Edits may not start inside the prefilled text. If it covers 0 to 10, positions 1 to 9
        // are refused, while typing at 0 or 10 is allowed.
        if (range.location > prefilled.location && range.location < prefilled.end())
            return false;
        // Also refuses a deletion that starts at or before the prefilled text and reaches it,
        // which the test above does not catch. Typing in front of it stays possible, as the
        // replacement is then not empty.
        if (replacement.empty() && range.length > 0 && range.location <= prefilled.location &&
            range.end() >= prefilled.location)
            return false;
    }
    const std::size_t length = textView.length();
    const std::size_t suffix = m_tweetURL.empty() ? 0 : ui::codePointCount(m_tweetURL) + 1;
    // At the limit only deletions pass. The length is the one before the edit, so with one
    // character left a paste of ten is let in; the counter then shows -9 and postButtonClicked()
    // refuses to send.
    if (std::max(length + suffix, range.end()) >= std::size_t(kMaxLength))
        return replacement.empty();
    return true;
}

void TwitterAuthDialog::textViewDidChange(ui::TextView&) {
    updateCounter();
}

int TwitterAuthDialog::remainingCharacters() const {
    // Counted as finalText() builds it: the address and the space before it. An address of 20
    // characters costs 21.
    const int suffix = m_tweetURL.empty() ? 0 : int(ui::codePointCount(m_tweetURL)) + 1;
    // Worked out in int because the result may be negative; unsigned sizes would wrap to a huge
    // number.
    return kMaxLength - int(m_text->length()) - suffix;
}

std::string TwitterAuthDialog::finalText() const {
    std::string text = m_text->text();
    if (!m_tweetURL.empty())
        text += " " + m_tweetURL;
    return text;
}

void TwitterAuthDialog::updateCounter() {
    const int remaining = remainingCharacters();
    m_charCount->setText(std::to_string(remaining));
    // Red starts below zero: at exactly 0 the tweet still fits and can be posted.
    m_charCount->setTextColor(remaining < 0 ? ui::Color(0.8f, 0.1f, 0.1f, 1) : kDarkGrey);
}

void TwitterAuthDialog::postButtonClicked() {
    if (m_dismissed || !tweetDialogOpen())
        return;
    updateCounter();
    // Text left empty is refused too, even when there is an address to append.
    if (remainingCharacters() < 0 || m_text->text().empty()) {
        // Over the limit: nothing is sent or cut; the counter shows by how much.
        m_charCount->setAlpha(1);
        return;
    }
    // The text is handed over before the dialog goes. From here the add-on sends it or holds it,
    // so the dialog need not wait for the outcome.
    if (auto d = delegate())
        d->twitterDialogReadyToPost(*this, finalText());
    dismiss(true);
}

void TwitterAuthDialog::cancelButtonClicked() {
    if (m_dismissed)
        return;
    // Told before the dismissal, because the delegate asks tweetDialogOpen() to learn whether a
    // post or a sign-up was cancelled.
    if (auto d = delegate())
        d->twitterDialogCanceled(*this);
    dismiss(true);
}

std::shared_ptr<ui::View> TwitterAuthDialog::keyboardView() const {
    // load() hides the web view when it opens the composer, so the answer has to switch at the
    // same moment.
    return tweetDialogOpen() ? m_tweetView : m_webView;
}

void TwitterAuthDialog::keyboardWillShow() {
    // Read before the base's call, which may change the flag. Without it a repeated notice would
    // move the composer's contents twice.
    const bool wasShowing = m_showingKeyboard;
    TwitterDialog::keyboardWillShow();
    if (wasShowing || !tweetDialogOpen())
        return;
    // The composer's contents keep their place on the screen in the grown panel.
    const float T = m_titleLabel->bounds().height();
    for (const auto& v : m_tweetView->subviews()) {
        const ui::Rect f = v->frame();
        // With a title 30 high, a view at (30, 35) moves to (50, 85).
        v->setFrame({f.x() + 20, f.y() + T + 20, f.width(), f.height()});
    }
    View::beginAnimations("TwitterCounter");
    View::setAnimationDuration(kCounterFade);
    m_charCount->setAlpha(1);
    View::commitAnimations();
}

void TwitterAuthDialog::keyboardWillHide() {
    const bool wasShowing = m_showingKeyboard;
    TwitterDialog::keyboardWillHide();
    if (!wasShowing || !tweetDialogOpen())
        return;
    const float T = m_titleLabel->bounds().height();
    for (const auto& v : m_tweetView->subviews()) {
        const ui::Rect f = v->frame();
        // The exact reverse of the move in keyboardWillShow(), from (50, 85) back to (30, 35). The
        // two must be changed together, or the contents drift each time the keyboard opens and
        // closes.
        v->setFrame({f.x() - 20, f.y() - T - 20, f.width(), f.height()});
    }
    m_charCount->setAlpha(0);
}
