#pragma once
// The settings of a run as one self-contained HTML page for a club to publish: a header
// naming the dump, a contents list, a section and a table per report, and pictures of
// the scheduler's week and of each courtesy tone with their facts in tables beside.
// The page fetches nothing (its policy forbids it), runs no script, and is the same
// bytes for the same records and date.
#include <string>
#include <string_view>
#include <vector>

#include "output/SettingsExport.h"

namespace telvaran {

struct PageDate {
    std::string date;  // "mm-dd-yyyy", as the page headers print it
    std::string time;  // "hh:mm:ss"
};

std::string SettingsPage(const ExportHeader& header, const PageDate& made, const std::vector<SettingRecord>& records,
                         const std::vector<ExportedReport>& reports);

// --- the pictures, each an inline SVG and a table of the same facts ---

// A scheduler setpoint as the week grid shows it, from its records' values.
struct WeekMark {
    int number = 0;        // the setpoint's number
    std::string timeText;  // "06:00 am", "*:15 pm"
    std::string daysText;  // "ALL", "WED", "WDA", ...
    std::string macroSet;  // "1", or empty for an action that changes no macro set
    std::string action;
    std::vector<double> hours;  // where in the day it stands (6.5 for 06:30 am); every hour for "*"
    std::vector<int> days;      // 0 Sunday to 6 Saturday
};
// The setpoints of the scheduler's records, in page order; a setpoint whose time or days
// the grid cannot place has no hours or no days (it is still listed in the table).
std::vector<WeekMark> WeekMarks(const std::vector<SettingRecord>& records, size_t first, size_t count);
void WriteWeekGrid(class HtmlWriter& html, const std::vector<WeekMark>& marks);

// One segment of a courtesy tone: a pause, then a tone of one or two pitches.
struct ToneSegment {
    int number = 0;
    double delay = 0;     // ms before the tone
    double duration = 0;  // ms
    double pitchA = 0;    // Hz; 0: none
    double pitchB = 0;
    double level = 0;  // dB
    std::string levelText;
};
// The segments of one tone's records (its section), in order.
std::vector<ToneSegment> ToneSegments(const std::vector<SettingRecord>& records, size_t first, size_t count,
                                      std::string_view section);
void WriteToneTimeline(HtmlWriter& html, std::string_view tone, const std::vector<ToneSegment>& segments);

}  // namespace telvaran
