#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "platform/ChannelIo.h"
#include "platform/CursesConsole.h"
#include "shell/App.h"
#include "shell/Program.h"

static_assert(telvaran::ChecksumErrorStatus == telvaran::exitstatus::Checksum,
              "a checksum error ends the interactive program as it ends the command line");

namespace {

// The executable's own path, so the data folder beside it is found also when started by
// a bare name from PATH.
std::string ExecutablePath(const char* argv0) {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return argv0 ? argv0 : "";
    return std::string(path, static_cast<size_t>(length));
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    telvaran::CommandLine command = telvaran::ParseCommandLine(arguments);
    if (command.mode != telvaran::CliMode::Interactive || !command.error.empty()) {
        command.executablePath = ExecutablePath(argv[0]);
        command.errorOnTerminal = isatty(STDERR_FILENO) != 0;
        command.outputOnTerminal = isatty(STDOUT_FILENO) != 0;
        // Standard output through the channels' writes, which a termination signal ends,
        // rather than through stdio, which would wait on for a reader that stopped reading.
        // A reader that went away ends the run by SIGPIPE, as it ends the usual tools;
        // not git's external diff, whose every end by a signal git takes for a crash
        // ("external diff died"): it ends with 0, and git meets the closed pipe itself.
        const telvaran::ClosedPipe closedPipe = command.mode == telvaran::CliMode::GitDiff
                                                    ? telvaran::ClosedPipe::Fails
                                                    : telvaran::ClosedPipe::EndsProgram;
        telvaran::DescriptorOutput standardOutput(STDOUT_FILENO, closedPipe);
        std::ostream out(&standardOutput);
        std::cerr.tie(&out);
        const int status = telvaran::RunCommandLine(command, out, std::cerr);
        std::cerr.tie(nullptr);
        return status;
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "telvaran: standard input and output must be a terminal\n");
        return 2;
    }

    telvaran::CursesConsole console;
    telvaran::App app(console);
    app.settings.executablePath = ExecutablePath(argv[0]);
    if (!command.files.empty()) app.settings.dumpName = command.files.front();
    app.settings.printer = Environment("TELVARAN_PRINTER");
    // The parser has read "/MONO" and "--mono" in all their forms (a shortened "--mo" too).
    app.settings.monochrome = command.mono;
    app.settings.noColor = !Environment("NO_COLOR").empty();  // set and not empty, as the convention has it

    std::string error;
    if (!console.start(error)) {
        std::fprintf(stderr, "telvaran: %s\n", error.c_str());
        return 2;
    }
    int status = 0;
    try {
        status = telvaran::RunProgram(app);
    } catch (const std::exception& failure) {
        console.end();
        std::fprintf(stderr, "telvaran: %s\n", failure.what());
        return 1;
    }
    console.end();
    return status;
}
