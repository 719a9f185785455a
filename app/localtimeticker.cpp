#include "localtimeticker.h"

#include "chart/localtimeticks.h"

#include <cmath>

namespace orvandel::app {

void LocalTimeTicker::generate(const QCPRange &range, const QLocale &, QChar, int,
                               QVector<double> &ticks, QVector<double> *subTicks,
                               QVector<QString> *tickLabels)
{
    // The default locale rather than the plot's, so the axis always writes
    // times as the table does.
    const auto generated = chart::localTimeTicks(qint64(std::ceil(range.lower)),
                                                 qint64(std::floor(range.upper)), tickCount(),
                                                 QLocale());
    ticks.clear();
    if (subTicks)
        subTicks->clear();
    if (tickLabels)
        tickLabels->clear();
    for (const chart::TimeTick &tick : generated) {
        ticks.append(double(tick.secsSinceEpoch));
        if (tickLabels)
            tickLabels->append(tick.label);
    }
}

} // namespace orvandel::app
