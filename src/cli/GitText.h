#pragma once
// Telvaran as git's diff driver for dumps: the text git compares (--textconv) and the
// lines that set the driver up (--git-setup).
#include <iosfwd>
#include <string>

namespace telvaran {

struct CommandLine;

// The dump command.files[0] as text for git: every report's plain lines, after the
// faults --check finds when it finds any. Any file gives exit status 0, since git gives
// up the whole diff on any other: one that cannot be loaded shows its faults or its
// error alone, one that cannot be had at all its error line. Only an output that cannot
// be written fails.
int TextConversion(const CommandLine& command, std::ostream& out);

// The .gitattributes lines and the git config commands that make git compare dumps
// through this program, naming it by the path it was started from.
int GitSetup(const CommandLine& command, std::ostream& out);

// A word as a POSIX shell reads it back unchanged: as it is when it holds only
// characters the shell leaves alone, else in single quotes.
std::string ShellQuoted(const std::string& word);

}  // namespace telvaran
