/*
 * Turns HTML text into a flat list of elements in document order, linked by index, and answers
 * look-ups and text requests from that list. parse moves forward through the source with a stack
 * of open elements. An element does not hold its contents: it records source offsets and the end
 * of its descendants' index range, and innerHTML, textContent and elementsByTagName work from
 * those. Parsing and text building add to one step counter, which therefore changes in const
 * methods too.
 */
#include "platform/ui/html_document.h"

#include "platform/hex.h"
#include "platform/utf8.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <unordered_map>

namespace platform::ui {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast matters: tolower is undefined for negative values, which bytes above 0x7F become
    // where char is signed.
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool isVoid(const std::string& tag) {
    static const char* const kVoid[] = {"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                        "input", "link", "meta", "param", "source", "track", "wbr"};
    return std::any_of(std::begin(kVoid), std::end(kVoid), [&](const char* v) { return tag == v; });
}

// Elements whose contents are read as plain text up to their own end tag, so that a "<" in a
// script opens no element.
bool isRawText(const std::string& tag) {
    return tag == "script" || tag == "style" || tag == "textarea" || tag == "title";
}

// Lowers the text one character at a time while comparing, so no lowered copy of the page is made.
// The bound is written as a sum because a subtraction would wrap when the text is shorter than the
// needle.
std::size_t findNoCase(const std::string& text, std::string_view what, std::size_t from) {
    const std::string needle = lower(what);
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && std::tolower(static_cast<unsigned char>(text[i + k])) == needle[k])
            ++k;
        if (k == needle.size())
            return i;
    }
    return std::string::npos;
}

} // namespace

// When a name occurs twice the first one wins. An empty result means either absent or empty;
// hasAttribute tells the two apart.
std::string HtmlDocument::Element::attribute(std::string_view name) const {
    for (const auto& [key, value] : attributes)
        if (key == name)
            return value;
    return {};
}

bool HtmlDocument::Element::hasAttribute(std::string_view name) const {
    return std::any_of(attributes.begin(), attributes.end(), [&](const auto& a) { return a.first == name; });
}

// An unknown or unfinished entity is no error: only its "&" is used up and written, and the
// characters after it are read as usual, so "&foo;" comes out unchanged. For "&#39;" the semicolon
// is found at offset 4, the name is "#39", cp goes from 3 to 39, an apostrophe is written and
// reading goes on after the semicolon.
std::string decodeHtmlEntities(std::string_view text, std::size_t* steps) {
    std::string out;
    out.reserve(text.size());
    // Starts with the one pass over the text; each "&" then adds the up to 11 characters searched
    // for its semicolon.
    std::size_t looked = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        // An entity ends within ten characters: looking no further keeps a page of lone "&"s linear.
        const std::string_view candidate = text.substr(i, 11);
        looked += candidate.size();
        const std::size_t rel = candidate.find(';');
        if (rel == std::string_view::npos) {
            out += '&';
            continue;
        }
        const std::size_t semi = i + rel;
        const std::string_view name = text.substr(i + 1, semi - i - 1);
        bool known = true;
        if (name == "amp")
            out += '&';
        else if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name == "nbsp")
            out += ' ';
        else if (name.size() > 1 && name[0] == '#') {
            std::uint32_t cp = 0;
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            known = !digits.empty();
            for (char c : digits) {
                const int v = hex ? hexValue(c) : std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : -1;
                if (v < 0 || cp > 0x10ffff) {
                    known = false;
                    break;
                }
                cp = cp * (hex ? 16 : 10) + std::uint32_t(v);
            }
            if (known) // a reference to NUL stands for the replacement character, as in browsers
                platform::appendUtf8(out, cp == 0 ? U'\uFFFD' : char32_t(cp));
        } else {
            known = false;
        }
        if (!known) {
            out += '&';
            continue;
        }
        i = semi;
    }
    if (steps != nullptr)
        *steps += looked;
    return out;
}

