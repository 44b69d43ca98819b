#pragma once
// The non-interactive modes: each returns its exit status and says its errors on err,
// one line each naming the file and the reason. A failure of out is the exception: the
// mode returns exitstatus::OutputFailed and leaves the words to the owner of the stream,
// who alone can know the system's reason (RunCommandLine).
#include <functional>
#include <iosfwd>
#include <string>

namespace telvaran {

struct CommandLine;
struct HeadlessRun;

// The termination signal that arrived, or 0.
using SignalPoll = std::function<int()>;

// SIGINT, SIGTERM, SIGHUP and SIGQUIT end the reports at the next write or between two
// reports with 128 + the signal number; an old --output file stays as it was and no
// temporary file is left.
int RunReports(const CommandLine& command, std::ostream& out, std::ostream& err);
// The same reports asking pendingSignal instead of catching the signals themselves.
int RunReports(const CommandLine& command, std::ostream& out, std::ostream& err, const SignalPoll& pendingSignal);
// The selected reports of a dump already loaded into run, as RunReports writes them to
// standard output (pages, or plain lines with command.plain); ends as RunReports does.
int WriteLoadedReports(const CommandLine& command, HeadlessRun& run, std::ostream& out, const SignalPoll& pendingSignal);
// SIGINT, SIGTERM, SIGHUP and SIGQUIT end a conversion at once with 128 + the signal
// number; the old cache stays as it was and no temporary file is left. A cache of
// another image is kept first as its previous generation (ReplaceCache), and err
// then says how many settings changed, the vocabulary found from executablePath.
int ConvertDump(const std::string& name, std::ostream& err, const std::string& executablePath = {});
// The same conversion asking pendingSignal instead of catching the signals itself.
int ConvertDump(const std::string& name, std::ostream& err, const SignalPoll& pendingSignal,
                const std::string& executablePath = {});
// What one dump's check found, for the summary of a check of several.
struct CheckTally {
    bool read = false;  // the dump could be had and read
    long faults = 0;    // the fault lines written
};
// Every fault of a HEX dump, or the verdict on a cache; "-" is standard input.
// withholdChecksums: a record's checksum and the one expected are not said (--redact).
int CheckDump(const std::string& name, std::ostream& out, std::ostream& err, CheckTally* tally = nullptr,
              bool withholdChecksums = false);
// A dump's name as the modes say it: found by the name rules, control characters as
// "?", and "standard input" for "-".
std::string ShownDumpName(const std::string& typed);
// The report lines of command.files[0] and [1] that differ, the reports' questions
// answered by the options as under --report.
int DiffDumps(const CommandLine& command, std::ostream& out, std::ostream& err);

}  // namespace telvaran
