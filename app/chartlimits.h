#pragma once

#include "stats/limits.h"

class QCPItemRect;
class QCPItemStraightLine;
class QCustomPlot;

namespace orvandel::app {

// The limits on the chart: a dashed line at each, and beyond it a tinted band,
// so every stretch of the curve that violates a limit lies in colour; the
// warning limits the same in amber, their bands reaching to the alarm limit.
class ChartLimits final
{
public:
    explicit ChartLimits(QCustomPlot &plot) : m_plot(plot) {}

    // Shows `limits`, over a plot with samples or without; the caller
    // replots. A plot that never had limits carries no items for them.
    void setLimits(const stats::Limits &limits, bool samples);

private:
    // One band's items: made once it is first shown.
    struct Items
    {
        QCPItemStraightLine *lowerLine = nullptr;
        QCPItemStraightLine *upperLine = nullptr;
        QCPItemRect *belowBand = nullptr;
        QCPItemRect *aboveBand = nullptr;
    };

    QCustomPlot &m_plot;
    Items m_alarm;
    Items m_warning;
};

} // namespace orvandel::app
