#pragma once

#include "chart/minmaxpyramid.h"
#include "log/temperaturelog.h"
#include "log/temperatureunit.h"

#include <QLocale>
#include <QString>

namespace orvandel::chart {

// What hovering over sample `index` tells, one item a line: its local time
// (with the year in full) and its temperature, and between them the instant
// in ISO 8601 with its offset from UTC, which tells the two 02:30 of an
// autumn night apart. Temperatures here and below are in `unit`.
QString sampleToolTip(const log::TemperatureLog &log, qsizetype index, const QLocale &locale,
                      log::TemperatureUnit unit = log::TemperatureUnit::Celsius);

// One line about the samples in view: how many, the lowest and the highest
// with when (the year in full), and the mean. "No samples" for none.
QString summaryText(const log::TemperatureLog &log, const SpanSummary &summary,
                    const QLocale &locale, log::TemperatureUnit unit = log::TemperatureUnit::Celsius);

// The log's samples stand at the instants first + k × interval; an interval
// of zero or less puts them all at one instant or backwards in time, which
// a time axis cannot show in the table's order. Such a log is drawn over its
// sample numbers (the table's rows), and this note says why under the axis.
bool drawnOverSampleNumbers(const log::TemperatureLog &log);
QString sampleNumberAxisNote(const log::TemperatureLog &log, const QLocale &locale);

// A value on the temperature axis, whose ticks are `step` apart: in plain
// digits with as many decimals as the step needs, never in exponent form.
QString axisNumberText(double value, double step, const QLocale &locale);

} // namespace orvandel::chart
