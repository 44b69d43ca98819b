// The club page's structure: what it must hold (the policy, no script, no address), the
// elements closed in order, dump text escaped, a withheld value said as such, and the
// pictures placed from the records' values.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/HtmlWriter.h"
#include "output/SettingsPage.h"

namespace telvaran {
namespace {

SettingRecord Text(std::string report, std::string section, std::optional<int> index, std::string key,
                   std::string label, std::string text) {
    SettingRecord record;
    record.report = std::move(report);
    record.section = std::move(section);
    record.index = index;
    record.key = std::move(key);
    record.label = std::move(label);
    record.type = SettingType::Text;
    record.valueText = text;
    record.text = std::move(text);
    return record;
}

// A courtesy tone's segment value, on its tone's time line by its role.
SettingRecord Number(std::string section, int index, std::string key, double number, std::string text) {
    SettingRecord record = Text("courtesy_tones", std::move(section), index, key, "x", std::move(text));
    record.type = SettingType::Number;
    record.number = number;
    record.picture = SectionPicture::ToneTimeline;
    record.part = key[8] - '0';  // "segment_1_..."
    const std::string role = key.substr(10);
    record.role = role == "delay"      ? PictureRole::Delay
                  : role == "pitch_a"  ? PictureRole::PitchA
                  : role == "pitch_b"  ? PictureRole::PitchB
                  : role == "duration" ? PictureRole::Duration
                                       : PictureRole::Level;
    return record;
}

// A scheduler setpoint's value, on the week grid by its role.
SettingRecord Setpoint(int index, PictureRole role, std::string label, std::string text) {
    SettingRecord record = Text("scheduler", "", index, label, label, std::move(text));
    record.key = record.label == "Macroset" ? "macroset" : std::string(1, static_cast<char>(label[0] + 32)) + label.substr(1);
    record.picture = SectionPicture::WeekGrid;
    record.role = role;
    return record;
}

struct PageRun {
    std::vector<SettingRecord> records;
    std::vector<ExportedReport> reports;
    void Report(std::string slug, std::string title, std::vector<SettingRecord> added) {
        reports.push_back({slug, 'a', std::move(title), records.size(), added.size()});
        records.insert(records.end(), added.begin(), added.end());
    }
};

PageRun SmallRun() {
    PageRun run;
    run.Report("messages", "Messages", {Text("messages", "", 7, "call_sign_07", "Call sign 07", "<script>A&B \"C\"</script>")});
    SettingRecord withheld = Text("autodial", "", 1, "emergency_autodial_1", "Emergency Autodial #  1", "");
    withheld.valueText.clear();
    withheld.type = SettingType::Null;
    withheld.secret = withheld.redacted = withheld.withheld = true;
    run.Report("autodial", "Autodial/Antidial Numbers", {withheld});
    run.Report("scheduler", "Scheduler Setpoints",
               {Setpoint(0, PictureRole::Time, "Time", "06:30 am"), Setpoint(0, PictureRole::Days, "Days", "WDA"),
                Setpoint(0, PictureRole::MacroSet, "Macroset", "Macroset 1"),
                Setpoint(0, PictureRole::Action, "Action", "Changeover all"),
                Setpoint(3, PictureRole::Time, "Time", " *:15 pm"), Setpoint(3, PictureRole::Days, "Days", "ALL"),
                Setpoint(3, PictureRole::Action, "Action", "Transmit event message 2")});
    run.Report("courtesy_tones", "Courtesy Tone Parameters",
               {Number("Courtesy Tone 2", 2, "segment_1_delay", 250, "250 mSec"),
                Number("Courtesy Tone 2", 2, "segment_1_pitch_a", 800, "800 Hz"),
                Number("Courtesy Tone 2", 2, "segment_1_pitch_b", 0, "0 Hz"),
                Number("Courtesy Tone 2", 2, "segment_1_duration", 100, "100 mSec"),
                Number("Courtesy Tone 2", 2, "segment_1_level", -6, "-6 dB"),
                Number("Courtesy Tone 2", 2, "segment_2_delay", 60, "60 mSec"),
                Number("Courtesy Tone 2", 2, "segment_2_duration", 0, "0 mSec")});
    run.Report("timers", "Timers", {});
    return run;
}

// The elements as a browser would nest them: every start tag closed in order, void
// elements excepted. Returns what is wrong, or "".
std::string NestingFault(const std::string& page) {
    static const std::vector<std::string> voids = {"meta", "br", "img", "input", "link", "hr"};
    std::vector<std::string> open;
    for (size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
        if (page.compare(at, 2, "<!") == 0) continue;
        const bool closing = page[at + 1] == '/';
        const size_t nameStart = at + (closing ? 2 : 1);
        const size_t nameEnd = page.find_first_of(" >", nameStart);
        const std::string name = page.substr(nameStart, nameEnd - nameStart);
        if (name == "style") {  // its text is no markup
            at = page.find("</style>", at);
            if (at == std::string::npos) return "an unclosed style";
            continue;
        }
        if (closing) {
            if (open.empty() || open.back() != name) return "</" + name + "> closes " + (open.empty() ? "nothing" : open.back());
            open.pop_back();
        } else if (std::find(voids.begin(), voids.end(), name) == voids.end()) {
            open.push_back(name);
        }
    }
    return open.empty() ? "" : "<" + open.back() + "> left open";
}

TEST(SettingsPage, IsOneSelfContainedDocumentOfARealTablePerReport) {
    const PageRun run = SmallRun();
    const std::string page = SettingsPage({"telvaran 2.2", "dumps/<E2PROM>.HEX", 384, false, true},
                                          {"01-01-2027", "00:00:00"}, FieldsOf(run.records), run.reports);
    EXPECT_TRUE(page.starts_with("<!doctype html>\n<html lang=\"en\">")) << page.substr(0, 60);
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"), std::string::npos);
    EXPECT_NE(page.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src &#39;none&#39;; "
                        "style-src &#39;unsafe-inline&#39;; img-src data:\">"),
              std::string::npos);
    for (const char* absent : {"<script", "src=", "http:", "https:", "//", "url(", "@import", "xmlns"})
        EXPECT_EQ(page.find(absent), std::string::npos) << absent;
    EXPECT_EQ(NestingFault(page), "");

