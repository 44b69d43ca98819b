#include "cli/HeadlessRun.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <ostream>
#include <sstream>

#include "cli/CommandLine.h"
#include "cli/SourceDate.h"
#include "image/HexDump.h"
#include "image/ImageCache.h"
#include "image/Loader.h"
#include "output/ReportWriter.h"
#include "reports/macro/MacroCatalog.h"

namespace telvaran {

namespace {

bool IsMacroSet(int number) { return number >= 0 && number < MacroSetCount; }

std::vector<std::string> SplitPlainText(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string WithoutTrailingBlanks(const std::string& line) { return line.substr(0, line.find_last_not_of(' ') + 1); }

}  // namespace

FixedClock RunClock() {
    std::time_t now = std::time(nullptr);
    bool utc = false;
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
        now = ParseSourceDateEpoch(epoch).value_or(now);
        utc = true;
    }
    std::tm parts{};
    if (utc) gmtime_r(&now, &parts); else localtime_r(&now, &parts);
    char date[16], time[16];
    std::strftime(date, sizeof date, "%m-%d-%Y", &parts);
    std::strftime(time, sizeof time, "%H:%M:%S", &parts);
    return FixedClock(date, time);
}

std::optional<int> PresetQuestions::MacroSet() {
    return IsMacroSet(answers.macroSet) ? answers.macroSet : AllMacroSets;
}

char PresetQuestions::TollList() {
    return answers.tollList == 'L' || answers.tollList == 'D' ? answers.tollList : 'D';
}

RemoteBaseAnswer PresetQuestions::RemoteBaseType() {
    return {answers.remoteBaseType == 1 || answers.remoteBaseType == 2 ? answers.remoteBaseType : 2, false};
}

int LoadDump(const std::string& typed, ConfigImage& image, std::ostream& err, const StopFn& stopRequested) {
    const std::string name = ResolveFileName(typed);
    struct stat info {};
    if (stat(name.c_str(), &info) != 0) {
        err << "telvaran: " << name << ": cannot be read\n";
        return exitstatus::Unreadable;
    }
    if (!S_ISREG(info.st_mode) || info.st_size == 0) {
        err << "telvaran: " << name << ": " << (S_ISDIR(info.st_mode) ? "is a folder" : "is empty") << "\n";
        return exitstatus::Unreadable;
    }
    const FileKind kind = KindOfFile(name);
    if (kind == FileKind::HexDump) {
        const HexResult result = ReadHexDump(name, image, {}, stopRequested);
        switch (result.status) {
            case HexStatus::Loaded: break;
            case HexStatus::ChecksumError:
                err << "telvaran: " << name << ", line " << result.failingLine << ": checksum error\n";
                return exitstatus::Checksum;
            case HexStatus::NoDataRecords:
                err << "telvaran: " << name << ": no data records\n";
                return exitstatus::Unreadable;
            case HexStatus::Interrupted:  // the caller that asked for the stop knows why
                return exitstatus::Unreadable;
            case HexStatus::ReadError:
                err << "telvaran: " << name << ": cannot be read (error " << result.errorCode << ")\n";
                return exitstatus::Unreadable;
        }
    } else if (kind == FileKind::Cache) {
        const CacheResult result = ReadImageCache(name, image);
        if (result.damage) {
            err << "telvaran: " << name << " is damaged: " << CacheDamageText(*result.damage, result.size, result.rows)
                << ". " << CacheRebuildAdvice << "\n";
            return exitstatus::Unreadable;
        }
        if (!result.ok) {
            err << "telvaran: " << name << ": "
                << (result.tooShort ? "too short for an image cache" : "cannot be read") << "\n";
            return exitstatus::Unreadable;
        }
    } else {
        err << "telvaran: " << name << ": not a dump (the name must end in .HEX or .DAT)\n";
        return exitstatus::Unreadable;
    }
    image.SetInputFileName(name);
    return exitstatus::Success;
}

int OpenVocabulary(SpeechVocabulary& speech, const std::string& executablePath, std::ostream& err) {
    const std::string path = FindSpeechFile(executablePath);
    if (path.empty() || !speech.Open(path)) {
        err << "telvaran: speech.dat: not found\n";
        return exitstatus::Unreadable;
    }
    return exitstatus::Success;
}

std::vector<std::string> PlainReportLines(ReportContext& report, ReportRoutine routine) {
    StringChannel channel(ChannelKind::File);
    report.writer.StartOutput(channel, report.image.InputFileName(), PageForm::Plain);
    routine(report);
    report.writer.EndOutput();
    return SplitPlainText(channel.text());
}

std::vector<TitledLines> LinesByTitle(const std::string& plainText, const std::vector<TitleStart>& starts) {
    const std::vector<std::string> lines = SplitPlainText(plainText);
    if (starts.empty()) return lines.empty() ? std::vector<TitledLines>{} : std::vector<TitledLines>{{"", lines}};
    std::vector<TitledLines> sections;
    for (size_t index = 0; index < starts.size(); ++index) {
        auto lineAt = [&](size_t start) { return std::min(lines.size(), static_cast<size_t>(starts[start].line)); };
        const size_t first = index == 0 ? 0 : lineAt(index);
        const size_t end = index + 1 < starts.size() ? std::max(first, lineAt(index + 1)) : lines.size();
        sections.push_back({starts[index].title, {lines.begin() + first, lines.begin() + end}});
    }
    return sections;
}

std::vector<TitledLines> PlainReportSections(ReportContext& report, ReportRoutine routine) {
    StringChannel channel(ChannelKind::File);
    report.writer.StartOutput(channel, report.image.InputFileName(), PageForm::Plain);
    routine(report);
    report.writer.EndOutput();
    return LinesByTitle(channel.text(), report.writer.TitleStarts());
}

ReadableListing Readable(const std::vector<TitledLines>& sections) {
    const bool marked = sections.size() > 1;
    ReadableListing listing;
    for (const TitledLines& section : sections) {
        if (marked) listing.lines.push_back("=== " + section.title);
        const size_t first = listing.lines.size();
        for (const std::string& line : section.lines) listing.lines.push_back(WithoutTrailingBlanks(line));
        listing.titles.push_back({section.title, first});
    }
    return listing;
}

std::string ReadableText(const ReadableListing& listing) {
    std::string text;
    for (const std::string& line : listing.lines) text += line + "\n";
    return text;
}

}  // namespace telvaran
