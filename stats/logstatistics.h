#pragma once

#include "chart/minmaxpyramid.h"
#include "log/temperaturelog.h"
#include "stats/excursionindex.h"
#include "stats/limits.h"
#include "stats/mktwindows.h"
#include "stats/spanstatistics.h"
#include "stats/sumpyramid.h"

#include <future>

namespace orvandel::stats {

// A log's statistics, of the whole or of any span in about log n: extremes
// and their first times from the chart's min/max pyramid, sums from a sibling
// pyramid, the highest mean kinetic temperatures over windows, and what the
// limits make of it from the excursions, found again only when the limits
// change; the warning limits the same way, by the same judgement. The log must outlive this object and stay unchanged while it is used.
class LogStatistics final
{
public:
    explicit LogStatistics(const log::TemperatureLog &log, const Limits &limits = {});

    LogStatistics(const LogStatistics &) = delete;
    LogStatistics &operator=(const LogStatistics &) = delete;

    const log::TemperatureLog &log() const { return *m_log; }
    const Limits &limits() const { return m_limits; }
    void setLimits(const Limits &limits);

    // Samples [first, last), clamped to the log.
    SpanStatistics span(qsizetype first, qsizetype last) const;
    SpanStatistics whole() const { return span(0, m_log->size()); }
    // The same span judged against the warning limits instead: its verdict
    // Alarm is the warning raised, NoLimits that there are no warning limits.
    SpanStatistics warningSpan(qsizetype first, qsizetype last) const;
    SpanStatistics warningWhole() const { return warningSpan(0, m_log->size()); }
    // The whole log's highest mean kinetic temperature over 24 hours and over
    // 30 days, found once with the log. For a long log its pass may still run
    // when the constructor has returned, so that what reads the rest starts
    // beside it: the first call then waits for it.
    const HighestMkt &highestMkt() const { return m_highestMkt.get(); }
    // The runs beyond each limit as the judgement found them, and the
    // extremes of any span, for the list of excursions; the warning limits'
    // runs alike, none while there are no warning limits.
    const ExcursionIndex &aboveRuns() const { return m_above; }
    const ExcursionIndex &belowRuns() const { return m_below; }
    const ExcursionIndex &warningAboveRuns() const { return m_warningAbove; }
    const ExcursionIndex &warningBelowRuns() const { return m_warningBelow; }
    const chart::MinMaxPyramid &extremes() const { return m_extremes; }

private:
    SpanStatistics judged(qsizetype first, qsizetype last, const Limits &limits,
                          const ExcursionIndex &above, const ExcursionIndex &below) const;

    const log::TemperatureLog *m_log;
    chart::MinMaxPyramid m_extremes;
    SumPyramid m_sums;
    std::shared_future<HighestMkt> m_highestMkt;
    Limits m_limits;
    ExcursionIndex m_above;
    ExcursionIndex m_below;
    ExcursionIndex m_warningAbove;
    ExcursionIndex m_warningBelow;
    bool m_indexed = false;
};

} // namespace orvandel::stats
