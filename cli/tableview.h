#pragma once

#include "log/temperaturelog.h"

#include <QLocale>

class QIODevice;

namespace orvandel::cli {

// The log for reading in a terminal: the table's column titles over a rule,
// one row per sample in the table's texts, the times left-aligned and the
// temperatures right-aligned in columns as wide as their longest text, and
// last the number of samples. False when a write failed.
bool writeTableView(const log::TemperatureLog &log, const QLocale &locale, QIODevice &device);

} // namespace orvandel::cli
