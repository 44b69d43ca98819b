/*
 * Checks the text lines of the timers report and the settings it hands over for 27 timers.
 * TimerPlaces is the shared reference: a test stores a 16-bit count at a timer's address, runs
 * TimersReport and looks at the line or setting with the same index. A count is 1/36 of a second,
 * so the expected number is count / 36, or count * 1000 / 36 for the one timer given in
 * milliseconds. Each harness has its own memory image, so counts written for one case do not reach
 * the next.
 */
#include <gtest/gtest.h>

#include "reports/ReportFixture.h"
#include "reports/Reports.h"
#include "support/CollectedSettings.h"
#include "support/PageText.h"

namespace telvaran::testing {
namespace {

// The expected texts start at the label, so PlainLines is told how many leading blanks belong to
// the page layout.
constexpr size_t TimersIndent = 17;

// The high byte sits at lowAddress + 1. The label carries its dot padding because it is compared
// as part of the whole line.
struct TimerPlace {
    int lowAddress;
    const char* label;
};

// Report order, with the memory address of each timer's low byte.
const TimerPlace TimerPlaces[27] = {
    {0x034D, "Initial ID....................."}, {0x034F, "Forced CW ID..................."},
    {0x0351, "Anxious ID....................."}, {0x0353, "Pending ID....................."},
    {0x0355, "Sequence Interdigit............"}, {0x0357, "Sequence to EOT................"},
    {0x0359, "Repeater Timeout LONG.........."}, {0x035B, "Repeater Timeout SHORT........."},
    {0x035D, "Autopatch Timeout.............."}, {0x035F, "User Autodial Timeout.........."},
    {0x0361, "Emergency Autodial Timeout....."}, {0x0363, "TouchTone Access Timeout......."},
    {0x0365, "Phone Answer Delay............."}, {0x0367, "Patch Activity................."},
    {0x0369, "Spare Audio 1.................."}, {0x036B, "Tail Message Frequency........."},
    {0x036D, "Patch Timer Extend............."}, {0x036F, "Periodic QST ID................"},
    {0x0371, "Begin Tx to Sequence..........."}, {0x0CBA, "Alarm Timeout.................."},
    {0x0CBC, "Individual User Access........."}, {0x0CBE, "Command Activity..............."},
    {0x17D8, "Serial Port 1 Control Activity."}, {0x17DA, "Serial Port 2 Control Activity."},
    {0x0CC8, "Transmitter Turn-on Delay......"}, {0x0CCA, "Reverse Patch Ring Timeout....."},
    {0x0CCC, "External Device Watchdog......."},
};
// Indexes count from 0, so this is the 25th timer, at 0x0CC8. Reordering TimerPlaces means
// changing this and the literal indexes 22 and 23 used for the serial ports.
constexpr int TransmitterDelay = 24;  // index of the milliseconds timer

TEST(TimersReport, EveryTimerIsReadFromItsPlaceInOrder) {
    ScreenRun harness;
    // Timer i holds (i + 1) seconds, so a timer read from the wrong bytes shows.
    for (int i = 0; i < 27; ++i) SetWord(harness.image, TimerPlaces[i].lowAddress, 36 * (i + 1));
    const auto lines = PlainLines(harness, TimersReport, TimersIndent);
    // Stops the test here on a wrong line count, since the loop below indexes lines without a
    // check of its own.
    ASSERT_EQ(lines.size(), 27u);
    for (int i = 0; i < 27; ++i) {
        // The blank before the number is part of the page text. At index 24 the image holds 36 *
        // 25 = 900 counts, which is 25 seconds and so " 25000 msec."
        const std::string number = " " + std::to_string(i == TransmitterDelay ? 1000 * (i + 1) : i + 1);
        const char* unit = i == TransmitterDelay ? " msec." : " sec.";
        EXPECT_EQ(lines[i], TimerPlaces[i].label + number + unit) << "timer " << i + 1;
    }
}

TEST(TimersReport, HighByteComesFromTheNextRowAfterARowEnd) {
    // Timers 2, 10 and 18 have their low byte in byte 16 of a row.
    for (int index : {1, 9, 17}) {
        ScreenRun harness;
        // The high byte must be nonzero to prove where it is read from: 292 / 36 gives 8.111111,
        // while the low byte alone would give 36 / 36 = 1 sec.
        SetWord(harness.image, TimerPlaces[index].lowAddress, 0x0100 + 36);  // 292 counts
        const auto lines = PlainLines(harness, TimersReport, TimersIndent);
        ASSERT_EQ(lines.size(), 27u);
        EXPECT_EQ(lines[index], std::string(TimerPlaces[index].label) + " 8.111111 sec.");
    }
}

// One count is expected in three forms, because the serial ports treat 65535 as unset and the
// transmitter delay is scaled to milliseconds.
struct CountCase {
    int count;
    const char* secondsLine;   // of an ordinary timer (timer 1)
    const char* serialLine;    // of serial port 1
    const char* msecLine;      // of the transmitter turn-on delay
};

// Numbers have at most seven significant digits and no zero before the point: 9 / 36 is .25, and 1
// / 36 takes the exponent form 2.777778E-02. The pair 65534 and 65535 shows that just the all-ones
// word counts as not programmed.
TEST(TimersReport, CountsGiveTheirNumberTexts) {
    const CountCase cases[] = {
        {0, " 0 sec.", " 0 sec.", " 0 msec."},
        {1, " 2.777778E-02 sec.", " 2.777778E-02 sec.", " 27.77778 msec."},
        {9, " .25 sec.", " .25 sec.", " 250 msec."},
        {18, " .5 sec.", " .5 sec.", " 500 msec."},
        {36, " 1 sec.", " 1 sec.", " 1000 msec."},
        {90, " 2.5 sec.", " 2.5 sec.", " 2500 msec."},
        {65534, " 1820.389 sec.", " 1820.389 sec.", " 1820389 msec."},
        {65535, " 1820.417 sec.", " NOT PROGRAMMED.", " 1820417 msec."},
    };
    for (const CountCase& c : cases) {
        ScreenRun harness;
        SetWord(harness.image, TimerPlaces[0].lowAddress, c.count);
        // Indexes 22 and 23 are the two serial ports, which share one expected text.
        SetWord(harness.image, TimerPlaces[22].lowAddress, c.count);
        SetWord(harness.image, TimerPlaces[23].lowAddress, c.count);
        SetWord(harness.image, TimerPlaces[TransmitterDelay].lowAddress, c.count);
        const auto lines = PlainLines(harness, TimersReport, TimersIndent);
        ASSERT_EQ(lines.size(), 27u);
        EXPECT_EQ(lines[0], std::string(TimerPlaces[0].label) + c.secondsLine) << c.count;
        EXPECT_EQ(lines[22], std::string(TimerPlaces[22].label) + c.serialLine) << c.count;
        EXPECT_EQ(lines[23], std::string(TimerPlaces[23].label) + c.serialLine) << c.count;
        EXPECT_EQ(lines[TransmitterDelay], std::string(TimerPlaces[TransmitterDelay].label) + c.msecLine)
            << c.count;
    }
}

TEST(TimersReport, ErasedMemoryIsNotProgrammedOnlyForTheSerialPorts) {
    ScreenRun harness;
    // Every timer word now reads 0xFFFF, that is 65535 counts or 1820.417 seconds.
    FillImage(harness.image, 0xFF);
    const auto lines = PlainLines(harness, TimersReport, TimersIndent);
    ASSERT_EQ(lines.size(), 27u);
    // The timer just before the serial ports and the last one in the report still show a number,
    // so the special text is tied to those two timers and not to the value alone.
    EXPECT_EQ(lines[21], "Command Activity............... 1820.417 sec.");
    EXPECT_EQ(lines[22], "Serial Port 1 Control Activity. NOT PROGRAMMED.");
    EXPECT_EQ(lines[23], "Serial Port 2 Control Activity. NOT PROGRAMMED.");
    EXPECT_EQ(lines[26], "External Device Watchdog....... 1820.417 sec.");
}

TEST(TimersReport, StartsWithTheStopFlagCleared) {
    ScreenRun harness;
    StringChannel file(ChannelKind::File);
    harness.writer.StartOutput(file, "E2PROM.HEX", PageForm::Plain);
    // Stop follows StartOutput, so a reset made when output starts cannot account for the full 27
    // lines expected below.
    harness.writer.Stop();  // left over from an earlier report
    harness.Run(TimersReport);
    EXPECT_EQ(SplitLines(file.text()).size(), 27u);
}

TEST(TimersReport, LinesAreIndentedSeventeenBlanks) {
    ScreenRun harness;
    // RunPlain leaves the indent in the lines, unlike the PlainLines calls above. The untouched
    // image holds zero here, which prints as 0 sec.
    const auto lines = harness.RunPlain(TimersReport);
    ASSERT_EQ(lines.size(), 27u);
    EXPECT_EQ(lines[0], std::string(17, ' ') + "Initial ID..................... 0 sec.");
}

TEST(TimersReport, EachTimerIsASettingWithItsRoundedValueAndPlace) {
    ReportRun run("standard");
    const ReportSettings report = run.Settings(TimersReport);
    ASSERT_EQ(report.settings.size(), 27u);
    const CollectedSetting* initialId = FindSetting(report.settings, "initial_id");
    ASSERT_NE(initialId, nullptr);
    // The setting's label has lost the dot padding of the page, and its unit is "s" where the page
    // writes "sec."
    EXPECT_TRUE(SettingIs(*initialId, {.label = "Initial ID", .type = SettingType::Number, .number = 600,
                                            .unit = "s", .text = "600 sec.", .address = 0x034D, .bytes = 2,
                                            .secret = false}));
    // Settings arrive in the order of the report lines, so the index into TimerPlaces serves for
    // both.
    for (size_t i = 0; i < 27; ++i) EXPECT_EQ(report.settings[i].address, TimerPlaces[i].lowAddress) << i;
    EXPECT_EQ(FindSetting(report.settings, "transmitter_turn_on_delay")->unit, "ms");
}

TEST(TimersReport, AnErasedSerialTimerHasNoValue) {
    ScreenRun harness;
    FillImage(harness.image, 0xFF);
    const ReportSettings report = harness.Settings(TimersReport);
    const CollectedSetting* serial = FindSetting(report.settings, "serial_port_1_control_activity");
    ASSERT_NE(serial, nullptr);
    EXPECT_TRUE(SettingIs(*serial, {.type = SettingType::Null, .text = "NOT PROGRAMMED."}));
    // The value is the rounded number of the page, not 65535 / 36 in full precision, so an exact
    // comparison holds.
    EXPECT_EQ(FindSetting(report.settings, "command_activity")->number, 1820.417);
}

}  // namespace
}  // namespace telvaran::testing
