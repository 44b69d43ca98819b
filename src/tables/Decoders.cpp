#include "tables/Decoders.h"

namespace telvaran {

// placeholders
BitsResult ByteBits(int, int) { return {}; }
uint16_t BinaryStringValue(std::string_view) { return 0; }
int HexPairValue(std::string_view) { return 0; }
double RoundToDigits(double value, int) { return value; }
std::string TrimRight(std::string_view text) { return std::string(text); }
std::string FixedWidth(std::string_view text, size_t width) {
    std::string field(text.substr(0, width));
    field.resize(width, ' ');
    return field;
}
std::string NumberText(float value) { return " " + std::to_string(value); }
std::string NumberTextDouble(double value) { return " " + std::to_string(value); }

}  // namespace telvaran
