#pragma once
// The Twitter dialog that authorises the game and then takes the tweet. While the engine is not
// authorised the web view shows the authorisation page for the engine's request token; the PIN the
// page shows is read from it, set on the engine and reported, and the dialog then waits for the access
// token (a spinner) instead of asking again with a spent request token. For a service that is not on
// this computer the page opens in the desktop's browser and the player types the PIN into the dialog
// (only digits are a PIN). Once authorised, the web view gives way to the composer: the prefilled
// text in a speech bubble, the account's name, the address that follows the text, a counter and Post
// and Cancel. A text over the limit is never posted or cut: Post is refused and the counter shows how
// far over it is.

#include "online/twitter/twitter_dialog.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"

class TwitterAuthDialog : public TwitterDialog, public platform::ui::TextViewDelegate {
public:
    /// Characters (code points) a tweet may have, the address and its space included.
    static constexpr int kMaxLength = 140;
    static constexpr double kCounterFade = 0.4;

    static std::shared_ptr<TwitterAuthDialog> make(std::shared_ptr<TwitterEngine> engine,
                                                   std::weak_ptr<TwitterDialogDelegate> delegate);
    ~TwitterAuthDialog() override;

    /// The prefilled text; reading gives the composer's current text.
    std::string tweetContent() const;
    void setTweetContent(const std::string& text);
    const std::string& tweetURL() const { return m_tweetURL; }
    void setTweetURL(const std::string& url);
    /// The composer shows.
    bool tweetDialogOpen() const;

    void show(platform::ui::Window* window = nullptr) override;
    void load() override;
    void updateWebOrientation() override;

    /// Post: the final text (the composer's, then " " and the address when set) to the delegate.
    /// Refused while the total is over the limit.
    void postButtonClicked();
    void cancelButtonClicked();
    /// The PIN typed for a service in the desktop's browser.
    void pinButtonClicked();

    /// The counter's number: 140 − text length − (address length + 1 when an address is set).
    int remainingCharacters() const;
    /// The final text Post sends.
    std::string finalText() const;

    // WebViewDelegate
    void webViewDidStartLoad(platform::ui::WebView& webView) override;
    void webViewDidFinishLoad(platform::ui::WebView& webView) override;
    void webViewDidFailLoad(platform::ui::WebView& webView, const platform::ui::WebError& error) override;
    bool webViewShouldStartLoad(platform::ui::WebView& webView, const platform::ui::WebRequest& request,
                                platform::ui::WebNavigationType type) override;

    // TextViewDelegate
    bool textViewShouldChangeTextInRange(platform::ui::TextView& textView, platform::ui::TextRange range,
                                         const std::string& replacement) override;
    void textViewDidChange(platform::ui::TextView& textView) override;

    void keyboardWillShow() override;
    void keyboardWillHide() override;

    std::shared_ptr<platform::ui::View> tweetView() const { return m_tweetView; }
    std::shared_ptr<platform::ui::View> wrapper() const { return m_tfWrapper; }
    std::shared_ptr<platform::ui::View> shadow() const { return m_tfShadow; }
    std::shared_ptr<platform::ui::TextView> textView() const { return m_text; }
    std::shared_ptr<platform::ui::ImageView> bubble() const { return m_bubble; }
    std::shared_ptr<platform::ui::Button> postButton() const { return m_postButton; }
    std::shared_ptr<platform::ui::Button> cancelButton() const { return m_cancelButton; }
    std::shared_ptr<platform::ui::Label> charCount() const { return m_charCount; }
    std::shared_ptr<platform::ui::Label> usernameLabel() const { return m_username; }
    std::shared_ptr<platform::ui::Label> tweetURLLabel() const { return m_tweetURLLabel; }
    std::shared_ptr<platform::ui::View> pinPanel() const { return m_pinPanel; }
    std::shared_ptr<platform::ui::TextField> pinField() const { return m_pinField; }

    static platform::ui::Color composerColor() { return {192 / 255.f, 222 / 255.f, 237 / 255.f, 1}; }

protected:
    using TwitterDialog::TwitterDialog;
    void build() override;
    std::shared_ptr<platform::ui::View> keyboardView() const override;

private:
    void layoutComposer();
    void onEngineChange(TwitterEngine::Change change);
    void showPinEntry(const std::string& pageUrl);
    void takePin(const std::string& pin);
    void updateCounter();
    /// Where the prefilled text sits in the current text (code points); false when it is not there.
    bool prefilledRange(platform::ui::TextRange& range) const;

    std::string m_tweetContent;
    std::string m_tweetURL;
    std::shared_ptr<platform::ui::View> m_tweetView;
    std::shared_ptr<platform::ui::View> m_tfWrapper;
    std::shared_ptr<platform::ui::View> m_tfShadow;
    std::shared_ptr<platform::ui::TextView> m_text;
    std::shared_ptr<platform::ui::ImageView> m_bubble;
    std::shared_ptr<platform::ui::Button> m_postButton;
    std::shared_ptr<platform::ui::Button> m_cancelButton;
    std::shared_ptr<platform::ui::Label> m_charCount;
    std::shared_ptr<platform::ui::Label> m_username;
    std::shared_ptr<platform::ui::Label> m_tweetURLLabel;
    std::shared_ptr<platform::ui::View> m_pinPanel;
    std::shared_ptr<platform::ui::TextField> m_pinField;
    std::shared_ptr<platform::ui::Button> m_pinButton;
    std::string m_browserPage; ///< the page opened in the browser, so that it opens once per token
    bool m_webRetired = false;
};