std::string collapseWhiteSpace(std::string_view text) {
    std::string out;
    bool space = false;
    for (char c : text) {
        if (isSpace(c)) {
            // A space is only noted here and written when the next visible character arrives, so
            // runs at either end vanish: "  a \n b " gives "a b".
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

HtmlDocument HtmlDocument::parse(std::string html) {
    HtmlDocument doc;
    if (html.size() > kMaxSourceBytes)
        html.resize(kMaxSourceBytes);
    doc.m_source = std::move(html);
    const std::string& s = doc.m_source;
    // Indices, not pointers, because m_elements may move its contents as it grows. The innermost
    // open element is last.
    std::vector<int> open;
    // Open elements by tag: a closing tag without an open element of its tag is dropped at once, and
    // one with such an element closes every element it passes, so no element is looked at twice.
    std::unordered_map<std::string, int> openByTag;
    // Closes the innermost elements until `depth` remain, all at the same offset. Elements are
    // appended in document order, so the list's size at this moment is one past the last
    // descendant. In "<div><p>a</div>" the closing tag at offset 9 ends both p (index 1) and div
    // (index 0) there, each with a descendantsEnd of 2.
    auto closeTo = [&](std::size_t depth, std::size_t at) {
        while (open.size() > depth) {
            Element& e = doc.m_elements[std::size_t(open.back())];
            e.innerEnd = at;
            e.descendantsEnd = int(doc.m_elements.size());
            ++doc.m_steps;
            --openByTag[e.tag];
            open.pop_back();
        }
    };
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t lt = s.find('<', i);
        if (lt == std::string::npos)
            break;
        // Has to be tested before the general "<!" case below: a comment may contain ">", where
        // that case would already stop.
        if (s.compare(lt, 4, "<!--") == 0) {
            const std::size_t end = s.find("-->", lt + 4);
            i = end == std::string::npos ? s.size() : end + 3;
            continue;
        }
        if (lt + 1 < s.size() && (s[lt + 1] == '!' || s[lt + 1] == '?')) {
            const std::size_t end = s.find('>', lt);
            i = end == std::string::npos ? s.size() : end + 1;
            continue;
        }
        const bool closing = lt + 1 < s.size() && s[lt + 1] == '/';
        std::size_t p = lt + (closing ? 2 : 1);
        const std::size_t nameBegin = p;
        while (p < s.size() && (std::isalnum(static_cast<unsigned char>(s[p])) || s[p] == '-' || s[p] == ':'))
            ++p;
        if (p == nameBegin) { // a lone "<" is text
            i = lt + 1;
            continue;
        }
        const std::string tag = lower(std::string_view(s).substr(nameBegin, p - nameBegin));
        if (closing) {
            const std::size_t end = s.find('>', p);
            // A count above zero promises a match on the stack, so the walk below ends at one. The
            // elements above the match are closed along with it.
            if (const auto found = openByTag.find(tag); found != openByTag.end() && found->second > 0) {
                for (std::size_t d = open.size(); d-- > 0;) {
                    ++doc.m_steps;
                    if (doc.m_elements[std::size_t(open[d])].tag == tag) {
                        closeTo(d, lt);
                        break;
                    }
                }
            }
            i = end == std::string::npos ? s.size() : end + 1;
            continue;
        }
        Element element;
        element.tag = tag;
        element.parent = open.empty() ? -1 : open.back();
        bool selfClosing = false;
        // Attributes up to the ">" that is not inside quotes.
        while (p < s.size() && s[p] != '>') {
            if (isSpace(s[p])) {
                ++p;
                continue;
            }
            // A slash makes the tag self-closing only if no attribute follows it. Inside an
            // unquoted value it is part of the value: "<a href=x/>" gives "x/" and leaves the
            // element open.
            if (s[p] == '/') {
                selfClosing = true;
                ++p;
                continue;
            }
            selfClosing = false;
            const std::size_t nb = p;
            // The name can come out empty, as in "<a =x>". The "=" and its value are still
            // consumed below, so the loop moves on, and the attribute is dropped.
            while (p < s.size() && !isSpace(s[p]) && s[p] != '=' && s[p] != '>' && s[p] != '/')
                ++p;
            std::string name = lower(std::string_view(s).substr(nb, p - nb));
            while (p < s.size() && isSpace(s[p]))
                ++p;
            std::string value;
            if (p < s.size() && s[p] == '=') {
                ++p;
                while (p < s.size() && isSpace(s[p]))
                    ++p;
                if (p < s.size() && (s[p] == '"' || s[p] == '\'')) {
                    const char q = s[p];
                    const std::size_t end = s.find(q, p + 1);
                    // Without a closing quote the value takes the rest of the page.
                    const std::size_t stop = end == std::string::npos ? s.size() : end;
                    value = s.substr(p + 1, stop - p - 1);
                    p = end == std::string::npos ? s.size() : end + 1;
                } else {
                    const std::size_t vb = p;
                    while (p < s.size() && !isSpace(s[p]) && s[p] != '>')
                        ++p;
                    value = s.substr(vb, p - vb);
                }
            }
            if (!name.empty())
                element.attributes.emplace_back(std::move(name), decodeHtmlEntities(value, &doc.m_steps));
        }
        const std::size_t afterTag = p < s.size() ? p + 1 : s.size();
        element.innerBegin = element.innerEnd = afterTag;
        const int index = int(doc.m_elements.size());
        element.descendantsEnd = index + 1; // an open element's is set when it closes
        if (element.parent >= 0)
            doc.m_elements[std::size_t(element.parent)].children.push_back(index);
        doc.m_elements.push_back(std::move(element));
        i = afterTag;
        // These do not go on the stack: their contents stay empty, and what follows becomes a
        // sibling instead of a child.
        if (selfClosing || isVoid(tag))
            continue;
        if (isRawText(tag)) {
            // A raw text element is finished here and not through the stack. Its end tag is
            // stepped over as well, and its descendantsEnd stays at index + 1 because nothing
            // inside it becomes an element.
            const std::size_t end = findNoCase(s, "</" + tag, afterTag);
            const std::size_t stop = end == std::string::npos ? s.size() : end;
            doc.m_elements.back().innerEnd = stop;
            const std::size_t gt = end == std::string::npos ? s.size() : s.find('>', end);
            i = gt == std::string::npos ? s.size() : gt + 1;
            continue;
        }
        open.push_back(index);
        ++openByTag[tag];
    }
    // Elements still open run to the end of the page. Without this their innerEnd would still
    // equal innerBegin and they would seem empty.
    closeTo(0, s.size());
    return doc;
}

const HtmlDocument::Element* HtmlDocument::elementById(std::string_view id) const {
    for (const Element& e : m_elements)
        for (const auto& [key, value] : e.attributes)
            if (key == "id" && value == id)
                return &e;
    return nullptr;
}

// `scope` must be an element of this document, since its index comes from its address within
// m_elements; it is not itself among the results. The returned pointers lead into that list and
// last only as long as it does.
std::vector<const HtmlDocument::Element*> HtmlDocument::elementsByTagName(std::string_view tag,
                                                                          const Element* scope) const {
    std::vector<const Element*> out;
    const std::string wanted = lower(tag);
    const std::size_t first = scope == nullptr ? 0 : std::size_t(indexOf(*scope)) + 1;
    const std::size_t end = scope == nullptr ? m_elements.size() : std::size_t(scope->descendantsEnd);
    for (std::size_t i = first; i < end; ++i)
        if (m_elements[i].tag == wanted)
            out.push_back(&m_elements[i]);
    return out;
}

std::string HtmlDocument::innerHTML(const Element& element) const {
    if (element.innerEnd <= element.innerBegin)
        return {};
    return m_source.substr(element.innerBegin, element.innerEnd - element.innerBegin);
}

std::string HtmlDocument::textContent(const Element& element) const {
    // Skipped: the contents of scripts and styles below the element (they are raw text, markup aside).
    // Raw text holds no elements, so these come in document order without overlapping: one pass
    // through the source steps over them.
    std::vector<std::pair<std::size_t, std::size_t>> skipped;
    // Starts after the element itself, so a script asked directly still gives its own text.
    for (int i = indexOf(element) + 1; i < element.descendantsEnd; ++i) {
        const Element& e = m_elements[std::size_t(i)];
        if (e.tag == "script" || e.tag == "style")
            skipped.emplace_back(e.innerBegin, e.innerEnd);
    }
    std::string raw;
    bool inTag = false;
    std::size_t next = 0;
    for (std::size_t i = element.innerBegin; i < element.innerEnd && i < m_source.size(); ++i) {
        while (next < skipped.size() && skipped[next].second <= i)
            ++next;
        if (next < skipped.size() && i >= skipped[next].first) {
            // Lands on the last skipped character, and the loop's own step then reaches the end of
            // the range. The range ends beyond i here, so subtracting one cannot wrap.
            i = skipped[next].second - 1;
            continue;
        }
        const char c = m_source[i];
        if (c == '<') {
            inTag = true;
            // Each tag leaves a space, so that words of neighbouring elements do not run together:
            // "<p>a</p><p>b</p>" gives "a b" once the extra spaces are collapsed.
            raw += ' ';
        } else if (c == '>' && inTag) {
            inTag = false;
        } else if (!inTag) {
            raw += c;
        }
    }
    // Entities are decoded only after the tags are gone, so "&lt;b&gt;" survives as the text
    // "<b>". Collapsing comes last and so also covers spaces that entities produced.
    return collapseWhiteSpace(decodeHtmlEntities(raw, &m_steps));
}

std::string HtmlDocument::title() const {
    // The first title in document order counts, even an empty one. Its contents are raw text, so
    // there are no child elements to strip.
    for (const Element& e : m_elements)
        if (e.tag == "title")
            return collapseWhiteSpace(decodeHtmlEntities(innerHTML(e), &m_steps));
    return {};
}

std::string HtmlDocument::bodyText() const {
    for (const Element& e : m_elements)
        if (e.tag == "body")
            return textContent(e);
    std::string all;
    // Only top-level elements are asked, because the text of each already includes that of its
    // descendants; asking deeper ones too would repeat it. The final collapse removes the spaces
    // left by elements without text.
    for (const Element& e : m_elements)
        if (e.parent < 0 && e.tag != "head" && e.tag != "title" && e.tag != "script" && e.tag != "style")
            all += textContent(e) + ' ';
    return collapseWhiteSpace(all);
}

} // namespace platform::ui
