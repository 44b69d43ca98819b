#include "output/HtmlWriter.h"

#include <utility>

namespace telvaran {

std::string EscapeHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char ch : text) {
        switch (ch) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            case '\t':
            case '\n': escaped += ch; break;
            default:
                if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) escaped += "\xEF\xBF\xBD";
                else escaped += ch;
        }
    }
    return escaped;
}

void HtmlWriter::StartTag(std::string_view tag, std::initializer_list<HtmlAttribute> attributes) {
    out_ += '<';
    out_ += tag;
    for (const HtmlAttribute& attribute : attributes) {
        out_ += ' ';
        out_ += attribute.name;
        out_ += "=\"";
        out_ += EscapeHtml(attribute.value);
        out_ += '"';
    }
    out_ += '>';
}

void HtmlWriter::Open(std::string_view tag, std::initializer_list<HtmlAttribute> attributes) {
    StartTag(tag, attributes);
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
    StartTag(tag, attributes);
}

void HtmlWriter::Text(std::string_view text) { out_ += EscapeHtml(text); }

std::string HtmlWriter::Take() {
    while (!open_.empty()) Close();
    return std::exchange(out_, {});
}

}  // namespace telvaran
