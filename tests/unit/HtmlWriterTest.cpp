/*
 * Checks that an HTML writer escapes text and attribute values, keeps open elements on a stack,
 * and hands over its finished markup when taken, closing what is still open.
 */
#include <gtest/gtest.h>

#include <string>

#include "output/HtmlWriter.h"

namespace telvaran {
namespace {

TEST(HtmlWriter, TextAndValuesFromADumpNeverBecomeMarkup) {
    struct Case {
        std::string text, escaped;
    };
    const Case cases[] = {
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"A&B \"Club\" 'net'", "A&amp;B &quot;Club&quot; &#39;net&#39;"},
        {"&amp;", "&amp;amp;"},
        {std::string("bell\x07 nul") + '\0' + "\x7F", "bell\xEF\xBF\xBD nul\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"tab\tline\n\xE2\x99\xA5", "tab\tline\n\xE2\x99\xA5"},  // UTF-8 stays as it is
    };
    for (const Case& c : cases) EXPECT_EQ(EscapeHtml(c.text), c.escaped) << c.text;

    HtmlWriter html;
    // The title holds a quote and a bracket that would end the attribute and the tag if they went
    // out unescaped.
    html.Element("td", {{"title", "\"><b>"}}, "<b>");
    EXPECT_EQ(html.Take(), "<td title=\"&quot;&gt;&lt;b&gt;\">&lt;b&gt;</td>");
}

TEST(HtmlWriter, ElementsCloseInOrderAndTakeClosesWhatIsOpen) {
    HtmlWriter html;
    html.Open("table", {{"class", "settings"}});
    html.Open("tr");
    html.Element("th", {{"scope", "col"}}, "Label");
    html.Void("br");
    // Element closes itself and br has no end tag, so table and tr alone count as open.
    EXPECT_EQ(html.OpenCount(), 2);
    html.Close();
    html.Open("tr");
    EXPECT_EQ(html.Take(), "<table class=\"settings\"><tr><th scope=\"col\">Label</th><br></tr><tr></tr></table>");
    EXPECT_EQ(html.OpenCount(), 0);
    html.Close();  // nothing open: nothing written
    EXPECT_EQ(html.Take(), "");
}

}  // namespace
}  // namespace telvaran
