#include "tables/SpeechVocabulary.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>


namespace telvaran {

bool SpeechVocabulary::Open(const std::string& path) {
    records_.clear();
    textLengths_.clear();
    open_ = false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return false;
    constexpr size_t Limit = static_cast<size_t>(MaxRecords) * RecordLength;
    std::string records;
    char block[16384];
    while (records.size() < Limit) {
        const size_t wanted = std::min(sizeof block, Limit - records.size());
        const size_t got = std::fread(block, 1, wanted, file.get());
        records.append(block, got);
        if (got < wanted) break;  // the end, or a read error
    }
    if (std::ferror(file.get())) return false;
    // A record holding an escape sequence must not be able to drive a terminal or printer.
    for (char& ch : records) {
        const auto code = static_cast<unsigned char>(ch);
        if (code < 32 || code == 127) ch = '?';
    }
    std::vector<uint8_t> textLengths;
    textLengths.reserve((records.size() + RecordLength - 1) / RecordLength);
    for (size_t start = 0; start < records.size(); start += RecordLength) {
        const std::string_view text = std::string_view(records).substr(start, RecordLength);
        textLengths.push_back(static_cast<uint8_t>(text.find_last_not_of(' ') + 1));  // npos + 1 is 0
    }
    records_ = std::move(records);
    textLengths_ = std::move(textLengths);
    open_ = true;
    return true;
}

std::string_view SpeechVocabulary::SpeechText(int record) const {
    if (record < 1) return {};
    const auto index = static_cast<size_t>(record - 1);
    if (index >= textLengths_.size()) return {};
    return {records_.data() + index * RecordLength, textLengths_[index]};
}

namespace {

bool IsNonEmptyFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    auto size = std::filesystem::file_size(path, error);
    return !error && size > 0;
}

std::filesystem::path ExecutableFolder(const std::string& executablePath) {
    std::filesystem::path folder = std::filesystem::path(executablePath).parent_path();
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

bool OpenSpeechFile(SpeechVocabulary& speech, const std::string& executablePath) {
    const std::string path = FindSpeechFile(executablePath);
    return !path.empty() && speech.Open(path);
}

}  // namespace telvaran
