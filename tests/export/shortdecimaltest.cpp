#include "export/shortdecimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace orvandel::exporting {
namespace {

std::string libraryShortest(double value, std::chars_format format)
{
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value, format).ptr);
}

std::string libraryShortest(double value)
{
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string fixedText(const ShortDecimal &decimal, QByteArrayView minus = "-", QByteArrayView point = ".")
{
    char text[64];
    return std::string(text, decimal.writeFixed(text, minus, point));
}

// Values a logger gives and values at the edges of what the arithmetic can
// decide; each is also tried negated.
std::vector<double> awkwardValues()
{
    std::vector<double> values = {
            0.0,        -0.0,          21.5,         -65535.9375,     0.0625,          1e-300,
            5e-324,     0.1 + 0.2,     1.0 / 3.0,    -273.15,         0.001,           0.0001,
            1e-5,       1.5e-4,        1e7,          12000000.0,      1200.0,          100.0,
            1e14,       123456789012345.0, 999999999999999.0, 1e15,   9.999999999999999,
            99999.99999999999,         0.30000000000000004,   1.7976931348623157e308,
            2.2250738585072014e-308,   4503599627370495.5,    9007199254740993.0,  1e-7,
            1.2345678901234567e-7,     0.000123456789012345,  std::numeric_limits<double>::infinity(),
            std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 random(14);
    for (int i = 0; i < 20000; ++i) {
        values.push_back(double(qint64(random() % 2000000) - 1000000) / 16.0);
        // A decimal of up to 15 digits at a random place.
        const double digits = double(random() % 1000000000000000ULL);
        values.push_back(digits / std::pow(10.0, int(random() % 30)));
        // Any double at all.
        const quint64 bits = random();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        values.push_back(any);
    }
    const size_t count = values.size();
    for (size_t i = 0; i < count; ++i)
        values.push_back(-values[i]);
    return values;
}

// Wherever the arithmetic finds a text it is the C++ library's shortest
// fixed text, and the library's shortest text of either form wherever it
// says the fixed form is the shorter.
TEST(ShortDecimal, AgreesWithTheLibrarysShortestTexts)
{
    int mismatches = 0;
    int found = 0;
    for (const double value : awkwardValues()) {
        ShortDecimal decimal;
        if (!ShortDecimal::find(value, decimal))
            continue;
        ++found;
        const std::string fixed = fixedText(decimal);
        const std::string shortest = libraryShortest(value);
        const bool fixedShortest = shortest.find('e') == std::string::npos;
        if (fixed != libraryShortest(value, std::chars_format::fixed)
            || decimal.fixedIsShortest() != fixedShortest || (fixedShortest && fixed != shortest)) {
            ADD_FAILURE() << "value " << shortest << ": fixed " << fixed << ", fixed the shorter "
                          << decimal.fixedIsShortest();
            if (++mismatches == 5)
                break;
        }
    }
    // Most of the values are loggers' and short decimals, which it must find.
    EXPECT_GT(found, 70000);
}

TEST(ShortDecimal, FindsShortDecimalsAndLeavesTheRest)
{
    struct Case
    {
        double value;
        bool found;
        const char *fixed;
    };
    const Case cases[] = {
            {21.5, true, "21.5"},
            {-65535.9375, true, "-65535.9375"},
            {-0.0625, true, "-0.0625"},
            {1e-5, true, "0.00001"},
            {1200.0, true, "1200"},
            {123456789012345.0, true, "123456789012345"},
            {0.000123456789012345, true, "0.000123456789012345"},
            // Zero, 16 or 17 digits, 1e15 and beyond, and what is not a number
            // are left to the general way.
            {0.0, false, ""},
            {-0.0, false, ""},
            {0.1 + 0.2, false, ""},
            {1.0 / 3.0, false, ""},
            {9.999999999999999, false, ""},
            {1e15, false, ""},
            {1e-300, false, ""},
            {5e-324, false, ""},
            {std::numeric_limits<double>::infinity(), false, ""},
            {std::numeric_limits<double>::quiet_NaN(), false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(libraryShortest(c.value));
        ShortDecimal decimal;
        ASSERT_EQ(ShortDecimal::find(c.value, decimal), c.found);
        if (c.found) {
            EXPECT_EQ(fixedText(decimal), c.fixed);
        }
    }
}

TEST(ShortDecimal, WritesTheGivenSigns)
{
    ShortDecimal decimal;
    ASSERT_TRUE(ShortDecimal::find(-0.0625, decimal));
    // U+2212 MINUS SIGN, and a decimal comma.
    EXPECT_EQ(fixedText(decimal, "\xE2\x88\x92", ","), "\xE2\x88\x92" "0,0625");
    ASSERT_TRUE(ShortDecimal::find(-65535.9375, decimal));
    EXPECT_EQ(fixedText(decimal, "\xE2\x88\x92", ","), "\xE2\x88\x92" "65535,9375");
}

} // namespace
} // namespace orvandel::exporting
