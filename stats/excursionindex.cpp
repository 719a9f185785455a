#include "excursionindex.h"

#include <algorithm>

namespace orvandel::stats {

ExcursionIndex::ExcursionIndex(const log::TemperatureLog &log,
                               const std::function<bool(double)> &violates)
{
    const std::vector<double> &celsius = log.celsius();
    const qsizetype n = qsizetype(celsius.size());
    for (qsizetype i = 0; i < n;) {
        if (!violates(celsius[size_t(i)])) {
            ++i;
            continue;
        }
        const qsizetype begin = i;
        while (i < n && violates(celsius[size_t(i)]))
            ++i;
        m_begins.push_back(begin);
        m_ends.push_back(i);
    }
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
