#include "cli/ManyDumps.h"

#include <algorithm>
#include <ostream>

#include "cli/Modes.h"
#include "cli/Options.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

// "checked 412 of 1000" on a terminal's last line, rewritten in place and wiped before
// anything else is said, so that it never stands between two lines of output.
class ProgressCount {
public:
    ProgressCount(std::ostream& err, bool shown, size_t total) : err_(err), shown_(shown), total_(total) {}
    ~ProgressCount() { Wipe(); }
    ProgressCount(const ProgressCount&) = delete;
    ProgressCount& operator=(const ProgressCount&) = delete;

    void Done(size_t count) {
        if (!shown_) return;
        text_ = "checked " + std::to_string(count) + " of " + std::to_string(total_);
        err_ << '\r' << text_ << std::flush;
    }
    void Wipe() {
        if (!shown_ || text_.empty()) return;
        err_ << '\r' << std::string(text_.size(), ' ') << '\r' << std::flush;
        text_.clear();
    }

private:
    std::ostream& err_;
    bool shown_;
    size_t total_;
    std::string text_;  // what stands on the line now
};

std::string SummaryLine(const std::string& shown, int status, const CheckTally& tally) {
    if (!tally.read) return shown + ": cannot be read";
    if (status == 0) return shown + ": ok";
    // A verdict without fault lines of its own (a cache, a dump of no records) is one fault.
    const long faults = std::max(tally.faults, 1L);
    return shown + ": " + std::to_string(faults) + (faults == 1 ? " fault" : " faults");
}

}  // namespace

std::string DumpHeading(const std::string& shownName) { return "==> " + shownName + " <=="; }

std::string DumpHeadingLines(const std::string& name, bool afterAnother) {
    return (afterAnother ? "\n" : "") + DumpHeading(WithoutControlCharacters(name)) + "\n";
}

int CheckDumps(const CommandLine& command, std::ostream& out, std::ostream& err) {
    if (command.files.size() == 1) return CheckDump(command.files[0], out, err);
    ProgressCount progress(err, command.errorOnTerminal, command.files.size());
    int worst = exitstatus::Success;
    for (size_t index = 0; index < command.files.size(); ++index) {
        const std::string& typed = command.files[index];
        const std::string shown = ShownDumpName(typed);
        progress.Wipe();
        out << DumpHeadingLines(shown, index > 0);
        CheckTally tally;
        const int status = CheckDump(typed, out, err, &tally);
        if (status == exitstatus::OutputFailed || !out) return exitstatus::OutputFailed;  // the stream's owner says why
        out << SummaryLine(shown, status, tally) << '\n';
        worst = std::max(worst, status);
        progress.Done(index + 1);
    }
    return worst;
}

}  // namespace telvaran
