#pragma once
// A program state without a terminal: the reports run on an in-memory console that
// nobody sees, with their questions answered in advance.
#include <iosfwd>
#include <string>
#include <vector>

#include "image/HexDump.h"
#include "platform/MemoryConsole.h"
#include "shell/App.h"

namespace telvaran {

struct HeadlessRun {
    HeadlessRun();
    MemoryConsole console;
    App app{console};
};

// Loads a dump by the dialogue's name rules (ResolveFileName, then LoadDumpFile)
// without writing a cache. Returns an exit status; errors are written to err. A HEX dump's
// reading ends at once when stopRequested says so (nothing is written to err then).
int LoadDump(const std::string& name, ConfigImage& image, std::ostream& err, const StopFn& stopRequested = {});
// Opens speech.dat as the dialogue would find it; errors are written to err.
int OpenVocabulary(App& app, const std::string& executablePath, std::ostream& err);

// The print-all answers for every question, unless an option names another.
void PresetAnswers(App& app, int macroSet, char toll, int remoteBaseType);

// Runs one report in plain form and returns its lines.
std::vector<std::string> PlainReportLines(App& app, void (*report)(App&));

}  // namespace telvaran
