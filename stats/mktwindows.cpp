#include "mktwindows.h"

#include "stats/sumpyramid.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvandel::stats {

namespace {

// A sum that keeps what each addition rounds away (Neumaier's variant of
// Kahan's), so adding and taking away millions of factors of very different
// sizes leaves the window's sum as if it were added afresh.
class CompensatedSum final
{
public:
    void add(double value)
    {
        const double total = m_sum + value;
        m_lost += std::abs(m_sum) >= std::abs(value) ? (m_sum - total) + value
                                                     : (value - total) + m_sum;
        m_sum = total;
    }
    double value() const { return m_sum + m_lost; }

private:
    double m_sum = 0;
    double m_lost = 0;
};

// One window sliding over the factors kept in a ring, the sample before the
// one entering at place `at`, the one leaving `count` places before it.
class SlidingWindow final
{
public:
    SlidingWindow(qsizetype count, qsizetype ring) : m_count(count), m_ring(ring) {}

    // Takes in sample `index` with its factor, before it is written to
    // ring[at] (where, for the longest window, the leaving factor still is),
    // and remembers the window it ends when its sum is the highest yet.
    void take(double factor, const std::vector<double> &ring, qsizetype at, qsizetype index)
    {
        m_sum.add(factor);
        if (index >= m_count) {
            const qsizetype leaving = at >= m_count ? at - m_count : at - m_count + m_ring;
            m_sum.add(-ring[size_t(leaving)]);
        }
        if (index + 1 < m_count)
            return;
        // Afresh once a window's length, so what rounding is left cannot grow
        // with the log.
        if (++m_sinceFresh == m_count) {
            m_sinceFresh = 0;
            CompensatedSum fresh;
            fresh.add(factor);
            for (qsizetype k = 1, place = at; k < m_count; ++k) {
                place = place > 0 ? place - 1 : m_ring - 1;
                fresh.add(ring[size_t(place)]);
            }
            m_sum = fresh;
        }
        const double sum = m_sum.value();
        if (m_first < 0 || sum > m_best) {
            m_best = sum;
            m_first = index + 1 - m_count;
        }
    }

    std::optional<MktWindow> highest() const
    {
        if (m_first < 0)
            return std::nullopt;
        return MktWindow{kActivationKelvin / -std::log(m_best / double(m_count)) - kZeroCelsiusKelvin,
                         m_first, m_count};
    }

private:
    qsizetype m_count;
    qsizetype m_ring;
    CompensatedSum m_sum;
    qsizetype m_sinceFresh = 0;
    double m_best = 0;
    qsizetype m_first = -1;
};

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
    const qsizetype ringSize = std::min(n, monthCount);
    std::vector<double> ring(static_cast<size_t>(ringSize));
    SlidingWindow day(dayCount, ringSize);
    SlidingWindow month(monthCount, ringSize);
    const double *celsius = log.celsius().data();
    qsizetype at = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const double factor = arrheniusFactor(celsius[i]);
        day.take(factor, ring, at, i);
        month.take(factor, ring, at, i);
        ring[size_t(at)] = factor;
        if (++at == ringSize)
            at = 0;
    }
    return {day.highest(), month.highest()};
}

} // namespace orvandel::stats
