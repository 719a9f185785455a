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
    // The warning limits, usually a narrower band inside these, with their
    // own delay: they raise a warning the way these raise the alarm. Both
    // absent when there are none.
    std::optional<double> warningLower = std::nullopt;
    std::optional<double> warningUpper = std::nullopt;
    int warningDelayMinutes = 0;
    DelayMode warningDelayMode = DelayMode::Consecutive;

    bool any() const { return lower.has_value() || upper.has_value(); }
    bool anyWarning() const { return warningLower.has_value() || warningUpper.has_value(); }
    // The warning limits as limits of their own, judged as the alarm's are.
    Limits warning() const
    {
        return {warningLower, warningUpper, warningDelayMinutes, warningDelayMode};
    }
    // Whether each warning limit there is lies within the alarm limits
    // there are.
    bool warningInside() const;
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
