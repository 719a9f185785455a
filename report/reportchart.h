#pragma once

#include "log/temperatureunit.h"
#include "stats/limits.h"

#include <QRectF>

class QLocale;
class QPainter;

namespace orvandel::chart {
class MinMaxPyramid;
}

namespace orvandel::report {

// The whole log as a curve in `area`, drawn as vectors: per column of about
// half a point, the least and the greatest sample under it, the limits as
// dashed lines, the temperature scale at the left edge and the local times
// under the time axis, as the chart window ticks them, in `locale`; the
// temperatures on round figures of `unit`.
void drawReportChart(QPainter &painter, const QRectF &area, const chart::MinMaxPyramid &pyramid,
                     const stats::Limits &limits, const QLocale &locale,
                     log::TemperatureUnit unit = log::TemperatureUnit::Celsius);

} // namespace orvandel::report
