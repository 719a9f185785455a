#include "charttexts.h"

#include "log/displaytexts.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cmath>

namespace orvandel::chart {

namespace {

QString celsiusText(double celsius, const QLocale &locale)
{
    return QCoreApplication::translate("Chart", "%1 °C")
            .arg(log::temperatureText(celsius, locale));
}

QString timeText(const log::TemperatureLog &log, qsizetype index, const QLocale &locale)
{
    return log::generalDateText(log.localTimeAt(index), locale);
}

} // namespace

QString sampleToolTip(const log::TemperatureLog &log, qsizetype index, const QLocale &locale)
{
    const QDateTime local = log.localTimeAt(index);
    const QString instant = local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
    return timeText(log, index, locale) + u'\n' + instant + u'\n'
            + celsiusText(log.celsiusAt(index), locale);
}

QString summaryText(const log::TemperatureLog &log, const SpanSummary &summary,
                    const QLocale &locale)
{
    if (summary.count == 0)
        return QCoreApplication::translate("Chart", "No samples");
    // The mean of many samples to two decimals: the digits beyond say nothing
    // about a logger's readings.
    const double mean = std::round(summary.mean * 100.0) / 100.0;
    const QString count = summary.count == 1
            ? QCoreApplication::translate("Chart", "1 sample")
            : QCoreApplication::translate("Chart", "%1 samples").arg(locale.toString(summary.count));
    return QCoreApplication::translate("Chart", "%1 · minimum %2 at %3 · maximum %4 at %5 · mean %6")
            .arg(count, celsiusText(summary.min, locale), timeText(log, summary.minIndex, locale),
                 celsiusText(summary.max, locale), timeText(log, summary.maxIndex, locale),
                 celsiusText(mean, locale));
}

} // namespace orvandel::chart
