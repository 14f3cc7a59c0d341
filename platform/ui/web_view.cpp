/*
 * Turns a request into labels and buttons: `loadRequest` asks the delegate, hands the request to
 * the shared loader, and the answer goes through `show`, which parses the page and rebuilds the
 * buttons. Tapping a button leads through `submitForm` back into `loadRequest`, with the current
 * address as the base for the form's action. A generation counter ties each answer to its load, so
 * `stopLoading` or a newer load makes earlier answers void. Positions are left to
 * `layoutSubviews`, which `show` requests.
 */
#include "platform/ui/web_view.h"

#include "platform/percent_encoding.h"
#include "platform/ui/button.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <curl/curl.h>

namespace platform::ui {

namespace {

// A function-local static is built at first use, so a loader can be installed even while other
// static objects are being initialised.
WebView::Loader& sharedLoader() {
    static WebView::Loader loader;
    return loader;
}

/// At most `WebView::kMaxShownTextBytes` of the text, cut between UTF-8 characters.
std::string shownText(std::string text) {
    if (text.size() <= WebView::kMaxShownTextBytes)
        return text;
    std::size_t cut = WebView::kMaxShownTextBytes;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to a lead byte. With
    // a three-byte character starting at 4095, byte 4096 is a continuation and the text is cut to
    // 4095 bytes, dropping that character whole.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
    return text;
}

/// `action` resolved against the page's address by libcurl's URL parser, the one that sends the
/// request, so the form goes where the address the loader checks says. An empty action is the page
/// itself; against a page without an http(s) address (our own), the action stays as written.
std::string resolve(const std::string& base, const std::string& action) {
    if (action.empty())
        return base;
    // Stays the result unless each step below succeeds, so a failed parse returns the action as
    // written.
    std::string resolved = action;
    CURLU* url = curl_url();
    char* text = nullptr;
    // The page's fragment is no part of a reference's base (RFC 3986, 5.2.2).
    if (url != nullptr && curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_FRAGMENT, nullptr, 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_URL, action.c_str(), 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK && text != nullptr)
        resolved = text;
    // The text returned by `curl_url_get` belongs to the caller. Both calls accept null, so this
    // also serves the paths where a step failed.
    curl_free(text);
    curl_url_cleanup(url);
    return resolved;
}

} // namespace

void WebView::setLoader(Loader loader) {
    sharedLoader() = std::move(loader);
}

const WebView::Loader& WebView::loader() {
    return sharedLoader();
}

WebView::WebView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::white());
    setClipsToBounds(true);
    m_title = std::make_shared<Label>();
    m_title->setFont(Font::boldSystemFont(15));
    m_title->setTextColor(Color(0.15f, 0.15f, 0.15f, 1));
    m_title->setBackgroundColor(Color::clear());
    addSubview(m_title);
    m_text = std::make_shared<Label>();
    m_text->setFont(Font::systemFont(14));
    m_text->setTextColor(Color(0.2f, 0.2f, 0.2f, 1));
    m_text->setBackgroundColor(Color::clear());
    m_text->setNumberOfLines(0);
    m_text->setLineBreakMode(LineBreakMode::WordWrap);
    addSubview(m_text);
}

WebView::~WebView() = default;

