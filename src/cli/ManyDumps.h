#pragma once
// The modes over several dumps in one call: each dump's output headed by its name, a
// dump that cannot be read said and the others still done, the exit status the worst
// of the dumps'.
#include <iosfwd>
#include <string>

namespace telvaran {

struct CommandLine;

// The heading of one dump's output among several, as "==> north/E2PROM.HEX <==".
std::string DumpHeading(const std::string& shownName);
// The heading as a line of text, after a blank line when another dump's output stands
// above; the name is shown without its control characters.
std::string DumpHeadingLines(const std::string& name, bool afterAnother);

// --check of every dump of the command line: each dump's faults and verdict, then its
// summary line ("north/E2PROM.HEX: ok", "east/E2PROM.HEX: 2 faults"). With standard
// error on a terminal (command.errorOnTerminal) a count of the dumps done stands on its
// last line while the check runs.
int CheckDumps(const CommandLine& command, std::ostream& out, std::ostream& err);

}  // namespace telvaran
