/*
 * Tabulates at compile time the lines a macro set can show, and turns the image's bits into those
 * lines, their settings and the field declarations for them. MacroReader::ItemLine gathers an
 * item's bits into one number and picks or builds the line's text; MacroLineSettings then cuts
 * that finished line into label, text and typed value. The declaring functions pass sample lines
 * through the same MacroLineSettings, so what is declared and what is reported follow one rule.
 * The reader's position only moves forward, so items have to be read in rising order of offset, as
 * the tables list them.
 */
#include "reports/macro/MacroCatalog.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "tables/Decoders.h"
#include "tables/Tables.h"

namespace telvaran {

namespace {

// The item reads four bits, so 11 to 15 are possible but not listed here; they show the item's
// fallback, "Access mode INVALID".
constexpr ChoiceText AccessModes[] = {
    {0, "Access mode A"}, {1, "Access mode B"}, {2, "Access mode C"}, {3, "Access mode D"},
    {4, "Access mode E"}, {5, "Access mode F"}, {6, "Access mode G"}, {7, "Access mode H"},
    {8, "Access mode I"}, {9, "Access mode J"}, {10, "Access mode K"},
};
// Two bits are read, and the one value not listed, 3, gives "Patch cover tone INVALID".
constexpr ChoiceText PatchCoverTones[] = {
    {0, "Patch cover tone SELECTABLE"}, {1, "Patch cover tone ON"}, {2, "Patch cover tone OFF"},
};
// The four entries use up both bits of the item, which is why its fallback can be empty. Removing
// an entry would make that value print an empty line.
constexpr ChoiceText NumberReadbacks[] = {
    {0, "Number readback FEMALE"}, {1, "Number readback MALE"}, {2, "Number readback CW"}, {3, "Number readback OFF"},
};
// Value 0 is the conditional mode and not a plain off; value 3 has no entry and falls back to
// "TouchTone mute INVALID".
constexpr ChoiceText TouchToneMutes[] = {
    {0, "TouchTone UNMUTE after # sign"}, {1, "TouchTone MUTE"}, {2, "TouchTone UNMUTE"},
};
// The item is marked Numbered, so its setting holds the message number: "Tail message 2" gives 2.
// OFF is no number, so that setting keeps its text and has no value. Values 5 to 7 are invalid.
constexpr ChoiceText TailMessages[] = {
    {0, "Tail message OFF"}, {1, "Tail message 1"}, {2, "Tail message 2"}, {3, "Tail message 3"}, {4, "Tail message 4"},
};
// Also a Numbered item, so the mode is stored as a number from 0 to 2. Value 3 of its two bits is
// invalid.
constexpr ChoiceText ReversePatchModes[] = {
    {0, "Reverse patch mode 0"}, {1, "Reverse patch mode 1"}, {2, "Reverse patch mode 2"},
};
// The values have a gap: 4 stands in place 2, so it is found by search and not by its place.
// Values 2, 3 and 5 to 7 show the fallback.
constexpr ChoiceText TailMessageTimers[] = {
    {0, "Tail message on TIMER"}, {1, "Tail message EVERY TAIL"}, {4, "Tail message EVERY 4th TAIL"},
};
// Nine values of a four-bit field; 9 to 15 show "Courtesy tone selection INVALID".
constexpr ChoiceText CourtesyTones[] = {
    {0, "Courtesy tone DESELECT"}, {1, "Courtesy tone #1"}, {2, "Courtesy tone #2"}, {3, "Courtesy tone #3"},
    {4, "Courtesy tone #4"}, {5, "Courtesy tone #5"}, {6, "Courtesy tone #6"}, {7, "Courtesy tone #7"},
    {8, "Courtesy tone #8"},
};
// Value 3 of the two bits is not listed and shows the fallback.
constexpr ChoiceText CommandResponses[] = {
    {0, "Control operator command response UNIQUE"},
    {1, "Control operator command response GENERIC"},
    {2, "Control operator command response OFF"},
};
// The stored value is one less than the ID number in the first three entries: 0 shows "Pending ID
// 1". Values 6 and 7 of the three bits are invalid.
constexpr ChoiceText PendingIds[] = {
    {0, "Pending ID 1"}, {1, "Pending ID 2"}, {2, "Pending ID 3"},
    {3, "Special ID PENDING"}, {4, "Pending ID ROTATE"}, {5, "Pending/special ID ROTATE"},
};
// Eight entries cover all three bits, so the item needs no fallback. The bits come from two bytes:
// bit 7 of offset 25 is the high one, bits 1 and 0 of offset 24 the low ones.
constexpr ChoiceText RemoteBaseBands[] = {
    {0, "Remote base is 10M"}, {1, "Remote base is 6M"}, {2, "Remote base is 2M"}, {3, "Remote base is 220"},
    {4, "Remote base is 440"}, {5, "Remote base is 900"}, {6, "Remote base is 1200"}, {7, "Remote base is HF"},
};
// One list serves all four links, and each item puts its own label, such as "Link 1 Band: ", in
// front. The order is that of the stored codes, not of frequency, so entries must not be sorted.
// The whole byte is read, and 10 to 255 show "not selected".
constexpr ChoiceText LinkBands[] = {
    {0, "1240 MHz."}, {1, "10 Meters"}, {2, "2 Meters"}, {3, "220 MHz."}, {4, "440 MHz."},
    {5, "430 MHz."}, {6, "6 Meters"}, {7, "420 MHz."}, {8, "1280 MHz."}, {9, "1290 MHz."},
};
// Only the two ends of the byte have a meaning, with 0 the HIGH one; 1 to 254 show "invalid".
// Neither value equals its place in the list, so both are found by search.
constexpr ChoiceText PowerLevels[] = {
    {255, "LOW"}, {0, "HIGH"},
};
// Bits are listed highest first, as ItemLine shifts them in, so the number read equals the stored
// byte. In rising order a stored 1 would read as 128.
constexpr std::initializer_list<int> WholeByte = {7, 6, 5, 4, 3, 2, 1, 0};

// Record offsets 0-25, in report order.
constexpr MacroItem RecordItems[] = {
    // offset 0
    Flag(0, 1, "Repeater system ENABLED", "Repeater system DISABLED"),
    Flag(0, 4, "User command group A ENABLED", "User command group A DISABLED "),
    Flag(0, 5, "Kerchunk DISABLED", "Kerchunk ENABLED"),
    Flag(0, 6, "Power Amplifier DISABLED", "Power Amplifier ENABLED"),
    Flag(0, 7, "Speech TALKOVER", "Speech INTERRUPT").Keyed("speech_mode", "Speech mode"),
    // offset 1
    Flag(1, 6, "Speech DISABLED", "Speech ENABLED"),
    Flag(1, 7, "Scheduler ENABLED", "Scheduler DISABLED"),
    Choice(1, {5, 4, 3, 2}, AccessModes, "Access mode INVALID"),
    // offset 2
    Flag(2, 0, "Repeater TOT ENABLED", "Repeater TOT DISABLED"),
    Flag(2, 1, "Repeater TOT SHORT", "Repeater TOT LONG").Keyed("repeater_tot_length", "Repeater TOT length"),
    Flag(2, 2, "TouchTone access mode UP", "TouchTone access mode DOWN"),
    Flag(2, 3, "User command group B ENABLED", "User command group B DISABLED"),
    // offset 3
    Flag(3, 0, "Primary autopatch ENABLED", "Primary autopatch DISABLED"),
    Flag(3, 1, "User autodial bank 0 ENABLED", "User autodial bank 0 DISABLED"),
    Flag(3, 2, "Primary emergency autodial ENABLE", "Primary emergency autodial DISABLED"),
    Flag(3, 3, "User autodial bank 0 LOCKED", "User autodial bank 0 UNLOCKED").Keyed("user_autodial_bank_0_lock", "User autodial bank 0 lock"),
    Flag(3, 4, "Primary autopatch long distance ENABLE", "Primary autopatch long distance DISABLE"),
    Flag(3, 5, "Reverse patch ENABLE", "Reverse patch DISABLE"),
    Flag(3, 6, "Patch Timer ENABLE", "Patch Timer DISABLE"),
    Flag(3, 7, "Secondary autopatch long distance ENABLE", "Secondary autopatch long distance DISABLE"),
    // offset 4
    Flag(4, 0, "Autopatch number readback FORCED", "Autopatch number readback SELECTABLE"),
    Flag(4, 1, "Autopatch MUTE dialing", "Autopatch HEAR dialing").Keyed("autopatch_dialing", "Autopatch dialing"),
    Flag(4, 2, "Custom hangup code ENABLED", "Custom hangup code DISABLED"),
    Flag(4, 3, "Autopatch INHIBIT readback", "Autopatch PERMIT readback").Keyed("autopatch_readback", "Autopatch readback"),
    Flag(4, 4, "Autopatch dial WITHOUT click", "Autopatch dial REQUIRES click"),
    Flag(4, 7, "INHIBIT autodial location readback", "PERMIT autodial location readback"),
    // offset 5
    Choice(5, {1, 0}, PatchCoverTones, "Patch cover tone INVALID"),
    Choice(5, {3, 2}, NumberReadbacks, {}),
    Flag(5, 4, "Secondary autopatch ENABLE", "Secondary autopatch DISABLE"),
    Flag(5, 5, "User autodial bank 1 ENABLE", "User autodial bank 1 DISABLE"),
    Flag(5, 6, "Secondary emergency autodial ENABLE", "Secondary emergency autodial DISABLE"),
    // offset 6
    Flag(6, 0, "Link 1 crosslink ENABLE", "Link 1 crosslink DISABLE"),
    Flag(6, 1, "Link 1 transmit ENABLE", "Link 1 transmit DISABLE"),
    Flag(6, 2, "Link 1 rx or tx/rx ENABLE", "Link 1 rx or tx/rx DISABLE"),
    Flag(6, 3, "Link 1 control operator ENABLE", "Link 1 control operator DISABLE"),
    Flag(6, 4, "Link 3 crosslink ENABLE", "Link 3 crosslink DISABLE"),
    Flag(6, 5, "Link 3 transmit ENABLE", "Link 3 transmit DISABLE"),
    Flag(6, 6, "Link 3 rx or tx/rx ENABLE", "Link 3 rx or tx/rx DISABLE"),
    Flag(6, 7, "Link 3 control operator ENABLE", "Link 3 control operator DISABLE"),
    // offset 7
    Flag(7, 0, "Link 2 crosslink ENABLE", "Link 2 crosslink DISABLE"),
    Flag(7, 1, "Link 2 transmit ENABLE", "Link 2 transmit DISABLE"),
    Flag(7, 2, "Link 2 rx or tx/rx ENABLE", "Link 2 rx or tx/rx DISABLE"),
    Flag(7, 3, "Link 2 control operator ENABLE", "Link 2 control operator DISABLE"),
    Flag(7, 4, "Link 4 crosslink ENABLE", "Link 4 crosslink DISABLE"),
    Flag(7, 5, "Link 4 transmit ENABLE", "Link 4 transmit DISABLE"),
    Flag(7, 6, "Link 4 rx or tx/rx ENABLE", "Link 4 rx or tx/rx DISABLE"),
    Flag(7, 7, "Link 4 control operator ENABLE", "Link 4 control operator DISABLE"),
    // offset 8
    Choice(8, {1, 0}, TouchToneMutes, "TouchTone mute INVALID"),
    Flag(8, 5, "User autodial bank 1 LOCK", "User autodial bank 1 UNLOCK").Keyed("user_autodial_bank_1_lock", "User autodial bank 1 lock"),
    Flag(8, 6, "Tertiary autopatch ENABLE", "Tertiary autopatch DISABLE"),
    Flag(8, 7, "Tertiary autopatch long distance ENABLE", "Tertiary autopatch long distance DISABLE"),
    // offset 9
    Choice(9, {2, 1, 0}, TailMessages, "Tail message INVALID").Numbered(),
    Flag(9, 5, "Patch duplex ALWAYS", "Patch duplex SELECTABLE"),
    Choice(9, {7, 6}, ReversePatchModes, "Reverse patch mode INVALID").Numbered(),
    // offset 10
    Choice(10, {2, 1, 0}, TailMessageTimers, "Tail message timer INVALID").Keyed("tail_message_timer", "Tail message timer"),
    // offset 11
    Choice(11, {3, 2, 1, 0}, CourtesyTones, "Courtesy tone selection INVALID"),
    Flag(11, 5, "Selective Autopatch Voice Readback ENABLED", "Selective Autopatch Voice Readback DISABLED"),
    Flag(11, 6, "User autodial bank 2 ENABLE", "User autodial bank 2 DISABLE"),
    Flag(11, 7, "User autodial bank 2 LOCKED", "User autodial bank 2 UNLOCKED").Keyed("user_autodial_bank_2_lock", "User autodial bank 2 lock"),
    // offset 12
    Flag(12, 0, "Spare audio 1 ENABLE", "Spare audio 1 DISABLE"),
    Flag(12, 6, "Serial port 2 control ENABLE", "Serial port 2 control DISABLE"),
    Flag(12, 7, "Serial port 1 control ENABLE", "Serial port 1 control DISABLE"),
    // offset 13
    Choice(13, {1, 0}, CommandResponses, "Control operator command response INVALID"),
    Flag(13, 2, "Control receiver audio on air ENABLED", "Control receiver audio on air DISABLED"),
    Flag(13, 3, "Spare audio 1 ON", "Spare audio 1 OFF").Keyed("spare_audio_1_on", "Spare audio 1 on"),
    Flag(13, 4, "Alarm 1 ENABLE", "Alarm 1 DISABLE"),
    Flag(13, 5, "Alarm 2 ENABLE", "Alarm 2 DISABLE"),
    // offset 14
    Flag(14, 0, "TouchTone pad test ENABLE", "TouchTone pad test DISABLE"),
    Flag(14, 2, "TouchTone cover tone ENABLE", "TouchTone cover tone DISABLE"),
    Flag(14, 4, "VOX mode ENABLE", "VOX mode DISABLE"),
    Flag(14, 5, "QST ID ENABLE", "QST ID DISABLE"),
    // offset 15
    Choice(15, {2, 1, 0}, PendingIds, "Pending ID select INVALID").Keyed("pending_id"),
    Flag(15, 3, "Repeater receiver DISABLE", "Repeater receiver ENABLE"),
    Flag(15, 4, "Repeater activity timer DISABLE", "Repeater activity timer ENABLE"),
    Flag(15, 5, "User map control operator command DISABLE", "User map control operator command ENABLE"),
    Flag(15, 6, "Repeater transmit DISABLE", "Repeater transmit ENABLE"),
    // offsets 16-19: user function k at offset 16 + (k - 1) div 8, bit (k - 1) mod 8
    Flag(16, 0, "User function 1 HIGH", "User function 1 LOW"),
    Flag(16, 1, "User function 2 HIGH", "User function 2 LOW"),
    Flag(16, 2, "User function 3 HIGH", "User function 3 LOW"),
    Flag(16, 3, "User function 4 HIGH", "User function 4 LOW"),
    Flag(16, 4, "User function 5 HIGH", "User function 5 LOW"),
    Flag(16, 5, "User function 6 HIGH", "User function 6 LOW"),
    Flag(16, 6, "User function 7 HIGH", "User function 7 LOW"),
    Flag(16, 7, "User function 8 HIGH", "User function 8 LOW"),
    Flag(17, 0, "User function 9 HIGH", "User function 9 LOW"),
    Flag(17, 1, "User function 10 HIGH", "User function 10 LOW"),
    Flag(17, 2, "User function 11 HIGH", "User function 11 LOW"),
    Flag(17, 3, "User function 12 HIGH", "User function 12 LOW"),
    Flag(17, 4, "User function 13 HIGH", "User function 13 LOW"),
    Flag(17, 5, "User function 14 HIGH", "User function 14 LOW"),
    Flag(17, 6, "User function 15 HIGH", "User function 15 LOW"),
    Flag(17, 7, "User function 16 HIGH", "User function 16 LOW"),
    Flag(18, 0, "User function 17 HIGH", "User function 17 LOW"),
    Flag(18, 1, "User function 18 HIGH", "User function 18 LOW"),
    Flag(18, 2, "User function 19 HIGH", "User function 19 LOW"),
    Flag(18, 3, "User function 20 HIGH", "User function 20 LOW"),
    Flag(18, 4, "User function 21 HIGH", "User function 21 LOW"),
    Flag(18, 5, "User function 22 HIGH", "User function 22 LOW"),
    Flag(18, 6, "User function 23 HIGH", "User function 23 LOW"),
    Flag(18, 7, "User function 24 HIGH", "User function 24 LOW"),
    Flag(19, 0, "User function 25 HIGH", "User function 25 LOW"),
    Flag(19, 1, "User function 26 HIGH", "User function 26 LOW"),
    Flag(19, 2, "User function 27 HIGH", "User function 27 LOW"),
    Flag(19, 3, "User function 28 HIGH", "User function 28 LOW"),
    Flag(19, 4, "User function 29 HIGH", "User function 29 LOW"),
    Flag(19, 5, "User function 30 HIGH", "User function 30 LOW"),
    Flag(19, 6, "User function 31 HIGH", "User function 31 LOW"),
    Flag(19, 7, "User function 32 HIGH", "User function 32 LOW"),
    // offsets 20-21: link 1 frequency digits and switches
    Digit(20, {3, 2, 1, 0}, "Link 1 10khz value is"),
    Digit(20, {7, 6, 5, 4}, "Link 1 100khz value is"),
    Digit(21, {3, 2, 1, 0}, "Link 1 MHz value is"),
    Flag(21, 4, "Link 1 PLUS offset", "Link 1 MINUS offset").Keyed("link_1_offset", "Link 1 offset direction"),
    Flag(21, 5, "Link 1 SIMPLEX", "Link 1 DUPLEX").Keyed("link_1_duplex", "Link 1 duplex"),
    Flag(21, 6, "Link 1 5 khz PLUS offset", "Link 1 NO ADDITIONAL offset").Keyed("link_1_5_khz_offset", "Link 1 5 kHz offset"),
    Flag(21, 7, "Link 1 ON", "Link 1 OFF"),
    // offsets 22-23: link 2
    Digit(22, {3, 2, 1, 0}, "Link 2 10 khz value is"),
    Digit(22, {7, 6, 5, 4}, "Link 2 100khz value is"),
    Digit(23, {3, 2, 1, 0}, "Link 2 MHz value is"),
    Flag(23, 4, "Link 2 PLUS offset", "Link 2 MINUS offset").Keyed("link_2_offset", "Link 2 offset direction"),
    Flag(23, 5, "Link 2 SIMPLEX", "Link 2 DUPLEX").Keyed("link_2_duplex", "Link 2 duplex"),
    Flag(23, 6, "Link 2 5 khz PLUS offset", "Link 2 NO ADDITIONAL offset").Keyed("link_2_5_khz_offset", "Link 2 5 kHz offset"),
    Flag(23, 7, "Link 2 ON", "Link 2 OFF"),
    // offsets 24-25: remote base; bit 7 of offset 24 is both the PL code's top bit and the PL switch
    PlCode(24, {7, 6, 5, 4, 3, 2}, "PL code is #"),
    Flag(24, 7, "Remote base PL OFF", "Remote base PL ON"),
    ChoiceAcross(25, {7}, 24, {1, 0}, RemoteBaseBands, {}),
    Azimuth(25, {6, 5, 4, 3, 2, 1, 0}, "Remote base azimuth is"),
};

// Extension row offsets 0-13 (expanded images), in report order.
constexpr MacroItem ExtensionItems[] = {
    // offsets 0-1: link 3
    Digit(0, {3, 2, 1, 0}, "Link 3 10khz value is"),
    Digit(0, {7, 6, 5, 4}, "Link 3 100khz value is"),
    Digit(1, {3, 2, 1, 0}, "Link 3 MHz value is"),
    Flag(1, 4, "Link 3 PLUS offset", "Link 3 MINUS offset").Keyed("link_3_offset", "Link 3 offset direction"),
    Flag(1, 5, "Link 3 SIMPLEX", "Link 3 DUPLEX").Keyed("link_3_duplex", "Link 3 duplex"),
    Flag(1, 6, "Link 3 5 khz PLUS offset", "Link 3 NO ADDITIONAL offset").Keyed("link_3_5_khz_offset", "Link 3 5 kHz offset"),
    Flag(1, 7, "Link 3 ON", "Link 3 OFF"),
    // offsets 2-3: link 4
    Digit(2, {3, 2, 1, 0}, "Link 4 10 khz value is"),
    Digit(2, {7, 6, 5, 4}, "Link 4 100khz value is"),
    Digit(3, {3, 2, 1, 0}, "Link 4 MHz value is"),
    Flag(3, 4, "Link 4 PLUS offset", "Link 4 MINUS offset").Keyed("link_4_offset", "Link 4 offset direction"),
    Flag(3, 5, "Link 4 SIMPLEX", "Link 4 DUPLEX").Keyed("link_4_duplex", "Link 4 duplex"),
    Flag(3, 6, "Link 4 5 khz PLUS offset", "Link 4 NO ADDITIONAL offset").Keyed("link_4_5_khz_offset", "Link 4 5 kHz offset"),
    Flag(3, 7, "Link 4 ON", "Link 4 OFF"),
    // offsets 4-7: link k band
    Choice(4, WholeByte, LinkBands, "not selected", "Link 1 Band: "),
    Choice(5, WholeByte, LinkBands, "not selected", "Link 2 Band: "),
    Choice(6, WholeByte, LinkBands, "not selected", "Link 3 Band: "),
    Choice(7, WholeByte, LinkBands, "not selected", "Link 4 Band: "),
    // offsets 8-9: CTCSS tones
    Tone(8, "CTCSS-A Tone Table Number: ", "ctcss_a_frequency", "CTCSS-A frequency"),
    Tone(9, "CTCSS-B Tone Table Number: ", "ctcss_b_frequency", "CTCSS-B frequency"),
    // offsets 10-13: link k power level
    Choice(10, WholeByte, PowerLevels, "invalid", "Link 1 power level: "),
    Choice(11, WholeByte, PowerLevels, "invalid", "Link 2 power level: "),
    Choice(12, WholeByte, PowerLevels, "invalid", "Link 3 power level: "),
    Choice(13, WholeByte, PowerLevels, "invalid", "Link 4 power level: "),
};

// After the first line of a set, at the end of every record offset, and half-way
// through the three eight-line feature bytes: never more than eight lines apart.
constexpr int RecordStopChecks[] = {
    1,   5,   8,   12,  16,  20,  26,  31,  35,  39,  43,  47,  51,  54,  55,
    59,  62,  67,  71,  76,  84,  92,  100, 108, 110, 115, 117, 122, 124, 126,
};
// At the ends of extension offsets 0 to 2, and after link 4's offset direction; the
// band, tone and power lines run to the page end unchecked.
constexpr int ExtensionStopChecks[] = {2, 7, 9, 11};

// The numbers 25 and 13 are the last offsets the two item tables use, and have to grow with them
// if an item is added at a later offset.
constexpr MacroCatalog Catalog{
    RecordItems, 25, ExtensionItems, 13, RecordStopChecks, ExtensionStopChecks,
};
// Checked while compiling, so a catalogue that breaks the rules of FindCatalogProblem stops the
// build and never reaches a report.
static_assert(!FindCatalogProblem(Catalog).has_value(), "the macro set catalogue is malformed");
// The stop checks count items from the start of their table, so a new item shifts each stop after
// it. Offset 0 has 5 items and offset 1 has 3, hence the stops 5 and 8; a sixth item at offset 0
// would make them 6 and 9. When these totals change, the stop lists have to be gone through too.
static_assert(std::size(RecordItems) == 126 && std::size(ExtensionItems) == 24);

// Texts the special items put after their label.
constexpr std::string_view DigitInvalid = " invalid.";
// The endings differ on purpose of the line's layout: a digit's has a full stop and this one has
// none, and both begin with a space because their labels end in "is". The tone texts have no
// leading space, as their labels end in one.
constexpr std::string_view AzimuthInvalid = " invalid";
constexpr std::string_view AzimuthDegrees = " degrees";
constexpr std::string_view ToneOff = "off";
constexpr std::string_view ToneInvalid = "invalid";
// The seven bits count steps of four degrees, so they can reach 127 * 4 = 508. A value of 90 gives
// 360, the last one accepted; 91 gives 364 and shows as invalid.
constexpr int AzimuthStepDegrees = 4;
constexpr int AzimuthMaxDegrees = 360;

// "CTCSS-A Tone Table Number: " and " 12  (100.0 hz)", "off" or "invalid"; the table
// number and the frequency are marked in the line for its settings.
void ToneLine(MacroLine& line, LineText& lineText, std::string_view label, unsigned byte) {
    // Zero is tested before the tone table is asked, so that it shows as "off" and not as a tone
    // or as invalid. It is still marked as not listed, which leaves its setting without a number.
    if (byte == 0) {
        line.text = lineText.Of(label, ToneOff);
        line.listed = false;
        return;
    }
    // A null result means that the byte stands for no tone; the line then ends in "invalid" and
    // has no positions marked.
    const ToneCode* tone = ToneCodeForByte(static_cast<uint8_t>(byte));
    if (!tone) {
        line.text = lineText.Of(label, ToneInvalid);
        line.listed = false;
        return;
    }
    // The frequency is the first five characters of the field, without leading spaces.
    // MacroLineSettings cuts the hertz at the first space, so a padded " 67.0" would leave it an
    // empty text and a value of 0.
    std::string_view frequency = ToneFrequencyField(*tone).substr(0, 5);
    while (!frequency.empty() && frequency.front() == ' ') frequency.remove_prefix(1);
    // Of starts the line and Add appends to it, each giving the whole text so far, so the sizes
    // are positions in the finished line. With the 27 characters of "CTCSS-A Tone Table Number: ",
    // then " 12", "  (" and "100.0 hz", the number ends at 30 and the frequency runs from 33 to
    // 41. The steps must keep this order.
    const size_t numberEnd = lineText.Of(label, NumberTextChars(static_cast<float>(tone->index))).size();
    const size_t frequencyStart = lineText.Add("  (").size();
    const size_t frequencyEnd = lineText.Add(frequency, " hz").size();
    line.text = lineText.Add(')');
    // The label, the tone's digits and its frequency are a few dozen characters.
    line.toneNumberEnd = static_cast<uint8_t>(numberEnd);
    line.frequencyStart = static_cast<uint8_t>(frequencyStart);
    line.frequencyEnd = static_cast<uint8_t>(frequencyEnd);
}

// --- the settings behind a line ---

// A flag's words as a value: on and off where they say so, the words themselves else.
SettingValue FlagValue(std::string_view words) {
    // The words must match in full. Both spellings of each pair are needed because the tables mix
    // them, even within one item: "Primary emergency autodial ENABLE" goes with "DISABLED".
    constexpr std::string_view On[] = {"ENABLED", "ENABLE", "ON", "LOCKED", "LOCK"};
    constexpr std::string_view Off[] = {"DISABLED", "DISABLE", "OFF", "UNLOCKED", "UNLOCK"};
    if (std::ranges::find(On, words) != std::end(On)) return SettingValue::Flag(true);
    if (std::ranges::find(Off, words) != std::end(Off)) return SettingValue::Flag(false);
    // Other words, such as HIGH, FORCED or PLUS offset, are kept as they are, because neither side
    // of such a pair plainly means on.
    return SettingValue::Text(words);
}

// A flag's line split into its label and its value words: the words both of its lines
// start with ("Repeater system " ENABLED), or else end with (INHIBIT " autodial location
// readback").
void FlagSetting(const MacroItem& item, std::string_view line, Setting& setting) {
    // labelLength counts characters from whichever end holds the shared words. For "INHIBIT
    // autodial location readback" the label is cut from the end of the line and the text is what
    // stands before it.
    if (item.labelAtEnd) {
        setting.label = line.substr(line.size() - item.labelLength);
        setting.text = line.substr(0, line.size() - item.labelLength);
    } else {
        setting.label = line.substr(0, item.labelLength);
        setting.text = line.substr(item.labelLength);
    }
    // The value follows the words and not the bit: "Power Amplifier DISABLED" is shown for a bit
    // of 1, yet its value is off. Trimming comes first because FlagValue compares whole words, and
    // "User command group A DISABLED " carries a space at its end.
    setting.value = FlagValue(TrimmedView(setting.text));
}

}  // namespace

const MacroCatalog& MacroSetCatalog() { return Catalog; }

// Steps the cursor and the offset together, so they keep naming the same byte. An offset already
// passed is not an error here: nothing moves, and the next read would take the byte the cursor
// stands on.
void MacroReader::MoveTo(int offset) {
    while (offset_ < offset) {
        cursor_.Advance();
        ++offset_;
    }
}

// Reads the one or two bytes the item needs, folds its bits into a number and words that number by
// the item's kind. Items that share an offset can follow one another, since reading does not move
// the cursor. Text built from a label goes through lineText; a flag's line is taken from the item
// itself.
MacroLine MacroReader::ItemLine(const ConfigImage& image, const MacroItem& item, LineText& lineText) {
    // The bytes are read in rising offset order so the position only ever moves on;
    // an item spans at most two neighbouring offsets.
    const std::span<const ItemBit> bits = item.Bits();
    // The bits stand in order of weight, not of offset, so the lowest and highest offsets have to
    // be looked for. The remote base band lists offset 25 before 24.
    int first = bits.empty() ? 0 : bits[0].offset, last = first;
    for (const ItemBit& itemBit : bits) {
        first = std::min(first, itemBit.offset);
        last = std::max(last, itemBit.offset);
    }
    // The setting behind the line covers one byte, or two when the item's bits lie at different
    // offsets.
    MacroLine line{.item = &item, .bytes = static_cast<uint8_t>(std::min(last - first, 1) + 1)};
    std::array<uint8_t, 2> bytes{};
    // Stops after two bytes, the size of the array. The address kept is that of the lower offset,
    // even where the item's highest bit comes from the other one.
    for (int offset = first; offset <= last && offset - first < 2; ++offset) {
        MoveTo(offset);
        if (offset == first) line.address = cursor_.Address();
        bytes[offset - first] = cursor_.Read(image);
    }
    unsigned value = 0;
    // The first bit listed ends up highest. Access mode takes bits 5 to 2, so a byte of 0x0C gives
    // 0011, which is 3, "Access mode D". For the remote base, 0x80 at offset 25 and 0x01 at offset
    // 24 give 101, which is 5, "Remote base is 900".
    for (const ItemBit& itemBit : bits) {
        const auto index = static_cast<unsigned>(itemBit.offset - first);
        // A bit number outside 0 to 7, or an offset beyond the two bytes read, counts as 0, so
        // neither the array nor the shift goes out of range. The cast turns a negative bit number
        // into a large one, which the same test rejects.
        const bool known = index < 2 && static_cast<unsigned>(itemBit.bit) <= 7;
        value = value << 1 | (known ? (bytes[index] >> itemBit.bit) & 1u : 0u);
    }
    line.value = value;
    auto number = [](int whole) { return NumberTextChars(static_cast<float>(whole)); };
    // The line is the label and this text after it.
    auto labelled = [&](std::string_view text) { line.text = lineText.Of(item.label, text); };

    switch (item.kind) {
        case MacroItemKind::FlagItem:
            line.text = value ? item.lineOne : item.lineZero;
            break;
        case MacroItemKind::ChoiceItem: {
            // Most lists hold value k at place k; the values are unique, so that one is it.
            if (value < item.choices.size() && item.choices[value].value == static_cast<int>(value)) {
                labelled(item.choices[value].text);
                break;
            }
            // Reached by lists with gaps or another order, and by values with no entry. A tail
            // message timer of 4 lies past the list's three places but is found here; a 2 meets
            // the entry for 4 in its place, is not found and takes the fallback.
            const auto choice = std::ranges::find_if(item.choices, [&](const ChoiceText& c) {
                return c.value == static_cast<int>(value);
            });
            // Besides choosing the text, this tells MacroLineSettings to give the setting no
            // value.
            line.listed = choice != item.choices.end();
            labelled(line.listed ? choice->text : item.fallback);
            break;
        }
        case MacroItemKind::DigitItem:
            // Four bits can hold 10 to 15, which are no decimal digit and show as " invalid.".
            line.listed = value <= 9;
            labelled(line.listed ? number(static_cast<int>(value)).View() : DigitInvalid);
            break;
        case MacroItemKind::PlCodeItem:
            // The code is stored counting from 0 and shown counting from 1: the six bits 000000
            // show as 1 and 111111 as 64. There is no invalid case.
            labelled(number(static_cast<int>(value) + 1).View());
            break;
        case MacroItemKind::AzimuthItem: {
            // The limit is tested on the degrees and not on the stored number, so a new step size
            // needs no other change here.
            const int degrees = AzimuthStepDegrees * static_cast<int>(value);
            line.listed = degrees <= AzimuthMaxDegrees;
            if (!line.listed) {
                labelled(AzimuthInvalid);
                break;
            }
            line.text = lineText.Of(item.label, number(degrees), AzimuthDegrees);
            break;
        }
        case MacroItemKind::ToneItem:
            ToneLine(line, lineText, item.label, value);
            break;
    }
    return line;
}

// Cuts a finished line into its settings and returns how many entries it filled: none for a line
// without an item, two for a tone that has a number, otherwise one. Only the entries counted are
// written, so the rest of the span must not be read.
size_t MacroLineSettings(const MacroLine& line, std::span<Setting, MaxSettingsPerLine> settings) {
    if (!line.item) return 0;
    const MacroItem& item = *line.item;
    Setting& setting = settings[0];
    // The entry is replaced as a whole, so a unit or value left in the caller's array by an
    // earlier line cannot carry over.
    setting = Setting{.address = line.address, .bytes = line.bytes, .key = item.key};
    if (item.kind == MacroItemKind::FlagItem) {
        FlagSetting(item, line.text, setting);
        // A given name replaces the label cut from the line. "Spare audio 1 ON" and "Spare audio 1
        // ENABLE" would otherwise share one label; the name "Spare audio 1 on" keeps them apart.
        if (!item.name.empty()) setting.label = item.name;
        return 1;
    }
    // The length is counted in the finished line, not in item.label, because some lists carry the
    // shared words inside each choice's text and have no label of their own.
    const size_t labelLength = item.labelLength;
    setting.label = line.text.substr(0, labelLength);
    setting.text = line.text.substr(labelLength);
    if (!item.name.empty()) setting.label = item.name;
    // Set before the test for a fallback, so an invalid azimuth still has its unit though it has
    // no value.
    if (item.kind == MacroItemKind::AzimuthItem) setting.unit = "deg";
    // A fallback (a tone "off" too) has no value: the text says which it is.
    if (!line.listed) return 1;
    switch (item.kind) {
        case MacroItemKind::FlagItem:
        case MacroItemKind::ChoiceItem: {
            const std::string_view words = TrimmedView(setting.text);
            // A Numbered choice whose words are no number, such as a tail message that is OFF,
            // keeps its text and gets no value; words like these are never stored as text in a
            // numeric field.
            if (!item.numbers) setting.value = SettingValue::Text(words);
            else if (const std::optional<double> number = NumberTextValue(words)) setting.value = SettingValue::Number(*number);
            return 1;
        }
        case MacroItemKind::DigitItem:
            setting.value = SettingValue::Number(line.value);
            return 1;
        case MacroItemKind::PlCodeItem:
            // Adds the same 1 as ItemLine, so the value agrees with the number printed.
            setting.value = SettingValue::Number(line.value + 1);
            return 1;
        case MacroItemKind::AzimuthItem:
            setting.value = SettingValue::Number(AzimuthStepDegrees * static_cast<int>(line.value));
            return 1;
        case MacroItemKind::ToneItem: {
            // The cut made above still holds the frequency as well. This narrows " 12  (100.0 hz)"
            // to " 12", using the end marked by ToneLine, before it is read as a number.
            setting.text = line.text.substr(labelLength, line.toneNumberEnd - labelLength);
            setting.value = SettingValue::Number(NumberTextValue(setting.text).value_or(0));
            Setting& frequency = settings[1];
            // Copied once the first setting is complete, so both have the same address and byte
            // count: one stored byte gives the table number and its frequency. Key, label, text,
            // value and unit are then replaced.
            frequency = setting;
            frequency.key = item.detailKey;
            frequency.label = item.detailName;
            frequency.text = line.text.substr(line.frequencyStart, line.frequencyEnd - line.frequencyStart);
            // The number ends at the first space, so "100.0 hz" gives "100.0"; the text itself
            // keeps its " hz".
            const std::string_view hertz = frequency.text.substr(0, frequency.text.find(' '));
            frequency.value = SettingValue::Number(NumberTextValue(hertz).value_or(0));
            frequency.unit = "Hz";
            return 2;
        }
    }
    return 1;
}

namespace {

// What each line an item can show declares: its settings, made by the walk's own code
// from a line of each kind the item has (every choice, its fallback, a flag's two).
void DeclareLine(FieldDictionary& fields, bool nullValues, const MacroLine& line) {
    std::array<Setting, MaxSettingsPerLine> settings;
    const size_t count = MacroLineSettings(line, settings);
    for (size_t i = 0; i < count; ++i) {
        const Setting& setting = settings[i];
        // Each pass takes only the lines with a value or only those without, and DeclareItem runs
        // the pass with values first.
        if ((setting.value.type == SettingType::Null) != nullValues) continue;
        const std::string label(SettingLabel(setting.label));
        // A key given in the table wins; otherwise it is made from the label. A line without a
        // value is declared as nullable text, since it has no type of its own to offer.
        FieldDeclaration field{.key = setting.key.empty() ? SettingKey(label) : std::string(setting.key),
                               .label = label,
                               .type = setting.value.type == SettingType::Null ? SettingType::Text : setting.value.type,
                               .nullable = setting.value.type == SettingType::Null,
                               .unit = std::string(setting.unit)};
        // Only text values add a word, one for each line declared, so a choice item hands over its
        // whole list across the calls.
        if (setting.value.type == SettingType::Text) field.words.emplace_back(setting.value.text);
        fields.Add(std::move(field));
    }
}

// Makes sample lines that stand for what ItemLine can produce, without an image. A new kind of
// item, or a new fallback in ItemLine, needs its sample here as well, or its field is declared
// incompletely.
void DeclareItemLines(FieldDictionary& fields, const MacroItem& item, LineText& lineText, bool nullValues) {
    const auto line = [&item](std::string_view text, unsigned value, bool listed) {
        return MacroLine{.text = text, .item = &item, .value = value, .listed = listed};
    };
    const auto number = [](int whole) { return NumberTextChars(static_cast<float>(whole)); };
    switch (item.kind) {
        case MacroItemKind::FlagItem:
            DeclareLine(fields, nullValues, line(item.lineOne, 1, true));
            DeclareLine(fields, nullValues, line(item.lineZero, 0, true));
            return;
        case MacroItemKind::ChoiceItem:
            for (const ChoiceText& choice : item.choices)
                DeclareLine(fields, nullValues,
                            line(lineText.Of(item.label, choice.text), static_cast<unsigned>(choice.value), true));
            // An empty fallback belongs to a list that covers every value its bits can hold, so
            // there is no line without a value to declare.
            if (!item.fallback.empty())
                DeclareLine(fields, nullValues, line(lineText.Of(item.label, item.fallback), 0, false));
            return;
        case MacroItemKind::DigitItem:
            // Any digit would do for the valid sample, since only the type is declared; 10 is the
            // lowest number that ItemLine shows as invalid.
            DeclareLine(fields, nullValues, line(lineText.Of(item.label, number(4).View()), 4, true));
            DeclareLine(fields, nullValues, line(lineText.Of(item.label, DigitInvalid), 10, false));
            return;
        case MacroItemKind::PlCodeItem:
            // One sample is enough, because each stored code has a number.
            DeclareLine(fields, nullValues, line(lineText.Of(item.label, number(1).View()), 0, true));
            return;
        case MacroItemKind::AzimuthItem:
            DeclareLine(fields, nullValues, line(lineText.Of(item.label, number(0), AzimuthDegrees), 0, true));
            // The highest number seven bits can hold, 127, would be 508 degrees, past the limit,
            // so it stands for the invalid line.
            DeclareLine(fields, nullValues, line(lineText.Of(item.label, AzimuthInvalid), 127, false));
            return;
        case MacroItemKind::ToneItem: {
            // Byte 0 gives the "off" line, which has no value; the search from 1 finds a byte that
            // has a tone. The "invalid" line needs no sample, as it would declare the same as
            // "off".
            for (unsigned byte : {0u, 1u}) {
                for (; byte < 256 && byte != 0 && !ToneCodeForByte(static_cast<uint8_t>(byte)); ++byte) {}
                MacroLine tone = line({}, byte, true);
                // Fills in the text and the marked positions, and clears listed for "off", so it
                // has to run before the line is declared.
                ToneLine(tone, lineText, item.label, byte);
                DeclareLine(fields, nullValues, tone);
            }
            return;
        }
    }
}

// Each line an item can show, the lines of a value first, so that a key takes the type
// of its values and is nullable where a line of it has none.
void DeclareItem(FieldDictionary& fields, const MacroItem& item, LineText& lineText) {
    for (const bool nullValues : {false, true}) DeclareItemLines(fields, item, lineText, nullValues);
}

}  // namespace

// Declares the fields of both tables without looking at an image, so the extension's fields are
// there even when the image at hand is not an expanded one.
void DeclareMacroSetFields(FieldDictionary& fields) {
    const MacroCatalog& catalog = MacroSetCatalog();
    LineText lineText;
    for (const MacroItem& item : catalog.recordItems) DeclareItem(fields, item, lineText);
    for (const MacroItem& item : catalog.extensionItems) DeclareItem(fields, item, lineText);
}

}  // namespace telvaran
