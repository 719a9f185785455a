#pragma once

#include "log/temperaturelog.h"
#include "stats/limits.h"

#include <QtGlobal>

#include <memory>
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
    // The first sample of the first excursion that long, within the span.
    qsizetype longestIndex = -1;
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
    // pass over the log. The arrays of `recycled`, the indexes of the limits
    // before, are filled anew rather than new ones taken from the system.
    static std::pair<ExcursionIndex, ExcursionIndex>
    find(const log::TemperatureLog &log, const Limits &limits,
         std::pair<ExcursionIndex, ExcursionIndex> recycled);

    // The figures of samples [first, last), a run cut by either end counting
    // as the excursion it is within the span; the alarm after
    // `delaySamples` consecutive samples or samples in all, by `mode`.
    SideFigures figures(qsizetype first, qsizetype last, qsizetype delaySamples,
                        DelayMode mode) const;

    qsizetype runCount() const { return qsizetype(m_begins.size()); }
    qsizetype bytesUsed() const;

    // Run k: samples [begin(k), end(k)), in order of time.
    qsizetype begin(qsizetype run) const { return m_begins[size_t(run)]; }
    qsizetype end(qsizetype run) const { return m_ends[size_t(run)]; }
    qsizetype length(qsizetype run) const { return end(run) - begin(run); }
    // The samples in runs 0 … k−1.
    qsizetype before(qsizetype run) const { return m_before[size_t(run)]; }

private:
    // Leaves what it allocates unwritten: every element is written once
    // before it is read, and a long log's runs are millions.
    template<typename T>
    struct UnfilledAllocator : std::allocator<T>
    {
        template<typename U>
        struct rebind
        {
            using other = UnfilledAllocator<U>;
        };
        UnfilledAllocator() = default;
        template<typename U>
        UnfilledAllocator(const UnfilledAllocator<U> &) noexcept
        {
        }
        template<typename U>
        void construct(U *place) noexcept
        {
            ::new (static_cast<void *>(place)) U;
        }
        template<typename U, typename... Arguments>
        void construct(U *place, Arguments &&...arguments)
        {
            ::new (static_cast<void *>(place)) U(std::forward<Arguments>(arguments)...);
        }
    };
    using Array = std::vector<quint32, UnfilledAllocator<quint32>>;

    // The runs [begins[k], ends[k]), in order and apart; the rest of
    // `recycled` is filled anew.
    ExcursionIndex(Array begins, Array ends, ExcursionIndex recycled);

    qsizetype longestIn(qsizetype firstRun, qsizetype lastRun) const;
    qsizetype firstAtLeast(qsizetype firstRun, qsizetype lastRun, qsizetype samples) const;
    qsizetype firstBlockAtLeast(qsizetype node, qsizetype nodeFirst, qsizetype nodeLast,
                                qsizetype firstBlock, qsizetype lastBlock, qsizetype samples) const;

    Array m_begins;
    Array m_ends;
    // m_before[k]: the samples in runs 0 … k−1.
    Array m_before;
    // A max tree over the longest run of each block of runs, leaves from
    // m_leaves on; a block's runs are read one by one.
    Array m_longest;
    qsizetype m_leaves = 0;
};

} // namespace orvandel::stats
