#pragma once
// A small, forgiving HTML reader for the web view: elements with their attributes and the place of
// their contents in the source, so that a page can be asked for an element by id, its inner HTML and
// its text, and for its forms. Unknown or broken markup never fails: an unclosed element runs to the
// end of the page, a stray closing tag is ignored. Scripts are kept as text and never run.
// Reading a page, and every look-up and text below, takes time linear in the page's size: a hostile
// page of deeply nested elements costs no more than a flat one.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::ui {

class HtmlDocument {
public:
    struct Element {
        std::string tag;                                             ///< lower case
        std::vector<std::pair<std::string, std::string>> attributes; ///< names lower case, values decoded
        int parent = -1;
        std::vector<int> children;
        std::size_t innerBegin = 0; ///< source offsets of the contents
        std::size_t innerEnd = 0;
        /// One past the index of its last descendant: an element's descendants are the elements right
        /// after it, so a look-up below it reads only them.
        int descendantsEnd = 0;
        /// The attribute's value, "" when absent.
        std::string attribute(std::string_view name) const;
        bool hasAttribute(std::string_view name) const;
    };

    /// Pages larger than this are read only up to it.
    static constexpr std::size_t kMaxSourceBytes = 1024 * 1024;

    HtmlDocument() = default;
    static HtmlDocument parse(std::string html);

    const std::string& source() const { return m_source; }
    const std::vector<Element>& elements() const { return m_elements; }
    const Element& element(int index) const { return m_elements[std::size_t(index)]; }
    int indexOf(const Element& element) const { return int(&element - m_elements.data()); }

    /// The first element with this id, or null.
    const Element* elementById(std::string_view id) const;
    /// Elements of a tag below `scope` (the whole page when null), in document order.
    std::vector<const Element*> elementsByTagName(std::string_view tag, const Element* scope = nullptr) const;
    /// The source between the element's start and end tags.
    std::string innerHTML(const Element& element) const;
    /// The element's text: tags removed, entities decoded, white space collapsed, scripts and styles
    /// left out.
    std::string textContent(const Element& element) const;
    /// The text of the page's title, "" without one.
    std::string title() const;
    /// The text of the body (the whole page without a body element), forms' controls left out.
    std::string bodyText() const;

    /// The work reading the page and its texts took so far beyond one pass over the source: open
    /// elements a closing tag looked at or closed, and characters entity decoding looked at. Tests
    /// hold it to the page's size, as no measure of time could on every machine.
    std::size_t steps() const { return m_steps; }

private:
    std::string m_source;
    std::vector<Element> m_elements;
    mutable std::size_t m_steps = 0;
};

/// Decodes the named entities &amp; &lt; &gt; &quot; &apos; &#39; &nbsp; and numeric ones. Adds the
/// characters it looked at to `*steps` when given.
std::string decodeHtmlEntities(std::string_view text, std::size_t* steps = nullptr);
/// Collapses runs of white space into one space and trims the ends.
std::string collapseWhiteSpace(std::string_view text);

} // namespace platform::ui
