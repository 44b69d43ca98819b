#pragma once
// The console's teletype line entry used by the byte tools and the macro set prompt:
// the prompt, "? ", a typed line with echo and Backspace, ended with ENTER.
#include <optional>
#include <string>
#include <string_view>

#include "shell/Terminal.h"

namespace telvaran {

// What ESC does while a line is typed: nothing (the byte tools), or leave the question.
enum class EscapeKey { Ignored, Leaves };

// The clock is the wait's while the line is typed.

// The typed line (without the ENTER); empty when the wait was given up (termination).
std::string InputText(Terminal& terminal, std::string_view prompt, Clock clock = Clock::Hidden);
// A number, rounded to the nearest whole number; a line that is not a number shows
// "Redo from start" and asks again. Nothing when the wait was given up (termination),
// or when ESC left the question.
std::optional<long> InputNumber(Terminal& terminal, std::string_view prompt, EscapeKey escape = EscapeKey::Ignored,
                                Clock clock = Clock::Hidden);

}  // namespace telvaran
