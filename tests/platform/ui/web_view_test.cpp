// The web view stand-in: reading pages (elements by id, inner HTML, text, broken markup), loading
// through the installed loader with its delegate's say, late answers dropped, and forms submitted as
// their buttons would.

#include "platform/ui/button.h"
#include "platform/ui/html_document.h"
#include "platform/ui/label.h"
#include "platform/ui/web_view.h"
#include "support/ui_fixture.h"

#include <functional>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

TEST(HtmlDocumentTest, ElementLookUps) {
    struct Case {
        const char* name;
        const char* html;
        const char* id;
        const char* inner; ///< nullptr: no such element
    };
    const Case cases[] = {
        {"plain", R"(<div id="oauth_pin">1234567</div>)", "oauth_pin", "1234567"},
        {"nested same tags", R"(<div id="a"><div>x</div>y</div><div>z</div>)", "a", "<div>x</div>y"},
        {"single quotes and spaces", R"(<span class=pin id = 'p' >  42 </span>)", "p", "  42 "},
        {"unquoted id", R"(<p id=n>9</p>)", "n", "9"},
        {"unclosed element runs to the end", R"(<div id="u">open)", "u", "open"},
        {"stray closing tag ignored", R"(<div id="s">a</span>b</div>)", "s", "a</span>b"},
        {"comment not parsed", R"(<!-- <div id="c">no</div> --><div id="c">yes</div>)", "c", "yes"},
        {"script kept as text", R"(<script id="j">if (a < b) { x = "</div>"; }</script>)", "j",
         R"(if (a < b) { x = "</div>"; })"},
        {"void element has no inner", R"(<input id="i" value="v"><b>after</b>)", "i", ""},
        {"missing", R"(<div id="x">1</div>)", "oauth-pin", nullptr},
        {"case of tags", R"(<DIV ID="k">K</Div>)", "k", "K"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = HtmlDocument::parse(c.html);
        const auto* e = doc.elementById(c.id);
        if (c.inner == nullptr) {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(doc.innerHTML(*e), c.inner);
    }
}

TEST(HtmlDocumentTest, TextTagsAndEntities) {
    const auto doc =
        HtmlDocument::parse("<html><head><title>Hi &amp; bye</title><style>p{}</style></head><body>"
                            "<p>One&nbsp;&lt;two&gt; &#51;&#x34;</p><script>var x = 1;</script><div "
                            "id=\"d\"><a href=\"/x\">5</a></div>"
                            "</body></html>");
    EXPECT_EQ(doc.title(), "Hi & bye");
    EXPECT_EQ(doc.bodyText(), "One <two> 34 5");
    const auto* d = doc.elementById("d");
    ASSERT_NE(d, nullptr);
    const auto links = doc.elementsByTagName("a", d);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]->attribute("href"), "/x");
    EXPECT_EQ(doc.innerHTML(*links[0]), "5");
    EXPECT_EQ(decodeHtmlEntities("&bogus; &#xZZ; & &#1114112;"), "&bogus; &#xZZ; & \xef\xbf\xbd");
    // A reference to NUL never puts a zero byte in a text (it would end it for C strings).
    const std::string replacement = "\xef\xbf\xbd";
    EXPECT_EQ(decodeHtmlEntities("a&#0;b&#x0;c&#00;"), "a" + replacement + "b" + replacement + "c" + replacement);
}

// Look-ups and texts read only the elements below the one asked about (its descendants follow it), so
// they must stop where it ends, however the page nests or leaves elements open.
TEST(HtmlDocumentTest, LookUpsAndTextsStayBelowTheirElement) {
    const auto doc = HtmlDocument::parse(
        "<body><div id=outer><p>a<script>x()</script><b>b<style>p{}</style><i>c<script>y</script></i></b>"
        "<input name=in></p>d</div><input name=after><p id=open>e<script>z</script>f<b>g</i>h</p>"
        "<div id=stray>i</em></span>j<b><i>k</div>l</body>");
    const auto* outer = doc.elementById("outer");
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(doc.textContent(*outer), "a b c d") << "scripts and styles at every depth left out";
    const auto inputs = doc.elementsByTagName("input", outer);
    ASSERT_EQ(inputs.size(), 1u) << "not the input after the element";
    EXPECT_EQ(inputs[0]->attribute("name"), "in");
    EXPECT_EQ(doc.elementsByTagName("input").size(), 2u);
    const auto* open = doc.elementById("open");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(doc.textContent(*open), "e f g h") << "a stray closing tag closes nothing";
    const auto* stray = doc.elementById("stray");
    ASSERT_NE(stray, nullptr);
    EXPECT_EQ(doc.innerHTML(*stray), "i</em></span>j<b><i>k") << "its closing tag closes what it holds";
    EXPECT_EQ(doc.elementsByTagName("i", stray).size(), 1u);
    EXPECT_EQ(doc.bodyText(), "a b c d e f g h i j k l");
    EXPECT_EQ(decodeHtmlEntities(std::string(20000, '&') + "&amp;"), std::string(20000, '&') + "&");
}

