#pragma once
// The reports' questions answered in advance, as the command line's options and the
// comparisons of images answer them.
#include <optional>

#include "reports/ReportContext.h"

namespace telvaran {

// The options' answers to the reports' questions.
struct ReportAnswers {
    int macroSet = -1;       // 0-9, or -1: all ten sets
    char tollList = 0;       // 'L' or 'D', or 0: 'D'
    int remoteBaseType = 0;  // 1 or 2, or 0: 2
};

// The questions answered in advance: what no option names takes the print-all answer
// (all ten macro sets, the disallowed prefixes, the TM-274 type).
class PresetQuestions : public ReportQuestions {
public:
    explicit PresetQuestions(ReportAnswers answers = {}) : answers(answers) {}
    std::optional<int> MacroSet() override;
    char TollList() override;
    RemoteBaseAnswer RemoteBaseType() override;

    ReportAnswers answers;
};

}  // namespace telvaran
