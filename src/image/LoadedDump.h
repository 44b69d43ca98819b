#pragma once
// A dump as a load leaves it: the image, the name it was loaded by, and what the load
// found out about it. Every part that shows the dump's name or warns about its download
// takes it from here, so the image itself is only the memory.
#include <optional>
#include <string>

#include "image/ConfigImage.h"
#include "image/HexDump.h"

namespace telvaran {

// What a load found beyond the bytes. Only a HEX dump tells: a cache holds no records.
struct LoadFindings {
    bool hexDump = false;
    long records = 0;        // the HEX dump's records
    bool endRecord = false;  // whether its end record came
    OrderBreak orderBreak;   // the first record out of address order

    // Fewer records than a standard image or no end record: most likely cut off.
    bool Incomplete() const { return hexDump && (records < ConfigImage::StandardRows || !endRecord); }
    bool OutOfOrder() const { return hexDump && orderBreak.line != 0; }
};

// "200 records of 384" and "no end record", joined, for the words of a cut-off download.
std::string IncompleteText(const LoadFindings& found);

// The cache of another image that a new download replaced, kept beside it.
struct KeptCache {
    std::string name;         // NAME.PREV.DAT
    int changedSettings = 0;  // the settings that differ between it and the new download
};

struct LoadedDump {
    ConfigImage image;
    std::string name;  // as it was loaded: the resolved file name, or "standard input"
    LoadFindings found;
    // Set when the load wrote the dump's cache over one of another image.
    std::optional<KeptCache> keptCache;
};

}  // namespace telvaran
