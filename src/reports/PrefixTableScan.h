#pragma once
// The scan shared by the toll restriction and the access-code reports: a 100-byte table
// holding one bit for each three-digit number 200 to 999 (NXX is bit N - 2 of byte XX),
// listed fourteen to a line while an unframed progress bar runs on screen row 24.
// Each listed number is a setting of its own, its number the index, recorded as it joins
// its line.
#include <string_view>

#include "reports/LineText.h"
#include "reports/ReportContext.h"

namespace telvaran {

struct PrefixTableScan {
    int tableStart = 0;         // memory address of byte XX = 00
    char listedBit = '1';       // numbers whose bit is this character are listed
    bool barOnAnyDestination = false;  // false: the bar is drawn only for screen output
    // Screen row of the first full line (the toll lists), or 0 for no first-line handling.
    int firstLineRow = 0;
    std::string_view section;      // the heading the listed numbers stand under, or none
    std::string_view numberLabel;  // the label of each listed number's setting
    bool secret = false;           // the listed numbers give control of the repeater
    // Which numbers are listed is itself secret: each is an entry of this list.
    const SecretList* list = nullptr;
};

// Scans 200 to 999, emitting every full line; ESC (polled for each number, without
// waiting) stops the report after the current number. The lines are built in `line`;
// returns the last, partly filled one, which the caller emits.
std::string_view ScanPrefixTable(ReportContext& report, const PrefixTableScan& scan, LineText& line);

}  // namespace telvaran
