#include "temperatureunit.h"

#include <QCoreApplication>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace orvandel::log {

namespace {

// A decimal held exactly: (-1)^negative × digits × 10^-scale. A double is
// one such decimal, and 9/5 and 32 keep it one, so a conversion loses
// nothing until it is rounded, once, to what is shown.
struct Decimal final
{
    bool negative = false;
    std::string digits;
    int scale = 0;
};

// Enough places for any double's exact decimal, the smallest (2^-1074) included.
constexpr int kMostPlaces = 1100;

Decimal decimalOf(const char *begin, const char *end)
{
    Decimal result;
    if (begin != end && *begin == '-') {
        result.negative = true;
        ++begin;
    }
    bool fraction = false;
    for (const char *p = begin; p != end; ++p) {
        if (*p == '.') {
            fraction = true;
            continue;
        }
        result.digits += *p;
        if (fraction)
            ++result.scale;
    }
    return result;
}

// The double's own value, every digit of it.
Decimal exactOf(double value)
{
    int exponent = 0;
    std::frexp(value, &exponent);
    // The last of 53 significant bits lies 53 - exponent binary places after the point.
    const int places = std::clamp(53 - exponent, 0, kMostPlaces);
    std::string text(size_t(kMostPlaces + 400), '\0');
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value,
                                   std::chars_format::fixed, places).ptr;
    return decimalOf(text.data(), end);
}

// The shortest decimal that reads back as `value`: what a person typed.
Decimal shortestOf(double value)
{
    std::string text(size_t(kMostPlaces + 400), '\0');
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value,
                                   std::chars_format::fixed).ptr;
    return decimalOf(text.data(), end);
}

void trimLeadingZeros(std::string &digits)
{
    const size_t first = digits.find_first_not_of('0');
    digits.erase(0, first == std::string::npos ? digits.size() : first);
}

Decimal times(Decimal value, unsigned factor)
{
    unsigned carry = 0;
    for (auto it = value.digits.rbegin(); it != value.digits.rend(); ++it) {
        const unsigned product = unsigned(*it - '0') * factor + carry;
        *it = char('0' + product % 10);
        carry = product / 10;
    }
    while (carry > 0) {
        value.digits.insert(value.digits.begin(), char('0' + carry % 10));
        carry /= 10;
    }
    return value;
}

void widenTo(Decimal &value, int scale)
{
    value.digits.append(size_t(scale - value.scale), '0');
    value.scale = scale;
}

// -1, 0 or 1 as the magnitude of `a` is below, at or above that of `b`, at the same scale.
int compareMagnitudes(std::string a, std::string b)
{
    trimLeadingZeros(a);
    trimLeadingZeros(b);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a < b ? -1 : (a == b ? 0 : 1);
}

Decimal plus(Decimal a, Decimal b)
{
    const int scale = std::max(a.scale, b.scale);
    widenTo(a, scale);
    widenTo(b, scale);
    const size_t width = std::max(a.digits.size(), b.digits.size()) + 1;
    a.digits.insert(0, width - a.digits.size(), '0');
    b.digits.insert(0, width - b.digits.size(), '0');
    if (a.negative != b.negative && compareMagnitudes(a.digits, b.digits) < 0)
        std::swap(a, b);
    // Now |a| >= |b| where the signs differ, so the difference is |a| - |b|.
    const int sign = a.negative == b.negative ? 1 : -1;
    int carry = 0;
    for (size_t i = width; i-- > 0;) {
        int digit = (a.digits[i] - '0') + sign * (b.digits[i] - '0') + carry;
        carry = 0;
        if (digit >= 10) {
            digit -= 10;
            carry = 1;
        } else if (digit < 0) {
            digit += 10;
            carry = -1;
        }
        a.digits[i] = char('0' + digit);
    }
    return a;
}

// `value` / divisor to kMostPlaces places; a remainder beyond them is kept as
// a last 1, which is all a conversion to double needs to round the right way.
Decimal dividedBy(const Decimal &value, unsigned divisor)
{
    Decimal result{value.negative, {}, value.scale};
    unsigned remainder = 0;
    for (const char c : value.digits) {
        remainder = remainder * 10 + unsigned(c - '0');
        result.digits += char('0' + remainder / divisor);
        remainder %= divisor;
    }
    while (remainder != 0 && result.scale < kMostPlaces) {
        remainder *= 10;
        result.digits += char('0' + remainder / divisor);
        remainder %= divisor;
        ++result.scale;
    }
    if (remainder != 0) {
        result.digits += '1';
        ++result.scale;
    }
    return result;
}

