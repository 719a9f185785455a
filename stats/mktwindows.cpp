#include "mktwindows.h"

#include "stats/sumpyramid.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace orvandel::stats {

namespace {

// The day's window and the month's side by side, slid by the same
// instructions.
using Pair = double __attribute__((vector_size(16)));

// The two windows' sums of factors slid by one sample: the entering factor
// less the leaving one, then that difference added, with what both roundings
// took away (Knuth's two-sum, exact and without a branch) added up apart. The
// sum plus what was kept is the exact sum but for rounding of order ε² times
// the factors, so millions of slides, and a factor a million times the others
// entering and leaving, leave it as if it were added afresh. The one addition
// a slide waits on is the sum's own.
struct WindowSums
{
    Pair sum = {0, 0};
    Pair lost = {0, 0};

    void slide(Pair entering, Pair leaving)
    {
        const Pair change = entering - leaving;
        const Pair leavingPart = change - entering;
        const Pair changeLost = (entering - (change - leavingPart)) - (leaving + leavingPart);
        const Pair total = sum + change;
        const Pair changePart = total - sum;
        const Pair totalLost = (sum - (total - changePart)) + (change - changePart);
        sum = total;
        lost += changeLost + totalLost;
    }
    Pair value() const { return sum + lost; }
};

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

// The factors of the temperatures met last, by their bits: a device reads in
// steps (0.1 °C, 1/16 °C), so a log holds a few hundred different values and
// the exponential, which is most of a slide's cost, is worked out about once
// for each.
class FactorCache final
{
public:
    // All bits set is a NaN, whose factor is NaN as the entry says.
    FactorCache() { m_entries.fill({~quint64(0), std::numeric_limits<double>::quiet_NaN()}); }

    double factor(double celsius)
    {
        const auto bits = std::bit_cast<quint64>(celsius);
        Entry &entry = m_entries[size_t((bits * 0x9E3779B97F4A7C15ull) >> (64 - kBits))];
        if (entry.bits != bits)
            entry = {bits, arrheniusFactor(celsius)};
        return entry.factor;
    }

private:
    static constexpr int kBits = 10;
    struct Entry
    {
        quint64 bits;
        double factor;
    };
    std::array<Entry, size_t(1) << kBits> m_entries;
};

// Samples whose factors are worked out before they slide the windows.
constexpr qsizetype kChunk = 4096;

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
    // The factors of the last month's samples, or of all of a shorter log.
    const qsizetype ringSize = std::min(n, monthCount);
    std::vector<double> ring(static_cast<size_t>(ringSize));
    const auto cache = std::make_unique<FactorCache>();
    const double *celsius = log.celsius().data();
    WindowSums sums;
    Highest day;
    Highest month;

    // The factors a chunk at a time, so the loop that slides calls nothing
    // and its sums stay in registers.
    std::array<double, kChunk> factors;
    qsizetype at = 0;
    for (qsizetype chunk = 0; chunk < n; chunk += kChunk) {
        const qsizetype length = std::min(kChunk, n - chunk);
        for (qsizetype k = 0; k < length; ++k)
            factors[size_t(k)] = cache->factor(celsius[chunk + k]);
        qsizetype k = 0;
        // Filling the ring: the day's window slides once it is full, the
        // month's only fills.
        for (; k < length && chunk + k < ringSize; ++k) {
            const qsizetype i = chunk + k;
            const double factor = factors[size_t(k)];
            ring[size_t(i)] = factor;
            sums.slide(Pair{factor, factor},
                       Pair{i >= dayCount ? ring[size_t(i - dayCount)] : 0.0, 0.0});
            const Pair value = sums.value();
            if (i + 1 >= dayCount)
                day.consider(value[0], i + 1 - dayCount);
            if (i + 1 == monthCount)
                month.consider(value[1], 0);
        }
        // Around the ring, which now holds a month: the month's leaving
        // factor is the one the entering one replaces, the day's lies a day
        // before it.
        Pair highest = {day.sum, month.sum};
        for (; k < length; ++k) {
            const qsizetype i = chunk + k;
            const double factor = factors[size_t(k)];
            const double dayLeaving = ring[size_t(at >= dayCount ? at - dayCount : at - dayCount + ringSize)];
            const double monthLeaving = ring[size_t(at)];
            ring[size_t(at)] = factor;
            sums.slide(Pair{factor, factor}, Pair{dayLeaving, monthLeaving});
            const Pair value = sums.value();
            const auto higher = value > highest;
            if (higher[0] || higher[1]) {
                day.consider(value[0], i + 1 - dayCount);
                month.consider(value[1], i + 1 - monthCount);
                highest = Pair{day.sum, month.sum};
            }
            if (++at == ringSize)
                at = 0;
        }
    }
    return {day.window(dayCount), month.window(monthCount)};
}

} // namespace orvandel::stats
