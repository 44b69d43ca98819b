#include "output/SettingsPage.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <unordered_set>

#include "output/HtmlWriter.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

// Light and dark by the reader's setting. On a phone long values wrap anywhere but a
// time, and a picture or a table of many columns scrolls at its natural size in its own
// box, so no text is drawn smaller than it is meant to be. In print each report starts
// a page, the contents stay on the first, a picture, its caption and a short table keep
// together, and a long table's head repeats and never ends a page alone.
constexpr std::string_view StyleSheet = R"(
:root{color-scheme:light dark;--fg:#1a1a1a;--bg:#fff;--muted:#595959;--line:#c8c8c8;--band:#eef1f5;--mark:#0a58a8;--tone:#b3541e}
@media (prefers-color-scheme:dark){:root{--fg:#e6e6e6;--bg:#16181b;--muted:#a6a6a6;--line:#454a50;--band:#23282e;--mark:#7fb6ff;--tone:#f0a070}}
*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%;text-size-adjust:100%}
body{margin:0 auto;max-width:62rem;padding:1rem;font:16px/1.45 system-ui,-apple-system,"Segoe UI",sans-serif;color:var(--fg);background:var(--bg)}
h1{font-size:1.6rem;margin:.5rem 0}
p.kind{margin:0;color:var(--muted)}
h2{font-size:1.3rem;margin:2rem 0 .5rem;border-bottom:2px solid var(--line)}
h3{font-size:1.05rem;margin:1rem 0 .4rem}
a{color:var(--mark)}
dl.facts{display:grid;grid-template-columns:max-content 1fr;gap:.1rem 1rem;margin:0 0 1rem}
dl.facts dt{font-weight:600}
dl.facts dd{margin:0;overflow-wrap:anywhere}
nav ol{columns:2 16rem;padding-left:1.5rem;margin:.25rem 0}
table{border-collapse:collapse;width:100%;margin:0 0 1rem}
th,td{text-align:left;vertical-align:top;padding:.25rem .5rem;border-bottom:1px solid var(--line);overflow-wrap:anywhere}
thead th{background:var(--band);border-bottom:2px solid var(--line);overflow-wrap:normal}
tbody th[scope=rowgroup]{background:var(--band);font-weight:700}
tbody th[scope=row]{font-weight:400}
td.address,.address{font-family:ui-monospace,monospace;white-space:nowrap;color:var(--muted)}
td.address{width:5.5em}
.time{white-space:nowrap}
.withheld{font-style:italic;color:var(--muted)}
.note{color:var(--muted)}
.scroll{overflow-x:auto;max-width:100%}
table.entries td,table.matrix td{overflow-wrap:normal}
table.matrix{width:auto}
table.matrix td,table.matrix th{padding:.15rem .4rem}
table.matrix th[scope=row]{min-width:12em;overflow-wrap:normal}
.list{margin:0 0 1rem}
.list p{margin:0 0 .25rem;font-weight:600}
ul.grid{display:grid;gap:0 1rem;list-style:none;margin:0;padding:0;font-variant-numeric:tabular-nums}
ul.grid li{border-bottom:1px solid var(--line);overflow-wrap:anywhere}
ul.grid b{font-weight:400;color:var(--muted);margin-right:.4em}
ul.w4{grid-template-columns:repeat(auto-fill,minmax(calc(4ch + 1rem),1fr))}
ul.w8{grid-template-columns:repeat(auto-fill,minmax(calc(8ch + 1rem),1fr))}
ul.w12{grid-template-columns:repeat(auto-fill,minmax(calc(12ch + 1rem),1fr))}
ul.w20{grid-template-columns:repeat(auto-fill,minmax(min(100%,calc(20ch + 1rem)),1fr))}
ul.w32{grid-template-columns:repeat(auto-fill,minmax(min(100%,calc(32ch + 1rem)),1fr))}
figure{margin:0 0 .5rem}
figure svg{display:block;width:100%;height:auto}
figure.week svg{min-width:776px;max-width:60rem}
figure.tone svg{min-width:620px;max-width:50rem}
svg text{fill:var(--fg);font-family:system-ui,sans-serif}
svg .rule{stroke:var(--line);stroke-width:1}
svg .day{fill:var(--band)}
svg .mark{fill:var(--mark);stroke:var(--mark);stroke-width:1.5}
svg .mark.action{fill:var(--bg)}
svg .segment{fill:var(--tone)}
svg .pause{stroke:var(--muted);stroke-dasharray:4 3;stroke-width:1.5}
figcaption{color:var(--muted);font-size:.9rem}
@media (max-width:30rem){body{padding:.5rem;font-size:15px}th,td{padding:.2rem .3rem}td.address{width:auto}}
@media print{body{max-width:none;padding:0;font-size:10pt;color:#000;background:#fff}
h2{margin-top:0}section.report{break-before:page}thead{display:table-header-group}
tr,li,figure,.short,.list p{break-inside:avoid}thead,h2,h3,.list p{break-after:avoid}
tbody tr:first-child{break-before:avoid}figure svg,figure.week svg,figure.tone svg{min-width:0}
.scroll{overflow:visible}table.matrix{width:100%;font-size:8pt}a{color:inherit;text-decoration:none}}
)";

// A whole number as "%.0f" prints it (-0 too), any other as "%.7g" does.
std::string NumberShown(double number) {
    if (!std::isfinite(number)) return "";
    char text[32];
    char* end = text;
    if (number == std::floor(number) && std::fabs(number) < 1e15) {
        if (std::signbit(number)) *end++ = '-';
        end = std::to_chars(end, text + sizeof text, static_cast<long long>(std::fabs(number))).ptr;
    } else {
        end = std::to_chars(text, text + sizeof text, number, std::chars_format::general, 7).ptr;
    }
    return std::string(text, end);
}

// The page's own wording reads best, except a number in the scaled or point-first form
// of the old pages (" .5", "2.777778E-02"): the value and its unit then. A view of the
// record's own text, or of made where the words are made for it.
std::string_view ValueShown(const SettingFields& record, std::string& made) {
    const bool oddNumber = record.type == SettingType::Number &&
                           (record.text.starts_with('.') || record.text.starts_with("-.") ||
                            record.text.find("E+") != std::string::npos || record.text.find("E-") != std::string::npos);
    if (!oddNumber && !record.text.empty()) return record.text;
    switch (record.type) {
        case SettingType::Number:
            made = NumberShown(record.number);
            if (!record.unit.empty()) made.append(" ").append(record.unit);
            return made;
        case SettingType::Text:
        case SettingType::NumberList: return record.valueText;
        case SettingType::Flag: return record.flag ? "yes" : "no";
        case SettingType::Null: break;
    }
    return "not set";
}

// What a value's place shows: its value, or the words that stand for a withheld one.
std::string_view ShownOrWithheld(const SettingFields& record, std::string& made) {
    if (!record.withheld) return ValueShown(record, made);
    made = WithheldWords(record);
    return made;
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

// Where a section's records are among [first, first + count): from its first to its
// last, so that a look for one of them need not pass the rest of the report.
struct Span {
    size_t first = 0;
    size_t count = 0;
};
Span SectionSpan(const std::vector<SettingFields>& records, size_t first, size_t count, std::string_view section) {
    const size_t end = std::min(first + count, records.size());
    Span span{end, 0};
    for (size_t at = first; at < end; ++at) {
        if (records[at].section != section) continue;
        if (span.count == 0) span.first = at;
        span.count = at + 1 - span.first;
    }
    return span;
}

// The record of a picture's role in one entry (and, for a tone, its segment).
const SettingFields* FindRecord(const std::vector<SettingFields>& records, size_t first, size_t count,
                                std::string_view section, std::optional<int> index, PictureRole role, int part = 0) {
    for (size_t at = first; at < first + count && at < records.size(); ++at) {
        const SettingFields& record = records[at];
        if (record.section == section && record.index == index && record.role == role && record.part == part)
            return &record;
    }
    return nullptr;
}

// Whether any of the records, or those of one section, make this picture.
bool MakesPicture(const std::vector<SettingFields>& records, size_t first, size_t count, SectionPicture picture,
                  const std::string_view* section = nullptr) {
    for (size_t at = first; at < first + count && at < records.size(); ++at)
        if (records[at].picture == picture && (!section || records[at].section == *section)) return true;
    return false;
}

// A table's head: one row of column headings.
void WriteColumnHeadings(HtmlWriter& html, std::initializer_list<std::string_view> headings) {
    html.Open("thead");
    html.Open("tr");
    for (const std::string_view heading : headings) html.Element("th", {{"scope", "col"}}, heading);
    html.Close();
    html.Close();
}

double NumberOf(const SettingFields* record) {
    return record && record->type == SettingType::Number && std::isfinite(record->number) ? record->number : 0;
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

// As "%.1f" prints the value rounded to tenths, without ".0" and never "-0"; the
// digits of the tenths made by hand, for a page holds thousands of them.
std::string Px(double value) {
    const double tenths = std::round(value * 10);
    char text[32];
    if (!(std::fabs(tenths) < 1e15)) {
        std::snprintf(text, sizeof text, "%.1f", tenths / 10);
        std::string_view shown(text);
        if (shown.ends_with(".0")) shown.remove_suffix(2);
        return shown == "-0" ? "0" : std::string(shown);
    }
    const long long whole = static_cast<long long>(tenths);
    const unsigned long long magnitude = whole < 0 ? 0ULL - static_cast<unsigned long long>(whole) : whole;
    char* end = text;
    if (whole < 0) *end++ = '-';
    end = std::to_chars(end, text + sizeof text, magnitude / 10).ptr;
    if (magnitude % 10 != 0) {
        *end++ = '.';
        *end++ = static_cast<char>('0' + magnitude % 10);
    }
    return std::string(text, end);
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


// --- a report's records in the shapes they have ---

bool IsDigit(char ch) { return std::isdigit(static_cast<unsigned char>(ch)) != 0; }

// A label or heading without its numbers: "User Autodial Loc. #  245" and "Macro set 3"
// stand for "User Autodial Loc." and "Macro set"; the words of like things are the same.
// Read a character at a time, so that two stems compare without being made: digits give
// nothing, a run of blanks one blank between words, and the label's end of '#', blanks
// and digits nothing.
class StemReader {
public:
    explicit StemReader(std::string_view label) : label_(label) {
        while (!label_.empty() && (label_.back() == '#' || label_.back() == ' ' || IsDigit(label_.back())))
            label_.remove_suffix(1);
    }
    // The next character, or -1 after the last.
    int Next() {
        for (; at_ < label_.size(); ++at_) {
            const char ch = label_[at_];
            if (IsDigit(ch)) continue;
            if (ch == ' ') {
                space_ = true;
                continue;
            }
            if (space_ && started_) {
                space_ = false;
                return ' ';
            }
            space_ = false;
            started_ = true;
            ++at_;
            return static_cast<unsigned char>(ch);
        }
        return -1;
    }

private:
    std::string_view label_;
    size_t at_ = 0;
    bool space_ = false;    // blanks passed since the last character
    bool started_ = false;  // a character given
};

std::string WithoutNumbers(std::string_view label) {
    std::string stem;
    StemReader reader(label);
    for (int ch = reader.Next(); ch >= 0; ch = reader.Next()) stem += static_cast<char>(ch);
    return stem;
}

bool SameStem(std::string_view one, std::string_view other) {
    StemReader a(one), b(other);
    for (;;) {
        const int ch = a.Next();
        if (ch != b.Next()) return false;
        if (ch < 0) return true;
    }
}

// The numbers of a label, "245" of "User Autodial Loc. #  245".
std::string NumbersOf(std::string_view label) {
    std::string numbers;
    for (size_t at = 0; at < label.size(); ++at) {
        if (!IsDigit(label[at])) continue;
        if (!numbers.empty() && !IsDigit(label[at - 1])) numbers += ' ';
        numbers += label[at];
    }
    return numbers;
}

// A time of day ("06:30 am", "*:15 pm") is one word on the page: it never wraps.
bool IsTimeOfDay(std::string_view text) {
    const size_t colon = text.find(':');
    return colon != std::string_view::npos && colon > 0 && colon + 2 < text.size() && IsDigit(text[colon + 1]) &&
           (IsDigit(text[colon - 1]) || text[colon - 1] == '*') &&
           (text.ends_with(" am") || text.ends_with(" pm"));
}

// Records of one entry: the same heading and number, one after another.
struct Group {
    size_t first = 0;
    size_t end = 0;
    size_t Size() const { return end - first; }
};

std::vector<Group> GroupsOf(const std::vector<SettingFields>& records, size_t first, size_t end) {
    std::vector<Group> groups;
    for (size_t at = first; at < end; ++at) {
        if (groups.empty() || records[at].section != records[at - 1].section || records[at].index != records[at - 1].index)
            groups.push_back({at, at});
        groups.back().end = at + 1;
    }
    return groups;
}

class ReportLayout {
public:
    ReportLayout(HtmlWriter& html, const std::vector<SettingFields>& records, const ExportedReport& report,
                 const PageOptions& options)
        : html_(html), records_(records), report_(report), options_(options),
          groups_(GroupsOf(records, report.firstRecord, report.firstRecord + report.recordCount)) {
        // Where entries are numbered without a heading and begin with the same label, each
        // entry among label-and-value rows is headed by its number; entries named by their
        // first label (a message's name) need none.
        std::unordered_set<std::string_view> firstLabels;
        for (const Group& group : groups_) {
            const SettingFields& record = records_[group.first];
            if (record.section.empty() && record.index && !firstLabels.insert(record.label).second) labelsRepeat_ = true;
        }
    }

    // Each run of records in its shape; tones drawn at their headings, the scheduler's week above its table.
    void Write() {
        if (MakesPicture(records_, report_.firstRecord, report_.recordCount, SectionPicture::WeekGrid))
            WriteWeekGrid(html_, WeekMarks(records_, report_.firstRecord, report_.recordCount));
        if (MakesPicture(records_, report_.firstRecord, report_.recordCount, SectionPicture::ToneTimeline))
            html_.Element("p", {{"class", "note"}},
                          "Each tone on a time line: a bar for each segment's tone, as long as it sounds, its pitch "
                          "and length above it; a dashed line the pause before it.");
        for (size_t g = 0; g < groups_.size();) {
            if (const size_t taken = EntriesRun(g); taken > 0) {
                g += taken;
                continue;
            }
            const Group& group = groups_[g];
            for (size_t at = group.first; at < group.end;) at += WriteFrom(g, at);
            // A grid of single records runs on across their groups.
            while (g < groups_.size() && groups_[g].end <= position_) ++g;
        }
        CloseTable();
    }

private:
    bool Skipped(const SettingFields& record) const {
        // A tone's records are its picture and its table.
        return record.picture == SectionPicture::ToneTimeline;
    }

    void ShowSection(std::string_view section) {
        if (sectionShown_ && section == shownSection_) return;
        CloseTable();
        sectionShown_ = true;
        shownSection_ = section;
        if (section.empty()) return;
        const Span span = SectionSpan(records_, report_.firstRecord, report_.recordCount, section);
        const bool tone = MakesPicture(records_, span.first, span.count, SectionPicture::ToneTimeline, &section);
        // A tone's heading, picture and table are kept on one printed page.
        if (tone) html_.Open("div", {{"class", "short"}});
        html_.Element("h3", {}, section);
        html_.LineEnd();
        if (tone) {
            std::vector<const SettingFields*> others;
            for (size_t at = span.first; at < span.first + span.count; ++at)
                if (records_[at].section == section && records_[at].role == PictureRole::None)
                    others.push_back(&records_[at]);
            WriteToneTimeline(html_, section, ToneSegments(records_, span.first, span.count, section), others);
            html_.Close();
        }
    }

    void CloseTable() {
        if (!tableOpen_) return;
        html_.Close();  // tbody
        html_.Close();  // table
        html_.LineEnd();
        tableOpen_ = false;
    }

    void WriteValue(const SettingFields& record) {
        if (record.withheld) html_.Element("span", {{"class", "withheld"}}, ShownOrWithheld(record, made_));
        else html_.Text(ValueShown(record, made_));
        if (options_.addresses) {
            html_.Text(" ");
            html_.Element("span", {{"class", "address"}}, AddressShown(record.address));
        }
    }

    // A value's cell; its address inside where the table has no column for it.
    void ValueCell(const SettingFields& record, bool withAddress = false) {
        if (record.withheld) html_.Open("td", {{"class", "withheld"}});
        else if (IsTimeOfDay(record.text)) html_.Open("td", {{"class", "time"}});
        else html_.Open("td");
        if (withAddress) WriteValue(record);
        else html_.Text(ShownOrWithheld(record, made_));
        html_.Close();
    }

    // Writes from record at of group g; returns how many records it took.
    size_t WriteFrom(size_t g, size_t at) {
        const SettingFields& record = records_[at];
        position_ = at + 1;
        ShowSection(record.section);
        if (Skipped(record)) return 1;
        if (const size_t taken = GridRun(g, at); taken > 0) {
            position_ = at + taken;
            return std::min(taken, groups_[g].end - at);
        }
        if (!tableOpen_) {
            html_.Open("table", {{"class", report_.recordCount <= 15 ? "settings short" : "settings"}});
            if (options_.addresses) WriteColumnHeadings(html_, {"Setting", "Value", "Address"});
            else WriteColumnHeadings(html_, {"Setting", "Value"});
            html_.Open("tbody");
            tableOpen_ = true;
            rowGroupIndex_.reset();
        }
        const bool entryStart = at == groups_[g].first;
        if (entryStart && labelsRepeat_ && record.section.empty() && record.index && record.index != rowGroupIndex_) {
            rowGroupIndex_ = record.index;
            html_.Open("tr");
            const std::string span = options_.addresses ? "3" : "2";
            html_.Element("th", {{"scope", "rowgroup"}, {"colspan", span}}, "No. " + std::to_string(*record.index));
            html_.Close();
        }
        html_.Open("tr");
        html_.Element("th", {{"scope", "row"}}, record.label);
        ValueCell(record);
        if (options_.addresses) html_.Element("td", {{"class", "address"}}, AddressShown(record.address));
        html_.Close();
        html_.LineEnd();
        return 1;
    }

    // Like values one after another (prefixes, codes, numbers): as many to a row as the
    // width holds. Returns the records taken, 0 where there are too few for a grid.
    size_t GridRun(size_t g, size_t at) {
        constexpr size_t Fewest = 4;
        const SettingFields& first = records_[at];
        // Either one entry's values, or entries of a value each.
        const bool singles = groups_[g].Size() == 1;
        size_t end = at;
        for (size_t k = g; end < report_.firstRecord + report_.recordCount;) {
            const SettingFields& record = records_[end];
            if (record.section != first.section) break;
            if (record.label != first.label && !SameStem(record.label, first.label)) break;
            if (singles) {
                while (groups_[k].end <= end) ++k;
                if (groups_[k].Size() != 1) break;
            } else if (end >= groups_[g].end) {
                break;
            }
            ++end;
        }
        const size_t count = end - at;
        if (count < Fewest) return 0;
        const std::string stem = WithoutNumbers(first.label);
        bool labelsDiffer = false, indexShown = false;
        size_t widest = 0;
        // A secret's number may be the secret itself (a user access code is numbered by
        // its code): it is never shown, nor does it decide whether the others are.
        for (size_t k = at; k < end; ++k) {
            labelsDiffer = labelsDiffer || records_[k].label != first.label;
            indexShown = indexShown || (!records_[k].secret && records_[k].index &&
                                        std::to_string(*records_[k].index) != records_[k].text);
        }
        std::vector<std::string> terms;
        for (size_t k = at; k < end; ++k) {
            const SettingFields& record = records_[k];
            std::string term = labelsDiffer                                  ? NumbersOf(record.label)
                               : indexShown && record.index && !record.secret ? std::to_string(*record.index)
                                                                             : std::string();
            const size_t shown = term.size() + ShownOrWithheld(record, made_).size() + (term.empty() ? 0 : 1) +
                                 (options_.addresses ? 5 : 0);
            widest = std::max(widest, shown);
            terms.push_back(std::move(term));
        }
        CloseTable();
        const char* width = widest <= 4 ? "grid w4" : widest <= 8 ? "grid w8" : widest <= 12 ? "grid w12"
                            : widest <= 20                        ? "grid w20"
                                                                  : "grid w32";
        html_.Open("div", {{"class", "list"}});
        html_.Element("p", {}, stem + " (" + std::to_string(count) + ")");
        html_.Open("ul", {{"class", width}});
        for (size_t k = at; k < end; ++k) {
            html_.Open("li");
            if (!terms[k - at].empty()) html_.Element("b", {}, terms[k - at]);
            WriteValue(records_[k]);
            html_.Close();
        }
        html_.Close();
        html_.Close();
        html_.LineEnd();
        return count;
    }

    // Numbered entries of the same fields (setpoints, memories, pager locations, macro
    // sets): a table with a row per entry, or, where they have many fields, a column per
    // entry and a row per field. Returns the groups taken, 0 where there is no such run.
    size_t EntriesRun(size_t g) {
        if (g + 1 >= groups_.size()) return 0;
        const SettingFields& first = records_[groups_[g].first];
        if (Skipped(first)) return 0;
        const bool sameSection = first.section == records_[groups_[g + 1].first].section;
        const std::string stem = WithoutNumbers(first.section);
        if (sameSection ? !first.index : first.section.empty()) return 0;
        // Headed entries are alike by their heading's words ("Pager Location  3"), or
        // else by having the very same fields ("Initial ID", "Forced CW ID").
        const auto keysOf = [&](const Group& group) {
            std::vector<std::string_view> keys;
            for (size_t at = group.first; at < group.end; ++at) keys.push_back(records_[at].key);
            return keys;
        };
        const bool sameKeys = !sameSection && WithoutNumbers(records_[groups_[g + 1].first].section) != stem;
        size_t n = 1, largest = groups_[g].Size();
        for (; g + n < groups_.size(); ++n) {
            const SettingFields& record = records_[groups_[g + n].first];
            const SettingFields& before = records_[groups_[g + n - 1].first];
            if (record.key != first.key) break;
            if (sameSection ? record.section != first.section || !record.index
                : sameKeys  ? record.section.empty() || record.section == before.section ||
                                 keysOf(groups_[g + n]) != keysOf(groups_[g])
                            : record.section == before.section || WithoutNumbers(record.section) != stem)
                break;
            largest = std::max(largest, groups_[g + n].Size());
        }
        if (n < 2 || largest < 2) return 0;

        // The fields in the order they come, a field first seen later after the one before it.
        // Entries mostly have the same fields in the same order: each key is first looked
        // for where the one before it left off.
        std::vector<std::string_view> keys, labels;
        const auto placeOf = [&keys](std::string_view key, size_t expected) {
            if (expected < keys.size() && keys[expected] == key) return expected;
            return static_cast<size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin());
        };
        for (size_t k = 0; k < n; ++k) {
            size_t place = 0;
            for (size_t at = groups_[g + k].first; at < groups_[g + k].end; ++at) {
                const size_t found = placeOf(records_[at].key, place);
                if (found != keys.size()) {
                    place = found + 1;
                    continue;
                }
                keys.insert(keys.begin() + static_cast<long>(place), records_[at].key);
                labels.insert(labels.begin() + static_cast<long>(place), records_[at].label);
                ++place;
            }
        }
        // Each entry's record of each field (its first where a key came twice), or none.
        std::vector<const SettingFields*> cells(n * keys.size());
        for (size_t k = 0; k < n; ++k) {
            size_t place = 0;
            for (size_t at = groups_[g + k].first; at < groups_[g + k].end; ++at) {
                place = placeOf(records_[at].key, place);
                const SettingFields*& cell = cells[k * keys.size() + place];
                if (!cell) cell = &records_[at];
                ++place;
            }
        }
        const auto entryName = [&](size_t k) {
            const SettingFields& record = records_[groups_[g + k].first];
            if (!sameSection) return sameKeys ? std::string(record.section) : NumbersOf(record.section);
            return std::to_string(*record.index);
        };
        const auto cell = [&](size_t k, size_t field) { return cells[k * keys.size() + field]; };

        if (sameSection) ShowSection(first.section);
        else {
            CloseTable();
            sectionShown_ = false;
        }
        constexpr size_t MostColumns = 10;
        const bool matrix = keys.size() > MostColumns;
        html_.Open("div", {{"class", "scroll"}});
        html_.Open("table", {{"class", std::string(matrix ? "matrix" : "entries") + (n <= 12 && keys.size() <= 12 ? " short" : "")}});
        html_.Open("thead");
        html_.Open("tr");
        const std::string corner = sameSection ? "No." : sameKeys || stem.empty() ? "Of" : stem;
        if (matrix) {
            html_.Element("th", {{"scope", "col"}}, corner);
            for (size_t k = 0; k < n; ++k) html_.Element("th", {{"scope", "col"}}, entryName(k));
        } else {
            html_.Element("th", {{"scope", "col"}}, corner);
            for (const std::string_view label : labels) html_.Element("th", {{"scope", "col"}}, label);
        }
        html_.Close();
        html_.Close();
        html_.Open("tbody");
        html_.LineEnd();
        const auto writeCell = [&](const SettingFields* record) {
            if (!record) html_.Element("td", {}, "");
            else ValueCell(*record, options_.addresses);
        };
        if (matrix) {
            for (size_t row = 0; row < keys.size(); ++row) {
                html_.Open("tr");
                html_.Element("th", {{"scope", "row"}}, labels[row]);
                for (size_t k = 0; k < n; ++k) writeCell(cell(k, row));
                html_.Close();
                html_.LineEnd();
            }
        } else {
            for (size_t k = 0; k < n; ++k) {
                html_.Open("tr");
                html_.Element("th", {{"scope", "row"}}, entryName(k));
                for (size_t field = 0; field < keys.size(); ++field) writeCell(cell(k, field));
                html_.Close();
                html_.LineEnd();
            }
        }
        html_.Close();
        html_.Close();
        html_.Close();
        html_.LineEnd();
        return n;
    }

    HtmlWriter& html_;
    const std::vector<SettingFields>& records_;
    const ExportedReport& report_;
    const PageOptions& options_;
    const std::vector<Group> groups_;
    bool labelsRepeat_ = false;
    bool sectionShown_ = false;
    std::string shownSection_;
    bool tableOpen_ = false;
    std::optional<int> rowGroupIndex_;
    size_t position_ = 0;  // the record after the last one written
    std::string made_;     // room for the words of a value that has none of its own
};

// A text's width in the pictures' sans-serif, generously: a label is placed by it so that
// it stays whole inside its figure.
double TextWidth(std::string_view text, double size) { return static_cast<double>(text.size()) * size * 0.7; }

// Where a label centred on x stands whole between low and high, a little inside.
double CentreWithin(double x, double width, double low, double high) {
    const double least = low + width / 2 + 1;
    return std::clamp(x, least, std::max(least, high - width / 2 - 1));
}

}  // namespace

std::vector<WeekMark> WeekMarks(const std::vector<SettingFields>& records, size_t first, size_t count) {
    std::vector<WeekMark> marks;
    for (size_t at = first; at < first + count && at < records.size(); ++at) {
        const SettingFields& record = records[at];
        if (!record.index || record.role != PictureRole::Time) continue;
        WeekMark mark;
        mark.number = *record.index;
        mark.timeText = record.text;
        mark.hours = HoursOf(record.text);
        if (const SettingFields* days = FindRecord(records, first, count, record.section, record.index, PictureRole::Days)) {
            mark.daysText = days->text;
            mark.days = DaysOf(days->text);
        }
        if (const SettingFields* macro = FindRecord(records, first, count, record.section, record.index, PictureRole::MacroSet))
            mark.macroSet = macro->type == SettingType::Number ? NumberShown(macro->number) : macro->text;
        if (const SettingFields* action = FindRecord(records, first, count, record.section, record.index, PictureRole::Action))
            mark.action = action->text;
        marks.push_back(std::move(mark));
    }
    return marks;
}

void WriteWeekGrid(HtmlWriter& html, const std::vector<WeekMark>& marks) {
    // Days down, hours across: a column of 30 for each hour after the day names; in a
    // day's row its marks' labels above, the marks below, all inside the grid.
    constexpr double Left = 44, Top = 26, HourWidth = 30, DayHeight = 40, Right = Left + 24 * HourWidth;
    constexpr double Width = Right + 12, Height = Top + 7 * DayHeight + 8, Radius = 7, LabelSize = 11;
    html.Open("figure", {{"class", "week"}});
    html.Open("div", {{"class", "scroll"}});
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
        const std::string name = (macro ? "M" + mark.macroSet : "#" + label) + (hourly ? " hourly" : "");
        for (const int day : mark.days) {
            html.Open("g");
            html.Element("title", {}, title);
            const double rowTop = Top + day * DayHeight;
            for (const double hour : mark.hours) {
                const double radius = hourly ? 3 : Radius;
                // A mark near midnight is drawn just inside the grid rather than across its edge.
                const double x = std::clamp(Left + hour * HourWidth, Left + radius, Right - radius);
                const std::string cx = Px(x), cy = Px(rowTop + (hourly ? 31 : 26)), r = Px(radius);
                html.Open("circle", {{"cx", cx}, {"cy", cy}, {"r", r}, {"class", macro ? "mark" : "mark action"}});
                html.Close();
                // Its macro set above a mark that changes one; the setpoint's number otherwise.
                if (!hourly || hour == mark.hours.front()) {
                    const double width = TextWidth(name, LabelSize);
                    const double centre = CentreWithin(hourly ? x + width / 2 : x, width, Left, Right);
                    SvgText(html, centre, rowTop + 15, name, "middle", "11");
                }
            }
            html.Close();
        }
    }
    html.Close();
    html.Close();
    html.Element("figcaption", {},
                 "Each mark is a setpoint at its time of day: filled where it changes to a macro set (M1: macro "
                 "set 1), hollow for another action (#3: setpoint 3); a row of small marks is a setpoint of every "
                 "hour. The table below holds the same setpoints.");
    html.Close();
    html.LineEnd();
}

std::vector<ToneSegment> ToneSegments(const std::vector<SettingFields>& records, size_t first, size_t count,
                                      std::string_view section) {
    std::vector<ToneSegment> segments;
    const Span span = SectionSpan(records, first, count, section);
    std::optional<int> index;
    if (span.count > 0) index = records[span.first].index;
    for (int number = 1;; ++number) {
        const auto find = [&](PictureRole role) {
            return FindRecord(records, span.first, span.count, section, index, role, number);
        };
        const SettingFields *delay = find(PictureRole::Delay), *duration = find(PictureRole::Duration);
        if (!delay && !duration) break;
        const SettingFields *pitchA = find(PictureRole::PitchA), *pitchB = find(PictureRole::PitchB),
                            *level = find(PictureRole::Level);
        ToneSegment segment{.number = number,
                            .delay = NumberOf(delay),
                            .duration = NumberOf(duration),
                            .pitchA = NumberOf(pitchA),
                            .pitchB = NumberOf(pitchB),
                            .level = NumberOf(level)};
        // A value the page calls invalid has no number: the tone is not what it plays.
        for (const SettingFields* value : {delay, duration, pitchA, pitchB, level})
            if (value && value->type != SettingType::Number) segment.valid = false;
        const auto text = [](const SettingFields* record) { return record ? record->text : std::string(); };
        segment.delayText = text(delay);
        segment.durationText = text(duration);
        segment.pitchAText = text(pitchA);
        segment.pitchBText = text(pitchB);
        segment.levelText = text(level);
        segments.push_back(std::move(segment));
    }
    return segments;
}

namespace {

std::string PitchText(const ToneSegment& segment) {
    if (!segment.valid) {
        if (segment.pitchBText.empty() || segment.pitchBText == "0 Hz") return segment.pitchAText;
        return segment.pitchAText + " + " + segment.pitchBText;
    }
    if (segment.pitchA <= 0 && segment.pitchB <= 0) return "silent";
    std::string text;
    if (segment.pitchA > 0) text = NumberShown(segment.pitchA) + " Hz";
    if (segment.pitchB > 0) text += (text.empty() ? "" : " + ") + NumberShown(segment.pitchB) + " Hz";
    return text;
}

// The tone's heading names it: the table needs no caption. Its other settings (the hang
// time) close it.
void WriteSegmentsTable(HtmlWriter& html, const std::vector<ToneSegment>& segments,
                        const std::vector<const SettingFields*>& others) {
    html.Open("table", {{"class", "segments short"}});
    WriteColumnHeadings(html, {"Segment", "Pause", "Tone", "Length", "Level"});
    html.Open("tbody");
    for (const ToneSegment& segment : segments) {
        html.Open("tr");
        html.Element("th", {{"scope", "row"}}, std::to_string(segment.number));
        html.Element("td", {}, segment.valid ? NumberShown(segment.delay) + " ms" : segment.delayText);
        html.Element("td", {}, PitchText(segment));
        html.Element("td", {}, segment.valid ? NumberShown(segment.duration) + " ms" : segment.durationText);
        html.Element("td", {}, segment.levelText);
        html.Close();
        html.LineEnd();
    }
    html.Close();
    if (!others.empty()) {
        html.Open("tfoot");
        for (const SettingFields* record : others) {
            html.Open("tr");
            html.Element("th", {{"scope", "row"}}, record->label);
            std::string made;
            html.Element("td", {{"colspan", "4"}}, ShownOrWithheld(*record, made));
            html.Close();
        }
        html.Close();
    }
    html.Close();
    html.LineEnd();
}

}  // namespace

void WriteToneTimeline(HtmlWriter& html, std::string_view tone, const std::vector<ToneSegment>& segments,
                       const std::vector<const SettingFields*>& others) {
    double total = 0;
    bool valid = true;
    for (const ToneSegment& segment : segments) {
        total += std::max(segment.delay, 0.0) + std::max(segment.duration, 0.0);
        valid = valid && segment.valid;
    }
    html.Open("figure", {{"class", "tone"}});
    // An erased or broken tone plays nothing the page could draw: no bars for it.
    if (!valid || total <= 0) {
        html.Element("figcaption", {},
                     std::string(tone) + (valid ? ": no segment sounds." : ": not programmed (a value is invalid)."));
        html.Close();
        html.LineEnd();
        if (!segments.empty() || !others.empty()) WriteSegmentsTable(html, segments, others);
        return;
    }
    // Two lanes of labels above the bars: a label that would run into the one before it
    // takes the upper lane.
    constexpr double Left = 10, Width = 600, Top = 58, Bar = 30, Height = 120, LabelSize = 11;
    const double scale = Width / total;
    const std::string viewBox = "0 0 " + Px(Left * 2 + Width) + " " + Px(Height);
    const std::string label = std::string(tone) + ": its segments on a time line of " + NumberShown(total) + " ms";
    html.Open("div", {{"class", "scroll"}});
    html.Open("svg", {{"viewBox", viewBox}, {"role", "img"}, {"aria-label", label}});
    SvgLine(html, Left, Top + Bar + 8, Left + Width, Top + Bar + 8, "rule");
    SvgText(html, Left, Top + Bar + 24, "0 ms", "start", "11");
    SvgText(html, Left + Width, Top + Bar + 24, NumberShown(total) + " ms", "end", "11");
    double at = 0;
    double laneEnd[2] = {-1e9, -1e9};
    int sounding = 0;
    for (const ToneSegment& segment : segments) {
        const double delay = std::max(segment.delay, 0.0), duration = std::max(segment.duration, 0.0);
        if (delay > 0) SvgLine(html, Left + at * scale, Top + Bar / 2, Left + (at + delay) * scale, Top + Bar / 2, "pause");
        at += delay;
        if (duration > 0) {
            ++sounding;
            const double x = Left + at * scale, width = std::max(duration * scale, 2.0);
            const std::string pitch = PitchText(segment), length = NumberShown(duration) + " ms";
            const double labelWidth = std::max(TextWidth(pitch, LabelSize), TextWidth(length, LabelSize));
            const double centre = CentreWithin(x + width / 2, labelWidth, 0, Left * 2 + Width);
            const int lane = centre - labelWidth / 2 < laneEnd[0] + 4 ? 1 : 0;
            laneEnd[lane] = centre + labelWidth / 2;
            const double base = Top - 4 - lane * 26;
            html.Open("g");
            html.Element("title", {},
                         "Segment " + std::to_string(segment.number) + ": " + pitch + " for " + length + " at " +
                             segment.levelText + ", after " + NumberShown(delay) + " ms");
            SvgRect(html, x, Top, width, Bar, "segment");
            SvgText(html, centre, base - 13, pitch, "middle", "11");
            SvgText(html, centre, base, length, "middle", "11");
            html.Close();
        }
        at += duration;
    }
    html.Close();
    html.Close();
    html.Element("figcaption", {},
                 std::string(tone) + ": " + std::to_string(sounding) + (sounding == 1 ? " tone" : " tones") + " in " +
                     NumberShown(total) + " ms.");
    html.Close();
    html.LineEnd();
    WriteSegmentsTable(html, segments, others);
}

namespace {

// The head of every page: the policy, the style sheet, the title.
void WriteHead(HtmlWriter& html, std::string_view title) {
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
    html.Element("title", {}, title);
    html.LineEnd();
    html.Open("style");
    html.Raw(StyleSheet);
    html.Close();
    html.LineEnd();
    html.Close();
    html.LineEnd();
}

// The page headers' mm-dd-yyyy, and the same moment for machines.
void WriteDate(HtmlWriter& html, const PageDate& made) {
    const std::string when = made.date + " " + made.time;
    const std::string machine = made.date.size() == 10 ? made.date.substr(6, 4) + "-" + made.date.substr(0, 2) + "-" +
                                                              made.date.substr(3, 2) + "T" + made.time
                                                        : std::string();
    if (!machine.empty()) html.Element("time", {{"datetime", machine}}, when);
    else html.Text(when);
}

std::string MemoryText(bool expanded, int rows) {
    return std::string(expanded ? "expanded" : "standard") + ", " + std::to_string(rows) + " rows";
}

void WriteEnd(HtmlWriter& html) {
    html.Close();  // body
    html.LineEnd();
    html.Close();  // html
    html.LineEnd();
}

}  // namespace

std::string SettingsPage(const ExportHeader& header, const PageDate& made, const std::vector<SettingFields>& records,
                         const std::vector<ExportedReport>& reports, const PageOptions& options) {
    HtmlWriter html;
    // The room a page takes, about, so that it is not copied again as it grows: the head
    // and style sheet, then some 45 bytes a setting (75 with its address).
    html.Reserve(8192 + records.size() * (options.addresses ? 80 : 52));
    // The dump's name and a title typed need not be UTF-8; the page is.
    const std::string dump = WellFormedUtf8(header.dump);
    const std::string title = WellFormedUtf8(options.title);
    WriteHead(html, title.empty() ? "KV-613 settings: " + dump : title + ": KV-613 settings");
    html.Open("body");
    html.LineEnd();

    html.Open("header");
    if (!options.indexLink.empty()) {
        html.Open("p", {{"class", "kind"}});
        html.Element("a", {{"href", options.indexLink}}, "All sites");
        html.Close();
    }
    if (title.empty()) {
        html.Element("h1", {}, "KV-613 settings");
    } else {
        html.Element("h1", {}, title);
        html.Element("p", {{"class", "kind"}}, "KV-613 settings");
    }
    html.Open("dl", {{"class", "facts"}});
    const auto fact = [&html](std::string_view term, std::string_view detail) {
        html.Element("dt", {}, term);
        html.Element("dd", {}, detail);
        html.LineEnd();
    };
    fact("Dump", dump);
    fact("Memory", MemoryText(header.expanded, header.rows));
    std::string download = header.incomplete
                               ? "looked incomplete: fewer than 384 records or no end record; missing memory shows as zeros"
                               : "complete";
    if (const OrderBreak& order = header.orderBreak; order.line != 0) {
        download += std::string(header.incomplete ? "; " : ", but ") + "out of order from line " +
                    std::to_string(order.line) + " (address " + std::string(HexWord(order.address)) + ", expected " +
                    std::string(HexWord(order.expected)) + "): the settings after it are most likely shifted";
    }
    fact("Download", download);
    fact("Made by", header.program);
    html.Element("dt", {}, "Date");
    html.Open("dd");
    WriteDate(html, made);
    html.Close();
    html.LineEnd();
    bool withheld = false;
    for (const SettingFields& record : records) withheld = withheld || record.withheld;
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
        if (report.recordCount == 0) html.Element("p", {{"class", "note"}}, "This report shows no setting for this dump.");
        else ReportLayout(html, records, report, options).Write();
        html.Close();
        html.LineEnd();
    }
    html.Close();
    html.LineEnd();
    WriteEnd(html);
    return html.Take();
}

std::string SiteIndexPage(const std::vector<SiteEntry>& sites, const PageDate& made, std::string_view program) {
    HtmlWriter html;
    WriteHead(html, "KV-613 sites");
    html.Open("body");
    html.LineEnd();
    html.Open("header");
    html.Element("h1", {}, "KV-613 sites");
    html.Open("dl", {{"class", "facts"}});
    html.Element("dt", {}, "Made by");
    html.Element("dd", {}, program);
    html.Element("dt", {}, "Date");
    html.Open("dd");
    WriteDate(html, made);
    html.Close();
    html.Close();
    html.Close();
    html.LineEnd();
    html.Open("main");
    html.Open("table", {{"class", "sites"}});
    WriteColumnHeadings(html, {"Site", "Dump", "Memory", "Download", "Status"});
    html.Open("tbody");
    html.LineEnd();
    for (const SiteEntry& site : sites) {
        html.Open("tr");
        html.Open("th", {{"scope", "row"}});
        const std::string name = WellFormedUtf8(site.title.empty() ? site.dump : site.title);
        if (site.page.empty()) html.Text(name);
        else html.Element("a", {{"href", site.page}}, name);
        html.Close();
        html.Element("td", {}, WellFormedUtf8(site.dump));
        html.Element("td", {}, site.page.empty() ? "" : MemoryText(site.expanded, site.rows));
        html.Element("td", {}, site.page.empty() ? "" : site.incomplete ? "looked incomplete" : "complete");
        html.Element("td", {}, site.status);
        html.Close();
        html.LineEnd();
    }
    html.Close();
    html.Close();
    html.Close();
    html.LineEnd();
    WriteEnd(html);
    return html.Take();
}

}  // namespace telvaran
