#pragma once
// The command line run in process, as the program's main would run it, and the
// SOURCE_DATE_EPOCH its page headers take.
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "support/Golden.h"

namespace telvaran::testing {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the command line with these arguments (the build's program as argv[0]).
inline CliRun Telvaran(const std::vector<std::string>& arguments) {
    CommandLine command = ParseCommandLine(arguments);
    command.executablePath = BuildPath("telvaran");
    std::ostringstream out, err;
    const int status = RunCommandLine(command, out, err);
    return {status, out.str(), err.str()};
}

// SOURCE_DATE_EPOCH as a test wants it (unset for nullptr), and as it was afterwards.
struct SourceDateVariable {
    explicit SourceDateVariable(const char* value) {
        if (const char* old = std::getenv("SOURCE_DATE_EPOCH")) previous = old;
        if (value) ::setenv("SOURCE_DATE_EPOCH", value, 1); else ::unsetenv("SOURCE_DATE_EPOCH");
    }
    ~SourceDateVariable() {
        if (previous) ::setenv("SOURCE_DATE_EPOCH", previous->c_str(), 1); else ::unsetenv("SOURCE_DATE_EPOCH");
    }
    SourceDateVariable(const SourceDateVariable&) = delete;
    SourceDateVariable& operator=(const SourceDateVariable&) = delete;

    std::optional<std::string> previous;
};

// 12-22-2026 10:00:00, the moment of the golden pages.
inline constexpr const char* GoldenMoment = "1797933600";

}  // namespace telvaran::testing
