#pragma once

#include "stats/logstatistics.h"

#include <QDate>

#include <vector>

namespace orvandel::stats {

// One local calendar day of a log: its samples' figures. A day of a change
// to or from summer time holds the samples of its 23 or 25 hours.
struct DaySummary final
{
    QDate date;
    SpanStatistics statistics;
};

// Every local calendar day from the first sample's to the last's that holds
// a sample, in the process's time zone.
std::vector<DaySummary> dailySummary(const LogStatistics &statistics);

} // namespace orvandel::stats
