#pragma once
// A full check of a HEX dump: every fault at once, where loading stops at the first.
// Faults are handed on as they are found and never gathered, so the check's memory
// stays the same whatever the file holds.
#include <functional>
#include <string>

namespace telvaran {

struct DumpFault {
    long lineNumber;
    std::string text;  // what is wrong with the line
};

// Takes each fault in line order; false stops the check (the output has failed).
using DumpFaultSink = std::function<bool(const DumpFault&)>;

struct DumpCheck {
    bool readable = false;
    bool stopped = false;  // the sink asked to stop: the counts cover only the lines before
    int errorCode = 0;     // host error code when the dump cannot be read
    long totalLines = 0;
    long records = 0;
    long checksumErrors = 0;
    // Whether loading the dump would succeed, and the rows of the image it gives.
    bool Loads() const { return readable && !stopped && records > 0 && checksumErrors == 0; }
    int ImageRows() const;
};

DumpCheck CheckHexDump(const std::string& path, const DumpFaultSink& sink);

}  // namespace telvaran
