#pragma once
// A small writer of HTML (and the SVG inside it) that escapes whatever it is given as
// text or as an attribute's value, so text from a dump can never become markup. Tag
// and attribute names are the program's own constants; the writer closes its elements
// in order, so the page's structure cannot come out unbalanced.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace telvaran {

struct HtmlAttribute {
    std::string_view name;
    std::string_view value;
};

// Text escaped for an element's content or a quoted attribute value: & < > " ' as
// character references; control characters other than a tab and a line end, which HTML
// does not allow, as U+FFFD.
std::string EscapeHtml(std::string_view text);
// The same, added to the end of out: runs that need nothing are copied whole.
void AppendEscapedHtml(std::string& out, std::string_view text);

class HtmlWriter {
public:
    // Room for a page of about this many bytes, taken once.
    void Reserve(size_t bytes) { out_.reserve(bytes); }
    // An element with its attributes; it stays open until Close().
    void Open(std::string_view tag, std::initializer_list<HtmlAttribute> attributes = {});
    // Closes the innermost open element.
    void Close();
    // An element with only text inside.
    void Element(std::string_view tag, std::initializer_list<HtmlAttribute> attributes, std::string_view text);
    // An element without content or end tag (meta, br).
    void Void(std::string_view tag, std::initializer_list<HtmlAttribute> attributes = {});
    void Text(std::string_view text);
    // Markup the program wrote itself (the doctype, the style sheet).
    void Raw(std::string_view markup) { out_ += markup; }
    void LineEnd() { out_ += '\n'; }

    int OpenCount() const { return static_cast<int>(open_.size()); }
    // The page, every element closed.
    std::string Take();

private:
    void StartTag(std::string_view tag, std::initializer_list<HtmlAttribute> attributes);

    std::string out_;
    std::vector<std::string_view> open_;
};

}  // namespace telvaran
