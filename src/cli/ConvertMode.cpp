// --convert: a dump read and its cache written beside it, the download the cache held
// kept as its previous generation.
#include "cli/Modes.h"

#include <optional>
#include <ostream>
#include <string>

#include "cli/Options.h"
#include "cli/DumpLoading.h"
#include "image/ConfigImage.h"
#include "image/DumpFiles.h"
#include "image/ImageCache.h"
#include "platform/TerminationSignal.h"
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
    ConfigImage image;
    const int status = LoadDump(ResolveHexDumpName(name), image, err, stop);
    if (const int signal = pendingSignal(); signal != 0) return 128 + signal;
    if (status != exitstatus::Success) return status;
    const std::string& loaded = image.InputFileName();
    const std::string cache = CacheFileFor(loaded);
    if (cache == loaded) {
        err << "telvaran: " << WithoutControlCharacters(loaded) << ": is already a cache\n";
        return exitstatus::Usage;
    }
    int systemError = 0;
    // The download the cache holds now stays beside it; without that copy it is not replaced.
    std::optional<ConfigImage> previous;
    if (const int code = KeepPreviousCache(cache, image, previous, &systemError); code != 0)
        return SayOutputFailure(PreviousCacheName(cache), systemError, code, err);
    const int code = WriteImageCache(cache, image, {}, stop, &systemError);
    if (const int signal = pendingSignal(); signal != 0) return 128 + signal;
    if (code != 0) return SayOutputFailure(cache, systemError, code, err);
    if (previous) {
        // Message texts come from the vocabulary; without one the stored bytes still tell.
        SpeechVocabulary speech;
        OpenSpeechFile(speech, executablePath);
        err << "telvaran: "
            << WithoutControlCharacters(ChangedSinceText(ChangedSettingCount(*previous, image, speech),
                                                         PreviousCacheName(cache), loaded))
            << "\n";
    }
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
