#include "output/SettingsPage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <unordered_set>

#include "output/HtmlWriter.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

// Light and dark by the reader's setting; wide tables wrap rather than scroll on a
// phone; in print each report starts a page, table heads repeat and the contents go.
constexpr std::string_view StyleSheet = R"(
:root{color-scheme:light dark;--fg:#1a1a1a;--bg:#fff;--muted:#595959;--line:#c8c8c8;--band:#eef1f5;--mark:#0a58a8;--tone:#b3541e}
@media (prefers-color-scheme:dark){:root{--fg:#e6e6e6;--bg:#16181b;--muted:#a6a6a6;--line:#454a50;--band:#23282e;--mark:#7fb6ff;--tone:#f0a070}}
*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%;text-size-adjust:100%}
body{margin:0 auto;max-width:62rem;padding:1rem;font:16px/1.45 system-ui,-apple-system,"Segoe UI",sans-serif;color:var(--fg);background:var(--bg)}
h1{font-size:1.6rem;margin:.5rem 0}
h2{font-size:1.3rem;margin:2rem 0 .5rem;border-bottom:2px solid var(--line)}
h3{font-size:1.05rem;margin:1rem 0 .4rem}
a{color:var(--mark)}
dl.facts{display:grid;grid-template-columns:max-content 1fr;gap:.1rem 1rem;margin:0 0 1rem}
dl.facts dt{font-weight:600}
dl.facts dd{margin:0;overflow-wrap:anywhere}
nav ol{columns:2 16rem;padding-left:1.5rem}
table{border-collapse:collapse;width:100%;margin:0 0 1rem}
th,td{text-align:left;vertical-align:top;padding:.25rem .5rem;border-bottom:1px solid var(--line);overflow-wrap:break-word}
thead th{background:var(--band);border-bottom:2px solid var(--line);white-space:nowrap}
tbody th[scope=rowgroup]{background:var(--band);font-weight:700}
tbody th[scope=row]{font-weight:400}
td.address{font-family:ui-monospace,monospace;white-space:nowrap;width:5.5em}
.withheld{font-style:italic;color:var(--muted)}
.note{color:var(--muted)}
figure{margin:0 0 .5rem}
figure svg{display:block;width:100%;height:auto;max-width:50rem}
svg text{fill:var(--fg);font-family:system-ui,sans-serif}
svg .rule{stroke:var(--line);stroke-width:1}
svg .day{fill:var(--band)}
svg .mark{fill:var(--mark);stroke:var(--mark);stroke-width:1.5}
svg .mark.action{fill:var(--bg)}
svg .segment{fill:var(--tone)}
svg .pause{stroke:var(--muted);stroke-dasharray:4 3;stroke-width:1.5}
figcaption{color:var(--muted);font-size:.9rem}
@media (max-width:30rem){body{padding:.5rem;font-size:15px}th,td{padding:.2rem .3rem}td.address{width:auto}}
@media print{nav{display:none}body{max-width:none;padding:0;font-size:10pt;color:#000;background:#fff}
section.report{break-before:page}thead{display:table-header-group}tr,figure{break-inside:avoid}
h2,h3{break-after:avoid}a{color:inherit;text-decoration:none}}
)";

std::string NumberShown(double number) {
    if (!std::isfinite(number)) return "";
    char text[32];
    if (number == std::floor(number) && std::fabs(number) < 1e15) std::snprintf(text, sizeof text, "%.0f", number);
    else std::snprintf(text, sizeof text, "%.7g", number);
    return text;
}

// The page's own wording reads best, except a number in the scaled or point-first form
// of the old pages (" .5", "2.777778E-02"): the value and its unit then.
std::string ValueShown(const SettingRecord& record) {
    const bool oddNumber = record.type == SettingType::Number &&
                           (record.text.starts_with('.') || record.text.starts_with("-.") ||
                            record.text.find("E+") != std::string::npos || record.text.find("E-") != std::string::npos);
    if (!oddNumber && !record.text.empty()) return record.text;
    switch (record.type) {
        case SettingType::Number: {
            std::string shown = NumberShown(record.number);
            if (!record.unit.empty()) shown += " " + record.unit;
            return shown;
        }
        case SettingType::Text: return record.valueText;
        case SettingType::Flag: return record.flag ? "yes" : "no";
        case SettingType::Null: break;
    }
    return "not set";
}

// Each report's section id: its slug, numbered where a run names a report twice
// (--report ee), so that every contents link has one place to land.
std::vector<std::string> SectionIds(const std::vector<ExportedReport>& reports) {
    std::vector<std::string> ids;
    for (const ExportedReport& report : reports) {
        std::string id = report.slug;
        for (int number = 2; std::find(ids.begin(), ids.end(), id) != ids.end(); ++number)
            id = report.slug + "-" + std::to_string(number);
        ids.push_back(std::move(id));
    }
    return ids;
}

std::string AddressShown(int address) { return HexWord(address).Text(); }

const SettingRecord* FindRecord(const std::vector<SettingRecord>& records, size_t first, size_t count,
                                std::string_view section, std::optional<int> index, std::string_view key) {
    for (size_t at = first; at < first + count && at < records.size(); ++at) {
        const SettingRecord& record = records[at];
        if (record.section == section && record.index == index && record.key == key) return &record;
    }
    return nullptr;
}

// A table's head: one row of column headings.
void WriteColumnHeadings(HtmlWriter& html, std::initializer_list<std::string_view> headings) {
    html.Open("thead");
    html.Open("tr");
    for (const std::string_view heading : headings) html.Element("th", {{"scope", "col"}}, heading);
    html.Close();
    html.Close();
}

double NumberOf(const SettingRecord* record) {
    return record && record->type == SettingType::Number && std::isfinite(record->number) ? record->number : 0;
}

// --- the tables ---

void WriteSettingsTable(HtmlWriter& html, const std::vector<SettingRecord>& records, const ExportedReport& report) {
    const size_t first = report.firstRecord, end = report.firstRecord + report.recordCount;
    // Where entries are numbered without a heading and begin with the same label (the
    // scheduler's Time, Days, ... of each setpoint), each entry is headed by its number;
    // entries named by their first label (a message's name) need none.
    std::unordered_set<std::string> firstLabels;
    bool labelsRepeat = false;
    for (size_t at = first; at < end; ++at) {
        const SettingRecord& record = records[at];
        const bool entryStart = at == first || record.section != records[at - 1].section || record.index != records[at - 1].index;
        if (entryStart && record.section.empty() && record.index && !firstLabels.insert(record.label).second)
            labelsRepeat = true;
    }

    html.Open("table", {{"class", "settings"}});
    WriteColumnHeadings(html, {"Setting", "Value", "Address"});
    html.LineEnd();
    bool groupOpen = false;
    for (size_t at = first; at < end; ++at) {
        const SettingRecord& record = records[at];
        const bool newGroup = !groupOpen || record.section != records[at - 1].section || record.index != records[at - 1].index;
        if (newGroup) {
            if (groupOpen) html.Close();
            html.Open("tbody");
            groupOpen = true;
            std::string heading = record.section;
            if (heading.empty() && record.index && labelsRepeat) heading = "No. " + std::to_string(*record.index);
            if (!heading.empty()) {
                html.Open("tr");
                html.Element("th", {{"scope", "rowgroup"}, {"colspan", "3"}}, heading);
                html.Close();
            }
        }
        html.Open("tr");
        html.Element("th", {{"scope", "row"}}, record.label);
        if (record.withheld) html.Element("td", {{"class", "withheld"}}, WithheldWords(record));
        else html.Element("td", {}, ValueShown(record));
        html.Element("td", {{"class", "address"}}, AddressShown(record.address));
        html.Close();
        html.LineEnd();
    }
    if (groupOpen) html.Close();
    html.Close();
    html.LineEnd();
}

// --- the week grid ---

constexpr std::string_view DayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

std::vector<int> DaysOf(std::string_view text) {
    if (text == "ALL") return {0, 1, 2, 3, 4, 5, 6};
    if (text == "WDA") return {1, 2, 3, 4, 5};
    if (text == "WND") return {0, 6};
    constexpr std::string_view Upper[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    for (int day = 0; day < 7; ++day)
        if (text == Upper[day]) return {day};
    return {};
}

// "hh:mm am" on a twelve-hour clock; "*" for the hour is every hour of the day.
std::vector<double> HoursOf(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || text.size() < colon + 3) return {};
    const std::string_view hour = text.substr(0, colon), minute = text.substr(colon + 1, 2);
    if (!std::isdigit(static_cast<unsigned char>(minute[0])) || !std::isdigit(static_cast<unsigned char>(minute[1])))
        return {};
    const double minutes = (minute[0] - '0') * 10 + (minute[1] - '0');
    if (minutes >= 60) return {};
    std::vector<double> hours;
    if (hour.find('*') != std::string_view::npos) {
        for (int every = 0; every < 24; ++every) hours.push_back(every + minutes / 60);
        return hours;
    }
    int value = 0;
    for (const char ch : hour) {
        if (ch == ' ') continue;
        if (!std::isdigit(static_cast<unsigned char>(ch))) return {};
        value = value * 10 + (ch - '0');
    }
    if (value < 1 || value > 12) return {};
    const bool pm = text.find("pm") != std::string_view::npos;
    hours.push_back(value % 12 + (pm ? 12 : 0) + minutes / 60);
    return hours;
}

// --- SVG numbers: whole pixels and tenths, the same bytes on every machine ---

std::string Px(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", std::round(value * 10) / 10);
    std::string shown = text;
    if (shown.ends_with(".0")) shown.resize(shown.size() - 2);
    if (shown == "-0") shown = "0";
    return shown;
}

void SvgText(HtmlWriter& html, double x, double y, std::string_view text, std::string_view anchor = "start",
             std::string_view size = "12") {
    const std::string xs = Px(x), ys = Px(y);
    html.Element("text", {{"x", xs}, {"y", ys}, {"text-anchor", anchor}, {"font-size", size}}, text);
}

void SvgLine(HtmlWriter& html, double x1, double y1, double x2, double y2, std::string_view cls) {
    const std::string a = Px(x1), b = Px(y1), c = Px(x2), d = Px(y2);
    html.Open("line", {{"x1", a}, {"y1", b}, {"x2", c}, {"y2", d}, {"class", cls}});
    html.Close();
}

void SvgRect(HtmlWriter& html, double x, double y, double width, double height, std::string_view cls) {
    const std::string a = Px(x), b = Px(y), c = Px(width), d = Px(height);
    html.Open("rect", {{"x", a}, {"y", b}, {"width", c}, {"height", d}, {"class", cls}});
    html.Close();
}

std::string HourLabel(int hour) {
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    return std::to_string(twelve) + (hour < 12 ? " am" : " pm");
}

}  // namespace

std::vector<WeekMark> WeekMarks(const std::vector<SettingRecord>& records, size_t first, size_t count) {
    std::vector<WeekMark> marks;
    for (size_t at = first; at < first + count && at < records.size(); ++at) {
        const SettingRecord& record = records[at];
        if (!record.index || record.key != "time") continue;
        WeekMark mark;
        mark.number = *record.index;
        mark.timeText = record.text;
        mark.hours = HoursOf(record.text);
        if (const SettingRecord* days = FindRecord(records, first, count, record.section, record.index, "days")) {
            mark.daysText = days->text;
            mark.days = DaysOf(days->text);
        }
        if (const SettingRecord* macro = FindRecord(records, first, count, record.section, record.index, "macroset"))
            mark.macroSet = macro->type == SettingType::Number ? NumberShown(macro->number) : macro->text;
        if (const SettingRecord* action = FindRecord(records, first, count, record.section, record.index, "action"))
            mark.action = action->text;
        marks.push_back(std::move(mark));
    }
    return marks;
}

void WriteWeekGrid(HtmlWriter& html, const std::vector<WeekMark>& marks) {
    // Days down, hours across: a column of 30 for each hour after the day names.
    constexpr double Left = 44, Top = 26, HourWidth = 30, DayHeight = 34;
    constexpr double Width = Left + 24 * HourWidth + 12, Height = Top + 7 * DayHeight + 8;
    html.Open("figure", {{"class", "week"}});
    const std::string viewBox = "0 0 " + Px(Width) + " " + Px(Height);
    // Inline in HTML an SVG needs no namespace, so the page names no address at all.
    html.Open("svg", {{"viewBox", viewBox},
                      {"role", "img"},
                      {"aria-label", "The scheduler's setpoints on a week grid, days by hours"}});
    for (int day = 0; day < 7; ++day) {
        if (day % 2 == 0) SvgRect(html, Left, Top + day * DayHeight, 24 * HourWidth, DayHeight, "day");
        SvgText(html, Left - 6, Top + day * DayHeight + DayHeight / 2 + 4, DayNames[day], "end");
    }
    for (int hour = 0; hour <= 24; ++hour) {
        SvgLine(html, Left + hour * HourWidth, Top - (hour % 3 == 0 ? 6 : 0), Left + hour * HourWidth,
                Top + 7 * DayHeight, "rule");
        if (hour % 3 == 0 && hour < 24) SvgText(html, Left + hour * HourWidth, Top - 10, HourLabel(hour), "middle", "11");
    }
    for (const WeekMark& mark : marks) {
        const bool macro = !mark.macroSet.empty();
        const std::string label = std::to_string(mark.number);
        // A setpoint of every hour is a row of small marks, named once at the day's start.
        const bool hourly = mark.hours.size() > 1;
        const std::string title = "Setpoint " + label + ": " + mark.timeText + (hourly ? " (every hour), " : ", ") +
                                  mark.daysText + (macro ? ", macro set " + mark.macroSet : "") + ", " + mark.action;
        for (const int day : mark.days) {
            html.Open("g");
            html.Element("title", {}, title);
            for (const double hour : mark.hours) {
                const double x = Left + hour * HourWidth, y = Top + day * DayHeight + DayHeight / 2;
                const std::string cx = Px(x), cy = Px(hourly ? y + 8 : y);
                html.Open("circle", {{"cx", cx}, {"cy", cy}, {"r", hourly ? "3" : "8"}, {"class", macro ? "mark" : "mark action"}});
                html.Close();
                // Its macro set above a mark that changes one; the setpoint's number otherwise.
                if (!hourly || hour == mark.hours.front())
                    SvgText(html, x, hourly ? y + 2 : y - 10, (macro ? "M" + mark.macroSet : "#" + label) + (hourly ? " hourly" : ""),
                            hourly ? "start" : "middle", "10");
            }
            html.Close();
        }
    }
    html.Close();
    html.Element("figcaption", {},
                 "Each mark is a setpoint at its time of day: filled where it changes to a macro set (M1: macro "
                 "set 1), hollow for another action (#3: setpoint 3); a row of small marks is a setpoint of every "
                 "hour. The table below holds the same setpoints.");
    html.Close();
    html.LineEnd();

    html.Open("table", {{"class", "setpoints"}});
    html.Element("caption", {}, "Setpoints on the week grid");
    WriteColumnHeadings(html, {"No.", "Time", "Days", "Macro set", "Action"});
    html.Open("tbody");
    for (const WeekMark& mark : marks) {
        html.Open("tr");
        html.Element("th", {{"scope", "row"}}, std::to_string(mark.number));
        html.Element("td", {}, mark.timeText);
        html.Element("td", {}, mark.daysText);
        html.Element("td", {}, mark.macroSet);
        html.Element("td", {}, mark.action);
        html.Close();
        html.LineEnd();
    }
    html.Close();
    html.Close();
    html.LineEnd();
}

std::vector<ToneSegment> ToneSegments(const std::vector<SettingRecord>& records, size_t first, size_t count,
                                      std::string_view section) {
    std::vector<ToneSegment> segments;
    std::optional<int> index;
    for (size_t at = first; at < first + count && at < records.size(); ++at)
        if (records[at].section == section) {
            index = records[at].index;
            break;
        }
    for (int number = 1;; ++number) {
        const std::string prefix = "segment_" + std::to_string(number) + "_";
        const SettingRecord* delay = FindRecord(records, first, count, section, index, prefix + "delay");
        const SettingRecord* duration = FindRecord(records, first, count, section, index, prefix + "duration");
        if (!delay && !duration) break;
        const SettingRecord* level = FindRecord(records, first, count, section, index, prefix + "level");
        segments.push_back({.number = number,
                            .delay = NumberOf(delay),
                            .duration = NumberOf(duration),
                            .pitchA = NumberOf(FindRecord(records, first, count, section, index, prefix + "pitch_a")),
                            .pitchB = NumberOf(FindRecord(records, first, count, section, index, prefix + "pitch_b")),
                            .level = NumberOf(level),
                            .levelText = level ? level->text : std::string()});
    }
    return segments;
}

namespace {

std::string PitchText(const ToneSegment& segment) {
    if (segment.pitchA <= 0 && segment.pitchB <= 0) return "silent";
    std::string text;
    if (segment.pitchA > 0) text = NumberShown(segment.pitchA) + " Hz";
    if (segment.pitchB > 0) text += (text.empty() ? "" : " + ") + NumberShown(segment.pitchB) + " Hz";
    return text;
}

}  // namespace

void WriteToneTimeline(HtmlWriter& html, std::string_view tone, const std::vector<ToneSegment>& segments) {
    double total = 0;
    for (const ToneSegment& segment : segments) total += std::max(segment.delay, 0.0) + std::max(segment.duration, 0.0);
    html.Open("figure", {{"class", "tone"}});
    if (total <= 0) {
        html.Element("figcaption", {}, std::string(tone) + ": no segment sounds.");
        html.Close();
        html.LineEnd();
        return;
    }
    constexpr double Left = 10, Width = 600, Top = 30, Bar = 34, Height = 100;
    const double scale = Width / total;
    const std::string viewBox = "0 0 " + Px(Left * 2 + Width) + " " + Px(Height);
    const std::string label = std::string(tone) + ": its segments on a time line of " + NumberShown(total) + " ms";
    html.Open("svg", {{"viewBox", viewBox}, {"role", "img"}, {"aria-label", label}});
    SvgLine(html, Left, Top + Bar + 8, Left + Width, Top + Bar + 8, "rule");
    SvgText(html, Left, Top + Bar + 24, "0 ms", "start", "11");
    SvgText(html, Left + Width, Top + Bar + 24, NumberShown(total) + " ms", "end", "11");
    double at = 0;
    for (const ToneSegment& segment : segments) {
        const double delay = std::max(segment.delay, 0.0), duration = std::max(segment.duration, 0.0);
        if (delay > 0) SvgLine(html, Left + at * scale, Top + Bar / 2, Left + (at + delay) * scale, Top + Bar / 2, "pause");
        at += delay;
        if (duration > 0) {
            const double x = Left + at * scale, width = std::max(duration * scale, 2.0);
            html.Open("g");
            html.Element("title", {},
                         "Segment " + std::to_string(segment.number) + ": " + PitchText(segment) + " for " +
                             NumberShown(duration) + " ms at " + segment.levelText + ", after " +
                             NumberShown(delay) + " ms");
            SvgRect(html, x, Top, width, Bar, "segment");
            SvgText(html, x + width / 2, Top - 16, PitchText(segment), "middle", "11");
            SvgText(html, x + width / 2, Top - 4, NumberShown(duration) + " ms", "middle", "10");
            html.Close();
        }
        at += duration;
    }
    html.Close();
    html.Element("figcaption", {}, std::string(tone) + ": each bar a segment's tone, as long as it sounds; a dashed line the pause before it.");
    html.Close();
    html.LineEnd();

    html.Open("table", {{"class", "segments"}});
    html.Element("caption", {}, std::string(tone) + " segments");
    WriteColumnHeadings(html, {"Segment", "Pause", "Tone", "Length", "Level"});
    html.Open("tbody");
    for (const ToneSegment& segment : segments) {
        html.Open("tr");
        html.Element("th", {{"scope", "row"}}, std::to_string(segment.number));
        html.Element("td", {}, NumberShown(segment.delay) + " ms");
        html.Element("td", {}, PitchText(segment));
        html.Element("td", {}, NumberShown(segment.duration) + " ms");
        html.Element("td", {}, segment.levelText);
        html.Close();
        html.LineEnd();
    }
    html.Close();
    html.Close();
    html.LineEnd();
}

std::string SettingsPage(const ExportHeader& header, const PageDate& made, const std::vector<SettingRecord>& records,
                         const std::vector<ExportedReport>& reports) {
    HtmlWriter html;
    html.Raw("<!doctype html>\n");
    html.Open("html", {{"lang", "en"}});
    html.LineEnd();
    html.Open("head");
    html.LineEnd();
    html.Void("meta", {{"charset", "utf-8"}});
    html.LineEnd();
    html.Void("meta", {{"name", "viewport"}, {"content", "width=device-width, initial-scale=1"}});
    html.LineEnd();
    // The page asks for nothing: no script, no style sheet, font or picture from elsewhere.
    html.Void("meta", {{"http-equiv", "Content-Security-Policy"},
                       {"content", "default-src 'none'; style-src 'unsafe-inline'; img-src data:"}});
    html.LineEnd();
    // The dump's name need not be UTF-8; the page is.
    const std::string dump = WellFormedUtf8(header.dump);
    html.Element("title", {}, "KV-613 settings: " + dump);
    html.LineEnd();
    html.Open("style");
    html.Raw(StyleSheet);
    html.Close();
    html.LineEnd();
    html.Close();
    html.LineEnd();
    html.Open("body");
    html.LineEnd();

    html.Open("header");
    html.Element("h1", {}, "KV-613 settings");
    html.Open("dl", {{"class", "facts"}});
    const auto fact = [&html](std::string_view term, std::string_view detail) {
        html.Element("dt", {}, term);
        html.Element("dd", {}, detail);
        html.LineEnd();
    };
    fact("Dump", dump);
    fact("Memory", std::string(header.expanded ? "expanded" : "standard") + ", " + std::to_string(header.rows) + " rows");
    std::string download = header.incomplete
                               ? "looked incomplete: fewer than 384 records or no end record; missing memory shows as zeros"
                               : "complete";
    if (const OrderBreak& order = header.orderBreak; order.line != 0) {
        char address[8], expected[8];
        std::snprintf(address, sizeof address, "%04X", order.address & 0xFFFF);
        std::snprintf(expected, sizeof expected, "%04X", order.expected & 0xFFFF);
        download += std::string(header.incomplete ? "; " : ", but ") + "out of order from line " +
                    std::to_string(order.line) + " (address " + address + ", expected " + expected +
                    "): the settings after it are most likely shifted";
    }
    fact("Download", download);
    fact("Made by", header.program);
    const std::string when = made.date + " " + made.time;
    html.Element("dt", {}, "Date");
    html.Open("dd");
    // The page headers' mm-dd-yyyy, and the same moment for machines.
    const std::string machine = made.date.size() == 10 ? made.date.substr(6, 4) + "-" + made.date.substr(0, 2) + "-" +
                                                              made.date.substr(3, 2) + "T" + made.time
                                                        : std::string();
    if (!machine.empty()) html.Element("time", {{"datetime", machine}}, when);
    else html.Text(when);
    html.Close();
    html.LineEnd();
    bool withheld = false;
    for (const SettingRecord& record : records) withheld = withheld || record.withheld;
    if (withheld) fact("Codes", "withheld: command prefixes, access and unlock codes, autodial and pager numbers are not shown");
    html.Close();
    html.Close();
    html.LineEnd();

    const std::vector<std::string> ids = SectionIds(reports);
    html.Open("nav", {{"aria-label", "Contents"}});
    html.Element("h2", {}, "Contents");
    html.Open("ol");
    for (size_t at = 0; at < reports.size(); ++at) {
        const ExportedReport& report = reports[at];
        html.Open("li");
        const std::string target = "#" + ids[at];
        html.Element("a", {{"href", target}}, report.title);
        html.Close();
        html.LineEnd();
    }
    html.Close();
    html.Close();
    html.LineEnd();

    html.Open("main");
    html.LineEnd();
    for (size_t at = 0; at < reports.size(); ++at) {
        const ExportedReport& report = reports[at];
        const std::string titleId = ids[at] + "-title";
        html.Open("section", {{"class", "report"}, {"id", ids[at]}, {"aria-labelledby", titleId}});
        html.Element("h2", {{"id", titleId}}, report.title);
        html.LineEnd();
        if (report.slug == "scheduler" && report.recordCount > 0)
            WriteWeekGrid(html, WeekMarks(records, report.firstRecord, report.recordCount));
        if (report.slug == "courtesy_tones") {
            std::vector<std::string> tones;
            for (size_t at = report.firstRecord; at < report.firstRecord + report.recordCount; ++at)
                if (!records[at].section.empty() && std::find(tones.begin(), tones.end(), records[at].section) == tones.end())
                    tones.push_back(records[at].section);
            for (const std::string& tone : tones) {
                html.Element("h3", {}, tone);
                WriteToneTimeline(html, tone, ToneSegments(records, report.firstRecord, report.recordCount, tone));
            }
        }
        if (report.recordCount == 0) html.Element("p", {{"class", "note"}}, "This report shows no setting for this dump.");
        else WriteSettingsTable(html, records, report);
        html.Close();
        html.LineEnd();
    }
    html.Close();
    html.LineEnd();
    html.Close();
    html.LineEnd();
    html.Close();
    html.LineEnd();
    return html.Take();
}

}  // namespace telvaran
