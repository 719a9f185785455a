#include "statisticstexts.h"

#include "log/displaytexts.h"
#include "log/fullyeardates.h"

namespace orvandel::stats {

QString StatisticsTexts::duration(qint64 secs) const
{
    const qint64 parts[] = {secs / 86400, secs / 3600 % 24, secs / 60 % 60, secs % 60};
    const QString units[] = {tr("%1 d"), tr("%1 h"), tr("%1 min"), tr("%1 s")};
    QStringList texts;
    for (int k = 0; k < 4; ++k) {
        if (parts[k] != 0)
            texts << units[k].arg(m_locale.toString(parts[k]));
    }
    if (texts.isEmpty())
        return tr("%1 min").arg(m_locale.toString(0));
    return texts.join(u' ');
}

QString StatisticsTexts::time(qsizetype index) const
{
    if (index < 0)
        return QString();
    return log::fullYearDateTimeText(m_log.localTimeAt(index), m_locale);
}

QString StatisticsTexts::celsius(double value) const
{
    return tr("%1 °C").arg(log::roundedTemperatureText(value, 2, m_locale));
}

QString StatisticsTexts::limit(const std::optional<double> &celsius) const
{
    if (!celsius)
        return tr("None");
    return tr("%1 °C").arg(log::temperatureText(*celsius, m_locale));
}

QString StatisticsTexts::delay(const Limits &limits) const
{
    const QString minutes = duration(qint64(limits.delayMinutes) * 60);
    return limits.delayMode == DelayMode::Total ? tr("%1 in all on one side").arg(minutes)
                                                : tr("%1 in one excursion").arg(minutes);
}

std::vector<StatisticsTexts::Row> StatisticsTexts::recordingRows() const
{
    const QString address = m_log.deviceAddress().isEmpty() ? tr("Not known")
                                                            : m_log.deviceAddress();
    std::vector<Row> rows = {{tr("Device address"), address}};
    if (!m_log.isEmpty()) {
        rows.push_back({tr("First sample"), time(0)});
        rows.push_back({tr("Last sample"), time(m_log.size() - 1)});
    }
    rows.push_back({tr("Interval"), duration(m_log.intervalSecs())});
    rows.push_back({tr("Samples"), m_locale.toString(m_log.size())});
    return rows;
}

std::vector<StatisticsTexts::Row> StatisticsTexts::limitsRows(const Limits &limits) const
{
    return {{tr("Lower limit"), limit(limits.lower)},
            {tr("Upper limit"), limit(limits.upper)},
            {tr("Alarm delay"), delay(limits)}};
}

QString StatisticsTexts::excursions(const SpanStatistics &span, const SideFigures &side) const
{
    if (side.excursions == 0)
        return m_locale.toString(0);
    return tr("%1 (longest %2)")
            .arg(m_locale.toString(side.excursions), duration(span.secondsOf(side.longestSamples)));
}

std::vector<StatisticsTexts::Row> StatisticsTexts::statisticsRows(const SpanStatistics &span) const
{
    if (span.count == 0)
        return {{tr("Samples"), tr("No samples")}};
    const auto at = [&](double value, qsizetype index) {
        return tr("%1 °C at %2").arg(log::temperatureText(value, m_locale), time(index));
    };
    std::vector<Row> rows = {
            {tr("Samples"), m_locale.toString(span.count)},
            {tr("First sample"), time(span.first)},
            {tr("Last sample"), time(span.last())},
            {tr("Minimum"), at(span.min, span.minIndex)},
            {tr("Maximum"), at(span.max, span.maxIndex)},
            {tr("Mean"), celsius(span.mean)},
            {tr("Standard deviation"), tr("%1 K").arg(log::roundedTemperatureText(span.stddev, 2, m_locale))},
            {tr("Mean kinetic temperature"), celsius(span.mkt)},
    };
    if (!span.hasLimits)
        return rows;
    rows.push_back({tr("Time within the limits"), duration(span.secondsOf(span.withinSamples()))});
    rows.push_back({tr("Time above the upper limit"), duration(span.secondsOf(span.above.samples))});
    rows.push_back({tr("Time below the lower limit"), duration(span.secondsOf(span.below.samples))});
    rows.push_back({tr("Excursions above"), excursions(span, span.above)});
    rows.push_back({tr("Excursions below"), excursions(span, span.below)});
    rows.push_back({tr("Alarm"), span.alarm() ? tr("Raised at %1").arg(time(span.alarmIndex()))
                                              : tr("Not raised")});
    return rows;
}

QStringList StatisticsTexts::verdict(const SpanStatistics &span) const
{
    if (span.count == 0)
        return {tr("No samples")};
    if (!span.hasLimits)
        return {tr("No limits set")};
    if (!span.alarm())
        return {tr("Within limits")};
    QStringList lines;
    if (span.above.alarm())
        lines << tr("Alarm: above the upper limit from %1 for %2")
                         .arg(time(span.above.alarmIndex),
                              duration(span.secondsOf(span.above.samples)));
    if (span.below.alarm())
        lines << tr("Alarm: below the lower limit from %1 for %2")
                         .arg(time(span.below.alarmIndex),
                              duration(span.secondsOf(span.below.samples)));
    return lines;
}

QString StatisticsTexts::limitsSummary(const SpanStatistics &span) const
{
    const QString outside = duration(span.secondsOf(span.above.samples + span.below.samples));
    return span.alarm() ? tr("out of range %1, alarm").arg(outside)
                        : tr("out of range %1, no alarm").arg(outside);
}

} // namespace orvandel::stats
