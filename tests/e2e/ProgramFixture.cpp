#include "e2e/ProgramFixture.h"

#include <fstream>

#include "shell/Program.h"
#include "support/Golden.h"

namespace telvaran::testing {

// The member that enters the scratch folder is built before this body runs, so the relative path
// below lands there.
ProgramTest::ProgramTest() {
    // A small vocabulary in the current folder, where the program looks first.
    std::ofstream("speech.dat", std::ios::binary) << "ZERO           ONE            TWO            ";
    app.settings.splashPauseMs = 0;
    app.settings.executablePath = "";
    // Never the host's spooler: printer output lands in a file of the test's folder.
    app.settings.printer = (folder / "printer.out").string();
    std::ofstream(folder / "printer.out");
}

void ProgramTest::PreloadImage(int rows, const std::string& inputFileName) {
    app.dump.image.SetRowCount(rows);
    app.dump.name = inputFileName;
    app.settings.imagePreloaded = true;
}

void ProgramTest::CopySample(const std::string& sample) {
    std::filesystem::copy_file(Sample(sample), folder / "E2PROM.HEX");
    std::filesystem::copy_file(BuildPath("speech.dat"), folder / "speech.dat",
                               std::filesystem::copy_options::overwrite_existing);
}

int ProgramTest::Run() { return RunProgram(app); }

const Snapshot& ProgramTest::ScreenAtKey(size_t index) const {
    // EXPECT_LT doesn't stop the function: with 2 snapshots, index 2 records a failure and returns
    // this static, which outlives the call.
    static const Snapshot none;
    EXPECT_LT(index, console.snapshots.size()) << "the program read fewer keys";
    return index < console.snapshots.size() ? console.snapshots[index] : none;
}

bool ProgramTest::FileExists(const std::string& name) const { return std::filesystem::exists(folder / name); }

}  // namespace telvaran::testing
