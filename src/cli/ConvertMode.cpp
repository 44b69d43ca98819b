// --convert: a dump read and its cache written beside it, the download the cache held
// kept as its previous generation.
#include "cli/Modes.h"

#include <ostream>
#include <string>
#include <utility>

#include "cli/Options.h"
#include "cli/DumpLoading.h"
#include "image/DumpFiles.h"
#include "image/LoadedDump.h"
#include "platform/TerminationSignal.h"
#include "reports/CacheReplacement.h"
#include "reports/SettingsChanges.h"
#include "tables/Decoders.h"
#include "tables/SpeechVocabulary.h"

namespace telvaran {

namespace {

// The conversion; stop is pendingSignal() != 0, asked before every line of the dump.
int Convert(const std::string& name, std::ostream& err, const SignalPoll& pendingSignal, const StopFn& stop,
            const std::string& executablePath) {
    // A signal stops the reading or the cache write at once; the old cache stays as it was.
    // Without ".", the dump is meant, not the cache a first conversion left beside it.
    LoadedDump dump;
    const int status = LoadDump(ResolveHexDumpName(name), dump, err, stop);
    if (const int signal = pendingSignal(); signal != 0) return 128 + signal;
    if (status != exitstatus::Success) return status;
    const std::string cache = CacheFileFor(dump.name);
    if (cache == dump.name) {
        err << "telvaran: " << WithoutControlCharacters(dump.name) << ": is already a cache\n";
        return exitstatus::Usage;
    }
    // Message texts come from the vocabulary; without one the stored bytes still tell. It
    // is opened only to count the settings a new download changed.
    SpeechVocabulary speech;
    bool speechOpened = false;
    const auto vocabulary = [&]() -> const SpeechVocabulary& {
        if (!std::exchange(speechOpened, true)) OpenSpeechFile(speech, executablePath);
        return speech;
    };
    const CacheReplacement replaced = ReplaceCache(dump, cache, vocabulary, {}, stop);
    if (replaced.step == CacheStep::PreviousNotKept)
        return SayOutputFailure(replaced.failedFile, replaced.systemError, replaced.errorCode, err);
    if (const int signal = pendingSignal(); signal != 0) return 128 + signal;
    if (replaced.step != CacheStep::Replaced)
        return SayOutputFailure(replaced.failedFile, replaced.systemError, replaced.errorCode, err);
    if (dump.keptCache)
        err << "telvaran: "
            << WithoutControlCharacters(ChangedSinceText(dump.keptCache->changedSettings, dump.keptCache->name, dump.name))
            << "\n";
    return exitstatus::Success;
}

}  // namespace

int ConvertDump(const std::string& name, std::ostream& err, const SignalPoll& pendingSignal,
                const std::string& executablePath) {
    return Convert(name, err, pendingSignal, [&pendingSignal] { return pendingSignal() != 0; }, executablePath);
}

int ConvertDump(const std::string& name, std::ostream& err, const std::string& executablePath) {
    const TerminationSignalScope signals;
    // The flag itself, without a poll between: the stop is asked for every line.
    return Convert(name, err, PendingTerminationSignal, [] { return PendingTerminationSignal() != 0; }, executablePath);
}

}  // namespace telvaran
