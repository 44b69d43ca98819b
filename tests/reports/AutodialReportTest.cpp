#include <gtest/gtest.h>


#include "reports/ReportFixture.h"
#include "reports/Reports.h"
#include "support/CollectedSettings.h"
#include "support/PageText.h"

namespace telvaran::testing {
namespace {

// Line indices in the report: 10 emergency numbers, an empty line, locations 10 to 199,
// an empty line, locations 200 to 249, an empty line, antidial 0 to 9.
constexpr size_t ReportLines = 10 + 1 + 190 + 1 + 50 + 1 + 10;
size_t EmergencyLine(int n) { return static_cast<size_t>(n); }
size_t LocationLine(int location) { return location < 200 ? location + 1 : location + 2; }
size_t AntidialLine(int n) { return 253 + static_cast<size_t>(n); }

std::vector<std::string> ReportOf(ReportRun& harness) {
    auto lines = PlainLines(harness, AutodialReport);
    EXPECT_EQ(lines.size(), ReportLines);
    lines.resize(ReportLines);
    return lines;
}

// Packs digit codes two to a byte, the first code in the low nibble; F fills the rest.
std::vector<uint8_t> Packed(const std::string& codes, size_t bytes) {
    std::string padded = codes + std::string(2 * bytes, 'F');
    std::vector<uint8_t> field;
    for (size_t i = 0; i < bytes; ++i) {
        auto value = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
        field.push_back(static_cast<uint8_t>(value(padded[2 * i]) | value(padded[2 * i + 1]) << 4));
    }
    return field;
}

TEST(AutodialReport, LabelsAndSectionsOfAnEmptyMemory) {
    ScreenRun harness;
    FillImage(harness.image, 0xFF);
    const auto lines = ReportOf(harness);
    EXPECT_EQ(lines[EmergencyLine(0)], "Emergency Autodial #  0...... ");
    EXPECT_EQ(lines[EmergencyLine(9)], "Emergency Autodial #  9...... ");
    EXPECT_EQ(lines[10], "");
    EXPECT_EQ(lines[LocationLine(10)], "User Autodial Loc. #  10..... ");
    EXPECT_EQ(lines[LocationLine(99)], "User Autodial Loc. #  99..... ");
    EXPECT_EQ(lines[LocationLine(100)], "User Autodial Loc. #  100..... ");
    EXPECT_EQ(lines[LocationLine(199)], "User Autodial Loc. #  199..... ");
    EXPECT_EQ(lines[201], "");
    EXPECT_EQ(lines[LocationLine(200)], "User Autodial Loc. #  200.... ");
    EXPECT_EQ(lines[LocationLine(249)], "User Autodial Loc. #  249.... ");
    EXPECT_EQ(lines[252], "");
    EXPECT_EQ(lines[AntidialLine(0)], "Antidial #  0....... ");
    EXPECT_EQ(lines[AntidialLine(9)], "Antidial #  9....... ");
}

TEST(AutodialReport, EveryGroupReadsItsFieldsFromItsRun) {
    ScreenRun harness;
    FillImage(harness.image, 0xFF);
    struct Place {
        size_t line;
        int address;
        int bytes;
        const char* digits;
    };
    // First and last field of each run, and fields that cross a row end.
    const Place places[] = {
        {EmergencyLine(0), 0x0400, 6, "100"},      {EmergencyLine(2), 0x040C, 6, "102"},
        {EmergencyLine(9), 0x0436, 6, "109"},      {LocationLine(10), 0x043C, 6, "210"},
        {LocationLine(39), 0x04EA, 6, "239"},      {LocationLine(40), 0x04F0, 4, "240"},
        {LocationLine(99), 0x05DC, 4, "299"},      {LocationLine(100), 0x1020, 6, "300"},
        {LocationLine(199), 0x1272, 6, "399"},     {LocationLine(200), 0x1278, 18, "400"},
        {LocationLine(249), 0x15EA, 18, "449"},    {AntidialLine(0), 0x05E0, 6, "500"},
        {AntidialLine(4), 0x05F8, 6, "504"},       {AntidialLine(5), 0x169C, 6, "505"},
        {AntidialLine(9), 0x16B4, 6, "509"},
    };
    for (const Place& place : places) SetBytes(harness.image, place.address, Packed(place.digits, place.bytes));
    const auto lines = ReportOf(harness);
    for (const Place& place : places) {
        const std::string& line = lines[place.line];
        EXPECT_TRUE(line.size() >= 3 && line.substr(line.size() - 3) == place.digits)
            << place.digits << ": " << line;
    }
}

TEST(AutodialReport, DigitCodesAndGrouping) {
    struct Case {
        std::vector<uint8_t> bytes;  // of emergency number 0 (6 bytes)
        const char* text;
    };
    const Case cases[] = {
        {{0x21, 0x43, 0xF5}, "12345"},                      // low nibble first
        {{0x21, 0x43, 0x5F}, "1234"},
        {{0x55, 0x15, 0x32, 0xF4}, "555-1234"},             // 7 digits
        {{0x51, 0x55, 0x21, 0x43}, "1-555-1234"},           // 8
        {Packed("2125551234", 6), "(212) 555-1234"},        // 10
        {{0x21, 0x21, 0x55, 0x15, 0x32, 0xF4}, "1-212-555-1234"},  // 11
        {{0x21, 0x21, 0x55, 0x15, 0x32, 0x94}, "1-212-555-1234"},  // the 12th code is never read
        {{0x21, 0x43, 0x65, 0x87, 0xF9}, "123456789"},      // 9 digits: unchanged
        {{0xB9, 0x55, 0x15, 0x32, 0xF4}, "9<pause> 555-1234"},
        {{0xB9, 0xFF}, "9<pause> "},                        // nothing after the code
        {{0xBB, 0x21, 0xFF}, "<pause> <pause> 12"},         // a code in the rest: unchanged
        {Packed("9B55B12345", 6), "9<pause> 55<pause> 12345"},
        {{0x55, 0x05, 0x00, 0xB0, 0x21, 0xFF}, "5550000<pause> 12"},
        {Packed("B2125551234", 6), "<pause> (212) 555-1234"},
        {Packed("ADCE", 6), R"(<???> <macro A> <macro C> <macro B> )"},
        {{0xFF, 0x21}, ""},                                  // ended before its first digit
    };
    for (const Case& c : cases) {
        ScreenRun harness;
        FillImage(harness.image, 0xFF);
        SetBytes(harness.image, 0x0400, c.bytes);
        EXPECT_EQ(ReportOf(harness)[EmergencyLine(0)], std::string("Emergency Autodial #  0...... ") + c.text);
    }
}

TEST(AutodialReport, FieldLengthsLimitTheDigitsShown) {
    ScreenRun harness;
    FillImage(harness.image, 0xFF);
    SetBytes(harness.image, 0x04F0, Packed("15550123", 4));              // location 40: all 8 codes
    SetBytes(harness.image, 0x1278, Packed(std::string(36, '7'), 18));  // location 200: 35 of 36
    const auto lines = ReportOf(harness);
    EXPECT_EQ(lines[LocationLine(40)], "User Autodial Loc. #  40..... 1-555-0123");
    EXPECT_EQ(lines[LocationLine(200)], "User Autodial Loc. #  200.... " + std::string(35, '7'));
}

TEST(AutodialReport, AntidialCodesAreNotGrouped) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* text;
    };
    const Case cases[] = {
        {{0x55, 0x15, 0x32, 0xF4}, "5551234"},
        {{0x79, 0xA6, 0xAA, 0xFF}, "976<wildcard> <wildcard> <wildcard> "},
        {{0x91, 0x00, 0xFB}, "1900<global> "},
        {Packed("CDE", 6), R"(<???> <???> <???> )"},
    };
    for (const Case& c : cases) {
        ScreenRun harness;
        FillImage(harness.image, 0xFF);
        SetBytes(harness.image, 0x05F2, c.bytes);  // antidial 3
        EXPECT_EQ(ReportOf(harness)[AntidialLine(3)], std::string("Antidial #  3....... ") + c.text);
    }
}

