/*
 * Builds a page by appending to one string, while a stack of tag names remembers which end tags
 * are still owed. Element text and attribute values both pass through AppendEscapedHtml; tag and
 * attribute names are copied as given. Open pushes a name, Close pops it, and Take closes what is
 * left before handing the page over.
 */
#include "output/HtmlWriter.h"

#include <array>
#include <utility>

namespace telvaran {

namespace {

// What stands for ch on the page; empty where ch stands for itself.
constexpr std::string_view Replacement(char ch) {
    switch (ch) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&quot;";
        case '\'': return "&#39;";
        case '\t':
        case '\n': return {};
        // The cast matters where char is signed: bytes of 0x80 and up, as in UTF-8 text, would
        // otherwise compare below 0x20 and be replaced.
        default: return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F ? "\xEF\xBF\xBD" : std::string_view();
    }
}

// Which bytes Replacement changes, looked up rather than switched on for every byte.
constexpr auto Escaped = [] {
    std::array<bool, 256> escaped{};
    for (int ch = 0; ch < 256; ++ch) escaped[ch] = !Replacement(static_cast<char>(ch)).empty();
    return escaped;
}();

}  // namespace

void AppendEscapedHtml(std::string& out, std::string_view text) {
    size_t plain = 0;  // the start of the run not yet copied
    for (size_t at = 0; at < text.size(); ++at) {
        if (!Escaped[static_cast<unsigned char>(text[at])]) continue;
        // For "a<b" this copies "a" at index 1, then "&lt;" follows and plain becomes 2; the
        // append after the loop brings "b".
        out.append(text.data() + plain, at - plain);
        out.append(Replacement(text[at]));
        plain = at + 1;
    }
    out.append(text.data() + plain, text.size() - plain);
}

std::string EscapeHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    AppendEscapedHtml(escaped, text);
    return escaped;
}

void HtmlWriter::StartTag(std::string_view tag, std::initializer_list<HtmlAttribute> attributes) {
    out_ += '<';
    out_ += tag;
    for (const HtmlAttribute& attribute : attributes) {
        out_ += ' ';
        out_ += attribute.name;
        out_ += "=\"";
        AppendEscapedHtml(out_, attribute.value);
        out_ += '"';
    }
    out_ += '>';
}

void HtmlWriter::Open(std::string_view tag, std::initializer_list<HtmlAttribute> attributes) {
    StartTag(tag, attributes);
    // Only the view is kept, so the tag's characters must outlive the matching Close.
    open_.push_back(tag);
}

void HtmlWriter::Close() {
    if (open_.empty()) return;
    out_ += "</";
    out_ += open_.back();
    out_ += '>';
    open_.pop_back();
}

void HtmlWriter::Element(std::string_view tag, std::initializer_list<HtmlAttribute> attributes, std::string_view text) {
    Open(tag, attributes);
    Text(text);
    Close();
}

void HtmlWriter::Void(std::string_view tag, std::initializer_list<HtmlAttribute> attributes) {
    // Nothing is pushed, so no later Close writes an end tag for it.
    StartTag(tag, attributes);
}

void HtmlWriter::Text(std::string_view text) { AppendEscapedHtml(out_, text); }

std::string HtmlWriter::Take() {
    while (!open_.empty()) Close();
    // Leaves the text and the stack both empty, so the writer can begin another page.
    return std::exchange(out_, {});
}

}  // namespace telvaran
