#include "plainnumberticker.h"

#include "chart/charttexts.h"

namespace orvandel::app {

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
