#pragma once

#include "stats/logstatistics.h"

#include <QByteArray>

namespace orvandel::stats {

// The whole log's statistics as one JSON object for scripts: times in ISO
// 8601 local time with their UTC offset, temperatures in °C and durations in
// seconds as JSON numbers at full precision; null where there is nothing (no
// samples, an absent limit, no alarm). "alarm"'s "state" is "alarm", "ok",
// "no samples", "no limits" or "not judged" with a "reason"; each side carries
// the facts of the verdict. Ends with a newline.
QByteArray summaryJson(const LogStatistics &statistics);

} // namespace orvandel::stats
