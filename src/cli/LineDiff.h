#pragma once
// Line differences in unified style, for comparing the reports of two dumps.
#include <string>
#include <vector>

namespace telvaran {

struct DiffCount {
    int removed = 0;
    int added = 0;
};

// Hunks of "-" old, "+" new and " " context lines (context lines around each change),
// each hunk headed "@@ -a,b +c,d @@"; empty when the two lists are equal.
std::vector<std::string> UnifiedDiff(const std::vector<std::string>& oldLines,
                                     const std::vector<std::string>& newLines, int context, DiffCount& count);

}  // namespace telvaran
