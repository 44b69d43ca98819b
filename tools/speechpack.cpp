// speechpack SOURCE.txt OUTPUT.dat
//
// Packs the readable vocabulary into "speech.dat": fixed 15-character records, blank
// filled on the right, numbered from 1, no header.
//
// The source holds one record per line, in record order:
//   - a line starting with "//" is a comment and is not a record;
//   - a comment of the form "//@ N ..." also checks that the next record is number N,
//     so a range that drifts (a line lost or added) stops the build instead of shifting
//     every word after it;
//   - an empty line is a blank record;
//   - any other line is the record's text as written (leading blanks kept, a trailing
//     CR removed); a text longer than 15 characters is refused rather than cut.
//
// The output is written to a temporary file and renamed over OUTPUT only when complete.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

constexpr std::size_t RecordLength = 15;

int Fail(const std::string& source, int lineNumber, const std::string& message) {
    std::cerr << source << ":" << lineNumber << ": " << message << "\n";
    return 1;
}

// "//@ N": the record number that must come next, or 0 when the comment carries none.
long ExpectedRecord(const std::string& comment) {
    if (comment.rfind("//@", 0) != 0) return 0;
    const char* digits = comment.c_str() + 3;
    char* end = nullptr;
    const long number = std::strtol(digits, &end, 10);
    return end == digits ? -1 : number;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: speechpack SOURCE.txt OUTPUT.dat\n";
        return 2;
    }
    const std::string source = argv[1];
    const std::string output = argv[2];
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::cerr << "speechpack: cannot read " << source << "\n";
        return 1;
    }

    std::string packed;
    std::string line;
    int lineNumber = 0;
    long nextRecord = 1;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("//", 0) == 0) {
            const long expected = ExpectedRecord(line);
            if (expected < 0) return Fail(source, lineNumber, "\"//@\" needs a record number");
            if (expected > 0 && expected != nextRecord)
                return Fail(source, lineNumber,
                            "the next record is " + std::to_string(nextRecord) + ", not " +
                                std::to_string(expected));
            continue;
        }
        if (line.size() > RecordLength)
            return Fail(source, lineNumber, "\"" + line + "\" is longer than 15 characters");
        line.resize(RecordLength, ' ');
        packed += line;
        ++nextRecord;
    }
    if (nextRecord == 1) {
        std::cerr << source << ": no records\n";
        return 1;
    }

    const std::string temporary = output + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << packed;
        out.close();
        if (!out) {
            std::cerr << "speechpack: cannot write " << temporary << "\n";
            std::remove(temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::cerr << "speechpack: cannot replace " << output << "\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
