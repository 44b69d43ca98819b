#include "cli/SettingsRun.h"

#include <ostream>
#include <string>
#include <utility>

#include "SettingsSchema.h"
#include "cli/CommandLine.h"
#include "cli/HeadlessRun.h"
#include "cli/ManyDumps.h"
#include "output/SettingsExport.h"
#include "output/SettingsPage.h"
#include "platform/Channel.h"
#include "reports/Reports.h"

namespace telvaran {

namespace {

// The records --find found, each with the report it belongs to.
std::string FoundSettings(const CommandLine& command, const SettingsRecorder& recorder, const ExportHeader& header,
                          SeveralDumps& dumps) {
    const std::vector<SettingRecord>& records = recorder.Records();
    std::string text;
    for (const ExportedReport& report : recorder.Reports()) {
        for (size_t index = report.firstRecord; index < report.firstRecord + report.recordCount; ++index) {
            const SettingRecord& record = records[index];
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
           command.format == ReportFormat::Csv || command.format == ReportFormat::Html;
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

}  // namespace

int WriteSettings(const CommandLine& command, HeadlessRun& run, Channel& out,
                  const SignalPoll& pendingSignal) {
    SeveralDumps one;
    return WriteSettings(command, run, out, pendingSignal, one);
}

int WriteSettings(const CommandLine& command, HeadlessRun& run, Channel& out,
                  const SignalPoll& pendingSignal, SeveralDumps& dumps) {
    const ExportHeader header{std::string("telvaran ") + TELVARAN_VERSION, run.dump.name, run.dump.image.RowCount(),
                              run.dump.image.Expanded(), run.dump.found.Incomplete()};
    // The page and --find need the run's records whole.
    if (!command.find.empty() || command.format == ReportFormat::Html) {
        SettingsRecorder recorder(run.dump.image);
        if (dumps.several) recorder.NameDump(header.dump);
        recorder.SetRedaction(command.redact);
        if (!RunSelectedReports(command, run, recorder, pendingSignal)) return exitstatus::Success;  // the caller ends the run for it
        // The page is of one dump (the command line takes no other for it).
        if (command.find.empty()) {
            out.write(SettingsPage(header, {run.clock.DateText(), run.clock.TimeText()}, recorder.Records(),
                                   recorder.Reports()));
            dumps.written = true;
            return exitstatus::Success;
        }
        const std::string found = FoundSettings(command, recorder, header, dumps);
        if (found.empty()) return exitstatus::Differs;
        out.write(found);
        dumps.written = true;
        return exitstatus::Success;
    }
    // Each setting is written as it comes; the text is held to the end, so that a run a
    // signal ends has written nothing.
    // Of several dumps, one CSV table: the header row before the first dump's rows only.
    const SeveralDumpsPart part{dumps.several, !dumps.csvHeaderWritten};
    SettingsStreamWriter writer(run.dump.image, FormOf(command.format), header, command.csvSeparator, part, command.redact);
    if (!RunSelectedReports(command, run, writer, pendingSignal)) return exitstatus::Success;
    writer.Finish();
    out.write(writer.Text());
    dumps.written = true;
    if (command.format == ReportFormat::Csv) dumps.csvHeaderWritten = true;
    return exitstatus::Success;
}

int WriteSettingsSchema(std::ostream& out) {
    out << EmbeddedSettingsSchema;
    return exitstatus::Success;
}

}  // namespace telvaran
