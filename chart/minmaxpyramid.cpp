/*
 * Answers questions about the lowest, highest, sum and mean of a span of samples from precomputed
 * nodes instead of reading every sample. The constructor reads the log once into one node per
 * block, then halves the number of nodes level by level down to a single root. A query clamps its
 * span, reads the samples outside whole blocks from the log and covers the rest with nodes while
 * climbing the levels. Curve columns and summaries both build on that query, and a summary then
 * searches the same nodes for the places of the extremes.
 */
#include "minmaxpyramid.h"

#include <algorithm>
#include <limits>

namespace orvandel::chart {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

void addSample(SpanExtent &extent, double celsius)
{
    extent.min = std::min(extent.min, celsius);
    extent.max = std::max(extent.max, celsius);
    extent.sum += celsius;
}

} // namespace

MinMaxPyramid::MinMaxPyramid(const log::TemperatureLog &log) : m_log(&log)
{
    const qsizetype n = log.size();
    // An empty log leaves m_levels empty. Queries do not reach it then, because their clamped
    // spans are empty too.
    if (n == 0)
        return;

    Level bottom;
    // Rounded up so that a partial last block gets a node: 130 samples make 3 blocks, the last
    // holding samples 128 and 129.
    const qsizetype blocks = (n + blockSize - 1) / blockSize;
    bottom.min.resize(size_t(blocks));
    bottom.max.resize(size_t(blocks));
    bottom.sum.resize(size_t(blocks));
    for (qsizetype block = 0; block < blocks; ++block) {
        const qsizetype first = block * blockSize;
        const qsizetype last = std::min(n, first + blockSize);
        double low = infinity;
        double high = -infinity;
        double sum = 0;
        for (qsizetype i = first; i < last; ++i) {
            const double celsius = log.celsiusAt(i);
            low = std::min(low, celsius);
            high = std::max(high, celsius);
            sum += celsius;
        }
        bottom.min[size_t(block)] = low;
        bottom.max[size_t(block)] = high;
        bottom.sum[size_t(block)] = sum;
    }
    m_levels.push_back(std::move(bottom));

    // An odd count rounds up so that the last node has a parent too: 5 nodes lead to 3, then 2,
    // then 1.
    while (m_levels.back().min.size() > 1) {
        // The push_back at the end of the turn may move the levels in memory, so this reference
        // must be taken anew each turn and not used after it.
        const Level &below = m_levels.back();
        const size_t count = (below.min.size() + 1) / 2;
        Level level;
        level.min.resize(count);
        level.max.resize(count);
        level.sum.resize(count);
        for (size_t k = 0; k < count; ++k) {
            const size_t left = 2 * k;
            // A last node without a partner is paired with itself. That leaves its minimum and
            // maximum as they are but would count its sum twice, hence the test in the sum.
            const size_t right = std::min(left + 1, below.min.size() - 1);
            level.min[k] = std::min(below.min[left], below.min[right]);
            level.max[k] = std::max(below.max[left], below.max[right]);
            level.sum[k] = below.sum[left] + (right != left ? below.sum[right] : 0.0);
        }
        m_levels.push_back(std::move(level));
    }
}

qsizetype MinMaxPyramid::bytesUsed() const
{
    qsizetype bytes = qsizetype(sizeof(*this));
    for (const Level &level : m_levels) {
        bytes += qsizetype(sizeof(Level))
                + qsizetype((level.min.capacity() + level.max.capacity() + level.sum.capacity())
                            * sizeof(double));
    }
    return bytes;
}

SpanExtent MinMaxPyramid::extent(qsizetype first, qsizetype last) const
{
    first = std::max<qsizetype>(first, 0);
    last = std::min(last, size());
    if (first >= last)
        return {};

    // The infinite bounds give way to the first values merged in. The count follows from the
    // clamped span, so merging samples and nodes leaves it alone.
    SpanExtent result{infinity, -infinity, 0, last - first};
    // Whole blocks come from the pyramid; the samples either side of them,
    // fewer than a block each, are read from the log.
    const qsizetype headEnd = std::min(last, (first + blockSize - 1) / blockSize * blockSize);
    for (qsizetype i = first; i < headEnd; ++i)
        addSample(result, m_log->celsiusAt(i));
    if (headEnd == last)
        return result;
    // For [100, 1000), headEnd is 128 and tailFirst 960: samples 100 to 127 and 960 to 999 are
    // read singly, and blocks 2 to 14 come from nodes.
    const qsizetype tailFirst = std::max(headEnd, last / blockSize * blockSize);
    for (qsizetype i = tailFirst; i < last; ++i)
        addSample(result, m_log->celsiusAt(i));

    qsizetype low = headEnd / blockSize;
    qsizetype high = tailFirst / blockSize;
    // An odd low is a right child and an odd high ends on a left child; their parents would reach
    // outside the run, so these nodes are taken at this level. Both bounds are then even and halve
    // exactly to the parents. Blocks 2 to 14 start as [2, 15) and take node 14, then nodes 1 and 6
    // of level 1, then 1 and 2 of level 2: five nodes for thirteen blocks.
    for (size_t level = 0; low < high; ++level) {
        const Level &nodes = m_levels[level];
        const auto take = [&](qsizetype node) {
            result.min = std::min(result.min, nodes.min[size_t(node)]);
            result.max = std::max(result.max, nodes.max[size_t(node)]);
            result.sum += nodes.sum[size_t(node)];
        };
        if (low & 1)
            take(low++);
        if (high & 1)
            take(--high);
        low >>= 1;
        high >>= 1;
    }
    return result;
}

