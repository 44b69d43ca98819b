#include <gtest/gtest.h>

#include <string>

#include "tables/Decoders.h"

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

}  // namespace
}  // namespace telvaran
