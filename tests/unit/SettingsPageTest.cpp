// The club page's structure: what it must hold (the policy, no script, no address), the
// elements closed in order, dump text escaped, a withheld value said as such, and the
// pictures placed from the records' values.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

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

SettingRecord Number(std::string section, int index, std::string key, double number, std::string text) {
    SettingRecord record = Text("courtesy_tones", std::move(section), index, std::move(key), "x", std::move(text));
    record.type = SettingType::Number;
    record.number = number;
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
               {Text("scheduler", "", 0, "time", "Time", "06:30 am"), Text("scheduler", "", 0, "days", "Days", "WDA"),
                Text("scheduler", "", 0, "macroset", "Macroset", "Macroset 1"),
                Text("scheduler", "", 0, "action", "Action", "Changeover all"),
                Text("scheduler", "", 3, "time", "Time", " *:15 pm"), Text("scheduler", "", 3, "days", "Days", "ALL"),
                Text("scheduler", "", 3, "action", "Action", "Transmit event message 2")});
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
                                          {"01-01-2027", "00:00:00"}, run.records, run.reports);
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
    EXPECT_NE(page.find("<th scope=\"col\">Setting</th><th scope=\"col\">Value</th><th scope=\"col\">Address</th>"),
              std::string::npos);
    EXPECT_NE(page.find("This report shows no setting"), std::string::npos);

    // The dump's text is text, a withheld value says so, and the scheduler's entries are
    // headed by their numbers where their labels repeat.
    EXPECT_NE(page.find("<td>&lt;script&gt;A&amp;B &quot;C&quot;&lt;/script&gt;</td>"), std::string::npos);
    EXPECT_NE(page.find("<th scope=\"row\">Emergency Autodial #  1</th><td class=\"withheld\">withheld</td>"),
              std::string::npos);
    EXPECT_NE(page.find("<dt>Codes</dt><dd>withheld:"), std::string::npos);
    EXPECT_NE(page.find("<th scope=\"rowgroup\" colspan=\"3\">No. 3</th>"), std::string::npos);
    EXPECT_EQ(page.find(">No. 7<"), std::string::npos) << "a message is named by its label";

    // The pictures, each with its table of the same facts.
    EXPECT_NE(page.find("<figure class=\"week\"><svg viewBox="), std::string::npos);
    EXPECT_NE(page.find("<caption>Setpoints on the week grid</caption>"), std::string::npos);
    EXPECT_NE(page.find("<h3>Courtesy Tone 2</h3><figure class=\"tone\"><svg"), std::string::npos);
    EXPECT_NE(page.find("<caption>Courtesy Tone 2 segments</caption>"), std::string::npos);

    // The same records and date, the same bytes.
    EXPECT_EQ(page, SettingsPage({"telvaran 2.2", "dumps/<E2PROM>.HEX", 384, false, true}, {"01-01-2027", "00:00:00"},
                                 run.records, run.reports));
}

// A name that is not UTF-8 (a folder from an old disk, a surrogate) is made well-formed
// in the title and the header, as the JSON and CSV make it.
TEST(SettingsPage, ADumpNameOfAnyBytesIsWellFormed) {
    const PageRun run = SmallRun();
    const std::string page = SettingsPage({"telvaran 2.2", "caf\xE9/\xED\xA0\x80.HEX", 384, false, false},
                                          {"01-01-2027", "00:00:00"}, run.records, run.reports);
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
        const std::vector<SettingRecord> records = {Text("scheduler", "", 4, "time", "Time", c.time),
                                                    Text("scheduler", "", 4, "days", "Days", c.days)};
        const std::vector<WeekMark> marks = WeekMarks(records, 0, records.size());
        ASSERT_EQ(marks.size(), 1u) << c.time;
        EXPECT_EQ(marks[0].number, 4);
        EXPECT_EQ(marks[0].hours, c.hours) << c.time;
        EXPECT_EQ(marks[0].days, c.dayNumbers) << c.days;
    }
    // Every hour: a mark at each hour's minute, whatever half of the day the page says.
    const std::vector<SettingRecord> hourly = {Text("scheduler", "", 3, "time", "Time", " *:15 pm")};
    const std::vector<WeekMark> marks = WeekMarks(hourly, 0, 1);
    ASSERT_EQ(marks[0].hours.size(), 24u);
    EXPECT_EQ(marks[0].hours.front(), 0.25);
    EXPECT_EQ(marks[0].hours.back(), 23.25);
}

TEST(SettingsPage, ToneSegmentsComeFromTheirTonesRecords) {
    const PageRun run = SmallRun();
    const ExportedReport& tones = run.reports[3];
    const std::vector<ToneSegment> segments =
        ToneSegments(run.records, tones.firstRecord, tones.recordCount, "Courtesy Tone 2");
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].delay, 250);
    EXPECT_EQ(segments[0].pitchA, 800);
    EXPECT_EQ(segments[0].duration, 100);
    EXPECT_EQ(segments[0].levelText, "-6 dB");
    EXPECT_EQ(segments[1].delay, 60);
    EXPECT_EQ(segments[1].duration, 0);
    EXPECT_TRUE(ToneSegments(run.records, tones.firstRecord, tones.recordCount, "Courtesy Tone 9").empty());
}

}  // namespace
}  // namespace telvaran
