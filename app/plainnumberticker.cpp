#include "plainnumberticker.h"

#include "chart/charttexts.h"

namespace orvandel::app {

void PlainNumberTicker::generate(const QCPRange &range, const QLocale &locale, QChar formatChar,
                                 int precision, QVector<double> &ticks, QVector<double> *subTicks,
                                 QVector<QString> *tickLabels)
{
    // Placed and labelled in the unit, then put back where they lie on the axis.
    const QCPRange shown(log::inUnit(range.lower, m_unit), log::inUnit(range.upper, m_unit));
    QCPAxisTicker::generate(shown, locale, formatChar, precision, ticks, subTicks, tickLabels);
    for (double &tick : ticks)
        tick = log::celsiusFromUnit(tick, m_unit);
    if (subTicks) {
        for (double &tick : *subTicks)
            tick = log::celsiusFromUnit(tick, m_unit);
    }
}

double PlainNumberTicker::getTickStep(const QCPRange &range)
{
    // Kept for the labels, which the base class asks for one tick at a time.
    m_step = QCPAxisTicker::getTickStep(range);
    return m_step;
}

QString PlainNumberTicker::getTickLabel(double tick, const QLocale &, QChar, int)
{
    return chart::axisNumberText(tick, m_step, QLocale());
}

} // namespace orvandel::app
