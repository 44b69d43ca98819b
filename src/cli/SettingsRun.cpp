#include "cli/SettingsRun.h"

#include <ostream>
#include <string>
#include <utility>

#include "SettingsSchema.h"
#include "cli/Options.h"
#include "cli/HeadlessRun.h"
#include "cli/ManyDumps.h"
#include "cli/SourceDate.h"
#include "output/SettingsExport.h"
#include "output/SettingsPage.h"
#include "output/SettingsWorkbook.h"
#include "platform/Channel.h"
#include "reports/Reports.h"
#include "reports/SettingsChanges.h"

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
                                 [&pendingSignal] { return pendingSignal() != 0; }, command.redact);
}

SettingsForm FormOf(ReportFormat format) {
    switch (format) {
        case ReportFormat::Json: return SettingsForm::Json;
        case ReportFormat::Csv: return SettingsForm::Csv;
        default: return SettingsForm::JsonLines;
    }
}

}  // namespace

int WriteSettings(const CommandLine& command, HeadlessRun& run, Channel& out, std::ostream& err,
                  const SignalPoll& pendingSignal) {
    SeveralDumps one;
    return WriteSettings(command, run, out, err, pendingSignal, one);
}

int WriteSettings(const CommandLine& command, HeadlessRun& run, Channel& out, std::ostream& err,
                  const SignalPoll& pendingSignal, SeveralDumps& dumps) {
    const LoadFindings& found = run.dump.found;
    const ExportHeader header{std::string("telvaran ") + TELVARAN_VERSION, run.dump.name, run.dump.image.RowCount(),
                              run.dump.image.Expanded(), found.Incomplete(),
                              found.OutOfOrder() ? found.orderBreak : OrderBreak{}};
    // Redacted, the bytes of every secret of the image are masked, whichever reports run.
    SecretBytes secretBytes;
    if (command.redact) secretBytes = ImageSecretBytes(run.dump.image, run.speech);
    // The page, the workbook and --find need the run's records whole.
    if (!command.find.empty() || command.format == ReportFormat::Html || command.format == ReportFormat::Xlsx) {
        SettingsRecorder recorder(run.dump.image);
        if (dumps.several) recorder.NameDump(header.dump);
        recorder.SetRedaction(command.redact, &secretBytes);
        if (!RunSelectedReports(command, run, recorder, pendingSignal)) return exitstatus::Success;  // the caller ends the run for it
        // The page and the workbook are of one dump (the command line takes no other for them).
        if (command.find.empty() && command.format == ReportFormat::Xlsx) {
            const WorkbookFile workbook = SettingsWorkbook(header, recorder.Records(), command.redact, DocumentDate());
            if (!workbook.error.empty()) {
                err << "telvaran: workbook: " << workbook.error << "\n";
                return exitstatus::OutputFailed;
            }
            out.write(workbook.bytes);
            dumps.written = true;
            return exitstatus::Success;
        }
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
    SettingsStreamWriter writer(run.dump.image, FormOf(command.format), header, command.csvSeparator, part,
                                command.redact, &secretBytes);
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
