/*
 * Compares two lists of lines and writes the differences as unified hunks. UnifiedDiff trims both
 * lists, has Edits turn them into one ordered script of kept, removed and added lines, and then
 * walks that script, gathering changes that lie close together into hunks with context, line
 * ranges and an optional heading. HeadingAbove works apart from that: it climbs a list of lines
 * from a given place, using the indent and frame helpers to find the line that names the section.
 */
#include "cli/LineDiff.h"

#include <algorithm>

namespace telvaran {

namespace {

std::string_view WithoutTrailingBlanks(std::string_view line) {
    const size_t last = line.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : line.substr(0, last + 1);
}

std::vector<std::string> WithoutTrailingBlanks(const std::vector<std::string>& lines) {
    std::vector<std::string> trimmed;
    trimmed.reserve(lines.size());
    for (const std::string& line : lines) trimmed.emplace_back(WithoutTrailingBlanks(line));
    return trimmed;
}

size_t IndentOf(std::string_view line) {
    const size_t first = line.find_first_not_of(' ');
    return first == std::string_view::npos ? line.size() : first;
}

bool IsFrameCharacter(char ch) { return ch == '-' || ch == '='; }

// The line without its blanks and the runs of '-' and '=' at either end.
std::string_view HeadingText(std::string_view line) {
    const auto framing = [](char ch) { return ch == ' ' || IsFrameCharacter(ch); };
    size_t first = 0, end = line.size();
    while (first < end && framing(line[first])) ++first;
    while (end > first && framing(line[end - 1])) --end;
    return line.substr(first, end - first);
}

// Each end needs its own run of one repeated character: "--=" is a run of 2 and fails. The
// HeadingText test turns away bare rules such as "---- ----", which hold no text.
bool IsFramed(std::string_view line) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    const std::string_view text = line.substr(first, line.find_last_not_of(' ') - first + 1);
    auto runOf = [](auto begin, auto end) {
        size_t run = 0;
        for (auto at = begin; at != end && *at == *begin && IsFrameCharacter(*at); ++at) ++run;
        return run;
    };
    return runOf(text.begin(), text.end()) >= 3 && runOf(text.rbegin(), text.rend()) >= 3 &&
           !HeadingText(text).empty();
}

enum class Op { Same, Remove, Add };
struct Edit {
    Op op;
    int oldIndex;  // index into the old lines (Same, Remove)
    int newIndex;  // index into the new lines (Same, Add)
};

// Longest common subsequence by dynamic programming: reports are at most a few
// thousand lines, so the table stays small.
std::vector<Edit> Edits(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const size_t n = a.size(), m = b.size();
    // common[i][j] is the length of the longest common subsequence of a from i on and b from j on.
    // It is filled from the back so that the walk below can go forward; the extra row and column
    // of zeros stand for a used-up list.
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    std::vector<Edit> edits;
    size_t i = 0, j = 0;
    // For a = {A, B} and b = {B, C}, common[1][0] is 1 and common[0][1] is 0, so A is removed, B
    // kept and C added. The j == m test must precede the table reads, as j + 1 would then lie past
    // the row.
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            edits.push_back({Op::Same, int(i++), int(j++)});
        } else if (i < n && (j == m || common[i + 1][j] >= common[i][j + 1])) {
            // Removal first on a tie, so each change shows its old lines before its new ones.
            edits.push_back({Op::Remove, int(i++), int(j)});
        } else {
            edits.push_back({Op::Add, int(i), int(j++)});
        }
    }
    return edits;
}

}  // namespace

std::string HeadingAbove(const std::vector<std::string>& lines, size_t first, size_t index, std::string_view changed) {
    // A line without indent has depth 0, and no indent is less than that, so only a framed line
    // can head it.
    const size_t depth = IndentOf(changed);
    for (size_t at = std::min(index, lines.size()); at-- > first;) {
        const std::string_view line = lines[at];
        if (line.find_first_not_of(' ') == std::string_view::npos) continue;
        if (IsFramed(line) || IndentOf(line) < depth) return std::string(HeadingText(line));
    }
    return "";
}

// The totals are added to whatever count already holds; nothing here resets it.
std::vector<std::string> UnifiedDiff(const std::vector<std::string>& rawOldLines,
                                     const std::vector<std::string>& rawNewLines, int context, DiffCount& count,
                                     const HunkHeading& heading) {
    // Trimming keeps one entry per line, so the indices handed to heading fit the caller's own
    // lists too.
    const std::vector<std::string> oldLines = WithoutTrailingBlanks(rawOldLines);
    const std::vector<std::string> newLines = WithoutTrailingBlanks(rawNewLines);
    const std::vector<Edit> edits = Edits(oldLines, newLines);
    std::vector<std::string> out;
    size_t k = 0;
    while (k < edits.size()) {
        if (edits[k].op == Op::Same) {
            ++k;
            continue;
        }
        // A hunk: from context lines before this change to context lines after the last
        // change that lies within 2 * context of the one before it.
        size_t first = k >= size_t(context) ? k - context : 0;
        while (first < k && edits[first].op != Op::Same) ++first;
        size_t last = k;
        // With context 3, a change at edit 10 takes in one at 17 (six kept lines between), but not
        // one at 18: the probe stops at 17, since 17 - 10 > 6.
        for (size_t probe = k; probe < edits.size(); ++probe) {
            if (edits[probe].op != Op::Same) last = probe;
            else if (probe - last > size_t(2 * context)) break;
        }
        const size_t end = std::min(edits.size(), last + 1 + context);
        int oldStart = -1, newStart = -1, oldCount = 0, newCount = 0;
        std::vector<std::string> body;
        for (size_t e = first; e < end; ++e) {
            const Edit& edit = edits[e];
            // The first edit supplies both starts even when it is a Remove or an Add, because
            // Edits also records the position reached in the other list.
            if (oldStart < 0) {
                oldStart = edit.oldIndex;
                newStart = edit.newIndex;
            }
            switch (edit.op) {
                case Op::Same:
                    body.push_back(" " + oldLines[edit.oldIndex]);
                    ++oldCount;
                    ++newCount;
                    break;
                case Op::Remove:
                    body.push_back("-" + oldLines[edit.oldIndex]);
                    ++oldCount;
                    ++count.removed;
                    break;
                case Op::Add:
                    body.push_back("+" + newLines[edit.newIndex]);
                    ++newCount;
                    ++count.added;
                    break;
            }
        }
        // Indices count from 0, header lines from 1. A side without lines names the line before it
        // instead: adding to an empty list gives "-0,0".
        auto range = [](int start, int lines) {
            return std::to_string(lines == 0 ? start : start + 1) + "," + std::to_string(lines);
        };
        std::string header = "@@ -" + range(oldStart, oldCount) + " +" + range(newStart, newCount) + " @@";
        if (heading) {
            const Edit& change = edits[k];
            const std::string text = change.op == Op::Remove ? heading({true, size_t(change.oldIndex)})
                                                             : heading({false, size_t(change.newIndex)});
            if (!text.empty()) header += " " + text;
        }
        out.push_back(header);
        out.insert(out.end(), body.begin(), body.end());
        k = end;
    }
    return out;
}

}  // namespace telvaran
