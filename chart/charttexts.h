#pragma once

#include "chart/minmaxpyramid.h"
#include "log/temperaturelog.h"

#include <QLocale>
#include <QString>

namespace orvandel::chart {

// What hovering over sample `index` tells, one item a line: its local time
// and its temperature as the table writes them, and between them the instant
// in ISO 8601 with its offset from UTC, which tells the two 02:30 of an
// autumn night apart.
QString sampleToolTip(const log::TemperatureLog &log, qsizetype index, const QLocale &locale);

// One line about the samples in view: how many, the lowest and the highest
// with when, and the mean. "No samples" for none.
QString summaryText(const log::TemperatureLog &log, const SpanSummary &summary,
                    const QLocale &locale);

} // namespace orvandel::chart
