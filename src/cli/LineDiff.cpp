#include "cli/LineDiff.h"

#include <algorithm>

namespace telvaran {

namespace {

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
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    std::vector<Edit> edits;
    size_t i = 0, j = 0;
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

std::vector<std::string> UnifiedDiff(const std::vector<std::string>& oldLines,
                                     const std::vector<std::string>& newLines, int context, DiffCount& count) {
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
        for (size_t probe = k; probe < edits.size(); ++probe) {
            if (edits[probe].op != Op::Same) last = probe;
            else if (probe - last > size_t(2 * context)) break;
        }
        const size_t end = std::min(edits.size(), last + 1 + context);
        int oldStart = -1, newStart = -1, oldCount = 0, newCount = 0;
        std::vector<std::string> body;
        for (size_t e = first; e < end; ++e) {
            const Edit& edit = edits[e];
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
        auto range = [](int start, int lines) {
            return std::to_string(lines == 0 ? start : start + 1) + "," + std::to_string(lines);
        };
        out.push_back("@@ -" + range(oldStart, oldCount) + " +" + range(newStart, newCount) + " @@");
        out.insert(out.end(), body.begin(), body.end());
        k = end;
    }
    return out;
}

}  // namespace telvaran
