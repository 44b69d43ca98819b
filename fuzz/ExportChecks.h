#pragma once
// What the export target checks of the records one report made (ExportChecks.cpp).
#include <vector>

#include "output/SettingsExport.h"

namespace telvaran::fuzz {

// Every JSON line parses back with the fields of the schema in their order and form,
// keys unique within their place, the stored bytes as long as the setting says; every
// CSV row has its twelve fields. A property that fails ends the process (Fail).
void CheckExportedRecords(const std::vector<SettingRecord>& records);

}  // namespace telvaran::fuzz
