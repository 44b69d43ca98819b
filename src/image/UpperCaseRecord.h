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

#if defined(__SSE2__)
namespace upper_case_record {

// Sixteen characters from `at`: in `values` each one's digit value, and the result is zero
// in every byte whose character is an upper-case digit.
inline __m128i Digits(const char* at, __m128i& values) {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // Past '9' and past 'F', as counts that stop at 0: a digit has 0 in one of them.
    const __m128i fromZero = _mm_sub_epi8(chars, _mm_set1_epi8('0'));
    const __m128i pastNine = _mm_subs_epu8(fromZero, _mm_set1_epi8(9));
    const __m128i pastF = _mm_subs_epu8(_mm_sub_epi8(chars, _mm_set1_epi8('A')), _mm_set1_epi8(5));
    const __m128i letter = _mm_cmpeq_epi8(pastF, _mm_setzero_si128());
    // 'A' lies 17 past '0' and counts 10.
    values = _mm_sub_epi8(fromZero, _mm_and_si128(letter, _mm_set1_epi8(7)));
    return _mm_min_epu8(pastNine, pastF);
}

}  // namespace upper_case_record
#endif

// Of the 43 characters of a record line at `record` (":" first, which is not looked at).
// With upper-case digits throughout, the checksum text matches exactly when the 21
// bytes, the checksum's own included, add up to a multiple of 256.
inline UpperCaseRecord JudgeUpperCaseRecord(const char* record) {
#if defined(__SSE2__)
    using upper_case_record::Digits;
    // Characters 2-17, 18-33 and 28-43: the last part overlaps the middle one by six
    // characters, to end at the record's end. Each part starts at a pair's first digit.
    __m128i first, middle, last;
    const __m128i faults = _mm_or_si128(_mm_or_si128(Digits(record + 1, first), Digits(record + 17, middle)),
                                        Digits(record + 27, last));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(faults, _mm_setzero_si128())) != 0xFFFF) return UpperCaseRecord::Other;
    // The digits of the pairs summed apart, at most 3 x 15 a byte: in each 16-bit lane the
    // low byte adds up first digits, the high byte second ones.
    const __m128i digitSums = _mm_add_epi8(_mm_add_epi8(first, middle), _mm_srli_si128(last, 6));
    // 16 x first + second, modulo 256, in the low byte of each lane.
    const __m128i pairSums = _mm_add_epi8(_mm_and_si128(_mm_slli_epi16(digitSums, 4), _mm_set1_epi16(0x00FF)),
                                          _mm_srli_epi16(digitSums, 8));
    const __m128i halves = _mm_sad_epu8(pairSums, _mm_setzero_si128());
    const int total = _mm_cvtsi128_si32(halves) + _mm_cvtsi128_si32(_mm_srli_si128(halves, 8));
    return (total & 0xFF) == 0 ? UpperCaseRecord::Sound : UpperCaseRecord::ChecksumError;
#else
    (void)record;
    return UpperCaseRecord::Other;
#endif
}

}  // namespace telvaran
