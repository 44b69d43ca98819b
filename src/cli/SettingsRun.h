#pragma once
// --report's settings as data (--format=jsonl, json, csv), --find, and --schema.
#include <iosfwd>

#include "cli/Batch.h"

namespace telvaran {

struct CommandLine;
struct HeadlessRun;
class Channel;

// The run writes settings rather than pages or lines.
bool WritesSettings(const CommandLine& command);
// The selected reports of the loaded dump, their questions answered by the options, as
// records in the asked form to out; a pending signal ends the run between two reports
// with nothing written. Returns exitstatus::Success, or exitstatus::Differs when --find
// found nothing (and nothing is written).
int WriteSettings(const CommandLine& command, HeadlessRun& run, bool incomplete, Channel& out,
                  const SignalPoll& pendingSignal);
// The JSON Schema of the records and the document, as the build took it in.
int WriteSettingsSchema(std::ostream& out);

}  // namespace telvaran
