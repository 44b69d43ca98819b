#pragma once
// The reports without a terminal and without any console: their questions are answered
// from the command line's options, and page headers carry the moment the run started.
#include "image/LoadedDump.h"
#include "output/ReportWriter.h"
#include "reports/PresetQuestions.h"
#include "reports/ReportContext.h"
#include "tables/SpeechVocabulary.h"

namespace telvaran {

// The moment of a run's page headers: SOURCE_DATE_EPOCH (the common convention for
// reproducible output) when it is set, else the local time now.
FixedClock RunClock();

struct HeadlessRun {
    LoadedDump dump;
    SpeechVocabulary speech;
    FixedClock clock = RunClock();
    ReportWriter writer{clock};
    PresetQuestions questions;

    ReportContext Context() { return {dump.image, speech, writer, questions}; }
};

}  // namespace telvaran
