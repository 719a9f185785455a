#include "sumpyramid.h"

#include "stats/factorcache.h"
#include "stats/inparts.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace orvandel::stats {

namespace {

// From this many samples on, the blocks are summed in parts side by side.
constexpr qsizetype kConcurrentFrom = qsizetype(1) << 20;

void add(SpanSums &into, const SpanSums &part)
{
    into.count += part.count;
    into.shifted += part.shifted;
    into.shiftedSquares += part.shiftedSquares;
    into.arrhenius += part.arrhenius;
}

} // namespace

double arrheniusFactor(double celsius)
{
    return std::exp(-kActivationKelvin / (celsius + kZeroCelsiusKelvin));
}

SumPyramid::SumPyramid(const log::TemperatureLog &log) : m_log(&log)
{
    const qsizetype n = log.size();
    if (n == 0)
        return;
    m_offset = log.celsiusAt(0);

    Level bottom;
    bottom.nodes.resize(size_t((n + blockSize - 1) / blockSize));
    // A long log's blocks in parts side by side, each its own blocks alone:
    // the same sums, in the same order, as one pass makes.
    inParts(bottom.nodes.size(), n >= kConcurrentFrom ? kParts : 1, [this, &bottom](size_t from, size_t to) {
        sumBlocksOf(bottom.nodes.data(), qsizetype(from), qsizetype(to));
    });
    m_levels.push_back(std::move(bottom));
    while (m_levels.back().nodes.size() > 1) {
        const std::vector<SpanSums> &below = m_levels.back().nodes;
        Level level;
        level.nodes.resize((below.size() + 1) / 2);
        for (size_t k = 0; k < level.nodes.size(); ++k) {
            level.nodes[k] = below[2 * k];
            if (2 * k + 1 < below.size())
                add(level.nodes[k], below[2 * k + 1]);
        }
        m_levels.push_back(std::move(level));
    }
}

// Every sample is read here, so its factor comes from a cache; the few a
// span's ends read are worked out afresh, to the same bits.
void SumPyramid::sumBlocksOf(SpanSums *nodes, qsizetype fromBlock, qsizetype toBlock) const
{
    const auto cache = std::make_unique<FactorCache>();
    const double *celsius = m_log->celsius().data();
    const qsizetype n = m_log->size();
    for (qsizetype block = fromBlock; block < toBlock; ++block) {
        const qsizetype first = block * blockSize;
        const qsizetype last = std::min(n, first + blockSize);
        SpanSums &sums = nodes[block];
        for (qsizetype i = first; i < last; ++i) {
            const double shifted = celsius[i] - m_offset;
            ++sums.count;
            sums.shifted += shifted;
            sums.shiftedSquares += shifted * shifted;
            sums.arrhenius += cache->factor(celsius[i]);
        }
    }
}

void SumPyramid::addSample(SpanSums &sums, qsizetype index) const
{
    const double celsius = m_log->celsiusAt(index);
    const double shifted = celsius - m_offset;
    ++sums.count;
    sums.shifted += shifted;
    sums.shiftedSquares += shifted * shifted;
    sums.arrhenius += arrheniusFactor(celsius);
}

SpanSums SumPyramid::sums(qsizetype first, qsizetype last) const
{
    first = std::max<qsizetype>(first, 0);
    last = std::min(last, m_log ? m_log->size() : 0);
    SpanSums result;
    if (first >= last)
        return result;
    // Whole blocks from the levels, the samples either side from the log.
    const qsizetype headEnd = std::min(last, (first + blockSize - 1) / blockSize * blockSize);
    for (qsizetype i = first; i < headEnd; ++i)
        addSample(result, i);
    if (headEnd == last)
        return result;
    const qsizetype tailFirst = std::max(headEnd, last / blockSize * blockSize);
    for (qsizetype i = tailFirst; i < last; ++i)
        addSample(result, i);
    qsizetype low = headEnd / blockSize;
    qsizetype high = tailFirst / blockSize;
    // For samples 10 to 199 the head 10–63 and tail 192–199 leave blocks 1 and 2: low is 1 and
    // high 3, both odd, so each adds its node and they meet at 2.
    for (size_t level = 0; low < high; ++level) {
        const std::vector<SpanSums> &nodes = m_levels[level].nodes;
        if (low & 1)
            add(result, nodes[size_t(low++)]);
        if (high & 1)
            add(result, nodes[size_t(--high)]);
        low >>= 1;
        high >>= 1;
    }
    return result;
}

qsizetype SumPyramid::bytesUsed() const
{
    qsizetype bytes = qsizetype(sizeof(*this));
    for (const Level &level : m_levels)
        bytes += qsizetype(sizeof(Level) + level.nodes.capacity() * sizeof(SpanSums));
    return bytes;
}

} // namespace orvandel::stats
