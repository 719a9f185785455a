#include "reportchart.h"

#include "chart/localtimeticks.h"
#include "chart/minmaxpyramid.h"
#include "report/temperaturescale.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace orvandel::report {

namespace {

// A tick's label under the time axis: centred on its tick, but kept within
// the chart's area, so the first and the last are never cut.
struct TimeLabel final
{
    double x = 0;
    QRectF box;
    QString text;
};

// The most ticks the chart window's tick generation may put on the axis with
// no two labels closer than a few characters; fewer when their texts are wide.
std::vector<TimeLabel> timeLabels(const QFontMetricsF &metrics, const QRectF &plot,
                                  const QRectF &area, const log::TemperatureLog &log,
                                  const QLocale &locale)
{
    const qint64 from = log.firstSampleSecsSinceEpoch();
    const qint64 to = log.secsSinceEpochAt(log.size() - 1);
    const double gap = metrics.horizontalAdvance(QStringLiteral("0000"));
    const double lineHeight = metrics.lineSpacing();
    const auto xOf = [&](qint64 secs) {
        // As the curve: sample k in the middle of its share of the width.
        const double samples = log.intervalSecs() > 0 ? double(secs - from) / double(log.intervalSecs()) : 0;
        return plot.left() + (samples + 0.5) / double(log.size()) * plot.width();
    };
    for (int maxTicks = std::max(2, int(plot.width() / (gap * 3))); maxTicks >= 1; --maxTicks) {
        std::vector<TimeLabel> labels;
        for (const chart::TimeTick &tick : chart::localTimeTicks(from, to, maxTicks, locale)) {
            TimeLabel label{xOf(tick.secsSinceEpoch), {}, tick.label};
            double width = 0;
            const QStringList lines = tick.label.split(u'\n');
            for (const QString &line : lines)
                width = std::max(width, metrics.horizontalAdvance(line));
            const double left = std::max(area.left(), std::min(label.x - width / 2, area.right() - width));
            label.box = QRectF(left, plot.bottom() + lineHeight * 0.3, width,
                               lineHeight * double(lines.size()));
            labels.push_back(label);
        }
        bool apart = true;
        for (size_t k = 1; k < labels.size(); ++k)
            apart = apart && labels[k].box.left() >= labels[k - 1].box.right() + gap;
        if (apart)
            return labels;
    }
    return {};
}

} // namespace

void drawReportChart(QPainter &painter, const QRectF &area, const chart::MinMaxPyramid &pyramid,
                     const stats::Limits &limits, const QLocale &locale, log::TemperatureUnit unit)
{
    const auto inUnit = [unit](double celsius) { return log::inUnit(celsius, unit); };
    const chart::SpanExtent extent = pyramid.extent(0, pyramid.size());
    if (extent.count == 0)
        return;
    double least = inUnit(extent.min);
    double greatest = inUnit(extent.max);
    // The limits are always in view, so a curve within them shows where it lies.
    for (const std::optional<double> &limit : {limits.lower, limits.upper}) {
        if (limit) {
            least = std::min(least, inUnit(*limit));
            greatest = std::max(greatest, inUnit(*limit));
        }
    }
    const TemperatureScale scale(least, greatest);

    painter.save();
    const QFontMetricsF metrics(painter.font(), painter.device());
    QStringList figures;
    double widest = metrics.horizontalAdvance(QStringLiteral("-000.0"));
    for (const double tick : scale.ticks()) {
        figures << scale.label(tick, locale);
        widest = std::max(widest, metrics.horizontalAdvance(figures.back()));
    }
    // The figures' column is as wide as the widest, up to a third of the chart.
    const double labelWidth = std::min(widest * 1.2, area.width() / 3);
    // Half a line above the plot for the top figure, which is centred on its
    // tick; two lines of time labels under it: a time and, where a day
    // begins, its date.
    const QRectF plot = area.adjusted(labelWidth, metrics.lineSpacing() / 2, 0, -metrics.lineSpacing() * 2.5);
    const auto yOf = [&](double celsius) { return plot.bottom() - scale.fraction(inUnit(celsius)) * plot.height(); };
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(plot);

    for (size_t k = 0; k < scale.ticks().size(); ++k) {
        const double y = plot.bottom() - scale.fraction(scale.ticks()[k]) * plot.height();
        painter.setPen(QPen(Qt::lightGray, 0));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Qt::black);
        // A box a line high, so the figure is never cut at its top or foot.
        painter.drawText(QRectF(area.left(), y - metrics.lineSpacing() / 2, labelWidth - widest * 0.1,
                                metrics.lineSpacing()),
                         Qt::AlignRight | Qt::AlignVCenter, figures[qsizetype(k)]);
    }

    for (const TimeLabel &label : timeLabels(metrics, plot, area, *pyramid.log(), locale)) {
        painter.setPen(QPen(Qt::lightGray, 0));
        painter.drawLine(QPointF(label.x, plot.top()), QPointF(label.x, plot.bottom()));
        painter.setPen(Qt::black);
        painter.drawLine(QPointF(label.x, plot.bottom()), QPointF(label.x, label.box.top()));
        painter.drawText(label.box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, label.text);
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