// The delegate is asked before `stopLoading`, so a refused request leaves the current page and any
// load underway untouched. The view must already be held by a shared_ptr, because `ptr()` relies
// on it.
void WebView::loadRequest(const WebRequest& request) {
    auto d = delegate();
    if (d && !d->webViewShouldStartLoad(*this, request, WebNavigationType::Other))
        return;
    stopLoading();
    m_request = request;
    m_loading = true;
    m_local = false;
    if (d)
        d->webViewDidStartLoad(*this);
    const unsigned generation = *m_generation;
    // The callback holds only weak pointers, so a slow answer does not keep the view alive. Its
    // copy of the generation is compared with the live counter: a load started at 5 is ignored
    // once `stopLoading` has made it 6.
    std::weak_ptr<View> weakSelf = ptr();
    std::weak_ptr<unsigned> weakGeneration = m_generation;
    auto done = [weakSelf, weakGeneration, generation](WebPage page) {
        auto self = std::static_pointer_cast<WebView>(weakSelf.lock());
        auto gen = weakGeneration.lock();
        if (!self || !gen || *gen != generation)
            return; // gone, stopped or replaced
        self->m_loading = false;
        auto del = self->delegate();
        if (!page.ok) {
            if (del)
                del->webViewDidFailLoad(*self, WebError{page.errorDomain, page.errorCode, page.errorMessage});
            return;
        }
        if (!self->show(page.html)) {
            if (del)
                del->webViewDidFailLoad(*self, WebError{"WebViewErrorDomain", 2,
                                                        "the page has more than " +
                                                            std::to_string(kMaxFormButtons) + " buttons"});
            return;
        }
        if (auto after = self->delegate())
            after->webViewDidFinishLoad(*self);
    };
    if (!sharedLoader()) {
        // Reports the failure through the same callback as a real answer, so `m_loading` is
        // cleared and the delegate hears of it before this call returns.
        done(WebPage{false, {}, "WebViewErrorDomain", 1, "no loader"});
        return;
    }
    sharedLoader()(request, done);
}

void WebView::loadHTMLString(const std::string& html) {
    // Makes any pending answer outdated first; otherwise it could arrive later and replace this
    // page.
    stopLoading();
    m_request = WebRequest();
    m_request.url = "about:blank";
    m_local = true;
    show(html);
}

void WebView::stopLoading() {
    ++*m_generation;
    m_loading = false;
}

std::string WebView::innerHTMLOfElement(const std::string& id) const {
    const auto* e = m_document.elementById(id);
    return e ? m_document.innerHTML(*e) : std::string();
}

std::string WebView::innerHTMLOfFirstTagInElement(const std::string& id, const std::string& tag) const {
    const auto* e = m_document.elementById(id);
    if (e == nullptr)
        return {};
    const auto found = m_document.elementsByTagName(tag, e);
    return found.empty() ? std::string() : m_document.innerHTML(*found.front());
}

// Collects the fields in document order, with the submitter's own pair last. Inputs without a
// name, button-like inputs and unchecked boxes or radios contribute nothing.
void WebView::submitForm(const HtmlDocument::Element& form, const HtmlDocument::Element* submitter) {
    Parameters fields;
    for (const HtmlDocument::Element* input : m_document.elementsByTagName("input", &form)) {
        const std::string type = input->attribute("type");
        const std::string name = input->attribute("name");
        if (name.empty() || type == "submit" || type == "button" || type == "image")
            continue;
        if ((type == "checkbox" || type == "radio") && !input->hasAttribute("checked"))
            continue;
        fields.emplace_back(name, input->attribute("value"));
    }
    if (submitter != nullptr && !submitter->attribute("name").empty())
        fields.emplace_back(submitter->attribute("name"), submitter->attribute("value"));
    WebRequest request;
    request.url = resolve(m_request.url, form.attribute("action"));
    std::string method = form.attribute("method");
    for (char& c : method)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (method == "POST") {
        request.method = "POST";
        request.body = formEncode(fields);
        request.contentType = "application/x-www-form-urlencoded";
    } else {
        // The fields replace any query the action carried: "/find?a=1" with a field b of 2 becomes
        // "/find?b=2". With no fields the old query is still dropped.
        request.url = request.url.substr(0, request.url.find('?'));
        if (!fields.empty())
            request.url += '?' + formEncode(fields);
    }
    auto d = delegate();
    if (d && !d->webViewShouldStartLoad(*this, request, WebNavigationType::FormSubmitted))
        return;
    // Asked once: the load itself does not ask again.
    std::weak_ptr<WebViewDelegate> saved = m_delegate;
    // With the delegate cleared, `loadRequest` skips both its question and its start notice; the
    // notice is sent below, after the delegate is put back.
    m_delegate.reset();
    loadRequest(request);
    m_delegate = saved;
    if (auto again = delegate(); again && m_loading)
        again->webViewDidStartLoad(*this);
}

