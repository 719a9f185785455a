#include "temperaturescale.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvandel::report {

namespace {

constexpr int kSteps = 5;
// Five steps on round values give six ticks at most; one more for rounding.
constexpr int kMostTicks = kSteps + 2;
// Figures from here on are written with an exponent rather than in full.
constexpr double kLargestInFull = 1e6;

} // namespace

TemperatureScale::TemperatureScale(double least, double greatest)
{
    if (!std::isfinite(least) || !std::isfinite(greatest) || least > greatest)
        return;
    constexpr double most = std::numeric_limits<double>::max();
    constexpr double epsilon = std::numeric_limits<double>::epsilon();
    const double largest = std::max(std::abs(least), std::abs(greatest));
    // In halves throughout, so that no difference overflows. The margin is a
    // twentieth of the span, at least half a degree, and at least sixteen
    // steps of a double at the values' size: a steady 4.5e15 °C still has
    // a span its ticks can tell apart.
    const double halfSpan = greatest / 2 - least / 2;
    const double halfMargin = std::max({halfSpan * 0.05, 0.25, largest * 8 * epsilon});
    const double halfLow = std::max(least / 2 - halfMargin, -most / 2);
    const double halfHigh = std::min(greatest / 2 + halfMargin, most / 2);
    m_low = halfLow * 2;
    m_high = halfHigh * 2;

    const double rawStep = (halfHigh - halfLow) / kSteps * 2;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rawStep)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        m_step = factor * magnitude;
        if (m_step >= rawStep)
            break;
    }
    const double first = std::ceil(m_low / m_step);
    const double last = std::floor(m_high / m_step);
    // A count of a few, from figures that are whole numbers, so the loop ends
    // whatever the doubles' spacing at the values' size.
    const int count = int(std::clamp(last - first + 1, 0.0, double(kMostTicks)));
    for (int k = 0; k < count; ++k) {
        // Plus 0 makes a tick of -0 a 0.
        const double tick = (first + k) * m_step + 0.0;
        if (tick >= m_low && tick <= m_high)
            m_ticks.push_back(tick);
    }
}

QString TemperatureScale::label(double tick, const QLocale &locale) const
{
    const double largest = std::max(std::abs(m_low), std::abs(m_high));
    if (largest < kLargestInFull) {
        const int decimals = std::max(0, int(-std::floor(std::log10(m_step))));
        return locale.toString(tick, 'f', decimals);
    }
    // Enough significant digits to tell one tick from the next.
    const int digits = int(std::floor(std::log10(largest)) - std::floor(std::log10(m_step))) + 1;
    return locale.toString(tick, 'g', std::clamp(digits, 1, 17));
}

} // namespace orvandel::report
