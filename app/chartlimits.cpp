#include "chartlimits.h"

#include <qcustomplot.h>

#include <algorithm>

namespace orvandel::app {

namespace {

// Far beyond any temperature, so a band reaches past every view.
constexpr double kFar = 1e6;

QCPItemStraightLine *limitLine(QCustomPlot &plot)
{
    auto *line = new QCPItemStraightLine(&plot);
    line->setPen(QPen(QColor(200, 30, 30), 1.5, Qt::DashLine));
    line->setSelectable(false);
    line->setVisible(false);
    return line;
}

QCPItemRect *band(QCustomPlot &plot)
{
    auto *rect = new QCPItemRect(&plot);
    rect->setPen(Qt::NoPen);
    rect->setBrush(QColor(220, 40, 40, 40));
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
    if (!m_lowerLine) {
        if (!limits.any())
            return;
        m_lowerLine = limitLine(m_plot);
        m_upperLine = limitLine(m_plot);
        m_belowBand = band(m_plot);
        m_aboveBand = band(m_plot);
    }
    // Nothing lies beyond a limit of no samples: an empty plot is not tinted.
    m_lowerLine->setVisible(limits.lower.has_value());
    m_belowBand->setVisible(limits.lower.has_value() && samples);
    if (limits.lower)
        place(m_lowerLine, m_belowBand, *limits.lower, -kFar);
    m_upperLine->setVisible(limits.upper.has_value());
    m_aboveBand->setVisible(limits.upper.has_value() && samples);
    if (limits.upper)
        place(m_upperLine, m_aboveBand, *limits.upper, kFar);
}

} // namespace orvandel::app
