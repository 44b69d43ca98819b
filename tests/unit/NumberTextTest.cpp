#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tables/Decoders.h"
#include "unit/SlowReference.h"

namespace telvaran {
namespace {

struct FloatCase {
    float value;
    const char* text;
};

TEST(NumberText, WritesTheSignThenTheFixedOrScaledForm) {
    const FloatCase cases[] = {
        {0.0f, " 0"},
        {-0.0f, " 0"},
        {0.5f, " .5"},
        {1.5f, " 1.5"},
        {100.0f, " 100"},
        {-3.0f, "-3"},
        {65535.0f / 36, " 1820.417"},
        {1.0f / 36, " 2.777778E-02"},
        {0.0000001f, " .0000001"},
        {10000000.0f, " 1E+07"},
        {15000000.0f, " 1.5E+07"},
        {1e20f, " 1E+20"},
        {1e-20f, " 1E-20"},
        {-2.5e-9f, "-2.5E-09"},
    };
    for (const FloatCase& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

TEST(NumberText, ChoosesTheFixedFormUpToSevenDigitsEachSideOfThePoint) {
    const FloatCase cases[] = {
        // Seven integer digits stay fixed; eight after rounding go scaled.
        {9999999.0f, " 9999999"},
        {12345678.0f, " 1.234568E+07"},
        // Below 1 the zeros after the point count: 1 zero + 6 digits fits, 1 + 7 does not.
        {0.0123456f, " .0123456"},
        {0.01234567f, " 1.234567E-02"},
        {0.00000012f, " 1.2E-07"},
        {0.00000001f, " 1E-08"},
        // Rounding up can carry into a new digit: 99999.99609375 becomes 100000.
        {99999.99609375f, " 100000"},
        {0.99999994f, " .9999999"},
    };
    for (const FloatCase& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

TEST(NumberText, RoundsExactHalvesAwayFromZero) {
    // These values are exact in single precision, so they lie exactly halfway.
    const FloatCase cases[] = {
        {524472.25f, " 524472.3"},
        {1191694.5f, " 1191695"},
        {1234567.5f, " 1234568"},
        {-1234567.5f, "-1234568"},
        {0.125f, " .125"},
        {1234566.5f, " 1234567"},
    };
    for (const FloatCase& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

TEST(NumberTextDouble, UsesSixteenDigitsAndTheLetterD) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, " 0"},
        {0.1, " .1"},
        {-3.0, "-3"},
        {65535.0 / 36, " 1820.416666666667"},
        {1.0 / 36, " 2.777777777777778D-02"},
        {9999999999999998.0, " 9999999999999998"},
        {1e16, " 1D+16"},
        {1e-300, " 1D-300"},
        {0.0000000000000001, " .0000000000000001"},
        {1234567890123456.5, " 1234567890123457"},  // exact half, away from zero
        {-1234567890123456.5, "-1234567890123457"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberTextDouble(c.value), c.text) << c.value;
}

// Every float in the ranges where rounding, exact ties and the choice of form are
// decided, small dyadic fractions (whose expansions end early, so ties fall in both
// directions of the decimal point), and random bit patterns; every value in both
// precisions, compared with the routine that rounds from the full decimal expansion.
TEST(NumberText, MatchesTheExactExpansionOverASweep) {
    std::vector<double> singles;  // float values, held exactly as doubles
    const auto everyFloatFrom = [&](float first, uint32_t count) {
        const uint32_t bits = std::bit_cast<uint32_t>(first);
        for (uint32_t i = 0; i < count; ++i) singles.push_back(std::bit_cast<float>(bits + i));
    };
    everyFloatFrom(1048576.0f, 2048);     // steps of 1/8: a tie at every .5 with eight digits
    everyFloatFrom(9999000.0f, 2048);     // whole numbers across ten million, eight-digit ties
    everyFloatFrom(0.9999f, 1024);        // rounding up into 1
    everyFloatFrom(0.99e-7f, 1024);       // the fixed form's last place below 1
    everyFloatFrom(1820.0f, 512);         // timer values
    everyFloatFrom(std::numeric_limits<float>::denorm_min(), 256);
    everyFloatFrom(std::bit_cast<float>(uint32_t{0x7F7FFF00}), 256);  // up to the largest float
    for (int whole = 0; whole < 5000; ++whole) singles.push_back(whole);
    for (int odd = 1; odd < 128; odd += 2)
        for (int twos = -40; twos <= 24; ++twos) singles.push_back(std::ldexp(static_cast<double>(odd), twos));
    std::mt19937 bits(613);
    for (int i = 0; i < 20000; ++i) {
        const float value = std::bit_cast<float>(static_cast<uint32_t>(bits()));
        if (!std::isnan(value)) singles.push_back(value);
    }
    const size_t positive = singles.size();
    for (size_t i = 0; i < positive; i += 7) singles.push_back(-singles[i]);

    std::vector<double> doubles;
    const auto everyDoubleFrom = [&](double first, uint64_t count) {
        const uint64_t bits = std::bit_cast<uint64_t>(first);
        for (uint64_t i = 0; i < count; ++i) doubles.push_back(std::bit_cast<double>(bits + i));
    };
    everyDoubleFrom(1e15, 1024);                  // steps of 1/8: seventeen-digit ties
    everyDoubleFrom(9999999999999000.0, 1024);    // across 10^16
    everyDoubleFrom(0.9999999999999, 1024);       // rounding up into 1
    for (int64_t odd = 1; odd < 256; odd += 2)
        for (int twos = -60; twos <= 12; twos += 3) doubles.push_back(std::ldexp(static_cast<double>(odd), twos));
    for (int i = 0; i < 20000; ++i) {
        const uint64_t high = bits();
        const double value = std::bit_cast<double>(high << 32 | bits());
        if (!std::isnan(value)) doubles.push_back(value);
    }
    doubles.push_back(std::numeric_limits<double>::infinity());
    doubles.push_back(-std::numeric_limits<double>::infinity());
    doubles.push_back(std::numeric_limits<double>::quiet_NaN());

    int mismatches = 0;
    const auto compare = [&](const std::string& fast, const std::string& exact, double value) {
        if (fast == exact || ++mismatches > 20) return;
        ADD_FAILURE() << std::hexfloat << value << std::defaultfloat << ": " << fast << " instead of " << exact;
    };
    for (const double value : singles) {
        compare(NumberText(static_cast<float>(value)), reference::NumberText(static_cast<float>(value)), value);
        compare(NumberTextDouble(value), reference::NumberTextDouble(value), value);
    }
    for (const double value : doubles) compare(NumberTextDouble(value), reference::NumberTextDouble(value), value);
    EXPECT_EQ(mismatches, 0) << "of " << 2 * singles.size() + doubles.size() << " values";
}

}  // namespace
}  // namespace telvaran
