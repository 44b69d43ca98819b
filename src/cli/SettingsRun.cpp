#include "cli/SettingsRun.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>

#include "SettingsSchema.h"
#include "cli/DumpLoading.h"
#include "cli/Options.h"
#include "cli/HeadlessRun.h"
#include "cli/ManyDumps.h"
#include "cli/SourceDate.h"
#include "output/SettingsExport.h"
#include "output/SettingsPage.h"
#include "output/SettingsWorkbook.h"
#include "platform/Channel.h"
#include "platform/HostError.h"
#include "reports/Reports.h"
#include "reports/SettingsChanges.h"

namespace telvaran {

namespace {

// The records --find found, each with the report it belongs to.
std::string FoundSettings(const CommandLine& command, const SettingsFieldsRecorder& recorder, const ExportHeader& header,
                          SeveralDumps& dumps) {
    const std::vector<SettingFields>& records = recorder.Records();
    std::string text;
    for (const ExportedReport& report : recorder.Reports()) {
        for (size_t index = report.firstRecord; index < report.firstRecord + report.recordCount; ++index) {
            const SettingFields& record = records[index];
            if (!SettingMatches(record, command.find)) continue;
            switch (command.format) {
                case ReportFormat::JsonLines: text += JsonSettingLine(record); break;
                case ReportFormat::Csv: text += CsvRow(record, command.csvSeparator); break;
                default: text += FoundSettingLine(report, record); break;
            }
        }
    }
    if (text.empty()) return text;
    if (command.format == ReportFormat::JsonLines) return JsonHeaderLine(header) + text;
    if (command.format == ReportFormat::Csv) {
        if (std::exchange(dumps.csvHeaderWritten, true)) return text;
        return CsvHeaderRow(command.csvSeparator, dumps.several, command.redact) + text;
    }
    if (dumps.several) return DumpHeadingLines(header.dump, dumps.written) + text;
    return text;
}

}  // namespace

bool WritesSettings(const CommandLine& command) {
    return !command.find.empty() || command.format == ReportFormat::JsonLines || command.format == ReportFormat::Json ||
           command.format == ReportFormat::Csv || command.format == ReportFormat::Html ||
           command.format == ReportFormat::Xlsx;
}

namespace {

// The selected reports with their settings handed to sink. False when a pending signal
// ended the run.
bool RunSelectedReports(const CommandLine& command, HeadlessRun& run, SettingsSink& sink,
                        const SignalPoll& pendingSignal) {
    ReportContext report = run.Context();
    return RunReportsForSettings(report, SelectedReports(command.letters), sink,
                                 [&pendingSignal] { return pendingSignal() != 0; });
}

SettingsForm FormOf(ReportFormat format) {
    switch (format) {
        case ReportFormat::Json: return SettingsForm::Json;
        case ReportFormat::Csv: return SettingsForm::Csv;
        default: return SettingsForm::JsonLines;
    }
}

// What the run's first record (or the page's header) says of the loaded dump.
ExportHeader HeaderOf(const LoadedDump& dump) {
    const LoadFindings& found = dump.found;
    return {std::string("telvaran ") + TELVARAN_VERSION, dump.name, dump.image.RowCount(), dump.image.Expanded(),
            found.Incomplete(), found.OutOfOrder() ? found.orderBreak : OrderBreak{}};
}

// Redacted, the bytes of every secret of the image are masked, whichever reports run.
SecretBytes SecretBytesOf(const CommandLine& command, const HeadlessRun& run) {
    return command.redact ? ImageSecretBytes(run.dump.image, run.speech) : SecretBytes{};
}

}  // namespace

int WriteSettings(const CommandLine& command, HeadlessRun& run, Channel& out, std::ostream& err,
                  const SignalPoll& pendingSignal) {
    SeveralDumps one;
    return WriteSettings(command, run, out, err, pendingSignal, one);
}

int WriteSettings(const CommandLine& command, HeadlessRun& run, Channel& out, std::ostream& err,
                  const SignalPoll& pendingSignal, SeveralDumps& dumps) {
    const ExportHeader header = HeaderOf(run.dump);
    const SecretBytes secretBytes = SecretBytesOf(command, run);
    // The workbook is of one dump (the command line takes no other for it), its rows
    // made as the settings come.
    if (command.find.empty() && command.format == ReportFormat::Xlsx) {
        SettingsWorkbookWriter writer(run.dump.image, header, DocumentDate(), command.redact, &secretBytes);
        if (!RunSelectedReports(command, run, writer, pendingSignal)) return exitstatus::Success;  // the caller ends the run for it
        const WorkbookFile workbook = writer.Finish();
        if (!workbook.error.empty()) {
            err << "telvaran: workbook: " << workbook.error << "\n";
            return exitstatus::OutputFailed;
        }
        out.write(workbook.bytes);
        dumps.written = true;
        return exitstatus::Success;
    }
    // The page and --find need the run's records whole.
    if (!command.find.empty() || command.format == ReportFormat::Html) {
        SettingsFieldsRecorder recorder(run.dump.image);
        if (dumps.several) recorder.NameDump(header.dump);
        recorder.SetRedaction(command.redact, &secretBytes);
        if (!RunSelectedReports(command, run, recorder, pendingSignal)) return exitstatus::Success;  // the caller ends the run for it
        // The page is of one dump (several are a folder of pages: WriteSitePages).
        if (command.find.empty()) {
            const PageOptions options{command.titles.empty() ? std::string() : command.titles.front(), command.addresses, {}};
            out.write(SettingsPage(header, {run.clock.DateText(), run.clock.TimeText()}, recorder.Records(),
                                   recorder.Reports(), options));
            dumps.written = true;
            return exitstatus::Success;
        }
        const std::string found = FoundSettings(command, recorder, header, dumps);
        if (found.empty()) return exitstatus::Differs;
        out.write(found);
        dumps.written = true;
        return exitstatus::Success;
    }
    // Each setting is written as it comes, and the text goes out in large pieces as it
    // grows (a replaced file is replaced only at its end, so a run a signal ends leaves
    // the old one).
    // Of several dumps, one CSV table: the header row before the first dump's rows only.
    const SeveralDumpsPart part{dumps.several, !dumps.csvHeaderWritten};
    SettingsStreamWriter writer(
        run.dump.image, FormOf(command.format), header, [&out](std::string_view piece) { out.write(piece); },
        command.csvSeparator, part, command.redact, &secretBytes);
    if (!RunSelectedReports(command, run, writer, pendingSignal)) return exitstatus::Success;
    writer.Finish();
    dumps.written = true;
    if (command.format == ReportFormat::Csv) dumps.csvHeaderWritten = true;
    return exitstatus::Success;
}

namespace {

// A page's file name beside the index, from the site's title or its dump's folder and
// name ("north/E2PROM.HEX": north-e2prom.html): lower case, every run of other characters
// one "-"; never the index's, never one taken.
std::string PageFileName(const std::string& named, bool title, const std::vector<std::string>& taken) {
    std::string words = named;
    if (!title) {
        const std::filesystem::path path(named);
        words = (path.parent_path().filename() / path.stem()).string();
    }
    std::string stem;
    for (const char ch : words) {
        if (std::isalnum(static_cast<unsigned char>(ch)) && static_cast<unsigned char>(ch) < 0x80)
            stem += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        else if (!stem.empty() && stem.back() != '-')
            stem += '-';
    }
    while (!stem.empty() && stem.back() == '-') stem.pop_back();
    if (stem.empty() || stem == "index") stem = "site";
    std::string name = stem + ".html";
    for (int number = 2; std::find(taken.begin(), taken.end(), name) != taken.end(); ++number)
        name = stem + "-" + std::to_string(number) + ".html";
    return name;
}

std::string LoadStatusText(int status) {
    switch (status) {
        case exitstatus::Success: return "ok";
        case exitstatus::Checksum: return "checksum error: no page";
        default: return "unreadable: no page";
    }
}

// One file of the folder, replaced whole; false (said on err) when it could not be.
bool WriteFolderFile(const std::string& path, const std::string& text, std::ostream& err, int& status) {
    const std::unique_ptr<Channel> file = OpenReportFile(path);
    if (file->errorCode() == 0) file->write(text);
    if (file->errorCode() == 0) file->close();
    if (file->errorCode() == 0) return true;
    file->abandon();
    status = SayOutputFailure(path, file->systemError(), file->errorCode(), err);
    return false;
}

}  // namespace

int WriteSitePages(const CommandLine& command, const SpeechVocabulary& speech, std::ostream& err,
                   const SignalPoll& pendingSignal) {
    const std::string& folder = command.output;
    std::error_code made;
    std::filesystem::create_directory(folder, made);  // a folder there already is used as it is
    if (made) return SayOutputFailure(folder, made.value(), errorcode::PathNotFound, err);
    const StopFn stop = [&pendingSignal] { return pendingSignal() != 0; };
    std::vector<SiteEntry> sites;
    std::vector<std::string> taken{"index.html"};
    PageDate date;
    int worst = exitstatus::Success;
    for (size_t at = 0; at < command.files.size(); ++at) {
        const std::string& typed = command.files[at];
        HeadlessRun run;
        date = {run.clock.DateText(), run.clock.TimeText()};
        SiteEntry site;
        site.title = at < command.titles.size() ? command.titles[at] : std::string();
        site.dump = typed;
        const int loaded = LoadDump(typed, run.dump, err, stop);
        if (const int signal = pendingSignal(); signal != 0) return 128 + signal;
        site.status = LoadStatusText(loaded);
        if (loaded != exitstatus::Success) {
            worst = std::max(worst, loaded);
            sites.push_back(std::move(site));
            continue;
        }
        run.speech = speech;
        run.questions.answers = {command.macroSet, command.toll, command.remoteBaseType};
        SettingsFieldsRecorder recorder(run.dump.image);
        const SecretBytes secretBytes = SecretBytesOf(command, run);
        recorder.SetRedaction(command.redact, &secretBytes);
        if (!RunSelectedReports(command, run, recorder, pendingSignal)) return 128 + pendingSignal();
        const ExportHeader header = HeaderOf(run.dump);
        site.dump = header.dump;
        site.rows = header.rows;
        site.expanded = header.expanded;
        site.incomplete = header.incomplete;
        site.page = PageFileName(site.title.empty() ? site.dump : site.title, !site.title.empty(), taken);
        taken.push_back(site.page);
        const std::string page =
            SettingsPage(header, date, recorder.Records(), recorder.Reports(), {site.title, command.addresses, "index.html"});
        int status = exitstatus::Success;
        if (!WriteFolderFile(folder + site.page, page, err, status)) return status;
        sites.push_back(std::move(site));
    }
    int status = exitstatus::Success;
    if (!WriteFolderFile(folder + "index.html", SiteIndexPage(sites, date, std::string("telvaran ") + TELVARAN_VERSION),
                         err, status))
        return status;
    return worst;
}

int WriteSettingsSchema(std::ostream& out) {
    out << EmbeddedSettingsSchema;
    return exitstatus::Success;
}

}  // namespace telvaran
