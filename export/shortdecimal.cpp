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

// Of a value below 10^19.
int decimalDigits(quint64 value)
{
    int count = 1;
    for (quint64 power = 10; count < 19 && value >= power; power *= 10)
        ++count;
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

// A sign or a point of a byte or a few, without a call into the C library.
char *copySign(char *out, QByteArrayView sign)
{
    for (const char c : sign)
        *out++ = c;
    return out;
}

} // namespace

bool ShortDecimal::find(double value, ShortDecimal &found)
{
    const double magnitude = std::fabs(value);
    // Also false for NaN.
    if (!(magnitude > 0.0 && magnitude < kDigitsLimit))
        return false;
    // The value's decimal exponent from its binary one, at most one too
    // small: floor(e2 * log10(2)).
    quint64 bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int binaryExponent = int(bits >> 52) - 1023;
    const int decimalExponent = (binaryExponent * 78913) >> 18;
    // Scaled to 15 digits before the point (14 where the exponent was one
    // too small). A step of 10^-scale is then several times the double's own
    // step, so at most one decimal of that many places reads back as the
    // value, and it is the one nearest the product (whose rounding error is
    // far under half a unit); the division, of exact operands rounded once
    // as reading a text rounds, tells whether it reads back.
    int scale = 14 - decimalExponent;
    if (scale > kMostScale)
        return false;
    double scaled = magnitude * kPowersOfTen[scale];
    if (scaled >= kDigitsLimit) {
        --scale;
        scaled = magnitude * kPowersOfTen[scale];
    }
    quint64 digits = quint64(scaled + 0.5);
    if (double(digits) / kPowersOfTen[scale] != magnitude)
        return false;
    // No shorter decimal reads back but this one without its zeros: the
    // shortest text is its digits up to the last that is not a zero.
    while (scale >= 8 && digits % 100000000 == 0) {
        digits /= 100000000;
        scale -= 8;
    }
    if (scale >= 4 && digits % 10000 == 0) {
        digits /= 10000;
        scale -= 4;
    }
    if (scale >= 2 && digits % 100 == 0) {
        digits /= 100;
        scale -= 2;
    }
    if (scale >= 1 && digits % 10 == 0) {
        digits /= 10;
        scale -= 1;
    }
    found.digits = digits;
    found.scale = scale;
    found.negative = std::signbit(value);
    return true;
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
    if (negative)
        out = copySign(out, minusSign);
    const int count = decimalDigits(digits);
    // "0." and zeros when all digits are after the point.
    if (scale >= count) {
        *out++ = '0';
        out = copySign(out, decimalPoint);
        for (int zeros = scale - count; zeros > 0; --zeros)
            *out++ = '0';
    }
    // The digits from the last, and the point among them where it falls.
    const int whole = count - scale;
    const qsizetype pointBytes = whole > 0 && scale > 0 ? decimalPoint.size() : 0;
    char *const end = out + count + pointBytes;
    char *at = end;
    quint64 rest = digits;
    for (int written = 0; written < count; ++written) {
        if (written == scale && pointBytes > 0) {
            at -= pointBytes;
            copySign(at, decimalPoint);
        }
        *--at = char('0' + rest % 10);
        rest /= 10;
    }
    return end;
}

} // namespace orvandel::exporting