    // The header: the dump's name escaped, its size, that it looked incomplete, the date.
    EXPECT_NE(page.find("<dd>dumps/&lt;E2PROM&gt;.HEX</dd>"), std::string::npos);
    EXPECT_NE(page.find("<dd>standard, 384 rows</dd>"), std::string::npos);
    EXPECT_NE(page.find("looked incomplete"), std::string::npos);
    EXPECT_NE(page.find("<time datetime=\"2027-01-01T00:00:00\">01-01-2027 00:00:00</time>"), std::string::npos);

    // A contents link and a section per report, each with its table (or a note).
    for (const ExportedReport& report : run.reports) {
        EXPECT_NE(page.find("<a href=\"#" + report.slug + "\">"), std::string::npos) << report.slug;
        EXPECT_NE(page.find("<section class=\"report\" id=\"" + report.slug + "\" aria-labelledby=\"" + report.slug +
                            "-title\"><h2 id=\"" + report.slug + "-title\">"),
                  std::string::npos)
            << report.slug;
    }
    // No address unless asked for.
    EXPECT_NE(page.find("<th scope=\"col\">Setting</th><th scope=\"col\">Value</th></tr>"), std::string::npos);
    EXPECT_EQ(page.find("Address"), std::string::npos);
    EXPECT_NE(page.find("This report shows no setting"), std::string::npos);

    // The dump's text is text, a withheld value says so, and the scheduler's setpoints are
    // one table of a row each, numbered, their times kept on one line.
    EXPECT_NE(page.find("<td>&lt;script&gt;A&amp;B &quot;C&quot;&lt;/script&gt;</td>"), std::string::npos);
    EXPECT_NE(page.find("<th scope=\"row\">Emergency Autodial #  1</th><td class=\"withheld\">withheld</td>"),
              std::string::npos);
    EXPECT_NE(page.find("<dt>Codes</dt><dd>withheld:"), std::string::npos);
    EXPECT_NE(page.find("<table class=\"entries short\"><thead><tr><th scope=\"col\">No.</th><th scope=\"col\">Time</th>"
                        "<th scope=\"col\">Days</th><th scope=\"col\">Macroset</th><th scope=\"col\">Action</th></tr>"),
              std::string::npos);
    EXPECT_NE(page.find("<tr><th scope=\"row\">3</th><td class=\"time\"> *:15 pm</td><td>ALL</td><td></td>"
                        "<td>Transmit event message 2</td></tr>"),
              std::string::npos);
    EXPECT_EQ(page.find(">No. 7<"), std::string::npos) << "a message is named by its label";

