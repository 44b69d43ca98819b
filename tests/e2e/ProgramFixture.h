#pragma once
// The whole program on the in-memory console, in a scratch folder of its own that is
// the working folder while the test runs. The console keeps a copy of the screen each
// time a key is read, so a test can look at the screen a prompt showed even though the
// program clears it when it ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/App.h"
#include "support/Files.h"
#include "support/RecordingConsole.h"

namespace telvaran::testing {

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest();

    // A preloaded image stands in for the file-name dialogue.
    void PreloadImage(int rows, const std::string& inputFileName = "E2PROM.HEX");
    // The sample's dump as E2PROM.HEX and the build's vocabulary, in the folder.
    void CopySample(const std::string& sample);
    // Runs the program with the keys pushed so far; returns the exit status.
    int Run();
    // The screen as the n-th key (from 0) was read.
    const Snapshot& ScreenAtKey(size_t index) const;
    bool FileExists(const std::string& name) const;

private:
    ScratchFolder scratch_;
    WorkingFolder inside_{scratch_.path};

protected:
    const std::filesystem::path folder = scratch_.path;
    RecordingConsole console;
    App app{console};
};

}  // namespace telvaran::testing
