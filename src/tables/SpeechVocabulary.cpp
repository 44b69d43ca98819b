/*
 * Loads a file of fixed-length records into one string and serves each text as a view into it,
 * found by arithmetic on the record number. Open checks size, then content, and fills the members
 * only when both pass. SpeechText depends on the length list built there, which also sets the
 * upper bound for record numbers. The free functions at the end choose a path from a list of
 * places and hand it to Open.
 */
#include "tables/SpeechVocabulary.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>


namespace telvaran {

namespace {

// Bytes no text holds: the control characters. Bytes above 127 are text of the file's
// own character set.
bool IsControlCharacter(unsigned char code) { return code < 32 || code == 127; }

std::string ByteText(unsigned char code) {
    constexpr char Digits[] = "0123456789ABCDEF";
    return std::string("0x") + Digits[code >> 4] + Digits[code & 15];
}

SpeechFileStatus Refused(std::string why) {
    SpeechFileStatus status;
    status.refusal = std::move(why);
    return status;
}

SpeechFileStatus Unreadable(int error) {
    SpeechFileStatus status;
    // A read that comes up short without an error, as when the file shrinks after its size was
    // taken, can leave errno at 0; EIO then keeps the status from looking like no error.
    status.systemError = error != 0 ? error : EIO;
    return status;
}

}  // namespace

SpeechFileStatus SpeechVocabulary::Open(const std::string& path) {
    // Emptied before anything can fail, so each early return leaves no records behind.
    records_.clear();
    textLengths_.clear();
    open_ = false;
    errno = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return Unreadable(errno);
    // The size first, so that a huge wrong file is refused without being read.
    struct stat info {};
    if (::fstat(::fileno(file.get()), &info) != 0) return Unreadable(errno);
    constexpr long Limit = static_cast<long>(MaxRecords) * RecordLength;
    const long size = static_cast<long>(info.st_size);
    if (size % RecordLength != 0)
        return Refused(std::to_string(size) + " bytes, not a whole number of " + std::to_string(RecordLength) +
                       "-byte records");
    // The limit is 65536 * 15 = 983040 bytes; a file of exactly that size passes. An empty file
    // passes too and opens with no records.
    if (size > Limit)
        return Refused(std::to_string(size / RecordLength) + " records, more than the " + std::to_string(MaxRecords) +
                       " a vocabulary may have");
    std::string records(static_cast<size_t>(size), '\0');
    errno = 0;
    if (std::fread(records.data(), 1, records.size(), file.get()) != records.size()) return Unreadable(errno);
    const auto control = std::find_if(records.begin(), records.end(),
                                      [](char ch) { return IsControlCharacter(static_cast<unsigned char>(ch)); });
    if (control != records.end()) {
        const auto at = static_cast<size_t>(control - records.begin());
        // Records count from 1: a bad byte at offset 31 gives 31 / 15 + 1, record 3.
        return Refused("record " + std::to_string(at / RecordLength + 1) + " holds the byte " +
                       ByteText(static_cast<unsigned char>(*control)) + ", which no text holds");
    }
    std::vector<uint8_t> textLengths;
    textLengths.reserve(records.size() / RecordLength);
    for (size_t start = 0; start < records.size(); start += RecordLength) {
        const std::string_view text = std::string_view(records).substr(start, RecordLength);
        // Only trailing blanks are dropped: "AB C" and 11 blanks give 4. A length is at most 15,
        // so it fits the byte.
        textLengths.push_back(static_cast<uint8_t>(text.find_last_not_of(' ') + 1));  // npos + 1 is 0
    }
    records_ = std::move(records);
    textLengths_ = std::move(textLengths);
    open_ = true;
    SpeechFileStatus status;
    status.opened = true;
    return status;
}

std::string_view SpeechVocabulary::SpeechText(int record) const {
    // Tested before the subtraction, which would overflow for the lowest int.
    if (record < 1) return {};
    const auto index = static_cast<size_t>(record - 1);
    if (index >= textLengths_.size()) return {};
    // Record 3 starts at byte 2 * 15 = 30.
    return {records_.data() + index * RecordLength, textLengths_[index]};
}

namespace {

bool IsNonEmptyFile(const std::filesystem::path& path) {
    std::error_code error;
    // With the error code argument a missing or unreachable place gives false instead of an
    // exception.
    if (!std::filesystem::is_regular_file(path, error)) return false;
    auto size = std::filesystem::file_size(path, error);
    return !error && size > 0;
}

std::filesystem::path ExecutableFolder(const std::string& executablePath) {
    std::filesystem::path folder = std::filesystem::path(executablePath).parent_path();
    // "./telvaran" has the parent "."; a bare "telvaran" has none.
    if (!folder.empty()) return folder;
    // Started through the search path: only the name is known, so ask the system.
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path(".") : self.parent_path();
}

}  // namespace

std::vector<std::string> SpeechFilePlaces(const std::string& executablePath) {
    const std::filesystem::path folder = ExecutableFolder(executablePath);
    return {
        "speech.dat",
        (folder / ".." / "share" / "telvaran" / "speech.dat").string(),  // installed: bin/ and share/
        (folder / "speech.dat").string(),                               // the build folder
    };
}

std::string FindSpeechFile(const std::string& executablePath) {
    for (const std::string& place : SpeechFilePlaces(executablePath))
        if (IsNonEmptyFile(place)) return place;
    return {};
}

SpeechFileOpening OpenSpeechFile(SpeechVocabulary& speech, const std::string& executablePath) {
    SpeechFileOpening opening;
    opening.path = FindSpeechFile(executablePath);
    // When no place has a file, speech keeps what it held and the status stays unopened, with
    // neither an errno nor a refusal. A file Open refuses ends the search: later places are not
    // tried.
    if (!opening.path.empty()) opening.status = speech.Open(opening.path);
    return opening;
}

}  // namespace telvaran