std::string repeated(const std::string& part, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += part;
    return out;
}

// Reading a page and its texts is linear in its size: a page twice as large takes at most twice the
// steps. Each shape below once took the square of its size: a lone "&" looked for its ";" to the end
// of the text (a 1 MiB page took seconds), and a stray closing tag after a closed element of its tag
// walked every element still open (a 1 MiB page took minutes).
TEST(HtmlDocumentTest, APageTwiceAsLargeTakesAtMostTwiceTheSteps) {
    struct Shape {
        const char* name;
        std::string (*page)(std::size_t units);
    };
    const Shape shapes[] = {
        {"lone ampersands", [](std::size_t n) { return "<body><p>" + std::string(n, '&') + "</p></body>"; }},
        {"lone ampersands in a title and a value",
         [](std::size_t n) {
             return "<title>" + std::string(n, '&') + "</title><input value='" + std::string(n, '&') + "'>";
         }},
        {"deep elements and stray closing tags",
         [](std::size_t n) { return "<i></i>" + repeated("<b>", n) + repeated("</i>", n); }},
        {"all of them by turns",
         [](std::size_t n) { return repeated("<i>&&&</i><b>&", n / 2) + repeated("</i>&", n / 2) + "</b>"; }},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        std::size_t steps[2] = {};
        for (std::size_t n : {std::size_t(8192), std::size_t(16384)}) {
            const auto doc = HtmlDocument::parse(shape.page(n));
            ASSERT_LT(doc.source().size(), HtmlDocument::kMaxSourceBytes);
            doc.title();
            doc.bodyText();
            for (const auto& element : doc.elements())
                if (element.parent < 0)
                    doc.textContent(element);
            steps[n == 8192 ? 0 : 1] = doc.steps();
        }
        EXPECT_GT(steps[0], 8192u);
        // Twice, and a little for what the ends of the page change; a square would be four times.
        EXPECT_LE(double(steps[1]), 2.1 * double(steps[0]))
            << "steps for the page and for one twice as large: " << steps[0] << ", " << steps[1];
    }
}

WebRequest at(const char* url) {
    WebRequest request;
    request.url = url;
    return request;
}

class Recorder : public WebViewDelegate {
public:
    bool webViewShouldStartLoad(WebView&, const WebRequest& request, WebNavigationType type) override {
        asked.push_back(request);
        types.push_back(type);
        return allow;
    }
    void webViewDidStartLoad(WebView&) override { calls.push_back("start"); }
    void webViewDidFinishLoad(WebView&) override { calls.push_back("finish"); }
    void webViewDidFailLoad(WebView&, const WebError& error) override {
        calls.push_back("fail:" + error.domain + ":" + std::to_string(error.code));
    }
    bool allow = true;
    std::vector<WebRequest> asked;
    std::vector<WebNavigationType> types;
    std::vector<std::string> calls;
};

class WebViewTest : public ui_test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        WebView::setLoader([this](const WebRequest& request, std::function<void(WebPage)> done) {
            requests.push_back(request);
            pending.push_back(std::move(done));
        });
        view->setDelegate(recorder);
    }
    void TearDown() override {
        WebView::setLoader({});
        UiFixture::TearDown();
    }
    void answer(std::size_t index, const std::string& html) {
        WebPage page;
        page.ok = true;
        page.html = html;
        pending.at(index)(page);
    }

    std::vector<WebRequest> requests;
    std::vector<std::function<void(WebPage)>> pending;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<WebView> view = std::make_shared<WebView>(Rect{0, 0, 400, 250});
};

