// fuzz_seeds cache DUMP.HEX OUT.DAT       the dump's image as a ".DAT" cache
// fuzz_seeds image FLAGS DUMP.HEX OUT     a report target input: the flags byte, then the
//                                          dump's image bytes, row by row
// fuzz_seeds export FLAGS LETTER DUMP.HEX OUT
//                                          an export target input: the flags byte, the
//                                          report's place in the menu (a = 0), the bytes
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
    std::cerr << "usage: fuzz_seeds cache DUMP.HEX OUT.DAT | fuzz_seeds image FLAGS DUMP.HEX OUT |\n"
                 "       fuzz_seeds export FLAGS LETTER DUMP.HEX OUT\n";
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
    const bool report = args.size() == 4 && args[0] == "image";
    const bool exported = args.size() == 5 && args[0] == "export" && args[2].size() == 1 && args[2][0] >= 'a' &&
                          args[2][0] <= 'z';
    if (report || exported) {
        if (!Load(args[args.size() - 2], image)) return 1;
        std::string bytes(1, static_cast<char>(std::strtol(args[1].c_str(), nullptr, 0)));
        if (exported) bytes += static_cast<char>(args[2][0] - 'a');
        for (int row = 1; row <= image.RowCount(); ++row)
            for (int offset = 1; offset <= ConfigImage::RowBytes; ++offset)
                bytes += static_cast<char>(image.ImageByte(row, offset));
        std::ofstream out(args.back(), std::ios::binary);
        out << bytes;
        return out ? 0 : 1;
    }
    return Usage();
}
