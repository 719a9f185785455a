#pragma once

#include <qcustomplot.h>

namespace orvandel::app {

// Time-axis ticks on round local times of the system's zone, in the default
// locale's formats (chart::localTimeTicks); at most tickCount() of them.
// Axis coordinates are seconds since 1970-01-01 UTC.
class LocalTimeTicker final : public QCPAxisTicker
{
public:
    void generate(const QCPRange &range, const QLocale &locale, QChar formatChar, int precision,
                  QVector<double> &ticks, QVector<double> *subTicks,
                  QVector<QString> *tickLabels) override;
};

} // namespace orvandel::app
