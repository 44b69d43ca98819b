#pragma once
// Telvaran as git's diff driver for dumps: the text git compares (--textconv) and the
// lines that set the driver up (--git-setup).
#include <iosfwd>
#include <string>

#include "cli/Modes.h"

namespace telvaran {

struct CommandLine;

// The dump command.files[0] as text for git: every report's plain lines, after the
// faults --check finds when it finds any (under "=== Faults"). The text depends on the
// file's content alone, never on its name: git keeps it by the content. A dump that a
// checksum error keeps from loading shows the reports of its records as they stand, so
// that a change to any of its bytes still shows. Any file gives exit status 0, since git
// gives up the whole diff on any other: one that cannot be loaded otherwise shows its
// faults or its error alone. Only an output that cannot be written, a vocabulary that
// cannot be opened (said on err) and a termination signal (128 + its number) end it
// otherwise.
int TextConversion(const CommandLine& command, std::ostream& out, std::ostream& err);
// The same conversion asking pendingSignal instead of catching the signals itself.
int TextConversion(const CommandLine& command, std::ostream& out, std::ostream& err, const SignalPoll& pendingSignal);

// The .gitattributes lines and the git config commands that make git compare dumps
// through this program, naming it by the path it was started from; with command.redact
// the driver withholds the secrets, for a repository that is shared or mailed.
int GitSetup(const CommandLine& command, std::ostream& out);

// A word as a POSIX shell reads it back unchanged: as it is when it holds only
// characters the shell leaves alone, else in single quotes.
std::string ShellQuoted(const std::string& word);

}  // namespace telvaran
