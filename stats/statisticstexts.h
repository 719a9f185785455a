#pragma once

#include "log/temperaturelog.h"
#include "stats/limits.h"
#include "stats/spanstatistics.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>

#include <utility>
#include <vector>

namespace orvandel::stats {

// The texts the statistics are shown with, the same in the window, its
// chart and the report.
class StatisticsTexts final
{
    Q_DECLARE_TR_FUNCTIONS(StatisticsTexts)

public:
    using Row = std::pair<QString, QString>;

    explicit StatisticsTexts(const log::TemperatureLog &log, const QLocale &locale = QLocale())
        : m_log(log), m_locale(locale)
    {
    }

    // "2 h 30 min": days, hours, minutes and seconds, the parts that are not 0.
    QString duration(qint64 secs) const;
    QString time(qsizetype index) const;
    // A figure worked out from many samples, to hundredths of a degree.
    QString celsius(double value) const;
    QString limit(const std::optional<double> &celsius) const;
    QString delay(const Limits &limits) const;

    // The address, the first and last sample, the interval and the samples.
    std::vector<Row> recordingRows() const;
    std::vector<Row> limitsRows(const Limits &limits) const;
    // Every figure of `span`, those of the limits only when it has them.
    std::vector<Row> statisticsRows(const SpanStatistics &span) const;

    // "Within limits", one "Alarm: …" line per side that raised it, or that
    // no limits are set.
    QStringList verdict(const SpanStatistics &span) const;
    // Time out of range and the alarm, for one line under the chart.
    QString limitsSummary(const SpanStatistics &span) const;

private:
    QString excursions(const SpanStatistics &span, const SideFigures &side) const;

    const log::TemperatureLog &m_log;
    QLocale m_locale;
};

} // namespace orvandel::stats