std::vector<EnvelopeColumn> MinMaxPyramid::envelope(qsizetype first, qsizetype last,
                                                    int columns) const
{
    first = std::max<qsizetype>(first, 0);
    last = std::min(last, size());
    std::vector<EnvelopeColumn> result;
    if (first >= last || columns <= 0)
        return result;
    const qsizetype span = last - first;
    result.reserve(size_t(std::min<qsizetype>(span, columns)));
    // Where a column holds many blocks, its edges move to the nearest edge
    // of a block of the pyramid no longer than an eighth of a column: each
    // column then reads a few whole nodes and no sample at all, which spares
    // the cache misses of reading scattered samples of a long log. Every
    // sample still lies in exactly one column, and no column's width moves by
    // more than an eighth.
    qsizetype grain = 1;
    // At 10,000 samples a column the grain doubles from 64 to 1024, where 16 × 1024 exceeds the
    // column. An edge then moves by 512 at most and a width by 1024, within the eighth of 1250.
    if (span / columns >= 8 * blockSize) {
        grain = blockSize;
        while (grain * 16 <= span / columns)
            grain *= 2;
    }
    qsizetype columnFirst = first;
    for (int column = 0; column < columns; ++column) {
        // Exact in integers: the runs neither overlap nor leave a gap.
        qsizetype columnLast = first + span * (column + 1) / columns;
        // The last edge stays unrounded so that the final column ends exactly at `last`. Every
        // other rounded edge is also the start of the next column, which keeps the columns joined.
        if (column + 1 < columns && grain > 1)
            columnLast = (columnLast + grain / 2) / grain * grain;
        // With more columns than samples some edges coincide: 3 samples in 5 columns end at
        // offsets 0, 1, 1, 2 and 3, and the two empty columns are dropped.
        if (columnLast > columnFirst) {
            const SpanExtent e = extent(columnFirst, columnLast);
            result.push_back({columnFirst, columnLast, e.min, e.max});
        }
        columnFirst = columnLast;
    }
    return result;
}

SpanSummary MinMaxPyramid::summary(qsizetype first, qsizetype last) const
{
    // Clamped here as well as in extent(), because firstIndexOf uses the bounds as they come.
    first = std::max<qsizetype>(first, 0);
    last = std::min(last, size());
    const SpanExtent e = extent(first, last);
    // The default summary has indices of -1, and returning it here avoids dividing by a count of
    // zero.
    if (e.count == 0)
        return {};
    SpanSummary result;
    result.count = e.count;
    result.min = e.min;
    result.max = e.max;
    result.mean = e.sum / double(e.count);
    // Exact comparison can find the extremes because minimum and maximum pass a sample's value on
    // unchanged; a computed value such as the mean could not be looked up this way.
    result.minIndex = firstIndexOf(first, last, e.min, true);
    result.maxIndex = firstIndexOf(first, last, e.max, false);
    return result;
}

qsizetype MinMaxPyramid::firstIndexOf(qsizetype first, qsizetype last, double value,
                                      bool lowest) const
{
    // The same cover as extent(), walked from left to right: the first part
    // that holds the value holds the first sample with it.
    const qsizetype headEnd = std::min(last, (first + blockSize - 1) / blockSize * blockSize);
    for (qsizetype i = first; i < headEnd; ++i) {
        if (m_log->celsiusAt(i) == value)
            return i;
    }
    if (headEnd == last)
        return -1;
    const qsizetype tailFirst = std::max(headEnd, last / blockSize * blockSize);

    struct Node
    {
        int level;
        qsizetype index;
    };
    std::vector<Node> leftNodes;
    std::vector<Node> rightNodes;
    qsizetype low = headEnd / blockSize;
    qsizetype high = tailFirst / blockSize;
    for (int level = 0; low < high; ++level) {
        if (low & 1)
            leftNodes.push_back({level, low++});
        if (high & 1)
            rightNodes.push_back({level, --high});
        low >>= 1;
        high >>= 1;
    }
    // The climb meets left nodes from left to right but right nodes from the outer end inwards, so
    // the latter are appended in reverse. For blocks 2 to 14 the order becomes 2–3, 4–7, 8–11,
    // 12–13, 14.
    leftNodes.insert(leftNodes.end(), rightNodes.rbegin(), rightNodes.rend());
    for (const Node &node : leftNodes) {
        const qsizetype found = firstIndexInNode(node.level, node.index, first, last, value,
                                                 lowest);
        if (found >= 0)
            return found;
    }
    for (qsizetype i = tailFirst; i < last; ++i) {
        if (m_log->celsiusAt(i) == value)
            return i;
    }
    return -1;
}

qsizetype MinMaxPyramid::firstIndexInNode(int level, qsizetype node, qsizetype first,
                                          qsizetype last, double value, bool lowest) const
{
    const Level &nodes = m_levels[size_t(level)];
    // A parent asks for child 2 * node + 1 even where an odd level ends without it.
    if (size_t(node) >= nodes.min.size())
        return -1;
    const double bound = lowest ? nodes.min[size_t(node)] : nodes.max[size_t(node)];
    // The value is the extreme of the whole span, so a node within the span whose bound differs
    // cannot hold it, and everything below that node is skipped.
    if (bound != value)
        return -1;
    if (level == 0) {
        const qsizetype begin = std::max(first, nodeFirst(0, node));
        const qsizetype end = std::min(last, nodeFirst(0, node) + blockSize);
        for (qsizetype i = begin; i < end; ++i) {
            if (m_log->celsiusAt(i) == value)
                return i;
        }
        return -1;
    }
    // The left child holds the lower indices and must be tried first to find the first sample.
    // When the parent's bound matches, at least one child's does too, so the search goes down a
    // single path.
    const qsizetype found = firstIndexInNode(level - 1, 2 * node, first, last, value, lowest);
    return found >= 0 ? found
                      : firstIndexInNode(level - 1, 2 * node + 1, first, last, value, lowest);
}

} // namespace orvandel::chart
