#pragma once
// The run's shared state, owned in one place: the console, the shell state, the image,
// the vocabulary, the report writer and the open channels. Routines take it by reference.
#include <memory>
#include <string>

#include "image/ConfigImage.h"
#include "shell/ProgressBar.h"
#include "output/ReportWriter.h"
#include "platform/Console.h"
#include "platform/Channel.h"
#include "shell/ScreenScheme.h"
#include "shell/ShellState.h"
#include "tables/SpeechVocabulary.h"

namespace telvaran {

// Settings that come from the environment and the command line rather than the keyboard.
struct HostSettings {
    std::string printer;          // TELVARAN_PRINTER: a device/file path or a command; empty: lp
    std::string executablePath;   // argv[0], to find the installed data folder
    int splashPauseMs = 8;        // the splash's busy pause (second and third phases)
    bool noColor = false;         // NO_COLOR set: the monochrome scheme, as "/MONO" gives
    bool imagePreloaded = false;  // app.image is already filled: the file-name dialogue is skipped
    std::string dumpName;         // a dump named on the command line: loaded without asking first
};

// Answers the reports take instead of asking, when set (the command line's options).
struct ReportAnswers {
    int macroSet = -1;        // 0-9, or -1: ask (all ten under print-all)
    char tollList = 0;        // 'L' or 'D', or 0: ask ("D" under print-all)
    int remoteBaseType = 0;   // 1 or 2, or 0: ask on expanded images
};

struct App {
    explicit App(Console& console) : console(console), screen(console) {}

    Console& console;
    ScreenScheme scheme = MakeScreenScheme(false);
    ShellState shell;
    ConfigImage image;
    SpeechVocabulary speech;
    ReportWriter writer;
    ProgressBar progress;
    HostSettings settings;
    ReportAnswers answers;

    ScreenChannel screen;
    std::unique_ptr<Channel> printer;  // opened for the menu round that prints
    std::unique_ptr<Channel> file;     // the round's report file
};

}  // namespace telvaran
