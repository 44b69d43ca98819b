#pragma once
// How the command line's modes load a dump and open the vocabulary, and how they say what
// failed: one line "telvaran: NAME: REASON" on err, the same words whatever the mode.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "image/HexDump.h"
#include "image/LoadedDump.h"
#include "tables/SpeechVocabulary.h"

namespace telvaran {

struct DumpFault;
struct LoadResult;

// Says on err that the named output could not be written, in the system's words, and
// returns exitstatus::OutputFailed. A failure without an errno is told by its code's.
int SayOutputFailure(const std::string& name, int systemError, int errorCode, std::ostream& err);
// Loads a dump by the dialogue's name rules (ResolveFileName, then LoadDumpFile)
// without writing a cache. Returns an exit status; errors are written to err, and so is a
// warning of a download that looks cut off or out of order (dump.found keeps what the load
// found). A HEX dump's reading ends at once when stopRequested says so (nothing is written
// to err then).
int LoadDump(const std::string& name, LoadedDump& dump, std::ostream& err, const StopFn& stopRequested = {});
// Says on err why the named file did not load or could not be checked, in one line
// "telvaran: NAME: REASON", the system's own reason when the file could not be had at
// all, and returns the exit status that goes with it. Every mode says a file's failure
// through it, so one file gets the same words whatever the mode.
int SayLoadFailure(const std::string& name, const LoadResult& result, std::ostream& err);
// A fault found in a file as --check writes it: "NAME, line N, column C: TEXT", the line
// and column when the fault has them (the name already shown without control characters).
void WriteFaultPlace(const std::string& shownName, const DumpFault& fault, std::ostream& out, bool withholdChecksums = false);
// Opens speech.dat as the dialogue would find it; errors are written to err, a file
// that is no vocabulary named with what is wrong with it.
int OpenVocabulary(SpeechVocabulary& speech, const std::string& executablePath, std::ostream& err);

// What an output must not land on: the dumps, their caches, the HEX dump a cache is made
// from, and the vocabulary and every place it is looked for. lands(file) says whether the
// output would land on file. Returns the refusal's words ("is the dump's cache"), or
// nothing.
std::string OutputRefusal(const std::function<bool(const std::string&)>& lands, const std::vector<std::string>& dumps,
                          const std::string& executablePath);
// The same for standard output, by the file behind descriptor 1 (the shell's "> E2PROM.DAT"
// or ">> speech.dat").
std::string StandardOutputRefusal(const std::vector<std::string>& dumps, const std::string& executablePath);

}  // namespace telvaran
