#pragma once

#include "stats/limits.h"

class QCPItemRect;
class QCPItemStraightLine;
class QCustomPlot;

namespace orvandel::app {

// The limits on the chart: a dashed line at each, and beyond it a tinted band,
// so every stretch of the curve that violates a limit lies in colour.
class ChartLimits final
{
public:
    explicit ChartLimits(QCustomPlot &plot) : m_plot(plot) {}

    // Shows `limits`, over a plot with samples or without; the caller
    // replots. A plot that never had limits carries no items for them.
    void setLimits(const stats::Limits &limits, bool samples);

private:
    QCustomPlot &m_plot;
    QCPItemStraightLine *m_lowerLine = nullptr;
    QCPItemStraightLine *m_upperLine = nullptr;
    QCPItemRect *m_belowBand = nullptr;
    QCPItemRect *m_aboveBand = nullptr;
};

} // namespace orvandel::app
