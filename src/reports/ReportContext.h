#pragma once
// What a report receives: the image (read only), the vocabulary, the writer, and the
// questions it may ask together with the few screen-only extras around its lines. The
// shell answers the questions on the screen, the command line from its options.
#include <optional>

#include "image/ConfigImage.h"
#include "output/ReportWriter.h"
#include "tables/SpeechVocabulary.h"

namespace telvaran {

// The macro set report's answer for "all ten sets" (the print-all answer).
inline constexpr int AllMacroSets = -1;

struct RemoteBaseAnswer {
    int type = 0;          // 1 BCD frequency switching, 2 TM-274 controlled; 0: given up
    bool escaped = false;  // the field was left with ESC: the report stops at once
};

class ReportQuestions {
public:
    virtual ~ReportQuestions() = default;

    // --- questions; "given up" means the program is ending ---
    // A macro set 0-9, or AllMacroSets; nothing when given up or left with ESC (the
    // report then writes nothing).
    virtual std::optional<int> MacroSet() = 0;
    // 'L' (the permitted local prefixes) or 'D' (the disallowed ones); 0 when given up.
    virtual char TollList() = 0;
    // Asked on expanded images only.
    virtual RemoteBaseAnswer RemoteBaseType() = 0;

    // --- screen-only extras; without a screen they do nothing ---
    // The screen cleared in the normal colours before a report's first page.
    virtual void ClearReportScreen() {}
    // The blinking "WORKING" while the remote base report works without listing.
    virtual void ShowWorking() {}
    // A table scan's progress bar on screen row 24, drawn when shown; listOnScreen:
    // the report's lines go to the screen, so the cursor goes back to them after each
    // step of the bar.
    virtual void StartScanBar(bool /*shown*/, bool /*listOnScreen*/) {}
    virtual void StepScanBar(int /*total*/, int /*done*/) {}
    // ESC typed while the scan works (a look at the keyboard, no wait).
    virtual bool EscapePolled() { return false; }
    // The toll lists' first full line goes to this screen row (the question's place).
    virtual void PlaceTollList(int /*row*/) {}
};

struct ReportContext {
    const ConfigImage& image;
    const SpeechVocabulary& speech;
    ReportWriter& writer;
    ReportQuestions& questions;
};

using ReportRoutine = void (*)(ReportContext&);

}  // namespace telvaran