    // The pictures, each scrolling in its own box on a narrow page, the tone's with its
    // table of the same facts; the tones' caption said once, above them.
    EXPECT_NE(page.find("<figure class=\"week\"><div class=\"scroll\"><svg viewBox="), std::string::npos);
    EXPECT_NE(page.find("<h3>Courtesy Tone 2</h3>\n<figure class=\"tone\"><div class=\"scroll\"><svg"), std::string::npos);
    EXPECT_NE(page.find("<table class=\"segments short\"><thead><tr><th scope=\"col\">Segment</th>"), std::string::npos);
    EXPECT_EQ(page.find("<caption>"), std::string::npos);

    // The same records and date, the same bytes.
    EXPECT_EQ(page, SettingsPage({"telvaran 2.2", "dumps/<E2PROM>.HEX", 384, false, true}, {"01-01-2027", "00:00:00"},
                                 FieldsOf(run.records), run.reports));
}

// The pictures follow what the reports declare, not their names: renamed reports, keys
// and labels keep them, and the same names without the declarations draw none.
TEST(SettingsPage, PicturesComeFromTheDeclarationsNotFromNames) {
    const PageRun run = SmallRun();
    PageRun renamed = run;
    for (ExportedReport& report : renamed.reports) report.slug += "_renamed";
    for (SettingRecord& record : renamed.records) {
        record.key = "renamed_" + record.key;
        record.label = "Renamed " + record.label;
    }
    PageRun undeclared = run;
    for (SettingRecord& record : undeclared.records) {
        record.picture = SectionPicture::None;
        record.role = PictureRole::None;
    }
    const auto page = [](const PageRun& pages) {
        return SettingsPage({"telvaran 2.2", "E2PROM.HEX", 384, false, false}, {"01-01-2027", "00:00:00"},
                            FieldsOf(pages.records), pages.reports);
    };
    for (const std::string& drawn : {page(run), page(renamed)}) {
        EXPECT_NE(drawn.find("<figure class=\"week\">"), std::string::npos);
        EXPECT_NE(drawn.find("<figure class=\"tone\">"), std::string::npos);
    }
    const std::string plain = page(undeclared);
    EXPECT_EQ(plain.find("<figure"), std::string::npos);
    EXPECT_NE(plain.find("Changeover all"), std::string::npos) << "the values stay, as a table";
}

// A name that is not UTF-8 (a folder from an old disk, a surrogate) is made well-formed
// in the title and the header, as the JSON and CSV make it.
TEST(SettingsPage, ADumpNameOfAnyBytesIsWellFormed) {
    const PageRun run = SmallRun();
    const std::string page = SettingsPage({"telvaran 2.2", "caf\xE9/\xED\xA0\x80.HEX", 384, false, false},
                                          {"01-01-2027", "00:00:00"}, FieldsOf(run.records), run.reports);
    const std::string shown = "caf\xEF\xBF\xBD/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.HEX";
    EXPECT_EQ(WellFormedUtf8(page), page) << "the page holds bytes that are no UTF-8";
    EXPECT_NE(page.find("<title>KV-613 settings: " + shown + "</title>"), std::string::npos);
    EXPECT_NE(page.find("<dd>" + shown + "</dd>"), std::string::npos);
}

TEST(SettingsPage, WeekGridPlacesEachSetpointByItsTimeAndDays) {
    struct Case {
        const char* time;
        const char* days;
        std::vector<double> hours;
        std::vector<int> dayNumbers;
    };
    const Case cases[] = {
        {"06:30 am", "WDA", {6.5}, {1, 2, 3, 4, 5}},
        {"12:00 am", "SUN", {0}, {0}},   // midnight
        {"12:05 pm", "WND", {12 + 5.0 / 60}, {0, 6}},  // just after noon
        {"07:30 pm", "ALL", {19.5}, {0, 1, 2, 3, 4, 5, 6}},
        {"13:00 am", "FRI", {}, {5}},    // no such hour: listed, not placed
        {"06:75 am", "XYZ", {}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<SettingRecord> records = {Setpoint(4, PictureRole::Time, "Time", c.time),
                                                    Setpoint(4, PictureRole::Days, "Days", c.days)};
        const std::vector<WeekMark> marks = WeekMarks(FieldsOf(records), 0, records.size());
        ASSERT_EQ(marks.size(), 1u) << c.time;
        EXPECT_EQ(marks[0].number, 4);
        EXPECT_EQ(marks[0].hours, c.hours) << c.time;
        EXPECT_EQ(marks[0].days, c.dayNumbers) << c.days;
    }
    // Every hour: a mark at each hour's minute, whatever half of the day the page says.
    const std::vector<SettingRecord> hourly = {Setpoint(3, PictureRole::Time, "Time", " *:15 pm")};
    const std::vector<WeekMark> marks = WeekMarks(FieldsOf(hourly), 0, 1);
    ASSERT_EQ(marks[0].hours.size(), 24u);
    EXPECT_EQ(marks[0].hours.front(), 0.25);
    EXPECT_EQ(marks[0].hours.back(), 23.25);
}

TEST(SettingsPage, ToneSegmentsComeFromTheirTonesRecords) {
    const PageRun run = SmallRun();
    const ExportedReport& tones = run.reports[3];
    const std::vector<ToneSegment> segments =
        ToneSegments(FieldsOf(run.records), tones.firstRecord, tones.recordCount, "Courtesy Tone 2");
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].delay, 250);
    EXPECT_EQ(segments[0].pitchA, 800);
    EXPECT_EQ(segments[0].duration, 100);
    EXPECT_EQ(segments[0].levelText, "-6 dB");
    EXPECT_EQ(segments[1].delay, 60);
    EXPECT_EQ(segments[1].duration, 0);
    EXPECT_TRUE(ToneSegments(FieldsOf(run.records), tones.firstRecord, tones.recordCount, "Courtesy Tone 9").empty());
}


