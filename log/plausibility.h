#pragma once

#include <QString>
#include <QtGlobal>

namespace orvandel::log {

class TemperatureLog;

// What every log must be, wherever one is made (downloaded from a device,
// read from a file, opened from the archive): each temperature a finite
// number, and no more samples than the memory can hold. The table, the
// chart, the statistics and the writers count on both.

bool isPlausibleCelsius(double celsius);
bool isPlausibleSampleCount(qint64 count);

// Says that a log of `count` samples cannot be held.
QString tooManySamplesText(qint64 count);

// Empty when `log` is plausible; otherwise what is wrong, naming the first
// sample at fault (counted from 1) and its value.
QString implausibility(const TemperatureLog &log);

} // namespace orvandel::log
