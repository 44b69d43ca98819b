#pragma once
// What the report targets share: an input is a flags byte that sets the scene (the image's
// size, the reports' answers), then the image's bytes row by row; the reports read a
// vocabulary of a few hundred records.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "cli/HeadlessRun.h"
#include "image/ConfigImage.h"

namespace telvaran::fuzz {

// A few hundred records: the reports also meet records past the end of the file.
inline const std::string& SpeechFile() {
    static const std::string path = [] {
        const std::string made = "/tmp/telvaran-fuzz-speech-" + std::to_string(::getpid()) + ".dat";
        std::FILE* out = std::fopen(made.c_str(), "wb");
        if (!out) Fail("cannot write the speech file");
        for (int record = 1; record <= 300; ++record) {
            std::string text = "WORD" + std::to_string(record);
            text.resize(15, ' ');
            std::fwrite(text.data(), 1, text.size(), out);
        }
        std::fclose(out);
        return made;
    }();
    static const struct Cleanup {
        ~Cleanup() { std::remove(path.c_str()); }
    } cleanup;
    return path;
}

// Flags: bit 0 expanded, bit 1 print-all, bits 2-5 macro set, bit 6 toll list L, bit 7 TM-274.
struct Setup {
    bool expanded;
    bool printAll;
    int macroSet;
    char tollList;
    int remoteBaseType;
};

inline Setup SetupFrom(uint8_t flags) {
    return {(flags & 1) != 0, (flags & 2) != 0, (flags >> 2 & 15) % 10, (flags & 64) ? 'L' : 'D', (flags & 128) ? 2 : 1};
}

// The image from the input's bytes, the answers from the setup, the vocabulary opened.
inline void Prepare(HeadlessRun& run, PresetQuestions& questions, const Setup& setup, const uint8_t* bytes,
                    size_t size) {
    for (size_t index = 0; index < size && index < ConfigImage::MaxRows * 16; ++index) {
        const ByteCursor place = ByteCursor(MemoryAddress{static_cast<int>(index)});
        run.dump.image.SetImageByte(place.Row(), place.Offset(), bytes[index]);
    }
    run.dump.image.SetRowCount(setup.expanded ? ConfigImage::ExpandedRows : ConfigImage::StandardRows);
    run.dump.name = "E2PROM.HEX";
    // A print-all run leaves the macro set and the toll list to their print-all answers.
    if (!setup.printAll) {
        questions.answers.macroSet = setup.macroSet;
        questions.answers.tollList = setup.tollList;
    }
    questions.answers.remoteBaseType = setup.remoteBaseType;
    if (!run.speech.Open(SpeechFile())) Fail("cannot open the speech file");
}

}  // namespace telvaran::fuzz
