#include "shell/LineEntry.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>


namespace telvaran {

namespace {

// Longer lines are not taken: the prompts ask for a number or a short answer.
constexpr size_t MaximumLineLength = 255;

bool IsEnter(char key) { return key == keys::Enter || key == '\n'; }
bool IsBackspace(char key) { return key == keys::Backspace || key == 127; }

// Takes the echoed character before the cursor off the screen.
void EraseBeforeCursor(Console& console) {
    CursorPos at = console.cursor();
    if (at.column > 1) {
        --at.column;
    } else if (at.row > 1) {
        --at.row;
        at.column = Console::Columns;
    } else {
        return;
    }
    console.writeAt(at.row, at.column, " ");
    console.setCursor(at.row, at.column);
}

// A decimal number: sign, digits with at most one point, an optional exponent
// ("E" or "D"); blanks around it are allowed. Nothing else counts (no hexadecimal, no
// "inf"), so the conversion below sees only plain decimal text.
std::optional<double> ParseNumber(std::string_view text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);

    std::string plain;
    size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) plain += text[at++];
    bool digits = false, point = false;
    for (; at < text.size(); ++at) {
        char ch = text[at];
        if (std::isdigit(static_cast<unsigned char>(ch))) {
            digits = true;
        } else if (ch == '.' && !point) {
            point = true;
        } else {
            break;
        }
        plain += ch;
    }
    if (!digits) return std::nullopt;
    if (at < text.size() && std::strchr("eEdD", text[at])) {
        plain += 'e';
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) plain += text[at++];
        bool exponentDigits = false;
        for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
            plain += text[at];
            exponentDigits = true;
        }
        if (!exponentDigits) return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;
    return std::strtod(plain.c_str(), nullptr);
}

// The typed line; nothing when the wait was given up or ESC left the question.
std::optional<std::string> ReadLine(Terminal& terminal, std::string_view prompt, EscapeKey escape, Clock clock) {
    Console& console = terminal.console;
    console.write(prompt);
    console.write("? ");
    std::string line;
    while (true) {
        const Key pressed = terminal.WaitForKey(clock);
        if (terminal.Terminating()) return std::nullopt;
        const std::string& key = pressed.text;
        if (key.size() != 1) continue;  // extended keys have no place in a typed line
        char ch = key[0];
        if (ch == keys::Escape && escape == EscapeKey::Leaves) return std::nullopt;
        if (IsEnter(ch)) {
            console.write("\n");
            return line;
        }
        if (IsBackspace(ch)) {
            if (!line.empty()) {
                line.pop_back();
                EraseBeforeCursor(console);
            }
            continue;
        }
        if (static_cast<unsigned char>(ch) < 32 || line.size() >= MaximumLineLength) continue;
        line += ch;
        console.write(key);
    }
}

}  // namespace

std::string InputText(Terminal& terminal, std::string_view prompt, Clock clock) {
    return ReadLine(terminal, prompt, EscapeKey::Ignored, clock).value_or(std::string());
}

std::optional<long> InputNumber(Terminal& terminal, std::string_view prompt, EscapeKey escape, Clock clock) {
    // Whole numbers only are used; larger magnitudes than these are refused like text.
    constexpr double Largest = 2147483647.0;
    while (true) {
        const std::optional<std::string> typed = ReadLine(terminal, prompt, escape, clock);
        if (!typed) return std::nullopt;
        const std::string& line = *typed;
        if (auto number = ParseNumber(line)) {
            double rounded = std::round(*number);  // halves away from zero
            if (std::fabs(rounded) <= Largest) return static_cast<long>(rounded);
        }
        terminal.console.write("Redo from start\n");
    }
}

}  // namespace telvaran
