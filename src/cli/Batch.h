#pragma once
// The non-interactive modes: each returns its exit status and reports errors on err.
#include <functional>
#include <iosfwd>
#include <string>

namespace telvaran {

struct CommandLine;

// The termination signal that arrived, or 0.
using SignalPoll = std::function<int()>;

// SIGINT, SIGTERM, SIGHUP and SIGQUIT end the reports at the next write or between two
// reports with 128 + the signal number; an old --output file stays as it was and no
// temporary file is left.
int RunReports(const CommandLine& command, std::ostream& out, std::ostream& err);
// The same reports asking pendingSignal instead of catching the signals themselves.
int RunReports(const CommandLine& command, std::ostream& out, std::ostream& err, const SignalPoll& pendingSignal);
// SIGINT, SIGTERM, SIGHUP and SIGQUIT end a conversion at once with 128 + the signal
// number; the old cache stays as it was and no temporary file is left.
int ConvertDump(const std::string& name, std::ostream& err);
// The same conversion asking pendingSignal instead of catching the signals itself.
int ConvertDump(const std::string& name, std::ostream& err, const SignalPoll& pendingSignal);
int CheckDump(const std::string& name, std::ostream& out, std::ostream& err);
// The report lines of command.files[0] and [1] that differ, the reports' questions
// answered by the options as under --report.
int DiffDumps(const CommandLine& command, std::ostream& out, std::ostream& err);

}  // namespace telvaran
