#include "tables/SpeechVocabulary.h"

#include <sys/types.h>

#include <filesystem>
#include <system_error>

#include "tables/Decoders.h"

namespace telvaran {

SpeechVocabulary::~SpeechVocabulary() {
    if (file_) std::fclose(file_);
}

bool SpeechVocabulary::Open(const std::string& path) {
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "rb");
    // Unbuffered, so each record read goes to the file rather than a stale buffer.
    if (file_) std::setvbuf(file_, nullptr, _IONBF, 0);
    return file_ != nullptr;
}

std::string SpeechVocabulary::SpeechText(int record) const {
    // One read per call, nothing kept: the readers ask for a few records per line.
    if (!file_ || record < 1) return {};
    off_t start = static_cast<off_t>(record - 1) * RecordLength;
    if (fseeko(file_, start, SEEK_SET) != 0) return {};
    char text[RecordLength];
    size_t got = std::fread(text, 1, RecordLength, file_);
    std::clearerr(file_);  // a read at the end must not spoil the next one
    return TrimRight(std::string_view(text, got));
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

std::string FindSpeechFile(const std::string& executablePath) {
    std::filesystem::path folder = ExecutableFolder(executablePath);
    const std::filesystem::path candidates[] = {
        "speech.dat",
        folder / ".." / "share" / "telvaran" / "speech.dat",  // installed: bin/ and share/
        folder / "speech.dat",                               // the build folder
    };
    for (const auto& candidate : candidates)
        if (IsNonEmptyFile(candidate)) return candidate.string();
    return {};
}

}  // namespace telvaran
