/*
 * Gives the tables declared extern in the header their one definition, so their users share the
 * same constant arrays; the array types fix the entry counts.
 */
#include "tables/Tables.h"

namespace telvaran {

const std::array<std::string_view, 16> HexDigitTable{};  // placeholder
const std::array<std::string_view, 16> NibbleBitsTable{};
const std::array<std::string_view, 32> CommandNameTable{};
const std::array<MessageEntry, 246> MessageCatalog{};
const std::array<std::string_view, 34> MeterFaceTypes{};
const std::array<std::string_view, 30> CommandPrefixNames{};
const std::array<ToneCode, 38> ToneCodeTable{};
std::string_view ToneFrequencyField(const ToneCode& tone) { return tone.frequencyText; }

}  // namespace telvaran
