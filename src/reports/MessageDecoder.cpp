#include "reports/MessageDecoder.h"

#include "image/ConfigImage.h"
#include "tables/Decoders.h"

namespace telvaran {

namespace {

// The mode is kept as the number added to an ordinary code to find its record.
constexpr int SpeechBase = 1;
constexpr int MorseBase = 688;
constexpr int TouchToneBase = 779;

// In Morse mode, codes above this one are speech words (record code + 1).
constexpr int LastMorseCode = 91;

// The vocabulary records reached through a prefix code: record = base + the next byte.
constexpr int FirstBankBase = 257;
constexpr int SecondBankBase = 512;

enum Code : int {
    TouchTonePrefix = 61,
    PagerTag = 146,
    BackToSpeech = 147,
    MorsePrefix = 171,
    DvrTag = 179,
    ExternalDeviceTag = 184,
    FirstBankPrefix = 191,
    SecondBankPrefix = 244,
    TelemetryTag = 245,
    EndOfMessage = 255,
};

class Decoder {
public:
    Decoder(const ConfigImage& image, const SpeechVocabulary& speech, const MessageEntry& entry, LineText& line)
        : image_(image), speech_(speech), entry_(entry), position_{entry.row, entry.byteOffset}, line_(line) {
        itemsBegin_ = line_.Of(Padded{entry.name.substr(0, MessageNameWidth), MessageNameWidth}, "...").size();
        callSign_ = IsCallSign(entry);
    }

    MessageParts Run() {
        while (!finished_ && byteCount_ <= entry_.maximumLength) {
            const int code = position_.Read(image_);
            ++byteCount_;
            Handle(code);
            if (!finished_ && byteCount_ <= entry_.maximumLength) position_.Advance();
        }
        MessageParts parts{.itemsBegin = itemsBegin_, .itemsEnd = line_.Size(), .bytesTaken = byteCount_ - 1};
        // The name's 11th and 12th characters are the entry's two digits ("Call sign 23").
        if (accessCodeFound_) {
            const std::string digits(line_.View().substr(10, 2));  // a copy: the line grows after it
            Put("     [IUAC = ");
            parts.accessBegin = line_.Size();
            Put(accessText_, digits);
            parts.accessLength = line_.Size() - parts.accessBegin;
            Put("]");
        }
        return parts;
    }

private:
    std::string_view Text(int record) const { return speech_.SpeechText(record); }

    // Appends the pieces to the line.
    template <typename... Pieces>
    void Put(const Pieces&... pieces) {
        line_.Add(pieces...);
    }
    void PutNumber(std::string_view tag, int value) { Put(tag, NumberTextChars(static_cast<float>(value)), " "); }

    // A prefix code takes the byte after it, even beyond the message's maximum length.
    int TakeNext() {
        position_.Advance();
        ++byteCount_;
        return position_.Read(image_);
    }

    void Handle(int code) {
        switch (code) {
        case BackToSpeech:
            Put("{SPEECH} ");
            recordBase_ = SpeechBase;
            break;
        case MorsePrefix:
            Put("{MORSE} ", Text(MorseBase + TakeNext()), " ");
            recordBase_ = MorseBase;
            break;
        case TouchTonePrefix:
            Put("{DTMF} ", Text(TouchToneBase + TakeNext()), " ");
            recordBase_ = TouchToneBase;
            break;
        case FirstBankPrefix: Put(Text(FirstBankBase + TakeNext()), " "); break;
        case SecondBankPrefix: Put(Text(SecondBankBase + TakeNext()), " "); break;
        case PagerTag: PutNumber("{PAGER}", TakeNext()); break;
        case DvrTag: PutNumber("{DVR}", TakeNext()); break;
        case ExternalDeviceTag: PutNumber("{EXT DEV}", TakeNext()); break;
        case TelemetryTag: PutNumber("{VRT}", TakeNext()); break;
        case EndOfMessage: End(); break;
        default: Ordinary(code); break;
        }
    }

    // A call-sign entry that starts with the end code keeps two blanks in place of its
    // first word; a second end code right after takes them back and ends the message.
    void End() {
        if (byteCount_ == 2 && callSign_) {
            Put("  ");
            leadingBlankPair_ = true;
            accessCodeFound_ = false;
        } else if (byteCount_ == 3 && callSign_ && leadingBlankPair_) {
            line_.DropLast(2);
            finished_ = true;
        } else {
            finished_ = true;
        }
    }

    void Ordinary(int code) {
        if (recordBase_ == MorseBase && code > LastMorseCode) {
            Put(Text(code + SpeechBase), " ");
            return;
        }
        const std::string_view text = Text(code + recordBase_);
        if (byteCount_ == 2 && callSign_) {
            // A call sign's first word that begins with a digit is its access code.
            accessText_ = text;
            accessCodeFound_ = !accessText_.empty() && accessText_[0] >= '0' && accessText_[0] <= '9';
            if (accessCodeFound_) Put("  "); else Put(text, " ");
            return;
        }
        Put(text, " ");
    }

    const ConfigImage& image_;
    const SpeechVocabulary& speech_;
    const MessageEntry& entry_;
    ByteCursor position_;
    LineText& line_;
    bool callSign_ = false;
    size_t itemsBegin_ = 0;
    int recordBase_ = SpeechBase;
    int byteCount_ = 1;  // one more than the bytes taken so far
    bool finished_ = false;
    bool leadingBlankPair_ = false;
    bool accessCodeFound_ = false;
    std::string_view accessText_;  // trimmed, as the vocabulary gives its texts
};

}  // namespace

MessageParts DecodeMessage(const ConfigImage& image, const SpeechVocabulary& speech, const MessageEntry& entry,
                           LineText& line) {
    return Decoder(image, speech, entry, line).Run();
}

std::string DecodeMessage(const ConfigImage& image, const SpeechVocabulary& speech, const MessageEntry& entry) {
    LineText line;
    DecodeMessage(image, speech, entry, line);
    return std::string(line.View());
}

bool IsCallSign(const MessageEntry& entry) { return entry.name.substr(0, MessageNameWidth).starts_with("Call"); }

std::vector<int> AccessCodeAddresses(const ConfigImage& image, const SpeechVocabulary& speech) {
    std::vector<int> addresses;
    LineText line;
    for (const MessageEntry& entry : MessageCatalog)
        if (IsCallSign(entry) && DecodeMessage(image, speech, entry, line).accessLength > 0)
            addresses.push_back(ConfigImage::AddressOf({entry.row, entry.byteOffset}).value);
    return addresses;
}

}  // namespace telvaran
