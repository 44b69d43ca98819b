#pragma once
// A full check of a HEX dump: every fault at once, where loading stops at the first.
#include <string>
#include <vector>

namespace telvaran {

struct DumpFault {
    int lineNumber;
    std::string text;  // what is wrong with the line
};

struct DumpCheck {
    bool readable = false;
    int errorCode = 0;     // host error code when the dump cannot be read
    int totalLines = 0;
    int records = 0;
    int checksumErrors = 0;
    std::vector<DumpFault> faults;
    // Whether loading the dump would succeed, and the rows of the image it gives.
    bool Loads() const { return readable && records > 0 && checksumErrors == 0; }
    int ImageRows() const;
};

DumpCheck CheckHexDump(const std::string& path);

}  // namespace telvaran
