/*
 * Answers the report questions from preset values without asking; a value outside the accepted
 * ones falls back to the default.
 */
#include "reports/PresetQuestions.h"

#include "reports/macro/MacroCatalog.h"

namespace telvaran {

namespace {
bool IsMacroSet(int number) { return number >= 0 && number < MacroSetCount; }
}  // namespace

std::optional<int> PresetQuestions::MacroSet() {
    return IsMacroSet(answers.macroSet) ? answers.macroSet : AllMacroSets;
}

char PresetQuestions::TollList() {
    return answers.tollList == 'L' || answers.tollList == 'D' ? answers.tollList : 'D';
}

RemoteBaseAnswer PresetQuestions::RemoteBaseType() {
    // The false is `escaped`: a preset answer never makes RemoteBaseReport stop.
    return {answers.remoteBaseType == 1 || answers.remoteBaseType == 2 ? answers.remoteBaseType : 2, false};
}

}  // namespace telvaran
