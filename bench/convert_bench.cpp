// bench_convert [DUMP] [RUNS]: converts a HEX dump and writes its cache RUNS times
// (default: the expanded sample, 50 runs) and prints the mean time of each step.
// The cache goes to a scratch folder, so the sample stays as it is.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "image/ConfigImage.h"
#include "image/HexDump.h"
#include "image/ImageCache.h"

using namespace telvaran;
using Clock = std::chrono::steady_clock;

// Each run converts the dump into a fresh image and then writes that image to one scratch cache
// path, with three clock readings splitting the run into two intervals. The sums are divided by
// the number of runs only at the end, and the first failure ends the program with status 1.
int main(int argc, char** argv) {
    const std::string dump = argc > 1 ? argv[1] : TELVARAN_BINARY_DIR "/samples/expanded/E2PROM.HEX";
    const int runs = argc > 2 ? std::atoi(argv[2]) : 50;
    // atoi gives 0 for text that is no number, so this refuses it too and keeps the divisions by
    // runs below from dividing by zero.
    if (runs < 1) {
        std::fprintf(stderr, "usage: bench_convert [DUMP] [RUNS >= 1]\n");
        return 2;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "telvaran-bench-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so the cache path can only be built
    // afterwards.
    if (::mkdtemp(folder.data()) == nullptr) {
        std::perror("bench_convert: scratch folder");
        return 1;
    }
    const std::string cache = folder + "/E2PROM.DAT";

    double convertSeconds = 0;
    double writeSeconds = 0;
    int rows = 0;
    for (int run = 0; run < runs; ++run) {
        ConfigImage image;
        const auto start = Clock::now();
        const HexResult result = ReadHexDump(dump, image);
        // This reading both ends the conversion and starts the write.
        const auto converted = Clock::now();
        if (result.status != HexStatus::Loaded) {
            std::fprintf(stderr, "bench_convert: %s does not load\n", dump.c_str());
            return 1;
        }
        if (const int code = WriteImageCache(cache, image); code != 0) {
            std::fprintf(stderr, "bench_convert: cache not written, error %d\n", code);
            return 1;
        }
        const auto written = Clock::now();
        convertSeconds += std::chrono::duration<double>(converted - start).count();
        writeSeconds += std::chrono::duration<double>(written - converted).count();
        // Kept outside the loop because the image ends with its run.
        rows = image.RowCount();
    }
    std::filesystem::remove_all(folder);
    std::printf("%s: %d rows, %d runs\n", dump.c_str(), rows, runs);
    // Seconds become milliseconds per run: 0.2 s over 50 runs prints as 4.000.
    std::printf("convert (both passes): %9.3f ms mean\n", 1000 * convertSeconds / runs);
    std::printf("write cache (fsync'd): %9.3f ms mean\n", 1000 * writeSeconds / runs);
    std::printf("total:                 %9.3f ms mean\n", 1000 * (convertSeconds + writeSeconds) / runs);
    return 0;
}
