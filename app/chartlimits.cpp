#include "chartlimits.h"

#include <qcustomplot.h>

#include <algorithm>

namespace orvandel::app {

namespace {

// Far beyond any temperature, so a band reaches past every view.
constexpr double kFar = 1e6;

const QColor kAlarmColour(200, 30, 30);
const QColor kWarningColour(220, 140, 0);

QCPItemStraightLine *limitLine(QCustomPlot &plot, const QColor &colour)
{
    auto *line = new QCPItemStraightLine(&plot);
    line->setPen(QPen(colour, 1.5, Qt::DashLine));
    line->setSelectable(false);
    line->setVisible(false);
    return line;
}

QCPItemRect *band(QCustomPlot &plot, QColor colour)
{
    auto *rect = new QCPItemRect(&plot);
    rect->setPen(Qt::NoPen);
    colour.setAlpha(40);
    rect->setBrush(colour);
    rect->setSelectable(false);
    rect->setVisible(false);
    // Under the curve, so the curve keeps its own colour within the band.
    rect->setLayer(QStringLiteral("background"));
    // Across the whole plot, whatever span of time is in view.
    rect->topLeft->setTypeX(QCPItemPosition::ptAxisRectRatio);
    rect->bottomRight->setTypeX(QCPItemPosition::ptAxisRectRatio);
    return rect;
}

void place(QCPItemStraightLine *line, QCPItemRect *rect, double celsius, double beyond)
{
    // A straight line runs through its two points and on past both.
    line->point1->setCoords(0, celsius);
    line->point2->setCoords(1, celsius);
    rect->topLeft->setCoords(0, std::max(celsius, beyond));
    rect->bottomRight->setCoords(1, std::min(celsius, beyond));
}

} // namespace

void ChartLimits::setLimits(const stats::Limits &limits, bool samples)
{
    const auto show = [&](Items &items, const QColor &colour, const std::optional<double> &lower,
                          const std::optional<double> &upper, double belowTo, double aboveTo) {
        if (!items.lowerLine) {
            if (!lower && !upper)
                return;
            items.lowerLine = limitLine(m_plot, colour);
            items.upperLine = limitLine(m_plot, colour);
            items.belowBand = band(m_plot, colour);
            items.aboveBand = band(m_plot, colour);
        }
        // Nothing lies beyond a limit of no samples: an empty plot is not tinted.
        items.lowerLine->setVisible(lower.has_value());
        items.belowBand->setVisible(lower.has_value() && samples);
        if (lower)
            place(items.lowerLine, items.belowBand, *lower, belowTo);
        items.upperLine->setVisible(upper.has_value());
        items.aboveBand->setVisible(upper.has_value() && samples);
        if (upper)
            place(items.upperLine, items.aboveBand, *upper, aboveTo);
    };
    show(m_alarm, kAlarmColour, limits.lower, limits.upper, -kFar, kFar);
    // A warning band stops where the alarm's begins, so the two never mix;
    // a warning limit beyond the alarm's has no band of its own.
    const double belowTo = limits.lower ? std::min(*limits.lower, limits.warningLower.value_or(-kFar))
                                        : -kFar;
    const double aboveTo = limits.upper ? std::max(*limits.upper, limits.warningUpper.value_or(kFar))
                                        : kFar;
    show(m_warning, kWarningColour, limits.warningLower, limits.warningUpper, belowTo, aboveTo);
}

} // namespace orvandel::app
