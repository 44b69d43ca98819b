/*
 * Replaces a dump's cache in two steps, keeping the old cache's copy and then writing the new
 * image, and returns at the first step that fails or is stopped. The overload taking a vocabulary
 * wraps it in a function and hands over to the other.
 */
#include "reports/CacheReplacement.h"

#include <optional>

#include "image/ImageCache.h"
#include "reports/SettingsChanges.h"

namespace telvaran {

CacheReplacement ReplaceCache(LoadedDump& dump, const std::string& cache, const SpeechVocabulary& speech,
                              const ProgressFn& progress, const StopFn& stop) {
    return ReplaceCache(dump, cache, [&speech]() -> const SpeechVocabulary& { return speech; }, progress, stop);
}

CacheReplacement ReplaceCache(LoadedDump& dump, const std::string& cache, const VocabularyFn& speech,
                              const ProgressFn& progress, const StopFn& stop) {
    CacheReplacement replacement;
    // Cleared first, so that an early return leaves no copy named from an earlier call.
    dump.keptCache.reset();
    // The download the cache holds now stays beside it; without that copy it is not replaced.
    std::optional<ConfigImage> previous;
    const std::string previousName = PreviousCacheName(cache);
    if (const int code = KeepPreviousCache(cache, dump.image, previous, &replacement.systemError); code != 0) {
        // The right side is built in full before the assignment, so systemError carries over.
        replacement = {CacheStep::PreviousNotKept, previousName, code, replacement.systemError};
        return replacement;
    }
    const int code = WriteImageCache(cache, dump.image, progress, stop, &replacement.systemError);
    if (code == CacheWriteStopped) {
        replacement.step = CacheStep::Stopped;
        return replacement;
    }
    if (code != 0) {
        replacement = {CacheStep::NotWritten, cache, code, replacement.systemError};
        return replacement;
    }
    replacement.step = CacheStep::Replaced;
    // Counted from the image in memory, as the cache file already holds the new one here.
    if (previous) dump.keptCache = KeptCache{previousName, ChangedSettingCount(*previous, dump.image, speech())};
    return replacement;
}

}  // namespace telvaran
