/*
 * Turns an alarm delay in minutes into a number of samples and checks how limits stand to each
 * other, a missing limit passing each check.
 */
#include "limits.h"

#include <limits>

namespace orvandel::stats {

qsizetype Limits::delaySamples(qint64 intervalSecs) const
{
    const qint64 delaySecs = qint64(delayMinutes) * 60;
    if (delaySecs <= 0)
        return 1;
    if (intervalSecs <= 0)
        return std::numeric_limits<qsizetype>::max();
    // Rounded up: 10 minutes at 420 s a sample is (600 + 419) / 420 = 2 samples, not 1.
    return qsizetype((delaySecs + intervalSecs - 1) / intervalSecs);
}

bool Limits::warningInside() const
{
    const auto within = [this](const std::optional<double> &celsius) {
        return !celsius || ((!lower || *celsius >= *lower) && (!upper || *celsius <= *upper));
    };
    return within(warningLower) && within(warningUpper);
}

bool isOrdered(const std::optional<double> &lower, const std::optional<double> &upper)
{
    return !lower || !upper || *lower < *upper;
}

} // namespace orvandel::stats
