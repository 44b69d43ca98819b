#include "reports/Reports.h"

namespace telvaran {

const std::array<ReportEntry, 15> ReportCatalog{{
    {'a', MessagesReport},
    {'b', MorseParametersReport},
    {'c', MeterFacesReport},
    {'d', AutodialReport},
    {'e', TimersReport},
    {'f', CourtesyTonesReport},
    {'g', PatchUtilitiesReport},
    {'h', SchedulerReport},
    {'i', MacroSetReport},
    {'j', CommandPrefixReport},
    {'k', AccessCodesReport},
    {'l', TollRestrictionReport},
    {'m', PagerReport},
    {'n', MiscMappingReport},
    {'o', RemoteBaseReport},
}};

}  // namespace telvaran
