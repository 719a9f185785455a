#pragma once

#include <qcustomplot.h>

namespace orvandel::app {

// Value-axis ticks as the library places them, labelled in plain digits in
// the default locale (chart::axisNumberText), never as "1.5E+08".
class PlainNumberTicker final : public QCPAxisTicker
{
protected:
    double getTickStep(const QCPRange &range) override;
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar,
                         int precision) override;

private:
    double m_step = 1;
};

} // namespace orvandel::app
