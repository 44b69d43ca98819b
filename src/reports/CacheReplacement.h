#pragma once
// A loaded dump's cache written beside it, as the file-name dialogue and --convert both
// make it: the cache that held another image kept as its previous generation first, and
// the settings the new download changed counted against it.
#include <functional>
#include <string>

#include "image/HexDump.h"
#include "image/LoadedDump.h"

namespace telvaran {

class SpeechVocabulary;

enum class CacheStep {
    Replaced,        // the cache holds the dump now
    PreviousNotKept, // the previous generation could not be copied: the cache is left as it was
    Stopped,         // the stop said so during the write: the cache is left as it was
    NotWritten,      // the write failed: the cache is left as it was
};

struct CacheReplacement {
    CacheStep step = CacheStep::NotWritten;
    std::string failedFile;  // PreviousNotKept, NotWritten: the file that could not be written,
    int errorCode = 0;       //   the host error code
    int systemError = 0;     //   and the errno behind it, when there is one
};

// Writes the dump's image as its cache (cache: CacheFileFor(dump.name), named by the
// caller, who shows or checks it first). A cache there of another image is kept as
// PreviousCacheName(cache) before; once the new one is written, dump.keptCache names that
// copy with the number of settings that changed (message texts from speech). Progress and
// stop are those of WriteImageCache.
CacheReplacement ReplaceCache(LoadedDump& dump, const std::string& cache, const SpeechVocabulary& speech,
                              const ProgressFn& progress = {}, const StopFn& stop = {});
// The same for a caller that has no vocabulary open yet: speech() is asked for it only
// when there are changed settings to count, so a conversion that keeps no previous
// generation never opens one.
using VocabularyFn = std::function<const SpeechVocabulary&()>;
CacheReplacement ReplaceCache(LoadedDump& dump, const std::string& cache, const VocabularyFn& speech,
                              const ProgressFn& progress = {}, const StopFn& stop = {});

}  // namespace telvaran
