#pragma once

#include "log/temperaturelog.h"

#include <QtGlobal>

#include <optional>

namespace orvandel::stats {

// The run of samples with the highest mean kinetic temperature over a span of
// time: samples [first, first + count), standing for the time from the first
// one's instant to `count` intervals later.
struct MktWindow final
{
    double celsius = 0;
    qsizetype first = 0;
    qsizetype count = 0;
};

// The highest mean kinetic temperature over any 24 consecutive hours (what
// cold storage is judged by) and over any 30 consecutive days (room
// temperature); absent when the log covers less, or has no interval to tell.
struct HighestMkt final
{
    std::optional<MktWindow> day;
    std::optional<MktWindow> month;
};

inline constexpr qint64 kMktDaySecs = 24 * 3600;
inline constexpr qint64 kMktMonthSecs = 30 * kMktDaySecs;

// The samples a window of `windowSecs` holds: those whose instants lie within
// it, so their intervals cover it.
qsizetype samplesInWindow(qint64 windowSecs, qint64 intervalSecs);

// One pass over the log: each sample's Arrhenius factor is added to a
// compensated running sum, the running sums of the last 30 days are kept, and
// each window's sum is the present running sum less the one where the window
// starts.
HighestMkt highestMkt(const log::TemperatureLog &log);

} // namespace orvandel::stats