// The records' shapes: like values a grid, entries of the same fields a table of a row
// each (or a column each where they have many), the rest label and value.
TEST(SettingsPage, RecordsTakeTheShapeTheyHave) {
    PageRun run;
    std::vector<SettingRecord> prefixes = {Text("toll_restriction", "", std::nullopt, "toll_restrict_mode",
                                                "Toll Restrict Mode", "A")};
    for (int prefix = 200; prefix < 210; ++prefix)
        prefixes.push_back(Text("toll_restriction", "Disallowed Local Telephone Prefixes", prefix, "telephone_prefix",
                                "Telephone Prefix", std::to_string(prefix)));
    run.Report("toll_restriction", "Toll", prefixes);
    std::vector<SettingRecord> dials;
    for (int number = 0; number < 4; ++number) {
        SettingRecord dial = Text("autodial", "", number, "antidial_" + std::to_string(number),
                                  "Antidial #  " + std::to_string(number), "0114420794600" + std::to_string(number));
        dial.secret = true;
        dials.push_back(dial);
    }
    run.Report("autodial", "Autodial", dials);
    std::vector<SettingRecord> codes;
    for (const int code : {250, 302, 500, 777}) {
        SettingRecord record = Text("access_codes", "", code, "user_access_code", "User Access Code", "");
        record.type = SettingType::Null;
        record.secret = record.redacted = record.withheld = true;
        codes.push_back(record);
    }
    run.Report("access_codes", "Access", codes);
    std::vector<SettingRecord> memories;
    for (int memory = 1; memory <= 3; ++memory) {
        const std::string section = "TM-274 Remote Base # 1 Memories";
        memories.push_back(Text("remote_base", section, memory, "freq", "Freq", memory == 3 ? "No entry" : "146.520 MHz."));
        if (memory == 3) continue;
        memories.push_back(Text("remote_base", section, memory, "ctcss", "CTCSS", "67.0 hz [ 1]"));
        if (memory == 2) memories.push_back(Text("remote_base", section, memory, "offset", "Offset", "PLUS Offset"));
        memories.push_back(Text("remote_base", section, memory, "mode", "Mode", "DUPLEX"));
    }
    run.Report("remote_base", "Remote", memories);
    std::vector<SettingRecord> sets;
    for (int set = 0; set < 3; ++set)
        for (int item = 0; item < 12; ++item)
            sets.push_back(Text("macro_sets", "Macro set " + std::to_string(set), set, "item_" + std::to_string(item),
                                "Item " + std::string(1, static_cast<char>('A' + item)), set == 1 ? "ENABLED" : "DISABLED"));
    run.Report("macro_sets", "Macro Sets", sets);
    const std::string page = SettingsPage({"telvaran 2.2", "E2PROM.HEX", 384, false, false}, {"01-01-2027", "00:00:00"},
                                          FieldsOf(run.records), run.reports);
    EXPECT_EQ(NestingFault(page), "");
    // The prefixes: their heading once, then the values alone, as many to a row as fit.
    EXPECT_NE(page.find("<h3>Disallowed Local Telephone Prefixes</h3>\n<div class=\"list\"><p>Telephone Prefix (10)</p>"
                        "<ul class=\"grid w4\"><li>200</li><li>201</li>"),
              std::string::npos);
    EXPECT_EQ(page.find("<h3>Disallowed Local Telephone Prefixes</h3>"),
              page.rfind("<h3>Disallowed Local Telephone Prefixes</h3>"));
    EXPECT_NE(page.find("<th scope=\"row\">Toll Restrict Mode</th><td>A</td>"), std::string::npos);
    // Numbers told apart by their labels' numbers; long numbers get wide cells.
    EXPECT_NE(page.find("<p>Antidial (4)</p><ul class=\"grid w20\"><li><b>0</b>01144207946000</li>"), std::string::npos);
    // A user access code is numbered by itself: withheld, its number goes too.
    EXPECT_NE(page.find("<p>User Access Code (4)</p><ul class=\"grid w8\"><li><span class=\"withheld\">withheld</span>"
                        "</li>"),
              std::string::npos);
    for (const char* code : {">250<", ">302<", ">500<", ">777<"}) EXPECT_EQ(page.find(code), std::string::npos) << code;
    // The memories: a row each, a field first seen later in its place, a missing one empty.
    EXPECT_NE(page.find("<th scope=\"col\">No.</th><th scope=\"col\">Freq</th><th scope=\"col\">CTCSS</th>"
                        "<th scope=\"col\">Offset</th><th scope=\"col\">Mode</th>"),
              std::string::npos);
    EXPECT_NE(page.find("<tr><th scope=\"row\">3</th><td>No entry</td><td></td><td></td><td></td></tr>"),
              std::string::npos);
    // The macro sets: a row per item, a column per set, the sets' word in the corner.
    EXPECT_NE(page.find("<table class=\"matrix short\"><thead><tr><th scope=\"col\">Macro set</th><th scope=\"col\">0</th>"
                        "<th scope=\"col\">1</th><th scope=\"col\">2</th></tr>"),
              std::string::npos);
    EXPECT_NE(page.find("<tr><th scope=\"row\">Item L</th><td>DISABLED</td><td>ENABLED</td><td>DISABLED</td></tr>"),
              std::string::npos);
    EXPECT_EQ(page.find("<h3>Macro set"), std::string::npos);

    // --addresses: beside each value, in every shape.
    run.records[1].address = 0x034D;
    const std::string addressed = SettingsPage({"telvaran 2.2", "E2PROM.HEX", 384, false, false},
                                               {"01-01-2027", "00:00:00"}, FieldsOf(run.records), run.reports, {"", true, ""});
    EXPECT_NE(addressed.find("<li>200 <span class=\"address\">034D</span></li>"), std::string::npos);
    EXPECT_NE(addressed.find("<th scope=\"col\">Address</th>"), std::string::npos);
    EXPECT_EQ(NestingFault(addressed), "");
}

