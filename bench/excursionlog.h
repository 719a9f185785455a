#pragma once

#include "log/temperaturelog.h"

#include <QtGlobal>

namespace orvandel::bench {

// A fridge at 4 to 6.5 °C, one sample a minute from 2026, with 100,000
// excursions of 1 to 100 samples spread over the log, each side as often:
// every other one below 2 °C, the rest above 9 °C, so limits of 2 to 8 or
// 8.5 °C meet all of them. Made once per size and kept for the process.
const log::TemperatureLog &excursionLog(qint64 samples);

} // namespace orvandel::bench
