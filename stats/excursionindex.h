#pragma once

#include "log/temperaturelog.h"
#include "stats/limits.h"

#include <QtGlobal>

#include <utility>
#include <vector>

namespace orvandel::stats {

// What the samples of a span beyond one limit come to. Indices are samples
// of the log; -1 when there is none.
struct SideFigures final
{
    qsizetype samples = 0;
    qsizetype excursions = 0;
    qsizetype longestSamples = 0;
    // The sample at which the alarm condition became true.
    qsizetype alarmIndex = -1;

    bool alarm() const { return alarmIndex >= 0; }
};

// The excursions beyond one limit, found once per change of limits: the runs
// of consecutive violating samples, their lengths added up from the start and
// the longest of each block of runs under a small max tree, so a span's
// figures and its first alarm cost about log n, whatever the span. Sample
// indices are kept in 32 bits: a log of 2^32 samples would fill 32 GiB.
class ExcursionIndex final
{
public:
    ExcursionIndex() = default;

    // The runs above the upper limit and those below the lower, found in one
    // pass over the log.
    static std::pair<ExcursionIndex, ExcursionIndex> find(const log::TemperatureLog &log,
                                                          const Limits &limits);

    // The figures of samples [first, last), a run cut by either end counting
    // as the excursion it is within the span; the alarm after
    // `delaySamples` consecutive samples or samples in all, by `mode`.
    SideFigures figures(qsizetype first, qsizetype last, qsizetype delaySamples,
                        DelayMode mode) const;

    qsizetype runCount() const { return qsizetype(m_begins.size()); }
    qsizetype bytesUsed() const;

private:
    // The runs [begins[k], ends[k]), in order and apart.
    ExcursionIndex(std::vector<quint32> begins, std::vector<quint32> ends);

    qsizetype begin(qsizetype run) const { return m_begins[size_t(run)]; }
    qsizetype end(qsizetype run) const { return m_ends[size_t(run)]; }
    qsizetype length(qsizetype run) const { return end(run) - begin(run); }
    qsizetype before(qsizetype run) const { return m_before[size_t(run)]; }
    qsizetype longestIn(qsizetype firstRun, qsizetype lastRun) const;
    qsizetype firstAtLeast(qsizetype firstRun, qsizetype lastRun, qsizetype samples) const;
    qsizetype firstBlockAtLeast(qsizetype node, qsizetype nodeFirst, qsizetype nodeLast,
                                qsizetype firstBlock, qsizetype lastBlock, qsizetype samples) const;

    std::vector<quint32> m_begins;
    std::vector<quint32> m_ends;
    // m_before[k]: the samples in runs 0 … k−1.
    std::vector<quint32> m_before;
    // A max tree over the longest run of each block of runs, leaves from
    // m_leaves on; a block's runs are read one by one.
    std::vector<quint32> m_longest;
    qsizetype m_leaves = 0;
};

} // namespace orvandel::stats
