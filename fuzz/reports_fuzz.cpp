// All fifteen reports over an arbitrary image, standard or expanded, with the reports'
// questions answered beforehand (or taken by default in a print-all run), in plain form
// and to report-file pages, with no console at all. The reports never change the image,
// ask only their own question and only once, never fail; every page has its header and
// holds 60 lines before its form feed; the footers number the pages 1, 2, 3, ...
// Their settings, exported, are valid records: every JSON line parses back with the
// fields of the schema in their order and form, keys unique within their place, the
// stored bytes as long as the setting says; every CSV row has its twelve fields.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "cli/HeadlessRun.h"
#include "output/ReportWriter.h"
#include "output/SettingsExport.h"
#include "platform/Channel.h"
#include "reports/Reports.h"

using namespace telvaran;
using telvaran::fuzz::Check;
using telvaran::fuzz::Lines;

namespace {

constexpr int PrintedPageLines = 60;

// A few hundred records: the reports also meet records past the end of the file.
const std::string& SpeechFile() {
    static const std::string path = [] {
        const std::string made = "/tmp/telvaran-fuzz-speech-" + std::to_string(::getpid()) + ".dat";
        std::FILE* out = std::fopen(made.c_str(), "wb");
        if (!out) fuzz::Fail("cannot write the speech file");
        for (int record = 1; record <= 300; ++record) {
            std::string text = "WORD" + std::to_string(record);
            text.resize(15, ' ');
            std::fwrite(text.data(), 1, text.size(), out);
        }
        std::fclose(out);
        return made;
    }();
    static const struct Cleanup {
        ~Cleanup() { std::remove(path.c_str()); }
    } cleanup;
    return path;
}

struct Setup {
    bool expanded;
    bool printAll;
    int macroSet;
    char tollList;
    int remoteBaseType;
};

Setup SetupFrom(uint8_t flags) {
    return {(flags & 1) != 0, (flags & 2) != 0, (flags >> 2 & 15) % 10, (flags & 64) ? 'L' : 'D', (flags & 128) ? 2 : 1};
}

// The preset answers, counting which question each report asks.
class CountedQuestions : public PresetQuestions {
public:
    using PresetQuestions::PresetQuestions;
    std::optional<int> MacroSet() override {
        asked += 'i';
        return PresetQuestions::MacroSet();
    }
    char TollList() override {
        asked += 'l';
        return PresetQuestions::TollList();
    }
    RemoteBaseAnswer RemoteBaseType() override {
        asked += 'o';
        return PresetQuestions::RemoteBaseType();
    }
    std::string asked;  // the letters of the reports whose question was asked
};

void Prepare(HeadlessRun& run, CountedQuestions& questions, const Setup& setup, const uint8_t* bytes, size_t size) {
    for (size_t index = 0; index < size && index < ConfigImage::MaxRows * 16; ++index) {
        const ByteCursor place = ByteCursor(MemoryAddress{static_cast<int>(index)});
        run.dump.image.SetImageByte(place.Row(), place.Offset(), bytes[index]);
    }
    run.dump.image.SetRowCount(setup.expanded ? ConfigImage::ExpandedRows : ConfigImage::StandardRows);
    run.dump.name = "E2PROM.HEX";
    // A print-all run leaves the macro set and the toll list to their print-all answers.
    if (!setup.printAll) {
        questions.answers.macroSet = setup.macroSet;
        questions.answers.tollList = setup.tollList;
    }
    questions.answers.remoteBaseType = setup.remoteBaseType;
    if (!run.speech.Open(SpeechFile())) fuzz::Fail("cannot open the speech file");
}

// The meter faces report writes one empty line past the writer, on purpose: it is not
// counted, so that report's page holds one line more.
int LinesPastTheWriter(char letter) { return letter == 'c' ? 1 : 0; }

struct ReportOutput {
    char letter;
    std::string text;
};

// One destination for all fifteen reports, as a print-all run has it: the writer's page
// numbers run on. Each report's text is kept apart so its pages can be checked.
std::vector<ReportOutput> RunAll(HeadlessRun& run, CountedQuestions& questions, bool plain) {
    std::vector<ReportOutput> outputs;
    ReportContext context{run.dump.image, run.speech, run.writer, questions};
    StringChannel file(ChannelKind::File);
    run.writer.StartOutput(file, run.dump.name, plain ? PageForm::Plain : PageForm::Pages);
    size_t written = 0;
    for (const ReportEntry& entry : ReportCatalog) {
        questions.asked.clear();
        entry.run(context);
        const std::string report = std::string("report ") + entry.letter + ": ";
        Check(run.writer.FailureCode() == 0, report + "a report to memory never fails");
        Check(!run.writer.Stopped(), report + "nothing stops a report that nobody interrupts");
        const bool asks = entry.letter == 'i' || entry.letter == 'l' || (entry.letter == 'o' && run.dump.image.Expanded());
        Check(questions.asked == (asks ? std::string(1, entry.letter) : ""),
              report + "a report asks its own question, once");
        outputs.push_back({entry.letter, file.text().substr(written)});
        written = file.text().size();
    }
    run.writer.EndOutput();
    return outputs;
}

// Pages of one report; pageNumber is the last page number before it.
void CheckPages(const ReportOutput& output, int& pageNumber) {
    const std::string_view text = output.text;
    Check(!text.empty() && text.back() == '\f', "every report ends with a page end");
    size_t start = 0;
    size_t extraLines = 0;
    while (start < text.size()) {
        const size_t end = text.find('\f', start);
        const std::vector<std::string_view> lines = Lines(text.substr(start, end - start));
        start = end + 1;
        ++pageNumber;
        const std::string_view footer = lines.back();
        Check(footer.substr(0, 19) == "      [Input File: " && footer.size() >= 72, "the footer names the input file");
        Check(footer.substr(72) == "Page " + std::to_string(pageNumber), "the footers number the pages in order");
        const bool headed = lines.size() > 3 && lines[0].empty() && lines[1].size() == 80;
        Check(headed, "every page has its header");
        Check(lines[2] == std::string(80, '_') && lines[3].substr(0, 14) == "      Report: ", "the header's rule and title");
        Check(lines.size() >= PrintedPageLines, "a page with a header has 60 lines before its form feed");
        extraLines += lines.size() - PrintedPageLines;
    }
    Check(extraLines == static_cast<size_t>(LinesPastTheWriter(output.letter)),
          "a page with a header has 60 lines before its form feed, and only lines past the writer add to it");
}

bool IsWord(const std::string& key) {
    if (key.empty() || key.front() == '_' || key.back() == '_' || key.find("__") != std::string::npos) return false;
    for (const char ch : key)
        if (!((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_')) return false;
    return true;
}

bool IsUpperHex(const std::string& text) { return text.find_first_not_of("0123456789ABCDEF") == std::string::npos; }

// The CSV fields of one row, read by RFC 4180's rules; the row ends with CR LF.
size_t CsvFieldCount(std::string_view row, char separator) {
    size_t fields = 1;
    bool quoted = false;
    for (size_t at = 0; at + 2 < row.size() || (at < row.size() && quoted); ++at) {
        const char ch = row[at];
        if (quoted) {
            if (ch == '"' && at + 1 < row.size() && row[at + 1] == '"') ++at;
            else if (ch == '"') quoted = false;
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == separator) {
            ++fields;
        }
    }
    Check(!quoted && row.size() >= 2 && row.substr(row.size() - 2) == "\r\n", "a CSV row is closed by CR LF");
    return fields;
}

// Every report's settings, exported, are valid records.
void CheckSettings(HeadlessRun& run, CountedQuestions& questions) {
    using Json = nlohmann::ordered_json;
    SettingsRecorder recorder(run.dump.image);
    ReportContext context{run.dump.image, run.speech, run.writer, questions};
    StringChannel pages(ChannelKind::File);
    run.writer.SetSettingsSink(&recorder);
    run.writer.StartOutput(pages, run.dump.name, PageForm::Plain);
    for (const ReportEntry& entry : ReportCatalog) {
        recorder.BeginReport(entry.slug, entry.letter, entry.TitleFor(run.dump.image.Expanded()));
        entry.run(context);
    }
    run.writer.EndOutput();
    run.writer.SetSettingsSink(nullptr);
    static const std::vector<std::string> Fields{"type", "report", "section", "index", "key", "label", "value",
                                                 "unit", "text", "address", "bytes", "raw", "secret"};
    std::set<std::string> places;
    for (const SettingRecord& record : recorder.Records()) {
        const std::string line = JsonSettingLine(record);
        Check(line.back() == '\n' && line.find('\n') == line.size() - 1, "a record is one line");
        const Json json = Json::parse(line, nullptr, false);
        Check(!json.is_discarded(), "a record is valid JSON");
        std::vector<std::string> keys;
        for (const auto& item : json.items()) keys.push_back(item.key());
        Check(keys == Fields, "a record has the schema's fields in their order");
        Check(json["section"].is_null() || (json["section"].is_string() && !json["section"].get<std::string>().empty()),
              "a section is a heading or null");
        Check(json["index"].is_null() || json["index"].is_number_integer(), "an index is a whole number or null");
        Check(IsWord(json["key"].get<std::string>()), "a key is a stable word");
        Check(json["unit"].is_null() || !json["unit"].get<std::string>().empty(), "a unit is a word or null");
        Check(json["value"].is_null() || json["value"].is_number() || json["value"].is_string() ||
                  json["value"].is_boolean(), "a value is typed");
        const std::string address = json["address"].get<std::string>();
        Check(address.size() == 4 && IsUpperHex(address), "an address is four upper-case hex digits");
        const std::string raw = json["raw"].get<std::string>();
        Check(IsUpperHex(raw) && raw.size() == 2 * static_cast<size_t>(std::max(0, std::min(record.bytes,
                                                   ConfigImage::MaxRows * 16 - record.address))),
              "raw holds the setting's bytes");
        Check(places.insert(record.report + '\x1F' + record.section + '\x1F' +
                            (record.index ? std::to_string(*record.index) : "") + '\x1F' + record.key)
                  .second,
              "a key is unique within its report, section and index");
        for (const char separator : {',', ';'})
            Check(CsvFieldCount(CsvRow(record, separator), separator) == 12, "a CSV row has twelve fields");
    }
}

bool SameBytes(const ConfigImage& a, const ConfigImage& b) {
    for (int address = 0; address < ConfigImage::MaxRows * ConfigImage::RowBytes; ++address)
        if (a.ImageByte(MemoryAddress{address}) != b.ImageByte(MemoryAddress{address})) return false;
    return a.RowCount() == b.RowCount();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const Setup setup = SetupFrom(data[0]);
    HeadlessRun run;
    CountedQuestions questions;
    Prepare(run, questions, setup, data + 1, size - 1);
    const ConfigImage before = run.dump.image;

    for (const ReportOutput& output : RunAll(run, questions, true))
        Check(output.text.find('\f') == std::string::npos, "plain output has no page ends");
    int pageNumber = 0;
    for (const ReportOutput& output : RunAll(run, questions, false)) CheckPages(output, pageNumber);
    CheckSettings(run, questions);

    Check(SameBytes(run.dump.image, before), "the reports never change the image");
    return 0;
}
