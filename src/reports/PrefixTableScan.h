#pragma once
// The scan shared by the toll restriction and the access-code reports: a 100-byte table
// holding one bit for each three-digit number 200 to 999 (NXX is bit N - 2 of byte XX),
// listed fourteen to a line while an unframed progress bar runs on screen row 24.
// The listed numbers are one setting, the table, whose value is their list in ascending
// order; it is handed over once the scan ends (where ESC stopped it: the numbers so far).
#include <string_view>

#include "reports/ReportContext.h"

namespace telvaran {

struct PrefixTableScan {
    int tableStart = 0;         // memory address of byte XX = 00
    char listedBit = '1';       // numbers whose bit is this character are listed
    bool barOnAnyDestination = false;  // false: the bar is drawn only for screen output
    // Screen row of the first full line (the toll lists), or 0 for no first-line handling.
    int firstLineRow = 0;
    std::string_view section;      // the heading the listed numbers stand under, or none
    std::string_view listLabel;    // the label of the table's setting
    // The listed numbers give control of the repeater, and which are listed is itself a
    // secret: a redacted run shows the table's setting withheld with its count, and no
    // setting where it lists none.
    bool secret = false;
};

// Scans 200 to 999, emitting every line, the last partly filled; ESC (polled for each
// number, without waiting) stops the report after the current number.
void ScanPrefixTable(ReportContext& report, const PrefixTableScan& scan);

}  // namespace telvaran
