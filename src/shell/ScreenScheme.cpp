/*
 * Picks between two 16-entry palettes, so colour pairs built from slot numbers work on either
 * display.
 */
#include "shell/ScreenScheme.h"

namespace telvaran {

namespace {
// slot:                                0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15
constexpr std::array<uint8_t, 16> ColourPalette{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// Bar colours come out as 0 on 7.
constexpr std::array<uint8_t, 16> MonoPalette{0, 0, 7, 7, 0, 0, 0, 7, 0, 7, 7, 7, 7, 7, 7, 15};
}  // namespace

ScreenScheme MakeScreenScheme(bool monochrome) {
    return ScreenScheme{monochrome ? MonoPalette : ColourPalette, monochrome};
}

}  // namespace telvaran
