// The message encoding, case by case, on a vocabulary whose records name their own
// numbers ("r<n>"), so every expected line shows which record the decoder read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "reports/MessageDecoder.h"
#include "reports/Reports.h"
#include "support/CollectedSettings.h"
#include "support/ImageBytes.h"
#include "support/ReportRun.h"
#include "tables/Decoders.h"

namespace telvaran {
namespace {

using testing::ScreenRun;

// Records 1 to 1000 hold "r<n>", except the ones a case needs to be a digit word or empty.
// Record numbers above 1000 lie beyond the file's end.
class NumberedVocabulary {
public:
    // Every record is padded to 15 characters with nothing between records, so a record is found
    // by its number alone. Speech code n reads record n + 1, which is why code 5 meets the digit
    // word in record 6 and code 7 the empty one in record 8.
    NumberedVocabulary() {
        // One file per process: ctest runs the tests of this file side by side.
        path_ = ::testing::TempDir() + "numbered-speech-" + std::to_string(::getpid()) + ".dat";
        // Binary mode keeps the bytes exactly as written, and the stream closes when the
        // constructor returns, so the records are on disk before a test opens the file.
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        for (int record = 1; record <= 1000; ++record) {
            std::string text = "r" + std::to_string(record);
            if (record == 6) text = "5";   // speech code 5
            if (record == 11) text = "10"; // speech code 10
            if (record == 8) text = "";    // speech code 7
            out << FixedWidth(text, 15);
        }
    }
    ~NumberedVocabulary() { std::remove(path_.c_str()); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The name filled to 25 columns plus three dots makes 28 characters, the length the screen test
// below cuts from its row.
std::string Head(const std::string& name) { return FixedWidth(name, 25) + "..."; }

// One message entry with the bytes stored at its place. Offsets run from 1 to 16 within a row, so
// a case starting at 15 or 16 carries on in byte 1 of the next row.
struct DecodeCase {
    const char* what;
    const char* name;
    int maximumLength;
    int row;
    int offset;
    std::vector<int> bytes;
    std::string expected;  // after the name, its blank fill and the dots
};

// The name selects the call sign rules. In the expected texts the access code is the digit word
// followed by 23: word 5 gives 523, word 10 gives 1023.
const std::string Call = "Call sign 23";
const std::string Plain = "TEST MESSAGE";

// The expected record is the byte plus a base: 1 for speech, 688 for Morse, 779 for touch-tone,
// 257 after 191 and 512 after 244. The byte right after a mode code is looked up in that mode
// without being tested as a code itself: 171, 147 gives 688 + 147 = 835, and 61, 255 gives 779 +
// 255 = 1034, past the last record. The names' c_str() pointers stay valid because both strings
// are defined above this table and so are constructed first.
const std::vector<DecodeCase> Cases = {
    {"end code first", Plain.c_str(), 10, 10, 1, {255}, ""},
    {"speech words", Plain.c_str(), 10, 10, 1, {0, 32, 255}, "r1 r33 "},
    {"back to speech", Plain.c_str(), 10, 10, 1, {147, 5, 255}, "{SPEECH} 5 "},
    {"Morse mode", Plain.c_str(), 10, 10, 1, {171, 10, 11, 12, 255}, "{MORSE} r698 r699 r700 "},
    {"Morse code 91 is the last Morse character", Plain.c_str(), 10, 10, 1, {171, 0, 91, 255}, "{MORSE} r688 r779 "},
    {"Morse exception: above 91 a speech word, Morse goes on", Plain.c_str(), 10, 10, 1,
     {171, 10, 92, 200, 11, 255}, "{MORSE} r698 r93 r201 r699 "},
    {"61 switches to touch-tone inside Morse, 147 back to speech", Plain.c_str(), 12, 10, 1,
     {171, 1, 61, 2, 3, 147, 4, 255}, "{MORSE} r689 {DTMF} r781 r782 {SPEECH} r5 "},
    {"touch-tone mode has no exception", Plain.c_str(), 10, 10, 1, {61, 1, 100, 255}, "{DTMF} r780 r879 "},
    {"first bank, no tag, Morse mode kept", Plain.c_str(), 10, 10, 1, {171, 1, 191, 5, 2, 255},
     "{MORSE} r689 r262 r690 "},
    {"first bank's last byte", Plain.c_str(), 10, 10, 1, {191, 255, 255}, "r512 "},
    {"second bank", Plain.c_str(), 10, 10, 1, {244, 0, 244, 255, 255}, "r512 r767 "},
    {"second bank keeps touch-tone mode", Plain.c_str(), 10, 10, 1, {61, 0, 244, 3, 1, 255},
     "{DTMF} r779 r515 r780 "},
    {"numeric tags", Plain.c_str(), 10, 10, 1, {146, 12, 179, 7, 184, 0, 245, 3, 255},
     "{PAGER} 12 {DVR} 7 {EXT DEV} 0 {VRT} 3 "},
    {"the byte after a prefix is never a code", Plain.c_str(), 10, 10, 1, {146, 255, 171, 147, 255},
     "{PAGER} 255 {MORSE} r835 "},
    {"record beyond the file's end reads empty", Plain.c_str(), 10, 10, 1, {61, 255, 255}, "{DTMF}  "},
    {"full length without an end code", Plain.c_str(), 3, 10, 1, {1, 2, 3, 4}, "r2 r3 r4 "},
    {"prefix in the last allowed byte takes the byte beyond", Plain.c_str(), 3, 10, 1, {1, 2, 146, 9, 4},
     "r2 r3 {PAGER} 9 "},
    {"row carry", Plain.c_str(), 10, 10, 15, {1, 2, 3, 255}, "r2 r3 r4 "},
    {"prefix and its byte across a row end", Plain.c_str(), 10, 10, 16, {146, 9, 255}, "{PAGER} 9 "},
    {"call sign: first word a digit", Call.c_str(), 8, 10, 1, {5, 20, 21, 255},
     "  r21 r22      [IUAC = 523]"},
    {"call sign: first word a two-digit number", Call.c_str(), 8, 10, 1, {10, 255}, "       [IUAC = 1023]"},
    {"call sign: first word not a digit", Call.c_str(), 8, 10, 1, {20, 5, 255}, "r21 5 "},
    {"call sign: first word empty", Call.c_str(), 8, 10, 1, {7, 20, 255}, " r21 "},
    {"call sign: 255 then more", Call.c_str(), 8, 10, 1, {255, 20, 255}, "  r21 "},
    {"call sign: 255 then a digit word, no access code", Call.c_str(), 8, 10, 1, {255, 5, 255}, "  5 "},
    {"call sign: two 255s", Call.c_str(), 8, 10, 1, {255, 255, 20}, ""},
    {"call sign: digit word after a leading tag", Call.c_str(), 8, 10, 1, {147, 5, 255}, "{SPEECH} 5 "},
    {"not a call sign: a digit first word is a word", Plain.c_str(), 8, 10, 1, {5, 20, 255}, "5 r21 "},
};

TEST(MessageDecoder, DecodesByteSequences) {
    NumberedVocabulary vocabulary;
    for (const DecodeCase& c : Cases) {
        ScreenRun h;
        ASSERT_TRUE(h.speech.Open(vocabulary.Path()));
        testing::FillImage(h.image, 0xFF);
        testing::SetBytes(h.image, ConfigImage::AddressOf({c.row, c.offset}).value, c.bytes);
        const MessageEntry entry{c.name, c.maximumLength, c.row, c.offset};
        EXPECT_EQ(DecodeMessage(h.image, h.speech, entry), Head(c.name) + c.expected) << c.what;
    }
}

// ESC at the first page wait stops the report: no further page waits, the prompt shown
// once more by the report's end.
TEST(MessagesReport, EscapeAtFirstPageWaitStops) {
    NumberedVocabulary vocabulary;
    ScreenRun h;
    ASSERT_TRUE(h.speech.Open(vocabulary.Path()));
    h.console.pushKey(std::string(1, keys::Escape));
    h.RunOnScreen(MessagesReport);
    EXPECT_TRUE(h.writer.Stopped());
    EXPECT_FALSE(h.console.scriptExhausted()) << "the report waited again after ESC";
    EXPECT_EQ(h.console.rowText(2).substr(0, 28), Head("INITIAL ID1"));
    EXPECT_EQ(h.console.rowText(25).substr(55, 25), "PRESS ANY KEY TO CONTINUE");
}

// Each message is a text setting under its catalogue number; a call sign's access code is
// a second, secret setting of its own.
TEST(MessagesReport, EachMessageIsATextSettingAndAnAccessCodeIsSecret) {
    testing::ReportRun run("standard");
    const testing::ReportSettings report = run.Settings(MessagesReport);
    const auto accessLines = std::count_if(report.plainLines.begin(), report.plainLines.end(),
                                           [](const std::string& line) { return line.find("[IUAC = ") != line.npos; });
    ASSERT_GT(accessLines, 0);
    ASSERT_EQ(report.settings.size(), MessageCatalog.size() + static_cast<size_t>(accessLines));

    const auto at = [&](int index, const std::string& key) {
        const auto found = std::find_if(report.settings.begin(), report.settings.end(), [&](const auto& setting) {
            return setting.index == index && setting.key == key;
        });
        return found == report.settings.end() ? nullptr : &*found;
    };
    const testing::CollectedSetting* first = at(0, "initial_id1");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(testing::SettingIs(*first, {.label = "INITIAL ID1", .type = SettingType::Text,
                                                 .valueText = "THIS IS X X 9 H V R REPEATER",
                                                 .text = first->valueText, .address = 0x006E}));  // row 7, byte 15
    // The bytes run to the end code, or to the longest the message may be.
    EXPECT_TRUE(first->bytes == MessageCatalog[0].maximumLength ||
                run.image.ImageByte(MemoryAddress{first->address + first->bytes - 1}) == 0xFF)
        << first->bytes;

    const testing::CollectedSetting* callSign = at(169, "call_sign_23");
    const testing::CollectedSetting* access = at(169, "iuac");
    ASSERT_NE(callSign, nullptr);
    ASSERT_NE(access, nullptr);
    // The access code's word is not an item of the call sign.
    EXPECT_TRUE(testing::SettingIs(*callSign, {.valueText = "X X 4 K W J", .secret = false}));
    // Row 108, byte 7: the word that holds the digit.
    EXPECT_TRUE(testing::SettingIs(
        *access, {.label = "IUAC", .valueText = "523", .text = "523", .address = 0x06B6, .secret = true}));

    for (const testing::CollectedSetting& setting : report.settings)
        EXPECT_EQ(setting.secret, setting.key == "iuac") << setting.key;
    EXPECT_EQ(testing::RepeatedPlaces(report.settings), std::vector<std::string>{});
}

}  // namespace
}  // namespace telvaran
