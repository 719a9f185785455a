#include "reportchart.h"

#include "chart/minmaxpyramid.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orvandel::report {

void drawReportChart(QPainter &painter, const QRectF &area, const chart::MinMaxPyramid &pyramid,
                     const stats::Limits &limits)
{
    const chart::SpanExtent extent = pyramid.extent(0, pyramid.size());
    if (extent.count == 0)
        return;
    double low = extent.min;
    double high = extent.max;
    // The limits are always in view, so a curve within them shows where it lies.
    for (const std::optional<double> &limit : {limits.lower, limits.upper}) {
        if (limit) {
            low = std::min(low, *limit);
            high = std::max(high, *limit);
        }
    }
    const double margin = std::max((high - low) * 0.05, 0.5);
    low -= margin;
    high += margin;

    painter.save();
    const double labelWidth = painter.fontMetrics().horizontalAdvance(QStringLiteral("-000.0")) * 1.2;
    const QRectF plot = area.adjusted(labelWidth, 0, 0, 0);
    const auto yOf = [&](double celsius) {
        return plot.bottom() - (celsius - low) / (high - low) * plot.height();
    };
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(plot);

    // Scale: five steps on round values.
    const double rawStep = (high - low) / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rawStep)));
    double step = magnitude;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * magnitude;
        if (step >= rawStep)
            break;
    }
    const QLocale locale;
    const int decimals = std::max(0, int(-std::floor(std::log10(step))));
    for (double value = std::ceil(low / step) * step; value <= high; value += step) {
        const double y = yOf(value);
        painter.setPen(QPen(Qt::lightGray, 0));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(area.left(), y - 20, labelWidth * 0.9, 40),
                         Qt::AlignRight | Qt::AlignVCenter, locale.toString(value, 'f', decimals));
    }

    const int columns = std::max(1, int(plot.width() / (painter.device()->logicalDpiX() / 144.0)));
    const std::vector<chart::EnvelopeColumn> envelope = pyramid.envelope(0, pyramid.size(), columns);
    const double span = double(pyramid.size());
    QPainterPath curve;
    for (const chart::EnvelopeColumn &column : envelope) {
        const double x = plot.left() + (column.first + column.last) / 2.0 / span * plot.width();
        if (curve.elementCount() == 0)
            curve.moveTo(x, yOf(column.min));
        else
            curve.lineTo(x, yOf(column.min));
        if (column.max != column.min)
            curve.lineTo(x, yOf(column.max));
    }
    painter.setPen(QPen(QColor(0, 90, 170), 0));
    painter.drawPath(curve);

    QPen limitPen(QColor(200, 30, 30), 0, Qt::DashLine);
    painter.setPen(limitPen);
    for (const std::optional<double> &limit : {limits.lower, limits.upper}) {
        if (limit)
            painter.drawLine(QPointF(plot.left(), yOf(*limit)), QPointF(plot.right(), yOf(*limit)));
    }
    painter.restore();
}

} // namespace orvandel::report
