#include "logstatistics.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <tuple>

namespace orvandel::stats {

qsizetype SpanStatistics::alarmIndex() const
{
    // The smaller index is taken only when both sides alarm, since -1 stands for none and would
    // win: -1 above and 40 below must give 40.
    if (above.alarm() && below.alarm())
        return std::min(above.alarmIndex, below.alarmIndex);
    return above.alarm() ? above.alarmIndex : below.alarmIndex;
}

Verdict SpanStatistics::verdict() const
{
    // The order decides: an empty span is NoSamples whatever its limits, and a log that cannot be
    // judged says so even when it has no limits.
    if (count == 0)
        return Verdict::NoSamples;
    if (!judged())
        return Verdict::NotJudged;
    if (!hasLimits)
        return Verdict::NoLimits;
    if (alarm())
        return Verdict::Alarm;
    return above.samples + below.samples == 0 ? Verdict::WithinLimits : Verdict::NoAlarm;
}

namespace {

// From this many samples on, the passes over the log run side by side, each
// on a thread of its own; a shorter log's take less than starting threads.
constexpr qsizetype kConcurrentFrom = qsizetype(1) << 20;

} // namespace

LogStatistics::LogStatistics(const log::TemperatureLog &log, const Limits &limits) : m_log(&log)
{
    // Each pass reads the log alone and writes only its own result.
    if (log.size() < kConcurrentFrom) {
        m_extremes = chart::MinMaxPyramid(log);
        m_sums = SumPyramid(log);
        std::promise<HighestMkt> highest;
        highest.set_value(stats::highestMkt(log));
        m_highestMkt = highest.get_future().share();
        setLimits(limits);
        return;
    }
    // The MKT pass is the longest, one running sum in order: first, and not
    // waited for here. Its future joins it at the latest when this goes.
    m_highestMkt = std::async(std::launch::async, [&log] { return stats::highestMkt(log); }).share();
    auto sums = std::async(std::launch::async, [&log] { return SumPyramid(log); });
    m_extremes = chart::MinMaxPyramid(log);
    setLimits(limits);
    m_sums = sums.get();
}

void LogStatistics::setLimits(const Limits &limits)
{
    // Only the range changes the excursions; the delay is applied per span.
    const bool sameRange = m_indexed && m_limits.lower == limits.lower
            && m_limits.upper == limits.upper;
    const bool sameWarningRange = m_indexed && m_limits.warningLower == limits.warningLower
            && m_limits.warningUpper == limits.warningUpper;
    m_limits = limits;
    m_indexed = true;
    const bool findWarnings = !sameWarningRange && limits.anyWarning();
    if (!sameWarningRange && !findWarnings)
        m_warningAbove = m_warningBelow = ExcursionIndex();
    const auto findWarningRuns = [this, &limits] {
        std::tie(m_warningAbove, m_warningBelow) = ExcursionIndex::find(
                *m_log, limits.warning(), {std::move(m_warningAbove), std::move(m_warningBelow)});
    };
    // Both ranges new on a long log: the warning's runs are found beside the alarm's.
    std::future<void> warningRuns;
    if (findWarnings && !sameRange && m_log->size() >= kConcurrentFrom)
        warningRuns = std::async(std::launch::async, findWarningRuns);
    else if (findWarnings)
        findWarningRuns();
    if (!sameRange)
        std::tie(m_above, m_below) = ExcursionIndex::find(*m_log, limits,
                                                          {std::move(m_above), std::move(m_below)});
    if (warningRuns.valid())
        warningRuns.get();
}

SpanStatistics LogStatistics::span(qsizetype first, qsizetype last) const
{
    return judged(first, last, m_limits, m_above, m_below);
}

SpanStatistics LogStatistics::warningSpan(qsizetype first, qsizetype last) const
{
    return judged(first, last, m_limits.warning(), m_warningAbove, m_warningBelow);
}

SpanStatistics LogStatistics::judged(qsizetype first, qsizetype last, const Limits &limits,
                                     const ExcursionIndex &above, const ExcursionIndex &below) const
{
    first = std::max<qsizetype>(first, 0);
    last = std::min(last, m_log->size());
    SpanStatistics result;
    result.intervalSecs = m_log->intervalSecs();
    result.hasLimits = limits.any();
    if (first >= last) {
        // A start past the end is pulled back to the log's size: 50 in a log of 30 samples gives
        // 30.
        result.first = std::clamp<qsizetype>(first, 0, m_log->size());
        return result;
    }
    result.first = first;
    const chart::SpanSummary extremes = m_extremes.summary(first, last);
    result.count = extremes.count;
    result.min = extremes.min;
    result.max = extremes.max;
    result.minIndex = extremes.minIndex;
    result.maxIndex = extremes.maxIndex;

    const SpanSums sums = m_sums.sums(first, last);
    // The sums are of values less offset(), which only the mean needs added back; a shift leaves
    // the variance alone. For 2, 4, 6 and an offset of 4, the shifted mean is 0 and the variance 8
    // / 3.
    const double n = double(sums.count);
    const double shiftedMean = sums.shifted / n;
    result.mean = m_sums.offset() + shiftedMean;
    // Rounding can take a flat span's variance a hair below zero.
    const double variance = std::max(0.0, sums.shiftedSquares / n - shiftedMean * shiftedMean);
    result.stddev = std::sqrt(variance);
    result.mkt = kActivationKelvin / -std::log(sums.arrhenius / n) - kZeroCelsiusKelvin;

    const qsizetype delay = limits.delaySamples(m_log->intervalSecs());
    result.above = above.figures(first, last, delay, limits.delayMode);
    result.below = below.figures(first, last, delay, limits.delayMode);
    return result;
}

} // namespace orvandel::stats
