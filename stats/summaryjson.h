#pragma once

#include "log/temperatureunit.h"
#include "stats/logstatistics.h"

#include <QByteArray>

namespace orvandel::stats {

// The whole log's statistics as one JSON object for scripts: times in ISO
// 8601 local time with their UTC offset, temperatures in `unit` (named by
// "unit": "C" or "F", whatever their keys say; in °F to the 15 digits the
// table shows, in °C at full precision) and durations in seconds as JSON
// numbers at full precision; null where there is nothing (no
// samples, an absent limit, no alarm). "alarm"'s "state" is "alarm", "ok",
// "no samples", "no limits" or "not judged" with a "reason"; each side carries
// the facts of the verdict; "excursions" lists every run beyond a limit in
// order of time, each with its "side", "start", "end", "seconds", "peak" and
// whether it met the alarm delay ("alarm": true or false), null with the
// sides when the log is not judged. "warning" is an object like "alarm"'s
// for the warning limits, its "state" "warning" where the alarm's would be
// "alarm" and "no limits" while there are no warning limits; with warning
// limits, "warning_excursions" lists the runs beyond them as "excursions" does,
// "warning" (met the warning delay) in place of "alarm". Ends with a newline.
QByteArray summaryJson(const LogStatistics &statistics,
                       log::TemperatureUnit unit = log::TemperatureUnit::Celsius);

} // namespace orvandel::stats
