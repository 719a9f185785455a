#include "excursionindex.h"

#include "stats/shownprecision.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvandel::stats {

namespace {

// Runs under one leaf of the max tree: few enough to read one by one at the
// two ends of a span, many enough that the tree stays small.
constexpr qsizetype kBlockRuns = 32;
// Samples read between two checks that the run arrays have room.
constexpr qsizetype kChunk = 4096;
// Samples judged at once, their sides as bits.
constexpr int kGroup = 8;

// Bit k: sample k is above the upper limit, below the lower.
struct GroupSides
{
    unsigned above = 0;
    unsigned below = 0;
};

GroupSides sidesOf(const double *samples, int size, double upper, double lower)
{
    GroupSides sides;
    for (int k = 0; k < size; ++k) {
        sides.above |= unsigned(samples[k] > upper) << k;
        sides.below |= unsigned(samples[k] < lower) << k;
    }
    return sides;
}

// kGroup samples, two at a time where the processor compares them so.
GroupSides sidesOfGroup(const double *samples, double upper, double lower)
{
#if defined(__SSE2__)
    const __m128d upperTwice = _mm_set1_pd(upper);
    const __m128d lowerTwice = _mm_set1_pd(lower);
    GroupSides sides;
    for (int k = 0; k < kGroup; k += 2) {
        const __m128d two = _mm_loadu_pd(samples + k);
        sides.above |= unsigned(_mm_movemask_pd(_mm_cmpgt_pd(two, upperTwice))) << k;
        sides.below |= unsigned(_mm_movemask_pd(_mm_cmplt_pd(two, lowerTwice))) << k;
    }
    return sides;
#else
    return sidesOf(samples, kGroup, upper, lower);
#endif
}

} // namespace

std::pair<ExcursionIndex, ExcursionIndex> ExcursionIndex::find(const log::TemperatureLog &log,
                                                               const Limits &limits,
                                                               std::pair<ExcursionIndex, ExcursionIndex> recycled)
{
    // Absent limits as infinities, and each limit widened to the last double
    // that shows as it does, keep the loop to two plain comparisons a sample,
    // which is what a change of limits on a long log costs.
    const double upper = limits.upper ? highestShownAs(*limits.upper)
                                      : std::numeric_limits<double>::infinity();
    const double lower = limits.lower ? lowestShownAs(*limits.lower)
                                      : -std::numeric_limits<double>::infinity();
    const double *celsius = log.celsius().data();
    const qsizetype n = log.size();
    if (n > qsizetype(std::numeric_limits<quint32>::max()))
        throw std::length_error("a log of 2^32 samples or more cannot be judged");

    // Begins above, ends above, begins below, ends below. A group of samples
    // all on the side of the one before is passed over whole; within any
    // other, every sample is written to each array and only a boundary moves
    // its count on: a noisy log near its limits crosses them every few
    // samples, where a branch a sample would be mispredicted at every
    // crossing.
    std::array<Array, 4> bounds{std::move(recycled.first.m_begins), std::move(recycled.first.m_ends),
                                std::move(recycled.second.m_begins), std::move(recycled.second.m_ends)};
    for (Array &array : bounds)
        array.clear();
    std::array<size_t, 4> counts{};
    // 0 within, 1 above, 2 below.
    unsigned previous = 0;
    for (qsizetype chunk = 0; chunk < n; chunk += kChunk) {
        const qsizetype length = std::min(kChunk, n - chunk);
        // A chunk holds fewer boundaries of a kind than samples.
        for (size_t k = 0; k < bounds.size(); ++k) {
            if (bounds[k].size() < counts[k] + size_t(kChunk))
                bounds[k].resize(counts[k] + size_t(kChunk));
        }
        quint32 *aboveBegins = bounds[0].data();
        quint32 *aboveEnds = bounds[1].data();
        quint32 *belowBegins = bounds[2].data();
        quint32 *belowEnds = bounds[3].data();
        size_t ab = counts[0], ae = counts[1], bb = counts[2], be = counts[3];
        for (qsizetype group = chunk; group < chunk + length; group += kGroup) {
            const int size = int(std::min<qsizetype>(kGroup, chunk + length - group));
            const GroupSides sides = size == kGroup ? sidesOfGroup(celsius + group, upper, lower)
                                                    : sidesOf(celsius + group, size, upper, lower);
            const unsigned all = (1u << size) - 1;
            const unsigned onPrevious = previous == 1 ? sides.above : previous == 2 ? sides.below
                                                                                    : ~(sides.above | sides.below) & all;
            if (onPrevious == all && (previous != 2 || sides.above == 0))
                continue;
            for (int k = 0; k < size; ++k) {
                const unsigned isAbove = (sides.above >> k) & 1;
                const unsigned isBelow = (sides.below >> k) & 1 & ~isAbove;
                const unsigned now = isAbove | (isBelow << 1);
                const unsigned changed = unsigned(now != previous);
                const quint32 at = quint32(group + k);
                aboveBegins[ab] = at;
                ab += changed & unsigned(now == 1);
                aboveEnds[ae] = at;
                ae += changed & unsigned(previous == 1);
                belowBegins[bb] = at;
                bb += changed & unsigned(now == 2);
                belowEnds[be] = at;
                be += changed & unsigned(previous == 2);
                previous = now;
            }
        }
        counts = {ab, ae, bb, be};
    }
    for (size_t k = 0; k < bounds.size(); ++k)
        bounds[k].resize(counts[k]);
    // A run still open ends with the log.
    if (previous == 1)
        bounds[1].push_back(quint32(n));
    else if (previous == 2)
        bounds[3].push_back(quint32(n));
    return {ExcursionIndex(std::move(bounds[0]), std::move(bounds[1]), std::move(recycled.first)),
            ExcursionIndex(std::move(bounds[2]), std::move(bounds[3]), std::move(recycled.second))};
}

