#pragma once
// The non-interactive modes: each returns its exit status and reports errors on err.
#include <iosfwd>
#include <string>

namespace telvaran {

struct CommandLine;

int RunReports(const CommandLine& command, std::ostream& out, std::ostream& err);
int ConvertDump(const std::string& name, std::ostream& err);
int CheckDump(const std::string& name, std::ostream& out, std::ostream& err);
int DiffDumps(const std::string& oldName, const std::string& newName, const std::string& executablePath,
              std::ostream& out, std::ostream& err);

}  // namespace telvaran
