/*
 * Makes short digit texts from the shared hex table and number decoder.
 */
#include "reports/ByteText.h"

#include "tables/Decoders.h"
#include "tables/Tables.h"

namespace telvaran {

// The mask bounds the index: 0x1F gives the digit of 0xF.
std::string HexDigit(int nibble) { return std::string(HexDigitTable[nibble & 0x0F]); }

std::string CountText(int value) {
    std::string text = NumberText(static_cast<float>(value));
    if (!text.empty() && text.front() == ' ') text.erase(0, 1);
    return text;
}

}  // namespace telvaran
