#pragma once
// Line differences in unified style, for comparing the reports of two dumps.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace telvaran {

struct DiffCount {
    int removed = 0;
    int added = 0;
};

// A hunk's first changed line: the old line it removes, or else the new line it adds.
struct HunkStart {
    bool inOld = true;
    size_t index = 0;  // into the old lines when inOld, else into the new ones
};
// What follows a hunk's "@@ ... @@" after a blank; nothing when it gives "".
using HunkHeading = std::function<std::string(const HunkStart&)>;

// Hunks of "-" old, "+" new and " " context lines (context lines around each change),
// each hunk headed "@@ -a,b +c,d @@" and the heading given for its first change; empty
// when the two lists are equal. Lines are compared and shown without their trailing
// blanks, which never make a change on their own.
std::vector<std::string> UnifiedDiff(const std::vector<std::string>& oldLines,
                                     const std::vector<std::string>& newLines, int context, DiffCount& count,
                                     const HunkHeading& heading = {});

// The heading a report gives the line `changed`, which stands below lines[first, index):
// the nearest of those lines, going up, that is
//   - framed, beginning and ending in three or more '-' or '=' around some other text
//     ("----- Courtesy Tone 5 -----", "===== TM-274 Remote Base # 1 Memories ====="), or
//   - indented less than `changed` (what stands deeper belongs to it: "Pager Location  3"
//     above its "   Format: ..." lines, a remote base memory above its "Mode:" line).
// Blank lines are passed over. The heading comes without its blanks and framing
// ("Courtesy Tone 5", "Segment 2"); "" when no line qualifies, as in a flat list.
std::string HeadingAbove(const std::vector<std::string>& lines, size_t first, size_t index, std::string_view changed);

}  // namespace telvaran
