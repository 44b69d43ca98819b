/*
 * Checks the report on 16 meter faces and the temperature constant by writing a few bytes into an
 * erased image and running the report on it. The two parameterized suites compare the report's
 * lines, which come without margin or page header. The last two tests go through the harness
 * directly: one reads the whole page as written to a file, the other the typed settings behind the
 * lines. Face n has its type code at 0x074B + n - 1.
 */
#include <gtest/gtest.h>

#include "reports/ReportFixture.h"
#include "reports/Reports.h"
#include "support/CollectedSettings.h"
#include "support/PageText.h"

namespace telvaran::testing {
namespace {

using Lines = std::vector<std::string>;

struct FaceCase {
    uint8_t typeCode;
    std::string name;
};

// A uint8_t would stream as a character; the cast makes a failing case show its code as a number.
void PrintTo(const FaceCase& c, std::ostream* out) { *out << int(c.typeCode); }

// ImageFixture is a test fixture already, so WithParamInterface adds the parameter without the
// second testing::Test base that TestWithParam would bring in.
class MeterFace : public ImageFixture, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(MeterFace, NamesTheTypeCodeOrCallsItUndefined) {
    Erase();
    // The two faces lie on either side of a row end, so each case also covers the step into the
    // next row.
    SetBytes(image, 0x074F, {GetParam().typeCode});  // face 5: row 117, byte 16
    SetBytes(image, 0x0750, {GetParam().typeCode});  // face 6: row 118, byte 1
    const Lines lines = ReportLines(MeterFacesReport);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[4], "Meter Face 05 assigned....... " + GetParam().name);
    EXPECT_EQ(lines[5], "Meter Face 06 assigned....... " + GetParam().name);
    EXPECT_EQ(lines[6], "Meter Face 07 assigned....... Undefined !");
}

// 34 and the erased byte 0xFF share the Undefined text, while 28 has a text of its own.
INSTANTIATE_TEST_SUITE_P(TypeCodes, MeterFace,
                         ::testing::Values(FaceCase{0, "Voltage 0-16 volts"}, FaceCase{2, "S-meter  1 sec."},
                                           FaceCase{28, "ILLEGAL"}, FaceCase{33, "Deviation immediate"},
                                           FaceCase{34, "Undefined !"}, FaceCase{0xFF, "Undefined !"}));

struct CalibrationCase {
    uint8_t high, low;
    std::string line;
};

void PrintTo(const CalibrationCase& c, std::ostream* out) { *out << c.line; }

class Calibration : public ImageFixture, public ::testing::WithParamInterface<CalibrationCase> {};

TEST_P(Calibration, IsHighByteTimes256PlusLowByteLess28672) {
    Erase();
    // The low byte comes first in memory. High 0x6F and low 0xFF make 0x6FFF = 28671, and less
    // 28672 that is -1.
    SetBytes(image, 0x0765, {GetParam().low, GetParam().high});
    const Lines lines = ReportLines(MeterFacesReport);
    // 16 faces, the empty line and the constant; the exact count also keeps the indexes below in
    // range.
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[16], "");
    EXPECT_EQ(lines[17], GetParam().line);
}

// A minus sign takes the place of the blank before the number. 0xFFFF gives 65535 - 28672 = 36863,
// so the two bytes are read as unsigned.
INSTANTIATE_TEST_SUITE_P(
    Constants, Calibration,
    ::testing::Values(CalibrationCase{0x70, 0x00, "Temperature Calibrate Constant......... 0 UNITS"},
                      CalibrationCase{0x00, 0x00, "Temperature Calibrate Constant.........-28672 UNITS"},
                      CalibrationCase{0xFF, 0xFF, "Temperature Calibrate Constant......... 36863 UNITS"},
                      CalibrationCase{0x6F, 0xFF, "Temperature Calibrate Constant.........-1 UNITS"}));

// The empty line before the constant goes straight to the file: no margin, and the
// page's filling does not count it.
TEST_F(ImageFixture, MeterEmptyLineBypassesTheWriter) {
    Erase();
    SetBytes(image, 0x074B, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    // 0x702A is 28714, and less 28672 that leaves 42.
    SetBytes(image, 0x0765, {0x2A, 0x70});
    const std::string text = harness.RunToFile(MeterFacesReport);
    const Lines lines = SplitLines(text);
    ASSERT_GE(lines.size(), 25u);
    EXPECT_EQ(lines[6], "     Meter Face 01 assigned....... Voltage 0-16 volts");
    EXPECT_EQ(lines[21], "     Meter Face 16 assigned....... Power 0-128 watts");
    EXPECT_EQ(lines[22], "");
    EXPECT_EQ(lines[23], "     Temperature Calibrate Constant......... 42 UNITS");
    // 6 header lines; 17 counted and 35 filling lines making 52; the uncounted empty
    // line; the footer's empty line and the footer: one line more than a normal page.
    ASSERT_EQ(text.back(), '\f');
    EXPECT_EQ(lines.size(), 61u);
    EXPECT_EQ(lines.back().substr(0, 25), "      [Input File: ]     ");
}

// Each face is a setting under its number, its byte its place; the constant stands under
// no number and takes its two bytes low byte first.
TEST_F(ImageFixture, MeterFacesAreSettingsUnderTheirNumbers) {
    Erase();
    SetBytes(image, 0x074F, {0, 34});  // faces 5 and 6
    SetBytes(image, 0x0765, {0x2A, 0x70});
    const ReportSettings report = harness.Settings(MeterFacesReport);
    ASSERT_EQ(report.settings.size(), 17u);
    for (int face = 1; face <= 16; ++face)
        EXPECT_TRUE(
            SettingIs(report.settings[face - 1], {.index = face, .address = 0x074B + face - 1, .bytes = 1}));
    EXPECT_TRUE(SettingIs(report.settings[4], {.key = "meter_face_05_assigned", .label = "Meter Face 05 assigned",
                                                    .type = SettingType::Text, .valueText = "Voltage 0-16 volts",
                                                    .text = "Voltage 0-16 volts"}));
    // Code 34 has no meaning to hand over, so the type is Null, yet the text keeps what the page
    // prints.
    EXPECT_TRUE(SettingIs(report.settings[5], {.type = SettingType::Null, .text = "Undefined !"}));

    EXPECT_TRUE(SettingIs(report.settings[16], {.index = NoIndex, .key = "temperature_calibrate_constant",
                                                     .type = SettingType::Number, .number = 42, .text = "42 UNITS",
                                                     .address = 0x0765, .bytes = 2}));
}

}  // namespace
}  // namespace telvaran::testing