ExcursionIndex::ExcursionIndex(Array begins, Array ends, ExcursionIndex recycled)
    : m_begins(std::move(begins)),
      m_ends(std::move(ends)),
      m_before(std::move(recycled.m_before)),
      m_longest(std::move(recycled.m_longest))
{
    const qsizetype runs = runCount();
    m_before.resize(size_t(runs) + 1);
    m_before[0] = 0;
    for (qsizetype k = 0; k < runs; ++k)
        m_before[size_t(k) + 1] = m_before[size_t(k)] + quint32(length(k));
    const qsizetype blocks = (runs + kBlockRuns - 1) / kBlockRuns;
    m_leaves = 1;
    while (m_leaves < blocks)
        m_leaves *= 2;
    m_longest.resize(size_t(2 * m_leaves));
    for (qsizetype block = 0; block < m_leaves; ++block) {
        quint32 longest = 0;
        for (qsizetype k = block * kBlockRuns; k < std::min(runs, (block + 1) * kBlockRuns); ++k)
            longest = std::max(longest, quint32(length(k)));
        m_longest[size_t(m_leaves + block)] = longest;
    }
    m_longest[0] = 0;
    for (qsizetype node = m_leaves - 1; node >= 1; --node)
        m_longest[size_t(node)] = std::max(m_longest[size_t(2 * node)],
                                           m_longest[size_t(2 * node + 1)]);
}

qsizetype ExcursionIndex::bytesUsed() const
{
    return qsizetype(sizeof(*this)
                     + (m_begins.capacity() + m_ends.capacity() + m_before.capacity()
                        + m_longest.capacity())
                             * sizeof(quint32));
}

// The longest of runs [firstRun, lastRun): the blocks wholly inside from the
// tree, the runs of the blocks cut by either end one by one.
qsizetype ExcursionIndex::longestIn(qsizetype firstRun, qsizetype lastRun) const
{
    const qsizetype firstBlock = (firstRun + kBlockRuns - 1) / kBlockRuns;
    const qsizetype lastBlock = lastRun / kBlockRuns;
    qsizetype longest = 0;
    const auto read = [&](qsizetype from, qsizetype to) {
        for (qsizetype run = from; run < to; ++run)
            longest = std::max(longest, length(run));
    };
    if (firstBlock >= lastBlock) {
        read(firstRun, lastRun);
        return longest;
    }
    read(firstRun, firstBlock * kBlockRuns);
    read(lastBlock * kBlockRuns, lastRun);
    qsizetype low = firstBlock + m_leaves;
    qsizetype high = lastBlock + m_leaves;
    for (; low < high; low >>= 1, high >>= 1) {
        if (low & 1)
            longest = std::max<qsizetype>(longest, m_longest[size_t(low++)]);
        if (high & 1)
            longest = std::max<qsizetype>(longest, m_longest[size_t(--high)]);
    }
    return longest;
}

