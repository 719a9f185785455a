#include "excursionindex.h"

#include <algorithm>
#include <limits>

namespace orvandel::stats {

std::pair<ExcursionIndex, ExcursionIndex> ExcursionIndex::find(const log::TemperatureLog &log,
                                                               const Limits &limits)
{
    // Absent limits as infinities keep the loop to two plain comparisons a
    // sample, which is what a change of limits on a long log costs.
    const double upper = limits.upper.value_or(std::numeric_limits<double>::infinity());
    const double lower = limits.lower.value_or(-std::numeric_limits<double>::infinity());
    const std::vector<double> &celsius = log.celsius();
    const qsizetype n = qsizetype(celsius.size());
    std::vector<qsizetype> aboveBegins, aboveEnds, belowBegins, belowEnds;
    // -1: within; 0: above since `since`; 1: below since `since`.
    int side = -1;
    qsizetype since = 0;
    const auto close = [&](qsizetype end) {
        if (side == 0) {
            aboveBegins.push_back(since);
            aboveEnds.push_back(end);
        } else if (side == 1) {
            belowBegins.push_back(since);
            belowEnds.push_back(end);
        }
    };
    for (qsizetype i = 0; i < n; ++i) {
        const double c = celsius[size_t(i)];
        const int now = c > upper ? 0 : (c < lower ? 1 : -1);
        if (now != side) {
            close(i);
            side = now;
            since = i;
        }
    }
    close(n);
    return {ExcursionIndex(std::move(aboveBegins), std::move(aboveEnds)),
            ExcursionIndex(std::move(belowBegins), std::move(belowEnds))};
}

ExcursionIndex::ExcursionIndex(std::vector<qsizetype> begins, std::vector<qsizetype> ends)
    : m_begins(std::move(begins)), m_ends(std::move(ends))
{
    const qsizetype runs = runCount();
    m_before.resize(size_t(runs) + 1);
    for (qsizetype k = 0; k < runs; ++k)
        m_before[size_t(k) + 1] = m_before[size_t(k)] + length(k);
    m_leaves = 1;
    while (m_leaves < runs)
        m_leaves *= 2;
    m_longest.assign(size_t(2 * m_leaves), 0);
    for (qsizetype k = 0; k < runs; ++k)
        m_longest[size_t(m_leaves + k)] = length(k);
    for (qsizetype node = m_leaves - 1; node >= 1; --node)
        m_longest[size_t(node)] = std::max(m_longest[size_t(2 * node)],
                                           m_longest[size_t(2 * node + 1)]);
}

qsizetype ExcursionIndex::bytesUsed() const
{
    return qsizetype(sizeof(*this)
                     + (m_begins.capacity() + m_ends.capacity() + m_before.capacity()
                        + m_longest.capacity())
                             * sizeof(qsizetype));
}

// The longest of runs [firstRun, lastRun).
qsizetype ExcursionIndex::longestIn(qsizetype firstRun, qsizetype lastRun) const
{
    qsizetype longest = 0;
    qsizetype low = firstRun + m_leaves;
    qsizetype high = lastRun + m_leaves;
    for (; low < high; low >>= 1, high >>= 1) {
        if (low & 1)
            longest = std::max(longest, m_longest[size_t(low++)]);
        if (high & 1)
            longest = std::max(longest, m_longest[size_t(--high)]);
    }
    return longest;
}

// The first of runs [firstRun, lastRun) at least `samples` long, or -1.
qsizetype ExcursionIndex::firstAtLeast(qsizetype firstRun, qsizetype lastRun,
                                       qsizetype samples) const
{
    if (firstRun >= lastRun)
        return -1;
    return firstAtLeastIn(1, 0, m_leaves, firstRun, lastRun, samples);
}

qsizetype ExcursionIndex::firstAtLeastIn(qsizetype node, qsizetype nodeFirst, qsizetype nodeLast,
                                         qsizetype firstRun, qsizetype lastRun,
                                         qsizetype samples) const
{
    if (nodeLast <= firstRun || lastRun <= nodeFirst || m_longest[size_t(node)] < samples)
        return -1;
    if (nodeLast - nodeFirst == 1)
        return nodeFirst;
    const qsizetype middle = (nodeFirst + nodeLast) / 2;
    const qsizetype left = firstAtLeastIn(2 * node, nodeFirst, middle, firstRun, lastRun, samples);
    return left >= 0 ? left
                     : firstAtLeastIn(2 * node + 1, middle, nodeLast, firstRun, lastRun, samples);
}

SideFigures ExcursionIndex::figures(qsizetype first, qsizetype last, qsizetype delaySamples,
                                    DelayMode mode) const
{
    SideFigures result;
    // Runs [low, high) reach into the span; only the two at its ends can be cut.
    const qsizetype low = qsizetype(std::upper_bound(m_ends.begin(), m_ends.end(), first)
                                    - m_ends.begin());
    const qsizetype high = qsizetype(std::lower_bound(m_begins.begin(), m_begins.end(), last)
                                     - m_begins.begin());
    if (low >= high)
        return result;
    const auto beginIn = [&](qsizetype run) { return std::max(m_begins[size_t(run)], first); };
    const auto endIn = [&](qsizetype run) { return std::min(m_ends[size_t(run)], last); };
    const qsizetype firstLength = endIn(low) - beginIn(low);
    const qsizetype lastLength = endIn(high - 1) - beginIn(high - 1);

    result.excursions = high - low;
    if (high - low == 1) {
        result.samples = firstLength;
        result.longestSamples = firstLength;
    } else {
        result.samples = firstLength + (m_before[size_t(high - 1)] - m_before[size_t(low + 1)])
                + lastLength;
        result.longestSamples = std::max({firstLength, lastLength, longestIn(low + 1, high - 1)});
    }
    if (delaySamples > result.samples)
        return result;

    if (mode == DelayMode::Consecutive) {
        qsizetype run = -1;
        if (firstLength >= delaySamples)
            run = low;
        else if (high - low > 2)
            run = firstAtLeast(low + 1, high - 1, delaySamples);
        if (run < 0 && high - low > 1 && lastLength >= delaySamples)
            run = high - 1;
        if (run >= 0)
            result.alarmIndex = beginIn(run) + delaySamples - 1;
        return result;
    }

    // Total: the sample that brings the count within the span to the delay.
    if (firstLength >= delaySamples) {
        result.alarmIndex = beginIn(low) + delaySamples - 1;
        return result;
    }
    // Beyond the first run, the runs are whole up to the last; the count of
    // samples before run k within the span is m_before[k] − m_before[low + 1]
    // plus firstLength.
    const qsizetype target = m_before[size_t(low + 1)] + (delaySamples - firstLength);
    const qsizetype after = qsizetype(std::lower_bound(m_before.begin(), m_before.end(), target)
                                      - m_before.begin());
    const qsizetype run = after - 1;
    result.alarmIndex = m_begins[size_t(run)] + (target - m_before[size_t(run)]) - 1;
    return result;
}

} // namespace orvandel::stats