TEST(SettingsPage, TitleNamesThePageAndAnIndexListsTheSites) {
    const PageRun run = SmallRun();
    const std::string page = SettingsPage({"telvaran 2.2", "north/E2PROM.HEX", 384, false, false},
                                          {"01-01-2027", "00:00:00"}, FieldsOf(run.records), run.reports,
                                          {"North Hill <repeater>", false, "index.html"});
    EXPECT_NE(page.find("<title>North Hill &lt;repeater&gt;: KV-613 settings</title>"), std::string::npos);
    EXPECT_NE(page.find("<header><p class=\"kind\"><a href=\"index.html\">All sites</a></p>"
                        "<h1>North Hill &lt;repeater&gt;</h1><p class=\"kind\">KV-613 settings</p>"),
              std::string::npos);

    const std::vector<SiteEntry> sites = {
        {"North Hill", "north/E2PROM.HEX", "north-hill.html", 384, false, false, "ok"},
        {"", "east/E2PROM.HEX", "east-e2prom.html", 512, true, true, "ok"},
        {"", "west/E2PROM.HEX", "", 0, false, false, "checksum error: no page"},
    };
    const std::string index = SiteIndexPage(sites, {"01-01-2027", "00:00:00"}, "telvaran 2.2");
    EXPECT_EQ(NestingFault(index), "");
    EXPECT_NE(index.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src &#39;none&#39;; "
                         "style-src &#39;unsafe-inline&#39;; img-src data:\">"),
              std::string::npos);
    EXPECT_NE(index.find("<tr><th scope=\"row\"><a href=\"north-hill.html\">North Hill</a></th><td>north/E2PROM.HEX</td>"
                         "<td>standard, 384 rows</td><td>complete</td><td>ok</td></tr>"),
              std::string::npos);
    EXPECT_NE(index.find("<a href=\"east-e2prom.html\">east/E2PROM.HEX</a></th><td>east/E2PROM.HEX</td>"
                         "<td>expanded, 512 rows</td><td>looked incomplete</td>"),
              std::string::npos);
    EXPECT_NE(index.find("<tr><th scope=\"row\">west/E2PROM.HEX</th><td>west/E2PROM.HEX</td><td></td><td></td>"
                         "<td>checksum error: no page</td></tr>"),
              std::string::npos);
}

