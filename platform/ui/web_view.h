#pragma once
// A web view stand-in: it fetches a page through a loader the program installs (the online services'
// HTTP layer), reads it with `HtmlDocument` and shows its title, its text and its forms' buttons.
// Scripts never run; instead the page answers element look-ups by id. Tapping a form's button submits
// the form (its fields and the button's own name and value) as a new request, which the delegate may
// refuse like any other. A page with more buttons than `kMaxFormButtons` is refused: its load fails
// and nothing on it is kept. The text shown is what fits in the view, which does not scroll.

#include "platform/ui/html_document.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::ui {

class Button;
class Label;
class WebView;

struct WebRequest {
    std::string url;
    std::string method = "GET";
    std::string body;        ///< form-encoded for a submitted form
    std::string contentType; ///< of the body
};

/// What a loader answers: the page, or why there is none.
struct WebPage {
    bool ok = false;
    std::string html;
    std::string errorDomain; ///< when not ok
    int errorCode = 0;
    std::string errorMessage; ///< for people; never a query string or a body
};

struct WebError {
    std::string domain;
    int code = 0;
    std::string message;
};

enum class WebNavigationType { LinkClicked, FormSubmitted, Other };

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool webViewShouldStartLoad(WebView&, const WebRequest&, WebNavigationType) { return true; }
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void webViewDidFailLoad(WebView&, const WebError&) {}
};

class WebView : public View {
public:
    /// Fetches a request and calls back once, on the main thread, with the page.
    using Loader = std::function<void(const WebRequest&, std::function<void(WebPage)>)>;
    /// The loader of every web view; without one every load fails ("no loader").
    static void setLoader(Loader loader);
    static const Loader& loader();

    /// The most buttons a page's forms may have; the services' pages have two or three.
    static constexpr std::size_t kMaxFormButtons = 16;
    /// The most of a page's title and text given to the labels (bytes, cut between characters): far
    /// more than the view shows.
    static constexpr std::size_t kMaxShownTextBytes = 4096;

    explicit WebView(const Rect& frame = {});
    ~WebView() override;

    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { m_delegate = std::move(delegate); }

    /// Asks the delegate (navigation Other), then fetches. A load started while another is underway
    /// replaces it: the earlier answer is dropped.
    void loadRequest(const WebRequest& request);
    /// Shows a page of our own, without fetching (`showsLocalPage` is then true).
    void loadHTMLString(const std::string& html);
    /// Drops the load underway; its answer will not be shown.
    void stopLoading();
    bool isLoading() const { return m_loading; }
    bool showsLocalPage() const { return m_local; }
    /// The address of the page shown (or being loaded).
    const std::string& url() const { return m_request.url; }

    const HtmlDocument& document() const { return m_document; }
    /// The inner HTML of the element with this id, "" when there is none.
    std::string innerHTMLOfElement(const std::string& id) const;
    /// The inner HTML of the first element of `tag` inside the element with this id, "".
    std::string innerHTMLOfFirstTagInElement(const std::string& id, const std::string& tag) const;

    /// Submits a form of the page as its button `submitter` would (null: no button's value).
    void submitForm(const HtmlDocument::Element& form, const HtmlDocument::Element* submitter);
    /// The buttons shown for the page's forms, form by form in document order (its submit inputs, then
    /// its buttons). A button is its nearest form's only.
    const std::vector<std::shared_ptr<Button>>& formButtons() const { return m_buttons; }
    /// The label with the page's title and text.
    std::shared_ptr<Label> textLabel() const { return m_text; }

    void layoutSubviews() override;

private:
    /// Reads and lays out the page; false (and nothing shown) when it is refused.
    bool show(const std::string& html);
    std::shared_ptr<WebViewDelegate> delegate() const { return m_delegate.lock(); }

    std::weak_ptr<WebViewDelegate> m_delegate;
    WebRequest m_request;
    HtmlDocument m_document;
    bool m_loading = false;
    bool m_local = false;
    std::shared_ptr<unsigned> m_generation = std::make_shared<unsigned>(0);
    std::shared_ptr<Label> m_title;
    std::shared_ptr<Label> m_text;
    std::vector<std::shared_ptr<Button>> m_buttons;
};

} // namespace platform::ui
