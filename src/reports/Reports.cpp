/*
 * Binds each menu letter to its title and report routine in one constant table, so code that walks
 * or searches it can run a report without knowing the routines by name.
 */
#include "reports/Reports.h"

namespace telvaran {

// The size 15 also stands in the header's declaration, so both change together; too few rows would
// still compile and leave empty entries at the end.
const std::array<ReportEntry, 15> ReportCatalog{{
    {'a', "Messages", MessagesReport},
    {'b', "Morse Code Parameters", MorseParametersReport},
    {'c', "Meter Face Assignments", MeterFacesReport},
    {'d', "Autodial/Antidial Numbers", AutodialReport},
    {'e', "Timers", TimersReport},
    {'f', "Courtesy Tone Parameters", CourtesyTonesReport},
    {'g', "Patch Utilities", PatchUtilitiesReport},
    {'h', "Scheduler Setpoints", SchedulerReport},
    {'i', "Macro Sets", MacroSetReport},
    {'j', "Command Prefix/Attribute", CommandPrefixReport},
    {'k', "Indiv. User Access Codes", AccessCodesReport},
    {'l', "Toll Restrict Mode/Tables", TollRestrictionReport},
    {'m', "Pager Memories", PagerReport},
    {'n', "Misc. Mapping/Selections", MiscMappingReport},
    {'o', "Remote Base/Link", RemoteBaseReport},
}};

}  // namespace telvaran
