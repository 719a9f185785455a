#include "shortdecimal.h"

#include <cmath>
#include <cstring>

namespace orvandel::exporting {

namespace {

// Every power of ten up to 10^22 is a double exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMostScale = 22;
constexpr double kDigitsLimit = 1e15;

int decimalDigits(quint64 value)
{
    int count = 1;
    while (value >= 10) {
        value /= 10;
        ++count;
    }
    return count;
}

// Characters of the fixed form, apart from the sign.
int fixedLength(const ShortDecimal &decimal)
{
    const quint64 digits = decimal.digits;
    const int scale = decimal.scale;
    const int count = decimalDigits(digits);
    if (scale == 0)
        return count;
    // "0." and zeros before the digits, or a point among them.
    return count > scale ? count + 1 : scale + 2;
}

// Characters of d.ddde±XX, apart from the sign.
int scientificLength(const ShortDecimal &decimal)
{
    const quint64 digits = decimal.digits;
    const int scale = decimal.scale;
    quint64 significant = digits;
    while (significant % 10 == 0)
        significant /= 10;
    const int count = decimalDigits(significant);
    const int exponent = decimalDigits(digits) - 1 - scale;
    const int exponentDigits = qMax(2, decimalDigits(quint64(exponent < 0 ? -exponent : exponent)));
    return count + (count > 1 ? 1 : 0) + 2 + exponentDigits;
}

} // namespace

bool ShortDecimal::find(double value, ShortDecimal &found)
{
    const double magnitude = std::fabs(value);
    // Also false for NaN.
    if (!(magnitude > 0.0 && magnitude < kDigitsLimit))
        return false;
    // The fewest digits after the point first. With at most 15 significant
    // digits a step of 10^-scale is several times the double's own step, so
    // at most one decimal of that many places reads back as the value, and
    // it is the one nearest the product below (whose rounding error is far
    // under half a unit); the division, exact operands rounded once as
    // reading a text rounds, tells whether it reads back.
    for (int scale = 0; scale <= kMostScale; ++scale) {
        const double scaled = magnitude * kPowersOfTen[scale];
        if (scaled >= kDigitsLimit)
            return false;
        const double nearest = std::nearbyint(scaled);
        if (std::fabs(scaled - nearest) <= 0.25 && nearest / kPowersOfTen[scale] == magnitude) {
            found.digits = quint64(nearest);
            found.scale = scale;
            found.negative = std::signbit(value);
            return true;
        }
    }
    return false;
}

bool ShortDecimal::fixedIsShortest() const
{
    // Digits on both sides of the point, the last one not a zero: the fixed
    // form is those and a point, the other form those, a point and four more.
    if (scale > 0 && double(digits) >= kPowersOfTen[scale])
        return true;
    return fixedLength(*this) <= scientificLength(*this);
}

char *ShortDecimal::writeFixed(char *out, QByteArrayView minusSign, QByteArrayView decimalPoint) const
{
    // The digits backwards into a buffer, then out in their order.
    char text[24];
    char *const end = text + sizeof text;
    char *first = end;
    quint64 rest = digits;
    do {
        *--first = char('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    const int count = int(end - first);

    if (negative) {
        std::memcpy(out, minusSign.data(), size_t(minusSign.size()));
        out += minusSign.size();
    }
    if (scale == 0) {
        std::memcpy(out, first, size_t(count));
        return out + count;
    }
    const int whole = count - scale;
    if (whole > 0) {
        std::memcpy(out, first, size_t(whole));
        out += whole;
    } else {
        *out++ = '0';
    }
    std::memcpy(out, decimalPoint.data(), size_t(decimalPoint.size()));
    out += decimalPoint.size();
    for (int zeros = -whole; zeros > 0; --zeros)
        *out++ = '0';
    const int fraction = whole > 0 ? scale : count;
    std::memcpy(out, end - fraction, size_t(fraction));
    return out + fraction;
}

} // namespace orvandel::exporting
