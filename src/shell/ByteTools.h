#pragma once
// The two tools the menu does not show: Y the bit calculator, Z the byte viewer.
#include "image/ConfigImage.h"
#include "shell/Terminal.h"

namespace telvaran {

// Both run from the menu, whose clock runs on in their questions.
void BitCalculator(Terminal& terminal);
// Shows a byte of the image and may change it.
void ByteViewer(Terminal& terminal, ConfigImage& image);

}  // namespace telvaran