TEST(AutodialReport, AStopEndsTheReportWithoutItsPageEnd) {
    ScreenRun harness;
    StoppingFile file(harness.writer, 7);  // stopped after the header and the first line
    harness.RunTo(file, AutodialReport);
    const auto lines = SplitLines(file.text());
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[6].substr(0, 30), "     Emergency Autodial #  0..");
    EXPECT_EQ(file.text().find('\f'), std::string::npos) << "the page was ended";
}

// Every number is a secret setting under its number: the value as stored, the text as
// the page groups it, the place its whole field.
TEST(AutodialReport, EveryNumberIsASecretSettingOfItsField) {
    ScreenRun harness;
    FillImage(harness.image, 0xFF);
    SetBytes(harness.image, 0x0400 + 6 * 4, Packed("9B5550142", 6));     // emergency 4
    SetBytes(harness.image, 0x1020 + 6 * 20, Packed("2125550187", 6));   // location 120
    SetBytes(harness.image, 0x169C + 6 * 2, Packed("1A", 6));            // antidial 7
    const ReportSettings report = harness.Settings(AutodialReport);
    ASSERT_EQ(report.settings.size(), 260u);

    struct Expected {
        size_t order;  // place among the settings
        int index;
        const char* key;
        const char* value;
        const char* text;
        int address;
        int bytes;
    };
    const Expected expected[] = {
        {4, 4, "emergency_autodial_4", "9<pause> 5550142", "9<pause> 555-0142", 0x0418, 6},
        {9, 9, "emergency_autodial_9", "", "", 0x0436, 6},
        {10 + 110, 120, "user_autodial_loc_120", "2125550187", "(212) 555-0187", 0x1098, 6},
        {10 + 30, 40, "user_autodial_loc_40", "", "", 0x04F0, 4},
        {10 + 190, 200, "user_autodial_loc_200", "", "", 0x1278, 18},
        {250 + 7, 7, "antidial_7", "1<wildcard>", "1<wildcard>", 0x16A8, 6},
    };
    for (const Expected& e : expected)
        EXPECT_TRUE(SettingIs(report.settings[e.order], {.index = e.index, .key = e.key, .type = SettingType::Text,
                                                              .valueText = e.value, .text = e.text,
                                                              .address = e.address, .bytes = e.bytes}));
    for (const CollectedSetting& setting : report.settings) {
        EXPECT_TRUE(setting.secret) << setting.key;
        EXPECT_TRUE(setting.section.empty());
    }
    EXPECT_EQ(RepeatedPlaces(report.settings), std::vector<std::string>{});
}

}  // namespace
}  // namespace telvaran::testing
