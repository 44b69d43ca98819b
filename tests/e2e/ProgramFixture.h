#pragma once
// The whole program on the in-memory console, in a temporary folder of its own. The
// console keeps a copy of the screen each time a key is read, so a test can look at
// the screen a prompt showed even though the program clears it when it ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/MemoryConsole.h"
#include "shell/App.h"

namespace telvaran::testing {

struct Snapshot {
    std::array<Cell, Console::Rows * Console::Columns> cells{};
    CursorPos cursor;
    bool cursorVisible = false;
    int tones = 0;

    const Cell& at(int row, int column) const { return cells[(row - 1) * Console::Columns + (column - 1)]; }
    std::string row(int number) const;
};

class RecordingConsole : public MemoryConsole {
public:
    std::optional<std::string> readKey(int timeoutMs) override;
    std::vector<Snapshot> snapshots;  // one per key wait (not per poll), taken before the key is handed over
};

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest();
    ~ProgramTest() override;

    // A preloaded image stands in for the file-name dialogue.
    void PreloadImage(int rows, const std::string& inputFileName = "E2PROM.HEX");
    // Runs the program with the keys pushed so far; returns the exit status.
    int Run(const std::vector<std::string>& arguments = {});
    // The screen as the n-th key (from 0) was read.
    const Snapshot& ScreenAtKey(size_t index) const;
    bool FileExists(const std::string& name) const;

    RecordingConsole console;
    App app{console};
    std::filesystem::path folder;

private:
    std::filesystem::path previousFolder_;
};

}  // namespace telvaran::testing
