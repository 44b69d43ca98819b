#pragma once
// The fifteen reports, one routine each, in menu order.
#include <array>

namespace telvaran {

struct App;

void MessagesReport(App& app);  // menu a
void MorseParametersReport(App& app);  // menu b
void MeterFacesReport(App& app);  // menu c
void AutodialReport(App& app);  // menu d
void TimersReport(App& app);  // menu e
void CourtesyTonesReport(App& app);  // menu f
void PatchUtilitiesReport(App& app);  // menu g
void SchedulerReport(App& app);  // menu h
void MacroSetReport(App& app);  // menu i
void CommandPrefixReport(App& app);  // menu j
void AccessCodesReport(App& app);  // menu k
void TollRestrictionReport(App& app);  // menu l
void PagerReport(App& app);  // menu m
void MiscMappingReport(App& app);  // menu n
void RemoteBaseReport(App& app);  // menu o

struct ReportEntry {
    char letter;
    const char* name;  // as the menu names it
    void (*run)(App&);
};
// Menu letters a to o in order; print-all runs them in this order.
extern const std::array<ReportEntry, 15> ReportCatalog;

}  // namespace telvaran
