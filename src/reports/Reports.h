#pragma once
// The fifteen reports, one routine each, in menu order.
#include <array>

#include "reports/ReportContext.h"

namespace telvaran {

void MessagesReport(ReportContext& report);  // menu a
void MorseParametersReport(ReportContext& report);  // menu b
void MeterFacesReport(ReportContext& report);  // menu c
void AutodialReport(ReportContext& report);  // menu d
void TimersReport(ReportContext& report);  // menu e
void CourtesyTonesReport(ReportContext& report);  // menu f
void PatchUtilitiesReport(ReportContext& report);  // menu g
void SchedulerReport(ReportContext& report);  // menu h
void MacroSetReport(ReportContext& report);  // menu i
void CommandPrefixReport(ReportContext& report);  // menu j
void AccessCodesReport(ReportContext& report);  // menu k
void TollRestrictionReport(ReportContext& report);  // menu l
void PagerReport(ReportContext& report);  // menu m
void MiscMappingReport(ReportContext& report);  // menu n
void RemoteBaseReport(ReportContext& report);  // menu o

struct ReportEntry {
    char letter;
    const char* name;  // as the menu names it
    ReportRoutine run;
};
// Menu letters a to o in order; print-all runs them in this order.
extern const std::array<ReportEntry, 15> ReportCatalog;

}  // namespace telvaran