// Drops the last `count` digits, rounding half away from zero.
Decimal withoutLastDigits(Decimal value, int count)
{
    if (count <= 0)
        return value;
    if (size_t(count) > value.digits.size())
        value.digits.insert(0, size_t(count) - value.digits.size(), '0');
    const size_t kept = value.digits.size() - size_t(count);
    const bool up = value.digits[kept] >= '5';
    // A copy rather than resize(): GCC 12 at -O3 takes a shrinking resize for
    // an overlapping copy and stops the build (-Werror=restrict).
    value.digits = value.digits.substr(0, kept);
    value.scale -= count;
    if (up)
        value = plus(value, Decimal{value.negative, "1", value.scale});
    // What rounds to zero is zero, not minus zero.
    if (value.digits.find_first_not_of('0') == std::string::npos)
        value.negative = false;
    if (value.scale < 0) {
        value.digits.append(size_t(-value.scale), '0');
        value.scale = 0;
    }
    return value;
}

Decimal toDecimals(const Decimal &value, int decimals)
{
    return withoutLastDigits(value, value.scale - decimals);
}

// The power of ten of the last of `significant` digits of `value`.
int lastPlace(const Decimal &value, int significant)
{
    const size_t first = value.digits.find_first_not_of('0');
    if (first == std::string::npos)
        return -value.scale;
    return int(value.digits.size() - first) - value.scale - significant;
}

double toDouble(const Decimal &value)
{
    std::string text;
    text.reserve(value.digits.size() + 4);
    if (value.negative)
        text += '-';
    const size_t whole = value.digits.size() > size_t(value.scale) ? value.digits.size() - size_t(value.scale) : 0;
    text += whole > 0 ? value.digits.substr(0, whole) : std::string("0");
    if (value.scale > 0)
        text += '.';
    text.append(size_t(value.scale) > value.digits.size() ? size_t(value.scale) - value.digits.size() : 0, '0');
    text += value.digits.substr(whole);
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

// Degrees Fahrenheit in a difference of `kelvin`, exactly: 18 × K / 10.
Decimal fahrenheitDegreesOf(double kelvin)
{
    Decimal tenfold = times(exactOf(kelvin), 18);
    ++tenfold.scale;
    return tenfold;
}

// Degrees Fahrenheit of `celsius`, exactly: (18 × C + 320) / 10.
Decimal fahrenheitOf(double celsius)
{
    Decimal tenfold = plus(times(exactOf(celsius), 18), Decimal{false, "320", 0});
    ++tenfold.scale;
    return tenfold;
}

} // namespace

QString unitCode(TemperatureUnit unit)
{
    return unit == TemperatureUnit::Fahrenheit ? QStringLiteral("F") : QStringLiteral("C");
}

std::optional<TemperatureUnit> unitFromCode(const QString &code)
{
    if (code == u"C")
        return TemperatureUnit::Celsius;
    if (code == u"F")
        return TemperatureUnit::Fahrenheit;
    return std::nullopt;
}

QString unitSymbol(TemperatureUnit unit)
{
    return unit == TemperatureUnit::Fahrenheit ? QCoreApplication::translate("TemperatureUnit", "°F")
                                               : QCoreApplication::translate("TemperatureUnit", "°C");
}

double inUnit(double celsius, TemperatureUnit unit)
{
    if (unit == TemperatureUnit::Celsius || !std::isfinite(celsius))
        return celsius;
    return toDouble(fahrenheitOf(celsius));
}

double inUnitToSignificant(double celsius, TemperatureUnit unit, int digits)
{
    if (unit == TemperatureUnit::Celsius || !std::isfinite(celsius))
        return celsius;
    const Decimal fahrenheit = fahrenheitOf(celsius);
    const int place = std::max(lastPlace(fahrenheit, digits), lastPlace(exactOf(celsius), digits));
    return toDouble(toDecimals(fahrenheit, -place));
}

double inUnitToDecimals(double celsius, TemperatureUnit unit, int decimals)
{
    if (unit == TemperatureUnit::Celsius || !std::isfinite(celsius))
        return celsius;
    return toDouble(toDecimals(fahrenheitOf(celsius), decimals));
}

double differenceInUnit(double kelvin, TemperatureUnit unit)
{
    if (unit == TemperatureUnit::Celsius || !std::isfinite(kelvin))
        return kelvin;
    return toDouble(fahrenheitDegreesOf(kelvin));
}

double differenceInUnitToDecimals(double kelvin, TemperatureUnit unit, int decimals)
{
    if (unit == TemperatureUnit::Celsius || !std::isfinite(kelvin))
        return kelvin;
    return toDouble(toDecimals(fahrenheitDegreesOf(kelvin), decimals));
}

double celsiusFromUnit(double value, TemperatureUnit unit)
{
    if (unit == TemperatureUnit::Celsius || !std::isfinite(value))
        return value;
    return toDouble(dividedBy(times(plus(shortestOf(value), Decimal{true, "32", 0}), 5), 9));
}

} // namespace orvandel::log
