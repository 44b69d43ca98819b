#pragma once
// --compare A B C ...: the settings that differ among several dumps, a row per setting
// and a column per dump, as a text table, CSV or JSON Lines (each dump's text and typed
// value), or a workbook's sheet of the typed values.
#include <iosfwd>
#include <string>
#include <vector>

namespace telvaran {

struct CommandLine;

// exitstatus::Success when every dump holds the same settings, exitstatus::Differs when
// one differs; --all lists every setting, not only those. exitstatus::OutputFailed, said
// on err, when the workbook could not be made (nothing is written).
int CompareDumps(const CommandLine& command, std::ostream& out, std::ostream& err);

// The columns' names: the dumps' paths, or, where every file name is the same
// (north/E2PROM.HEX, east/E2PROM.HEX), their folders less the folders they all begin
// with (north, east). Names that would still be the same for two paths stay the paths.
std::vector<std::string> DumpColumnNames(const std::vector<std::string>& paths);
// The same names, a repeated one numbered where it repeats ("north (2)"): the columns
// of one dump named twice, which JSON keys cannot share.
std::vector<std::string> UniqueColumnNames(const std::vector<std::string>& paths);

}  // namespace telvaran
