/*
 * Follows a secret through redaction at three levels: WithholdSpan on a finished line, a
 * ReportWriter in plain form, and WithheldText on a single setting. The number of stars comes from
 * the field's width where one is given, so the output does not show how long the value was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/Redaction.h"
#include "output/ReportWriter.h"
#include "platform/Channel.h"

namespace telvaran {
namespace {

// A line, where each secret stands on it, and what --redact makes of it.
TEST(Redaction, WithholdsEachSecretInItsSpanAndKeepsTheColumns) {
    // The position and length of the text on the line, then the stars to put there. In the first
    // case 4 digits and the 11 blanks after them give way to 15 stars, so the A keeps its column.
    // In the pause case 12 characters shrink to 4 stars and the rest of the line moves left.
    struct Span {
        size_t at, length, stars;
    };
    struct Case {
        const char* what;
        std::string line;
        std::vector<Span> spans;
        std::string redacted;
    };
    const Case cases[] = {
        {"a padded field: the stars take its blanks, the next column stays", "Group 1..... 1234           A",
         {{13, 4, 15}}, "Group 1..... ***************A"},
        {"the field's widest value hides the code's length", "Code: 12", {{6, 2, 6}}, "Code: ******"},
        {"a text longer than the field's usual widest gets the field's width", "Dial 9<pause> 555 end",
         {{5, 12, 4}}, "Dial **** end"},
        {"the same digits earlier on the line stay", "  212  212", {{7, 3, 3}}, "  212  ***"},
        {"a grid: every secret cell, right to left as the writer goes", "200  212  300  ",
         {{0, 3, 3}, {5, 3, 3}, {10, 3, 3}}, "***  ***  ***  "},
        {"blanks around a span's text are not part of it", "Pager  555 1212", {{5, 11, 10}}, "Pager  **********"},
        {"a span of blanks alone changes nothing", "Code:    end", {{5, 3, 4}}, "Code:    end"},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        // Going from the right, a replacement that changes the line's length cannot move the spans
        // still to be done, whose positions were counted on the original line.
        for (auto span = c.spans.rbegin(); span != c.spans.rend(); ++span)
            WithholdSpan(line, span->at, span->length, span->stars);
        EXPECT_EQ(line, c.redacted) << c.what;
    }
}

// The writer in plain form: a label + text line, and a line of pieces.
TEST(Redaction, WriterWithholdsSecretsOnlyWhenAskedAndOnlyInTheirPlace) {
    for (const bool redact : {false, true}) {
        StringChannel out(ChannelKind::File);
        FixedClock clock("01-01-2027", "00:00:00");
        ReportWriter writer(clock);
        writer.StartOutput(out, "E2PROM.HEX", PageForm::Plain);
        writer.SetRedaction(redact);
        EXPECT_EQ(writer.TakesSettings(), redact) << "the reports hand over their settings when redacting";
        writer.BeginReport("Codes", 1, 0, 0);
        // The label holds the code's digits too: only the text after it is withheld.
        writer.EmitSetting({.label = "Unlock 1234 .... ", .text = "1234", .secret = true, .width = 8});
        // The same digits as the secret above, but not marked secret, so they stay when redacting.
        writer.EmitSetting({.label = "Timeout .... ", .text = "1234"});
        writer.EmitPieces({Setting{.label = "Number", .text = "12", .value = SettingValue::Text("12")}, " ",
                           Setting{.label = "Code", .text = "5512", .secret = true, .width = 4}, " 12 5512"});
        // No width is given here, so the parts get stars for their own length: 212 becomes three
        // stars. The blanks between them are plain text pieces and stay.
        const Setting list{.label = "Codes", .secret = true};
        writer.EmitPieces({LinePiece::PartOf(list, "212"), "  ", LinePiece::PartOf(list, "300"), "  "});
        writer.EmitLine("5512");
        writer.EndReport();
        const std::string expected = redact ? "Unlock 1234 .... ********\nTimeout .... 1234\n12 **** 12 5512\n***  ***  \n5512\n"
                                            : "Unlock 1234 .... 1234\nTimeout .... 1234\n12 5512 12 5512\n212  300  \n5512\n";
        EXPECT_EQ(out.text(), expected) << (redact ? "redacted" : "plain");
    }
}

// With width 6 both a 3-digit code and a 13-character text become six stars. Without a width the
// outer blanks are left out, so " 123 " gives three.
TEST(Redaction, WithheldTextIsTheFieldsWidthWhateverTheValue) {
    EXPECT_EQ(WithheldText({.text = " 123 ", .secret = true, .width = 6}), "******");
    EXPECT_EQ(WithheldText({.text = "9<pause> 5551", .secret = true, .width = 6}), "******");
    EXPECT_EQ(WithheldText({.text = " 123 ", .secret = true}), "***");
}

}  // namespace
}  // namespace telvaran