// The first of runs [firstRun, lastRun) at least `samples` long, or -1.
qsizetype ExcursionIndex::firstAtLeast(qsizetype firstRun, qsizetype lastRun,
                                       qsizetype samples) const
{
    const auto read = [&](qsizetype from, qsizetype to) -> qsizetype {
        for (qsizetype run = from; run < to; ++run) {
            if (length(run) >= samples)
                return run;
        }
        return -1;
    };
    const qsizetype firstBlock = (firstRun + kBlockRuns - 1) / kBlockRuns;
    const qsizetype lastBlock = lastRun / kBlockRuns;
    if (firstBlock >= lastBlock)
        return read(firstRun, lastRun);
    qsizetype run = read(firstRun, firstBlock * kBlockRuns);
    if (run >= 0)
        return run;
    const qsizetype block = firstBlockAtLeast(1, 0, m_leaves, firstBlock, lastBlock, samples);
    if (block >= 0)
        return read(block * kBlockRuns, (block + 1) * kBlockRuns);
    return read(lastBlock * kBlockRuns, lastRun);
}

// The first of blocks [firstBlock, lastBlock) under `node` that holds a run
// at least `samples` long, or -1.
qsizetype ExcursionIndex::firstBlockAtLeast(qsizetype node, qsizetype nodeFirst, qsizetype nodeLast,
                                            qsizetype firstBlock, qsizetype lastBlock,
                                            qsizetype samples) const
{
    if (nodeLast <= firstBlock || lastBlock <= nodeFirst || m_longest[size_t(node)] < samples)
        return -1;
    if (nodeLast - nodeFirst == 1)
        return nodeFirst;
    const qsizetype middle = (nodeFirst + nodeLast) / 2;
    const qsizetype left = firstBlockAtLeast(2 * node, nodeFirst, middle, firstBlock, lastBlock, samples);
    return left >= 0 ? left
                     : firstBlockAtLeast(2 * node + 1, middle, nodeLast, firstBlock, lastBlock, samples);
}

SideFigures ExcursionIndex::figures(qsizetype first, qsizetype last, qsizetype delaySamples,
                                    DelayMode mode) const
{
    SideFigures result;
    // Runs [low, high) reach into the span; only the two at its ends can be cut.
    const qsizetype low = qsizetype(
            std::upper_bound(m_ends.begin(), m_ends.end(), first,
                             [](qsizetype sample, quint32 end) { return sample < qsizetype(end); })
            - m_ends.begin());
    const qsizetype high = qsizetype(
            std::lower_bound(m_begins.begin(), m_begins.end(), last,
                             [](quint32 begin, qsizetype sample) { return qsizetype(begin) < sample; })
            - m_begins.begin());
    if (low >= high)
        return result;
    const auto beginIn = [&](qsizetype run) { return std::max(begin(run), first); };
    const auto endIn = [&](qsizetype run) { return std::min(end(run), last); };
    const qsizetype firstLength = endIn(low) - beginIn(low);
    const qsizetype lastLength = endIn(high - 1) - beginIn(high - 1);

    result.excursions = high - low;
    if (high - low == 1) {
        result.samples = firstLength;
        result.longestSamples = firstLength;
        result.longestIndex = beginIn(low);
    } else {
        result.samples = firstLength + before(high - 1) - before(low + 1) + lastLength;
        result.longestSamples = std::max({firstLength, lastLength, longestIn(low + 1, high - 1)});
        qsizetype longest = firstLength == result.longestSamples ? low : -1;
        if (longest < 0 && high - low > 2)
            longest = firstAtLeast(low + 1, high - 1, result.longestSamples);
        result.longestIndex = beginIn(longest >= 0 ? longest : high - 1);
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
    const qsizetype target = before(low + 1) + (delaySamples - firstLength);
    const qsizetype after = qsizetype(
            std::lower_bound(m_before.begin(), m_before.end(), target,
                             [](quint32 count, qsizetype samples) { return qsizetype(count) < samples; })
            - m_before.begin());
    const qsizetype run = after - 1;
    result.alarmIndex = begin(run) + (target - before(run)) - 1;
    return result;
}

} // namespace orvandel::stats