TEST_F(WebViewTest, APageLoadsThroughTheLoaderAndShowsItsTitleTextAndButtons) {
    view->loadRequest(at("http://127.0.0.1:1/page"));
    EXPECT_TRUE(view->isLoading());
    ASSERT_EQ(requests.size(), 1u);
    answer(0, "<title>Sign in</title><p>Allow the game?</p><form action=\"/ok\" method=\"post\">"
              "<input type=hidden name=t value=\"a b\"><input type=submit name=allow value=Allow>"
              "<input type=submit name=cancel value=Cancel></form>");
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"start", "finish"}));
    EXPECT_EQ(view->textLabel()->text(), "Allow the game?");
    ASSERT_EQ(view->formButtons().size(), 2u);
    EXPECT_EQ(view->formButtons()[1]->currentTitle(), "Cancel");

    view->formButtons()[1]->sendActionsForControlEvents(ControlEventTouchUpInside);
    ASSERT_EQ(recorder->asked.size(), 2u);
    EXPECT_EQ(recorder->types.back(), WebNavigationType::FormSubmitted);
    EXPECT_EQ(recorder->asked.back().url, "http://127.0.0.1:1/ok");
    EXPECT_EQ(recorder->asked.back().method, "POST");
    EXPECT_EQ(recorder->asked.back().body, "t=a%20b&cancel=Cancel")
        << "the fields and the pressed button only";
    EXPECT_EQ(requests.size(), 2u);
}

TEST_F(WebViewTest, ARefusedRequestIsNotFetchedAndALaterLoadDropsTheEarlierAnswer) {
    recorder->allow = false;
    view->loadRequest(at("http://127.0.0.1:1/a"));
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(recorder->calls.empty());

    recorder->allow = true;
    view->loadRequest(at("http://127.0.0.1:1/a"));
    view->loadRequest(at("http://127.0.0.1:1/b"));
    answer(0, "<p id=x>old</p>");
    EXPECT_EQ(view->innerHTMLOfElement("x"), "") << "a replaced load's answer is dropped";
    answer(1, "<p id=x>new</p>");
    EXPECT_EQ(view->innerHTMLOfElement("x"), "new");

    view->loadRequest(at("http://127.0.0.1:1/c"));
    view->stopLoading();
    answer(2, "<p id=x>late</p>");
    EXPECT_EQ(view->innerHTMLOfElement("x"), "new");

    view->loadRequest(at("http://127.0.0.1:1/d"));
    WebPage failed;
    failed.errorDomain = "NSURLErrorDomain";
    failed.errorCode = 500;
    pending.back()(failed);
    EXPECT_EQ(recorder->calls.back(), "fail:NSURLErrorDomain:500");

    view->loadRequest(at("http://127.0.0.1:1/e"));
    auto done = pending.back();
    view.reset();
    answer(pending.size() - 1, "<p>gone</p>"); // the view is gone: nothing happens
}

TEST_F(WebViewTest, AGetFormPutsItsFieldsInTheAddressAndALocalPageIsNotFetched) {
    view->loadHTMLString("<form action=\"search\"><input name=q value=\"r&d\"><button>Go</button></form>");
    EXPECT_TRUE(view->showsLocalPage());
    EXPECT_TRUE(requests.empty());
    view->loadRequest(at("https://example.org/dir/page?x=1"));
    answer(0, "<form action=\"search\"><input name=q value=\"r&amp;d\"><button>Go</button></form>");
    ASSERT_EQ(view->formButtons().size(), 1u);
    view->formButtons()[0]->sendActionsForControlEvents(ControlEventTouchUpInside);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].url, "https://example.org/dir/search?q=r%26d");
    EXPECT_EQ(requests[1].method, "GET");
}

} // namespace

