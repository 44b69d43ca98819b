// dumpmaker --rows N OUTPUT.HEX DIR...
//
// Turns readable sample configurations into the controller's Intel HEX dump. Every
// *.txt of each folder is read in name order; later lines lay their bytes over earlier
// ones, so a later folder (or file) overrides what an earlier one set. A line is
//
//     AAAA: HH HH HH ...     bytes from memory address AAAA (hexadecimal)
//     AAAA-BBBB: HH          the byte HH at every address from AAAA to BBBB
//
// with "#" or ";" starting a comment. Memory no line names holds FF (erased).
// The dump is N records of 16 bytes (type 00, upper-case hexadecimal, CR LF), then the
// end-of-file record, exactly as the controller sends it.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int RecordBytes = 16;
constexpr int MaxRows = 0x10000 / RecordBytes;  // the 16-bit load address limits the dump

struct LineError {
    std::string message;
};

std::optional<int> HexValue(const std::string& digits, size_t maxDigits) {
    if (digits.empty() || digits.size() > maxDigits) return std::nullopt;
    int value = 0;
    for (char ch : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return std::nullopt;
        value = value * 16 + (std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0'
                                                                           : std::toupper(ch) - 'A' + 10);
    }
    return value;
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Applies one line to the memory; returns an error text for a line that is not understood.
std::optional<std::string> ApplyLine(std::string line, std::vector<int>& memory) {
    if (auto comment = line.find_first_of("#;"); comment != std::string::npos) line.erase(comment);
    line = Trim(line);
    if (line.empty()) return std::nullopt;

    const auto colon = line.find(':');
    if (colon == std::string::npos) return "expected \"AAAA: HH ...\" or \"AAAA-BBBB: HH\"";
    const std::string where = Trim(line.substr(0, colon));
    std::vector<int> bytes;
    std::istringstream byteText(line.substr(colon + 1));
    for (std::string pair; byteText >> pair;) {
        if (pair.size() != 2) return "byte \"" + pair + "\" is not two hexadecimal digits";
        auto value = HexValue(pair, 2);
        if (!value) return "byte \"" + pair + "\" is not two hexadecimal digits";
        bytes.push_back(*value);
    }
    if (bytes.empty()) return "no bytes after the address";

    const int size = static_cast<int>(memory.size());
    if (const auto dash = where.find('-'); dash != std::string::npos) {
        auto first = HexValue(Trim(where.substr(0, dash)), 4);
        auto last = HexValue(Trim(where.substr(dash + 1)), 4);
        if (!first || !last) return "address range \"" + where + "\" is not AAAA-BBBB";
        if (*last < *first) return "address range \"" + where + "\" runs backwards";
        if (bytes.size() != 1) return "an address range takes exactly one byte";
        if (*last >= size) return "address range \"" + where + "\" lies beyond the dump";
        std::fill(memory.begin() + *first, memory.begin() + *last + 1, bytes.front());
        return std::nullopt;
    }
    auto address = HexValue(where, 4);
    if (!address) return "address \"" + where + "\" is not hexadecimal";
    if (*address + static_cast<int>(bytes.size()) > size) return "bytes run beyond the dump";
    std::copy(bytes.begin(), bytes.end(), memory.begin() + *address);
    return std::nullopt;
}

bool ApplyFolder(const fs::path& folder, std::vector<int>& memory) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        std::cerr << "dumpmaker: " << folder.string() << ": not a folder\n";
        return false;
    }
    std::vector<fs::path> texts;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".txt") texts.push_back(entry.path());
    }
    if (error) {
        std::cerr << "dumpmaker: " << folder.string() << ": " << error.message() << "\n";
        return false;
    }
    std::sort(texts.begin(), texts.end());  // name order: later files override earlier ones
    bool ok = true;
    for (const auto& path : texts) {
        std::ifstream in(path);
        if (!in) {
            std::cerr << "dumpmaker: " << path.string() << ": cannot be read\n";
            return false;
        }
        int lineNumber = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNumber;
            if (auto problem = ApplyLine(line, memory)) {
                std::cerr << path.string() << ":" << lineNumber << ": " << *problem << "\n";
                ok = false;
            }
        }
    }
    return ok;
}

std::string HexByte(int value) {
    static const char* digits = "0123456789ABCDEF";
    return {digits[(value >> 4) & 15], digits[value & 15]};
}

std::string Records(const std::vector<int>& memory) {
    std::string dump;
    for (size_t start = 0; start < memory.size(); start += RecordBytes) {
        const int address = static_cast<int>(start);
        int sum = RecordBytes + (address >> 8) + (address & 0xFF);  // count, address, type 00
        std::string line = ":" + HexByte(RecordBytes) + HexByte(address >> 8) + HexByte(address & 0xFF) + "00";
        for (int i = 0; i < RecordBytes; ++i) {
            line += HexByte(memory[start + i]);
            sum += memory[start + i];
        }
        line += HexByte((256 - (sum & 0xFF)) & 0xFF);
        dump += line + "\r\n";
    }
    dump += ":00000001FF\r\n";
    return dump;
}

int Usage() {
    std::cerr << "usage: dumpmaker --rows N OUTPUT.HEX DIR...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    int rows = 384;
    if (args.size() >= 2 && args[0] == "--rows") {
        char* end = nullptr;
        const long value = std::strtol(args[1].c_str(), &end, 10);
        if (end == args[1].c_str() || *end != '\0' || value < 1 || value > MaxRows) {
            std::cerr << "dumpmaker: --rows takes a number from 1 to " << MaxRows << "\n";
            return 2;
        }
        rows = static_cast<int>(value);
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() < 2) return Usage();

    std::vector<int> memory(static_cast<size_t>(rows) * RecordBytes, 0xFF);
    bool ok = true;
    for (size_t i = 1; i < args.size(); ++i) ok = ApplyFolder(args[i], memory) && ok;
    if (!ok) return 1;

    // Written whole and renamed, so a failed run never leaves a dump the build takes as made.
    const fs::path output = args[0];
    const fs::path temporary = output.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        const std::string dump = Records(memory);
        out.write(dump.data(), static_cast<std::streamsize>(dump.size()));
        out.close();
        if (!out) {
            std::cerr << "dumpmaker: " << output.string() << ": cannot be written\n";
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return 1;
        }
    }
    std::error_code error;
    fs::rename(temporary, output, error);
    if (error) {
        std::cerr << "dumpmaker: " << output.string() << ": " << error.message() << "\n";
        fs::remove(temporary, error);
        return 1;
    }
    return 0;
}
