#include "cli/HeadlessRun.h"

#include <ctime>
#include <cstdlib>
#include <ostream>
#include <sstream>

#include "cli/CommandLine.h"
#include "cli/SourceDate.h"
#include "image/DumpFiles.h"
#include "image/ImageCache.h"
#include "output/ReportWriter.h"
#include "reports/macro/MacroCatalog.h"

namespace telvaran {

namespace {

bool IsMacroSet(int number) { return number >= 0 && number < MacroSetCount; }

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
    const LoadResult result = LoadDumpFile(name, image, {}, stopRequested);
    const std::string what = "telvaran: " + name;
    switch (result.status) {
        case LoadStatus::Loaded: return exitstatus::Success;
        case LoadStatus::ChecksumError:
            err << what << ", line " << result.failingLine << ": checksum error\n";
            return exitstatus::Checksum;
        case LoadStatus::Interrupted: return exitstatus::Unreadable;  // the caller that asked for the stop knows why
        case LoadStatus::NotAFile: err << what << (result.folder ? ": is a folder\n" : ": cannot be read\n"); break;
        case LoadStatus::Empty: err << what << ": is empty\n"; break;
        case LoadStatus::NotADump: err << what << ": not a dump (the name must end in .HEX or .DAT)\n"; break;
        case LoadStatus::NoDataRecords: err << what << ": no data records\n"; break;
        case LoadStatus::TooShort: err << what << ": too short for an image cache\n"; break;
        case LoadStatus::DamagedCache:
            err << what << " is damaged: " << CacheDamageText(result.damage, result.cacheSize, result.cacheRows) << ". "
                << CacheRebuildAdvice << "\n";
            break;
        case LoadStatus::ReadError: err << what << ": cannot be read (error " << result.errorCode << ")\n"; break;
    }
    return exitstatus::Unreadable;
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
    std::vector<std::string> lines;
    std::istringstream in(channel.text());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace telvaran
