#pragma once

#include "log/temperatureunit.h"

#include <qcustomplot.h>

namespace orvandel::app {

// Value-axis ticks as the library places them, labelled in plain digits in
// the default locale (chart::axisNumberText), never as "1.5E+08". The axis
// runs in degrees Celsius; its ticks fall on round figures of the unit shown.
class PlainNumberTicker final : public QCPAxisTicker
{
public:
    void setUnit(log::TemperatureUnit unit) { m_unit = unit; }

protected:
    void generate(const QCPRange &range, const QLocale &locale, QChar formatChar, int precision,
                  QVector<double> &ticks, QVector<double> *subTicks, QVector<QString> *tickLabels) override;
    double getTickStep(const QCPRange &range) override;
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar,
                         int precision) override;

private:
    double m_step = 1;
    log::TemperatureUnit m_unit = log::TemperatureUnit::Celsius;
};

} // namespace orvandel::app
