#pragma once
// Builds a whole program state around the in-memory console, for report and
// end-to-end tests.
#include <memory>
#include <string>
#include <vector>

#include "platform/Channel.h"
#include "platform/MemoryConsole.h"
#include "shell/App.h"

namespace telvaran::testing {

struct Harness {
    Harness();
    MemoryConsole console;
    App app{console};

    // Loads build/samples/<name>/E2PROM.HEX ("standard" or "expanded").
    void LoadSample(const std::string& name);
    // Opens the build's speech.dat as the vocabulary.
    void OpenSpeech();

    // Runs a report routine to an in-memory report file (pages with headers, footers and
    // form feeds, 51-line pages, margin 5) and returns its text.
    std::string RunToFile(void (*report)(App&));
    // Runs a report in plain form and returns its lines.
    std::vector<std::string> RunPlain(void (*report)(App&));
    // Runs a report on the screen; keys must be pushed on the console first.
    void RunOnScreen(void (*report)(App&));
};

// The bytes of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
std::vector<std::string> SplitLines(const std::string& text);

// Compares text with tests/golden/<name>; with TELVARAN_UPDATE_GOLDEN=1 in the
// environment it writes the golden file instead (scripts/update-golden does that).
void ExpectGolden(const std::string& name, const std::string& text);

std::string SourcePath(const std::string& relative);  // in the source tree
std::string BuildPath(const std::string& relative);   // in the build tree

}  // namespace telvaran::testing
