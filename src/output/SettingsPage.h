#pragma once
// The settings of a run as one self-contained HTML page for a club to publish: a header
// naming the dump, a contents list, a section per report, and pictures of the
// scheduler's week and of each courtesy tone with their facts in tables beside. A
// report's records take the shape they have: a list of like values (prefixes, codes,
// numbers) is a grid, numbered entries of the same fields (setpoints, memories) a table
// of a row each, entries of many fields (macro sets) a matrix of a column each, the
// rest label and value. Several pages are tied together by an index of the sites.
// Every page fetches nothing (its policy forbids it), runs no script, and is the same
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

struct PageOptions {
    std::string title;       // names the page ("North Hill repeater"); empty: "KV-613 settings"
    bool addresses = false;  // each value's memory address beside it
    std::string indexLink;   // the site index this page belongs to ("index.html"); empty: none
};

std::string SettingsPage(const ExportHeader& header, const PageDate& made, const std::vector<SettingFields>& records,
                         const std::vector<ExportedReport>& reports, const PageOptions& options = {});

// One row of the site index: a dump and, where it loaded, its page.
struct SiteEntry {
    std::string title;  // --title, or empty: the dump's name stands for it
    std::string dump;
    std::string page;  // the page's file name beside the index; empty: the dump did not load
    int rows = 0;
    bool expanded = false;
    bool incomplete = false;
    std::string status;  // "ok", or why the dump gave no page
};
// The index of several sites' pages: a table of a row each, under the same policy.
std::string SiteIndexPage(const std::vector<SiteEntry>& sites, const PageDate& made, std::string_view program);

// --- the pictures, each an inline SVG and a table of the same facts ---

// A scheduler setpoint as the week grid shows it, from the values of the records its
// report marks for the grid (their roles: time, days, macro set, action).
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
std::vector<WeekMark> WeekMarks(const std::vector<SettingFields>& records, size_t first, size_t count);
// The grid alone: the setpoints' table is the report's own, below it.
void WriteWeekGrid(class HtmlWriter& html, const std::vector<WeekMark>& marks);

// One segment of a courtesy tone: a pause, then a tone of one or two pitches. A value
// the report calls invalid (an erased tone) leaves the segment not valid: the tone is
// then drawn as not programmed.
struct ToneSegment {
    int number = 0;
    bool valid = true;
    double delay = 0;     // ms before the tone
    double duration = 0;  // ms
    double pitchA = 0;    // Hz; 0: none
    double pitchB = 0;
    double level = 0;  // dB
    std::string delayText, pitchAText, pitchBText, durationText, levelText;  // as the page shows them
};
// The segments of one tone's records (its section), in order, by their roles and
// segment numbers.
std::vector<ToneSegment> ToneSegments(const std::vector<SettingFields>& records, size_t first, size_t count,
                                      std::string_view section);
// The tone's time line and its table of segments, its other settings (others) below them.
void WriteToneTimeline(HtmlWriter& html, std::string_view tone, const std::vector<ToneSegment>& segments,
                       const std::vector<const SettingFields*>& others = {});

}  // namespace telvaran
