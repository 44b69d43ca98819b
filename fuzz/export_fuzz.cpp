// One report's settings over an arbitrary image, exported: every JSON line parses back
// with the fields of the schema in their order and form, keys unique within their place,
// the stored bytes as long as the setting says; every CSV row has its twelve fields.
// An input is the report targets' flags byte, a byte that chooses the report, then the
// image's bytes: one report an input keeps the run short, and the fifteen together make
// every kind of record.
#include <cstdint>

#include "ExportChecks.h"
#include "ReportInput.h"
#include "cli/HeadlessRun.h"
#include "output/ReportWriter.h"
#include "output/SettingsExport.h"
#include "platform/Channel.h"
#include "reports/Reports.h"

using namespace telvaran;

namespace {

// The report's settings, exported, are valid records.
void CheckSettings(HeadlessRun& run, const ReportEntry& entry) {
    SettingsRecorder recorder(run.dump.image);
    ReportContext context = run.Context();
    DiscardingChannel pages;
    run.writer.SetSettingsSink(&recorder);
    run.writer.StartOutput(pages, run.dump.name, PageForm::Plain);
    recorder.BeginReport(entry.slug, entry.letter, entry.TitleFor(run.dump.image.Expanded()));
    entry.run(context);
    run.writer.EndOutput();
    run.writer.SetSettingsSink(nullptr);
    fuzz::CheckExportedRecords(recorder.Records());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    HeadlessRun run;
    fuzz::Prepare(run, run.questions, fuzz::SetupFrom(data[0]), data + 2, size - 2);
    CheckSettings(run, ReportCatalog[data[1] % ReportCatalog.size()]);
    return 0;
}
