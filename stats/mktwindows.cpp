#include "mktwindows.h"

#include "stats/factorcache.h"
#include "stats/sumpyramid.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace orvandel::stats {

namespace {

// The day's window and the month's side by side, worked by the same
// instructions.
using Pair = double __attribute__((vector_size(16)));

// The sum of the factors of the samples so far, as the double nearest it and
// what rounding took away from it (Knuth's two-sum, exact and without a
// branch): together exact but for rounding of order ε² times the sum at each
// sample. A window's sum is the difference of the running sums at its two
// ends, so the millions of samples before it, and a factor a million times
// the others among them, leave it as if it were added afresh. The one
// addition a sample waits on is the sum's own.
struct RunningSum
{
    double sum = 0;
    double lost = 0;

    void add(double factor)
    {
        const double total = sum + factor;
        const double factorPart = total - sum;
        lost += (sum - (total - factorPart)) + (factor - factorPart);
        sum = total;
    }
    Pair value() const { return Pair{sum, lost}; }
};

// The sum of the samples between two running sums.
double windowSum(Pair end, Pair start)
{
    const Pair difference = end - start;
    return difference[0] + difference[1];
}

// The window of the highest sum so far, the first of equals.
struct Highest
{
    double sum = 0;
    qsizetype first = -1;

    void consider(double candidate, qsizetype candidateFirst)
    {
        if (first < 0 || candidate > sum) {
            sum = candidate;
            first = candidateFirst;
        }
    }
    std::optional<MktWindow> window(qsizetype count) const
    {
        if (first < 0)
            return std::nullopt;
        return MktWindow{kActivationKelvin / -std::log(sum / double(count)) - kZeroCelsiusKelvin,
                         first, count};
    }
};

// Both windows moved over the `length` samples from sample `end` on, once the
// ring is full: slot k % ring size holds the running sum of the first k
// samples, so the sum a new one replaces is where the month's window starts,
// and the day's starts `dayCount` slots before the new one. The day's window
// and the month's are worked side by side, one pair of subtractions and one
// addition a sample beside the running sum's own.
Q_NEVER_INLINE void slideAroundRing(const double *celsius, qsizetype length, qsizetype end,
                                    FactorCache &cache, std::vector<Pair> &ring, qsizetype dayCount,
                                    RunningSum &running, Highest &day, Highest &month)
{
    const qsizetype ringSize = qsizetype(ring.size());
    Pair *const kept = ring.data();
    qsizetype place = (end + 1) % ringSize;
    qsizetype dayPlace = (end + 1 - dayCount) % ringSize;
    RunningSum sum = running;
    Pair highest = {day.sum, month.sum};
    for (qsizetype k = 0; k < length; ++k) {
        sum.add(cache.factor(celsius[k]));
        const Pair now = sum.value();
        const Pair dayDifference = now - kept[dayPlace];
        const Pair monthDifference = now - kept[place];
        kept[place] = now;
        const Pair value = Pair{dayDifference[0], monthDifference[0]}
                + Pair{dayDifference[1], monthDifference[1]};
        const auto higher = value > highest;
        if (Q_UNLIKELY((higher[0] | higher[1]) != 0)) {
            const qsizetype sampleEnd = end + k + 1;
            day.consider(value[0], sampleEnd - dayCount);
            month.consider(value[1], sampleEnd - ringSize);
            highest = Pair{day.sum, month.sum};
        }
        if (++place == ringSize)
            place = 0;
        if (++dayPlace == ringSize)
            dayPlace = 0;
    }
    running = sum;
}

} // namespace

qsizetype samplesInWindow(qint64 windowSecs, qint64 intervalSecs)
{
    return qsizetype((windowSecs + intervalSecs - 1) / intervalSecs);
}

HighestMkt highestMkt(const log::TemperatureLog &log)
{
    const qint64 interval = log.intervalSecs();
    const qsizetype n = log.size();
    if (interval <= 0 || n < samplesInWindow(kMktDaySecs, interval))
        return {};
    const qsizetype dayCount = samplesInWindow(kMktDaySecs, interval);
    const qsizetype monthCount = samplesInWindow(kMktMonthSecs, interval);
    // The running sums at the ends of the last month's samples, or of all of
    // a shorter log, the first slot holding the empty sum until the ring is
    // full.
    const qsizetype ringSize = std::min(n, monthCount);
    std::vector<Pair> ring(static_cast<size_t>(ringSize), Pair{0, 0});
    const auto cache = std::make_unique<FactorCache>();
    const double *celsius = log.celsius().data();
    RunningSum running;
    Highest day;
    Highest month;

    // Until the ring holds a month: the day's window slides once it is full,
    // the month's only fills.
    for (qsizetype end = 1; end < ringSize; ++end) {
        running.add(cache->factor(celsius[end - 1]));
        ring[size_t(end)] = running.value();
        if (end >= dayCount)
            day.consider(windowSum(running.value(), ring[size_t(end - dayCount)]), end - dayCount);
    }
    // The last sample of a log shorter than a month, or the month's first
    // window.
    running.add(cache->factor(celsius[ringSize - 1]));
    const Pair full = running.value();
    day.consider(windowSum(full, ring[size_t(ringSize - dayCount)]), ringSize - dayCount);
    if (ringSize == monthCount)
        month.consider(windowSum(full, ring[0]), 0);
    ring[0] = full;
    slideAroundRing(celsius + ringSize, n - ringSize, ringSize, *cache, ring, dayCount, running, day, month);
    return {day.window(dayCount), month.window(monthCount)};
}

} // namespace orvandel::stats
