// --diff in its line form: the report lines of two dumps that differ, as hunks under
// their report's heading.
#include "cli/Modes.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/Options.h"
#include "cli/DumpLoading.h"
#include "cli/HeadlessRun.h"
#include "cli/LineDiff.h"
#include "cli/ManyDumps.h"
#include "cli/PlainListing.h"
#include "cli/SettingsRun.h"
#include "image/ConfigImage.h"
#include "output/ReportWriter.h"
#include "platform/Channel.h"
#include "reports/ReportContext.h"
#include "reports/Reports.h"
#include "tables/SpeechVocabulary.h"

namespace telvaran {

namespace {

struct Listing {
    std::string title;
    ReadableListing readable;  // as --report LETTER --plain writes it
};

// Every report of the dump in plain form, its questions answered by the options; on
// expanded images the remote base report appears once per remote base type, or once
// for the type asked for.
std::vector<Listing> Listings(HeadlessRun& run, bool redact, std::string_view letters) {
    run.writer.SetRedaction(redact);
    std::vector<Listing> listings;
    ReportContext report = run.Context();
    const int askedType = run.questions.answers.remoteBaseType;
    std::vector<const ReportEntry*> reports = SelectedReports(letters.empty() ? std::string_view(&PrintAllLetter, 1) : letters);
    // In catalogue order, each once, whatever order the letters came in.
    std::sort(reports.begin(), reports.end());
    reports.erase(std::unique(reports.begin(), reports.end()), reports.end());
    for (const ReportEntry* selected : reports) {
        const ReportEntry& entry = *selected;
        if (entry.run == RemoteBaseReport && run.dump.image.Expanded()) {
            for (int type : {1, 2}) {
                if (askedType != 0 && type != askedType) continue;
                run.questions.answers.remoteBaseType = type;
                listings.push_back({std::string(entry.name) + " (type " + std::to_string(type) + ")",
                                    Readable(PlainReportSections(report, entry.run))});
            }
            run.questions.answers.remoteBaseType = askedType;
            continue;
        }
        listings.push_back({entry.name, Readable(PlainReportSections(report, entry.run))});
    }
    run.writer.SetRedaction(false);
    return listings;
}

// A hunk's heading: the title its first change stands under, and the heading line above
// the change within that title's lines when there is one that says more.
std::string HeadingOf(const ReadableListing& listing, size_t index) {
    if (listing.titles.empty()) return "";
    const ReadableListing::Span* span = &listing.titles.front();
    for (const ReadableListing::Span& candidate : listing.titles)
        if (candidate.first <= index) span = &candidate;
    std::string text = span->title;
    if (index < listing.lines.size() && index >= span->first) {
        const std::string heading = HeadingAbove(listing.lines, span->first, index, listing.lines[index]);
        if (!heading.empty() && heading != text) text += ": " + heading;
    }
    return text;
}

}  // namespace

int DiffDumps(const CommandLine& command, std::ostream& out, std::ostream& err) {
    HeadlessRun oldRun, newRun;
    for (auto [run, name] : {std::pair{&oldRun, &command.files[0]}, std::pair{&newRun, &command.files[1]}}) {
        if (int status = LoadDump(*name, run->dump, err); status != exitstatus::Success) return status;
        if (int status = OpenVocabulary(run->speech, command.executablePath, err); status != exitstatus::Success)
            return status;
        run->questions.answers = {command.macroSet, command.toll, command.remoteBaseType};
    }
    // Redacted, the lines are compared as they are shown, and nothing else: what they
    // withhold cannot make a change, so the diff of a dump and of its twin that differs
    // only in its secrets is the same.
    const std::vector<Listing> oldListings = Listings(oldRun, command.redact, command.letters),
                              newListings = Listings(newRun, command.redact, command.letters);
    // Pair the listings by title: an expanded and a standard dump list the remote base
    // differently, and a listing only one side has is compared with nothing.
    static const ReadableListing none;
    auto listingTitled = [](const std::vector<Listing>& listings, const std::string& title) -> const ReadableListing& {
        for (const Listing& listing : listings)
            if (listing.title == title) return listing.readable;
        return none;
    };
    std::vector<std::string> titles;
    for (const auto* listings : {&oldListings, &newListings})
        for (const Listing& listing : *listings)
            if (std::find(titles.begin(), titles.end(), listing.title) == titles.end()) titles.push_back(listing.title);
    DiffCount count;
    int reportsDiffering = 0;
    for (const std::string& title : titles) {
        const ReadableListing& oldListing = listingTitled(oldListings, title);
        const ReadableListing& newListing = listingTitled(newListings, title);
        const std::vector<std::string> hunks =
            UnifiedDiff(oldListing.lines, newListing.lines, 1, count, [&](const HunkStart& change) {
                return HeadingOf(change.inOld ? oldListing : newListing, change.index);
            });
        if (hunks.empty()) continue;
        ++reportsDiffering;
        out << "=== " << title << "\n";
        for (const std::string& line : hunks) out << line << "\n";
    }
    if (reportsDiffering == 0) return exitstatus::Success;
    out << count.removed + count.added << " changed lines (" << count.removed << " removed, " << count.added
        << " added) in " << reportsDiffering << (reportsDiffering == 1 ? " report" : " reports") << "\n";
    return exitstatus::Differs;
}

}  // namespace telvaran
