#pragma once
// --git-diff: git's external diff of a dump, as the per-setting change summary.
#include <iosfwd>

namespace telvaran {

struct CommandLine;

// command.files holds what git passes: path, old file, old hex, old mode, new file, new
// hex, new mode (and for a rename the new path and git's note of it); or the path alone
// for an unmerged one. "/dev/null" as a file is a dump without settings, a dump added
// or deleted. Always exitstatus::Success, changed or not, since git takes any other
// status for a crash; a dump that does not load is shown by its faults in the output.
int GitDiff(const CommandLine& command, std::ostream& out, std::ostream& err);

}  // namespace telvaran
