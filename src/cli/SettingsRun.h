#pragma once
// --report's settings as data (--format=jsonl, json, csv, html, xlsx), --find, and --schema.
#include <iosfwd>
#include <vector>

#include "cli/Modes.h"
#include "image/HexDump.h"

namespace telvaran {

struct CommandLine;
struct HeadlessRun;
class Channel;
class SpeechVocabulary;
struct ReportEntry;

// The run writes settings rather than pages or lines.
bool WritesSettings(const CommandLine& command);
// A run over several dumps, as it goes: each dump's settings name it (a heading above
// the found lines, a dump field, a first CSV column), and the CSV header row comes once.
struct SeveralDumps {
    bool several = false;
    bool written = false;           // a dump's settings or lines were written already
    bool csvHeaderWritten = false;
};
// The selected reports of the loaded dump, their questions answered by the options, as
// records in the asked form to out; a pending signal ends the run between two reports
// (JSON Lines, JSON and CSV go to out in large pieces as they are made, so what went
// before stays there; the other forms write nothing then). Returns exitstatus::Success, exitstatus::Differs when --find
// found nothing (and nothing is written), or exitstatus::OutputFailed, said on err, when
// the workbook could not be made (nothing is written either).
int WriteSettings(const CommandLine& command, HeadlessRun& run, Channel& out, std::ostream& err,
                  const SignalPoll& pendingSignal);
// The same for one dump of several.
int WriteSettings(const CommandLine& command, HeadlessRun& run, Channel& out, std::ostream& err,
                  const SignalPoll& pendingSignal, SeveralDumps& dumps);
// --format=html --output=FOLDER/: a page per dump that loads, named by its title or its
// name, and FOLDER/index.html, a table of them all (a dump that did not load said there
// and on err). Returns the worst load status, or the output's failure.
int WriteSitePages(const CommandLine& command, const SpeechVocabulary& speech, std::ostream& err,
                   const SignalPoll& pendingSignal);
// The JSON Schema of the records and the document, as the build took it in.
int WriteSettingsSchema(std::ostream& out);

}  // namespace telvaran