bool WebView::show(const std::string& html) {
    // The superview also owns each button, so clearing the list alone would leave the old ones on
    // screen.
    for (auto& b : m_buttons)
        b->removeFromSuperview();
    m_buttons.clear();
    m_document = HtmlDocument::parse(html);
    setNeedsLayout();
    // Each submit input and button belongs to its nearest form. Parents come before their children,
    // so one pass finds every element's form.
    struct Submitter {
        int form;
        bool isButton;
        int element;
    };
    const auto& elements = m_document.elements();
    std::vector<int> formOf(elements.size(), -1);
    std::vector<Submitter> submitters;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const auto& e = elements[i];
        // A form is its own form, and other elements inherit their parent's: with a form at 2, a
        // div at 3 inside it and an input at 4 inside the div, all three get 2. Elements outside a
        // form stay at -1 and yield no button.
        formOf[i] = e.tag == "form" ? int(i) : e.parent >= 0 ? formOf[std::size_t(e.parent)] : -1;
        const bool isButton = e.tag == "button";
        if (formOf[i] >= 0 && (isButton || (e.tag == "input" && e.attribute("type") == "submit")))
            submitters.push_back({formOf[i], isButton, int(i)});
        // The seventeenth submitter refuses the page. The old buttons are already gone, so
        // emptying the document and both labels leaves nothing of either page.
        if (submitters.size() > kMaxFormButtons) {
            m_document = HtmlDocument();
            m_title->setText({});
            m_text->setText({});
            return false;
        }
    }
    // Groups by form, submit inputs ahead of buttons; stability keeps document order within each
    // group. A form with a button at 5 and an input at 7 shows 7 first.
    std::stable_sort(submitters.begin(), submitters.end(), [](const Submitter& a, const Submitter& b) {
        return a.form != b.form ? a.form < b.form : a.isButton < b.isButton;
    });
    m_title->setText(shownText(m_document.title()));
    m_text->setText(shownText(m_document.bodyText()));
    for (const Submitter& s : submitters) {
        const auto& submitter = m_document.element(s.element);
        std::string title = s.isButton ? m_document.textContent(submitter) : submitter.attribute("value");
        auto button = std::make_shared<Button>();
        button->setTitle(title.empty() ? "Submit" : shownText(title), ControlState::Normal);
        button->setTitleColor(Color(0.15f, 0.15f, 0.15f, 1), ControlState::Normal);
        button->setBackgroundColor(Color(0.88f, 0.9f, 0.93f, 1));
        button->titleLabel()->setFont(Font::boldSystemFont(14));
        button->addTarget(
            this,
            [this, formIndex = s.form, submitterIndex = s.element](Control&) {
                // The page may have changed since the button was made: only its own page submits.
                if (std::size_t(submitterIndex) < m_document.elements().size())
                    submitForm(m_document.element(formIndex), &m_document.element(submitterIndex));
            },
            ControlEventTouchUpInside);
        addSubview(button);
        m_buttons.push_back(button);
    }
    return true;
}

void WebView::layoutSubviews() {
    const Rect b = bounds();
    const float inset = 12;
    const float width = std::max(0.f, b.width() - 2 * inset);
    float y = inset;
    if (!m_title->text().empty()) {
        m_title->setFrame({inset, y, width, 20});
        y += 26;
    } else {
        m_title->setFrame({inset, y, width, 0});
    }
    const Size text =
        m_text->font().isValid() ? m_text->font().sizeOfText(m_text->text(), {width, 0}) : Size{width, 0};
    // The label is drawn at its whole size: it holds the lines that fit in the view, which does not
    // scroll, so a long page costs no more than the view.
    const float lineHeight = m_text->font().lineHeight();
    // Rounds the space left down to whole lines so none is cut through: 62 units with 18-unit
    // lines give 3 lines, 54 units.
    const float room = std::max(0.f, std::floor((b.height() - y) / lineHeight) * lineHeight);
    m_text->setFrame({inset, y, width, std::min(text.height, room)});
    y += text.height + 10;
    float x = inset;
    for (auto& button : m_buttons) {
        const float w = 110;
        // Starts a new row when the button would cross the right inset. At width 320 the limit is
        // 308: buttons at 12 and 132 fit, the third would end at 362 and wraps. The check on `x`
        // keeps a row's first button in place even when the view is too narrow for it.
        if (x + w > b.width() - inset && x > inset) {
            x = inset;
            y += 40;
        }
        button->setFrame({x, y, w, 32});
        x += w + 10;
    }
}

} // namespace platform::ui
