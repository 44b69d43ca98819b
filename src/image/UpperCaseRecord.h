#pragma once
// A record line as the controller writes it, judged sixteen characters at a time: the
// 42 characters after the ":" all upper-case hexadecimal digits. Nearly every line of a
// dump is one, so the reader and the check take them this way and leave every other
// record to the rules that name each character.
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace telvaran {

enum class UpperCaseRecord : uint8_t {
    Other,           // a character is no upper-case digit (or this machine has no quick way)
    Sound,           // every character an upper-case digit, and the checksum matches
    ChecksumError,   // every character an upper-case digit, but the checksum does not match
};

// Of the 43 characters of a record line at `record` (":" first, which is not looked at).
// With upper-case digits throughout, the checksum text matches exactly when the 21
// bytes, the checksum's own included, add up to a multiple of 256.
#if defined(__SSE2__)
namespace upper_case_record {

// c in [low, low + count), bytewise, as one signed comparison: c - low - 128 < count - 128.
inline __m128i InRange(__m128i c, char low, int count) {
    return _mm_cmplt_epi8(_mm_sub_epi8(c, _mm_set1_epi8(static_cast<char>(low + 128))),
                          _mm_set1_epi8(static_cast<char>(count - 128)));
}

// Sixteen characters from `at`: the mask of those that are upper-case digits, and in
// `bytes` each pair's value in the low byte of its 16-bit lane (at is a pair's first digit).
inline int DigitPairs(const char* at, __m128i& bytes) {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i letter = InRange(chars, 'A', 6);
    const int digits = _mm_movemask_epi8(_mm_or_si128(InRange(chars, '0', 10), letter));
    // '0'-'9' are their low four bits, 'A'-'F' theirs plus 9.
    const __m128i values =
        _mm_add_epi8(_mm_and_si128(chars, _mm_set1_epi8(0x0F)), _mm_and_si128(letter, _mm_set1_epi8(9)));
    bytes = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(values, _mm_set1_epi16(0x00FF)), 4), _mm_srli_epi16(values, 8));
    return digits;
}

}  // namespace upper_case_record
#endif

// Of the 43 characters of a record line at `record` (":" first, which is not looked at).
// With upper-case digits throughout, the checksum text matches exactly when the 21
// bytes, the checksum's own included, add up to a multiple of 256.
inline UpperCaseRecord JudgeUpperCaseRecord(const char* record) {
#if defined(__SSE2__)
    using upper_case_record::DigitPairs;
    // Characters 2-17, 18-33 and 28-43: the last part overlaps the middle one by three
    // pairs, to end at the record's end.
    __m128i first, middle, last;
    if ((DigitPairs(record + 1, first) & DigitPairs(record + 17, middle) & DigitPairs(record + 27, last)) != 0xFFFF)
        return UpperCaseRecord::Other;
    const __m128i sum = _mm_add_epi8(_mm_add_epi8(first, middle), _mm_srli_si128(last, 6));
    const __m128i halves = _mm_sad_epu8(sum, _mm_setzero_si128());
    const int total = _mm_cvtsi128_si32(halves) + _mm_cvtsi128_si32(_mm_srli_si128(halves, 8));
    return (total & 0xFF) == 0 ? UpperCaseRecord::Sound : UpperCaseRecord::ChecksumError;
#else
    (void)record;
    return UpperCaseRecord::Other;
#endif
}

}  // namespace telvaran
