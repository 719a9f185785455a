#pragma once

#include "log/temperaturelog.h"
#include "log/temperatureunit.h"
#include "stats/limits.h"
#include "stats/mktwindows.h"
#include "stats/spanstatistics.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>

#include <utility>
#include <vector>

namespace orvandel::stats {

// The texts the statistics are shown with, the same in the window, its
// chart and the report, their temperatures in `unit`.
class StatisticsTexts final
{
    Q_DECLARE_TR_FUNCTIONS(StatisticsTexts)

public:
    using Row = std::pair<QString, QString>;

    explicit StatisticsTexts(const log::TemperatureLog &log, const QLocale &locale = QLocale(),
                             log::TemperatureUnit unit = log::TemperatureUnit::Celsius)
        : m_log(log), m_locale(locale), m_unit(unit)
    {
    }

    // "2 h 30 min": days, hours, minutes and seconds, the parts that are not
    // 0; "−10 min" below zero.
    QString duration(qint64 secs) const;
    QString time(qsizetype index) const;
    // A figure worked out from many samples, to hundredths of a degree.
    QString celsius(double value) const;
    // A sample's or a limit's temperature, to 15 significant digits.
    QString temperature(double celsius) const;
    QString limit(const std::optional<double> &celsius) const;
    QString delay(const Limits &limits) const;

    // The logger as people say it: its name and location, then its
    // address; the address alone while it has neither.
    static QString loggerText(const QString &address, const QString &name, const QString &location);
    // The address, the logger's name and location where it has them, the
    // first and last sample, the interval and the samples.
    std::vector<Row> recordingRows(const QString &loggerName = {},
                                   const QString &loggerLocation = {}) const;
    std::vector<Row> limitsRows(const Limits &limits) const;
    // Every figure of `span`, those of the limits only when it has them and
    // its durations mean something.
    std::vector<Row> statisticsRows(const SpanStatistics &span) const;
    // The highest mean kinetic temperature over 24 hours and over 30 days,
    // with where each lies; none for a log shorter than its window.
    std::vector<Row> highestMktRows(const HighestMkt &highest) const;

    // What `span` comes to against `limits`, the limits it was judged by: a
    // line, or one "Alarm: …" line per side that raised it and one for a side
    // beyond its limit only within the delay. The same in the Statistics
    // view, the chart's summary and the report.
    QStringList verdict(const SpanStatistics &span, const Limits &limits) const;
    // The worse of the alarm and the warning: the verdict above while the
    // alarm was raised or no warning was, else one "Warning: …" line per side
    // that raised it and one for a side beyond its warning limit only within
    // the warning delay; with warning limits alone and no warning raised,
    // what they came to rather than that there are no limits. `warning` is
    // the same span judged against the warning limits.
    QStringList verdict(const SpanStatistics &span, const SpanStatistics &warning,
                        const Limits &limits) const;
    // Why a log with this interval is not judged: "the interval is −10 min".
    QString notJudgedReason(qint64 intervalSecs) const;
    // The time a span was beyond either limit, or a dash when it is not judged.
    QString timeOutOfRange(const SpanStatistics &span) const;
    // How a log is judged, in a few sentences.
    static QString judgementRules();

private:
    QString excursions(const SpanStatistics &span, const SideFigures &side) const;
    // The lines of a span that raised the alarm, or the warning when `span`
    // and `limits` are the warning's.
    QStringList raisedLines(const SpanStatistics &span, const Limits &limits, bool warning) const;
    QString alarmLine(const SpanStatistics &span, const SideFigures &side, bool above,
                      const Limits &limits, bool warning) const;
    QString noAlarmLine(const SpanStatistics &span, const Limits &limits) const;
    // "40 min in 2 excursions": a side's time beyond its limit.
    QString beyondText(const SpanStatistics &span, const SideFigures &side) const;
    // That a side's excursions, or both sides', stayed within the delay.
    QString withinDelayText(const Limits &limits, bool bothSides, qsizetype excursions,
                            bool warning = false) const;
    // "13/06/2024 12:00:00 to 12:30:00": from sample `first` to `samples`
    // intervals later, the end's date left out when it is the same.
    QString period(qsizetype first, qsizetype samples) const;

    const log::TemperatureLog &m_log;
    QLocale m_locale;
    log::TemperatureUnit m_unit;
};

} // namespace orvandel::stats
