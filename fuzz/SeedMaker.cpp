// fuzz_seeds cache DUMP.HEX OUT.DAT       the dump's image as a ".DAT" cache
// fuzz_seeds image FLAGS DUMP.HEX OUT     a report target input: the flags byte, then the
//                                          dump's image bytes, row by row
// Turns the sample dumps (made by the dump maker) into seeds for the cache and report
// targets, through the program's own reader and writer.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "image/ConfigImage.h"
#include "image/HexDump.h"
#include "image/ImageCache.h"

using namespace telvaran;

namespace {

bool Load(const std::string& path, ConfigImage& image) {
    if (ReadHexDump(path, image).status == HexStatus::Loaded) return true;
    std::cerr << "fuzz_seeds: " << path << ": not a loadable dump\n";
    return false;
}

int Usage() {
    std::cerr << "usage: fuzz_seeds cache DUMP.HEX OUT.DAT | fuzz_seeds image FLAGS DUMP.HEX OUT\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    ConfigImage image;
    if (args.size() == 3 && args[0] == "cache") {
        if (!Load(args[1], image)) return 1;
        return WriteImageCache(args[2], image) == 0 ? 0 : 1;
    }
    if (args.size() == 4 && args[0] == "image") {
        if (!Load(args[2], image)) return 1;
        std::string bytes(1, static_cast<char>(std::strtol(args[1].c_str(), nullptr, 0)));
        for (int row = 1; row <= image.RowCount(); ++row)
            for (int offset = 1; offset <= ConfigImage::RowBytes; ++offset)
                bytes += static_cast<char>(image.ImageByte(row, offset));
        std::ofstream out(args[3], std::ios::binary);
        out << bytes;
        return out ? 0 : 1;
    }
    return Usage();
}
