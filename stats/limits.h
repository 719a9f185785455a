#pragma once

#include "stats/shownprecision.h"

#include <QtGlobal>

#include <optional>

namespace orvandel::stats {

// How the alarm delay is measured: against one excursion, or against all the
// excursions on one side added up.
enum class DelayMode { Consecutive, Total };

// The range the goods must stay in. A sample violates a limit when it lies
// strictly beyond it as the table shows it, to 15 significant digits: 8.0 is
// within 2 to 8, and so is 8.000000000000001, which shows as 8.
struct Limits final
{
    std::optional<double> lower;
    std::optional<double> upper;
    int delayMinutes = 0;
    DelayMode delayMode = DelayMode::Consecutive;

    bool any() const { return lower.has_value() || upper.has_value(); }
    bool isAbove(double celsius) const
    {
        return upper && celsius > *upper && !showsAs(celsius, *upper);
    }
    bool isBelow(double celsius) const
    {
        return lower && celsius < *lower && !showsAs(celsius, *lower);
    }

    // Samples an excursion (or the sum of them) must last to raise the alarm
    // at `intervalSecs` a sample: at least one, so a delay of 0 is met by any
    // violating sample; none can when the log has no interval.
    qsizetype delaySamples(qint64 intervalSecs) const;

    friend bool operator==(const Limits &, const Limits &) = default;
};

// Whether a lower and an upper limit can stand together: the lower below the upper.
bool isOrdered(const std::optional<double> &lower, const std::optional<double> &upper);

} // namespace orvandel::stats
