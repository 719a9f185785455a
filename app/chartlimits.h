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
    explicit ChartLimits(QCustomPlot &plot);

    // Shows `limits`; the caller replots.
    void setLimits(const stats::Limits &limits);

private:
    QCPItemStraightLine *m_lowerLine;
    QCPItemStraightLine *m_upperLine;
    QCPItemRect *m_belowBand;
    QCPItemRect *m_aboveBand;
};

} // namespace orvandel::app
