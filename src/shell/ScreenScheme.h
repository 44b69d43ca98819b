#pragma once
// The colour slots and the fixed colour pairs built from them.
#include <array>

#include "platform/Console.h"

namespace telvaran {

struct ScreenScheme {
    std::array<uint8_t, 16> slots{};
    bool monochrome = false;

    TextAttr NormalColors() const { return {slots[15], slots[1], false}; }
    TextAttr BlinkColors() const { return {slots[14], slots[0], true}; }
    TextAttr BarColors() const { return {slots[0], slots[11], false}; }
    TextAttr BoxColors() const { return {slots[14], slots[1], false}; }
    TextAttr HighlightColors() const { return {slots[0], slots[3], false}; }
    TextAttr StatusColors() const { return {slots[1], slots[15], false}; }
    // Progress bar cells: slot 14 on the current background.
    uint8_t ProgressForeground() const { return slots[14]; }
    TextAttr ExitColors() const { return {slots[7], slots[0], false}; }
};

ScreenScheme MakeScreenScheme(bool monochrome);

}  // namespace telvaran