// An erased tone (a value the page calls invalid) is not programmed: no bar is drawn.
// Labels stay inside the picture, a short last segment's too.
TEST(SettingsPage, ToneTimelinesDrawOnlyWhatATonePlays) {
    const auto tone = [](bool erased) {
        std::vector<ToneSegment> segments = {
            {.number = 1, .delay = 250, .duration = 100, .pitchA = 800, .levelText = "-6 dB"},
            {.number = 2, .delay = 19000, .duration = 20, .pitchA = 1500, .pitchB = 2000, .levelText = "-6 dB"},
        };
        if (erased) {
            segments[0].valid = false;
            segments[0].pitchAText = "invalid";
        }
        HtmlWriter html;
        WriteToneTimeline(html, "Courtesy Tone 5", segments);
        return html.Take();
    };
    const std::string drawn = tone(false), erased = tone(true);
    EXPECT_NE(drawn.find("<rect"), std::string::npos);
    EXPECT_EQ(erased.find("<rect"), std::string::npos);
    EXPECT_EQ(erased.find("<svg"), std::string::npos);
    EXPECT_NE(erased.find("<figcaption>Courtesy Tone 5: not programmed (a value is invalid).</figcaption>"),
              std::string::npos);
    EXPECT_NE(erased.find("<td>invalid</td>"), std::string::npos);
    // The last label, "1500 Hz + 2000 Hz", ends inside the 620 wide picture.
    const size_t label = drawn.find(">1500 Hz + 2000 Hz<");
    ASSERT_NE(label, std::string::npos);
    const size_t x = drawn.rfind("x=\"", label);
    const double centre = std::stod(drawn.substr(x + 3));
    EXPECT_LE(centre + 17 * 11 * 0.6 / 2, 620);
}

// Numbers keep one form everywhere: whole numbers in full, others in seven significant
// digits (an exponent where they run long), coordinates in tenths without a ".0".
TEST(SettingsPage, NumbersAreShownInTheirOneForm) {
    const std::vector<ToneSegment> segments = {
        {.number = 1, .delay = 0.25, .duration = 1.0 / 3, .pitchA = 1234.5678, .levelText = "-6 dB"},
        {.number = 2, .delay = 0, .duration = 12345678, .pitchA = 440, .levelText = "0 dB"},
    };
    HtmlWriter html;
    WriteToneTimeline(html, "T", segments);
    const std::string page = html.Take();
    for (const std::string_view shown :
         {"time line of 1.234568e+07 ms\"", "<td>0.25 ms</td><td>1234.568 Hz</td><td>0.3333333 ms</td>",
          "<td>0 ms</td><td>440 Hz</td><td>12345678 ms</td>", "<figcaption>T: 2 tones in 1.234568e+07 ms.</figcaption>",
          // The first segment's labels, 92.4 wide, pushed inside the picture's left edge.
          "<text x=\"47.2\" y=\"41\" text-anchor=\"middle\" font-size=\"11\">1234.568 Hz</text>",
          "<rect x=\"10\" y=\"58\" width=\"2\" height=\"30\" class=\"segment\">"})
        EXPECT_NE(page.find(shown), std::string::npos) << shown;
}

}  // namespace
}  // namespace telvaran
