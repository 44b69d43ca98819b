#include "e2e/ProgramFixture.h"

#include <unistd.h>

#include <fstream>

#include "shell/Program.h"

namespace telvaran::testing {

std::string Snapshot::row(int number) const {
    std::string text;
    for (int column = 1; column <= Console::Columns; ++column) text += static_cast<char>(at(number, column).code);
    return text;
}

std::optional<std::string> RecordingConsole::readKey(int timeoutMs) {
    Snapshot snapshot;
    snapshot.cells = cells_;
    snapshot.cursor = cursor();
    snapshot.cursorVisible = cursorVisible();
    snapshot.tones = tones();
    // Polls while the program works (timeout 0) are not prompts.
    if (pendingKeys() > 0 && timeoutMs != 0) snapshots.push_back(snapshot);
    return MemoryConsole::readKey(timeoutMs);
}

ProgramTest::ProgramTest() {
    previousFolder_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "telvaran-e2e-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    std::filesystem::current_path(folder);
    // A small vocabulary in the current folder, where the program looks first.
    std::ofstream("speech.dat", std::ios::binary) << "ZERO           ONE            TWO            ";
    app.settings.splashPauseMs = 0;
    app.settings.executablePath = "";
    // Never the host's spooler: printer output lands in a file of the test's folder.
    app.settings.printer = (folder / "printer.out").string();
    std::ofstream(folder / "printer.out");
}

ProgramTest::~ProgramTest() {
    std::filesystem::current_path(previousFolder_);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void ProgramTest::PreloadImage(int rows, const std::string& inputFileName) {
    app.image.SetRowCount(rows);
    app.image.SetInputFileName(inputFileName);
    app.settings.imagePreloaded = true;
}

int ProgramTest::Run(const std::vector<std::string>& arguments) { return RunProgram(app, arguments); }

const Snapshot& ProgramTest::ScreenAtKey(size_t index) const {
    static const Snapshot none;
    EXPECT_LT(index, console.snapshots.size()) << "the program read fewer keys";
    return index < console.snapshots.size() ? console.snapshots[index] : none;
}

bool ProgramTest::FileExists(const std::string& name) const { return std::filesystem::exists(folder / name); }

}  // namespace telvaran::testing
