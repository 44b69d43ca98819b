#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/Redaction.h"
#include "output/ReportWriter.h"
#include "platform/Channel.h"

namespace telvaran {
namespace {

struct Cell {
    std::string text;
    bool secret = false;
    int width = 0;
    std::string label = "x";
};

// A line and the settings recorded for it, in page order, and what --redact makes of it.
TEST(LineRedaction, WithholdsEachSecretInItsOwnPlaceAndKeepsTheColumns) {
    struct Case {
        const char* what;
        std::string line;
        std::vector<Cell> cells;
        std::string redacted;
    };
    const Case cases[] = {
        {"a padded field: the stars take its blanks, the next column stays",
         "Group 1..... 1234           A", {{"1234", true, 15}}, "Group 1..... ***************A"},
        {"the field's widest value hides the code's length", "Code: 12", {{"12", true, 6}}, "Code: ******"},
        {"no width: the text's own length", "Code: 12", {{"12", true, 0}}, "Code: **"},
        {"a text longer than the field's usual widest gets the field's width", "Dial 9<pause> 555 end",
         {{"9<pause> 555", true, 4}}, "Dial **** end"},
        {"the same digits earlier on the line, in a cell passed over, stay",
         "  212  212", {{"212", false}, {"212", true, 3}}, "  212  ***"},
        {"a grid: every secret cell, left to right", "200  212  300  ", {{"200", true, 3}, {"212", true, 3}, {"300", true, 3}},
         "***  ***  ***  "},
        {"blanks around a recorded text are not part of it", "Pager  555 1212", {{"  555 1212 ", true, 10}},
         "Pager  **********"},
        {"a secret out of page order is still found", "A 7 B 9", {{"9", false}, {"7", true, 1}}, "A * B 9"},
        {"a label on the line is passed before its text is looked for", "   A tone = A, A group = B",
         {{"A", true, 1, "A tone"}, {"B", true, 1, "A group"}}, "   A tone = *, A group = *"},
        {"a text the line does not show changes nothing", "nothing here", {{"5551212", true, 7}}, "nothing here"},
    };
    for (const Case& c : cases) {
        LineRedaction redaction;
        for (const Cell& cell : c.cells)
            redaction.Note({.label = cell.label, .text = cell.text, .secret = cell.secret, .width = cell.width});
        EXPECT_EQ(std::string(redaction.Apply(c.line)), c.redacted) << c.what;
        EXPECT_FALSE(redaction.Pending()) << c.what;
    }
}

// The writer in plain form: a label + text line, and a line of recorded cells.
TEST(LineRedaction, WriterWithholdsSecretsOnlyWhenAskedAndOnlyOnTheirLine) {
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
        writer.EmitSetting({.label = "Timeout .... ", .text = "1234"});
        writer.Record({.label = "Number", .text = "12", .value = SettingValue::Text("12")});
        writer.Record({.label = "Code", .text = "5512", .secret = true, .width = 4});
        writer.EmitLine("12 5512 12");
        // What was noted for a line is gone after it.
        writer.EmitLine("5512");
        writer.EndReport();
        const std::string expected = redact ? "Unlock 1234 .... ********\nTimeout .... 1234\n12 **** 12\n5512\n"
                                            : "Unlock 1234 .... 1234\nTimeout .... 1234\n12 5512 12\n5512\n";
        EXPECT_EQ(out.text(), expected) << (redact ? "redacted" : "plain");
    }
}

// A secret standing before where it was said to start is still withheld: no secret text
// the line shows stays in the clear.
TEST(LineRedaction, ASecretBeforeWhereItWasLookedForIsWithheldStill) {
    LineRedaction redaction;
    redaction.Note({.label = "Unlock", .text = "1234", .secret = true, .width = 4}, 8);
    EXPECT_EQ(std::string(redaction.Apply("1234 Unlock")), "**** Unlock");
}

TEST(LineRedaction, WithheldTextIsTheFieldsWidthWhateverTheValue) {
    EXPECT_EQ(WithheldText({.text = " 123 ", .secret = true, .width = 6}), "******");
    EXPECT_EQ(WithheldText({.text = "9<pause> 5551", .secret = true, .width = 6}), "******");
    EXPECT_EQ(WithheldText({.text = " 123 ", .secret = true}), "***");
}

}  // namespace
}  // namespace telvaran