namespace {

// A form's action is resolved against the page's address as libcurl reads addresses (RFC 3986), the
// reader that sends the request: a host-relative or dot-segment action can never leave the page's
// host by a different reading than the one the loader checks.
TEST_F(WebViewTest, AFormsActionIsResolvedAgainstThePagesAddress) {
    struct Case {
        const char* page;
        const char* action;
        const char* sent;
    };
    const Case cases[] = {
        {"https://example.org/dir/page?x=1", "search", "https://example.org/dir/search"},
        {"https://example.org/dir/page", "/top", "https://example.org/top"},
        {"https://example.org/dir/sub/page", "../up", "https://example.org/dir/up"},
        {"https://example.org/dir/page#frag", "?q=1", "https://example.org/dir/page?q=1"},
        {"https://example.org/dir/page", "//other.example/x", "https://other.example/x"},
        {"http://127.0.0.1:8080/a/b", "c", "http://127.0.0.1:8080/a/c"},
        {"https://example.org/dir/page", "https://elsewhere.example/p", "https://elsewhere.example/p"},
        {"https://example.org/dir/page", "", "https://example.org/dir/page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " + " + c.action);
        view->loadRequest(at(c.page));
        answer(pending.size() - 1, std::string("<form method=post action=\"") + c.action + "\"><button>Go</button></form>");
        ASSERT_EQ(view->formButtons().size(), 1u);
        view->formButtons()[0]->sendActionsForControlEvents(ControlEventTouchUpInside);
        EXPECT_EQ(requests.back().url, c.sent);
    }
}

} // namespace

namespace {

// A submit input or button belongs to its nearest form and makes one button. A page with more buttons
// than the view takes is refused as a whole: its load fails and nothing on it is kept, not even what an
// earlier page showed. Nested forms once made a button for every form around every button: 726 bytes
// of them made 2,500 buttons.
TEST_F(WebViewTest, EachSubmitterMakesOneButtonAndAPageOfTooManyIsRefused) {
    const std::size_t cap = WebView::kMaxFormButtons;
    struct Case {
        const char* name;
        std::string html;
        int buttons; ///< -1: refused
    };
    const Case cases[] = {
        {"nested forms", "<form action=/a><form action=/b><form action=/c><input type=submit value=C>"
                         "</form><button>B</button></form><button>A</button></form>",
         3},
        {"as many as the view takes", "<form>" + repeated("<button>go</button>", cap) + "</form>", int(cap)},
        {"one more, in two forms", "<form>" + repeated("<button>go</button>", cap) + "</form><form><button>",
         -1},
        {"726 bytes of nested forms", "<html><body>" + repeated("<form>", 70) + repeated("<button>", 36) +
                                          "</body></html>",
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->loadHTMLString("<p id=oauth_pin>1</p><form><button>Earlier</button></form>");
        view->loadRequest(at("http://127.0.0.1:1/page"));
        answer(pending.size() - 1, "<title>T</title><p id=oauth_pin>4711</p>" + c.html);
        if (c.buttons >= 0) {
            EXPECT_EQ(recorder->calls.back(), "finish");
            EXPECT_EQ(view->formButtons().size(), std::size_t(c.buttons));
            continue;
        }
        EXPECT_EQ(recorder->calls.back(), "fail:WebViewErrorDomain:2");
        EXPECT_TRUE(view->formButtons().empty());
        for (const auto& v : view->subviews())
            EXPECT_FALSE(std::dynamic_pointer_cast<Button>(v)) << "no button is left in the view";
        EXPECT_TRUE(view->document().elements().empty());
        EXPECT_EQ(view->innerHTMLOfElement("oauth_pin"), "") << "nothing on the page can be acted on";
        EXPECT_TRUE(view->textLabel()->text().empty());
    }

    // Each button submits its own form, form by form in document order.
    view->loadRequest(at("http://127.0.0.1:1/page"));
    answer(pending.size() - 1, cases[0].html);
    const char* const sent[][2] = {{"A", "http://127.0.0.1:1/a"}, {"B", "http://127.0.0.1:1/b"},
                                   {"C", "http://127.0.0.1:1/c"}};
    ASSERT_EQ(view->formButtons().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(view->formButtons()[i]->currentTitle(), sent[i][0]);
        view->formButtons()[i]->sendActionsForControlEvents(ControlEventTouchUpInside);
        EXPECT_EQ(requests.back().url, sent[i][1]);
    }
}

// The view does not scroll: its text label holds only what fits in it. A 64 KiB page of one word was
// once drawn whole into a label taller than a thousand screens (hundreds of megabytes). A button's
// title is cut the same way.
TEST_F(WebViewTest, ALongPageIsShownAsFarAsTheViewGoes) {
    const std::string multiByte = repeated("\xC3\xA9", 3000); // "é", cut between its bytes at the limit
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {{"one word", std::string(64000, 'a')},
                          {"many words", repeated("many words ", 5800)},
                          {"two-byte characters", "x" + multiByte}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->loadHTMLString("<html><body><p>" + c.text + "</p><form><input type=submit value=\"" + c.text +
                             "\"><button>" + c.text + "</button></form></body></html>");
        view->layoutIfNeeded();
        const std::string& shown = view->textLabel()->text();
        EXPECT_LE(shown.size(), WebView::kMaxShownTextBytes);
        EXPECT_GT(shown.size(), WebView::kMaxShownTextBytes - 2);
        EXPECT_EQ(c.text.compare(0, shown.size(), shown), 0) << "the page's text from its start";
        const Rect frame = view->textLabel()->frame();
        EXPECT_GT(frame.height(), 100);
        EXPECT_LE(frame.maxY(), view->bounds().height());
        ASSERT_EQ(view->formButtons().size(), 2u);
        for (const auto& button : view->formButtons()) {
            const std::string title = button->currentTitle();
            EXPECT_LE(title.size(), WebView::kMaxShownTextBytes);
            EXPECT_GT(title.size(), WebView::kMaxShownTextBytes - 2);
            EXPECT_EQ(c.text.compare(0, title.size(), title), 0) << "the button's text from its start";
        }
    }
}

} // namespace
