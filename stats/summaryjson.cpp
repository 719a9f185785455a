#include "summaryjson.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

namespace orvandel::stats {

namespace {

QJsonValue timeValue(const log::TemperatureLog &log, qsizetype index)
{
    if (index < 0)
        return QJsonValue::Null;
    const QDateTime local = log.localTimeAt(index);
    const int offset = local.offsetFromUtc();
    const int magnitude = std::abs(offset);
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
            + (offset < 0 ? u'-' : u'+')
            + QStringLiteral("%1:%2").arg(magnitude / 3600, 2, 10, QLatin1Char('0')).arg(magnitude / 60 % 60, 2, 10, QLatin1Char('0'));
    if (magnitude % 60 != 0)
        text += QStringLiteral(":%1").arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    return text;
}

QJsonValue numberOrNull(bool present, double value)
{
    return present ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

QJsonObject extremeObject(const log::TemperatureLog &log, qsizetype index)
{
    return {{QStringLiteral("celsius"), log.celsiusAt(index)},
            {QStringLiteral("time"), timeValue(log, index)}};
}

QJsonObject sideObject(const SpanStatistics &span, const SideFigures &side)
{
    return {{QStringLiteral("seconds"), double(span.secondsOf(side.samples))},
            {QStringLiteral("excursions"), double(side.excursions)},
            {QStringLiteral("longest_seconds"), double(span.secondsOf(side.longestSamples))}};
}

} // namespace

QByteArray summaryJson(const LogStatistics &statistics)
{
    const log::TemperatureLog &log = statistics.log();
    const SpanStatistics whole = statistics.whole();
    const bool any = whole.count > 0;
    const Limits &limits = statistics.limits();

    QJsonObject object;
    object.insert(QStringLiteral("samples"), double(whole.count));
    object.insert(QStringLiteral("first"), timeValue(log, any ? 0 : -1));
    object.insert(QStringLiteral("last"), timeValue(log, any ? whole.last() : -1));
    object.insert(QStringLiteral("interval_minutes"), double(log.intervalSecs()) / 60.0);
    object.insert(QStringLiteral("min"), any ? QJsonValue(extremeObject(log, whole.minIndex))
                                             : QJsonValue(QJsonValue::Null));
    object.insert(QStringLiteral("max"), any ? QJsonValue(extremeObject(log, whole.maxIndex))
                                             : QJsonValue(QJsonValue::Null));
    object.insert(QStringLiteral("mean"), numberOrNull(any, whole.mean));
    object.insert(QStringLiteral("stddev"), numberOrNull(any, whole.stddev));
    object.insert(QStringLiteral("mkt"), numberOrNull(any, whole.mkt));
    object.insert(QStringLiteral("limits"),
                  QJsonObject{{QStringLiteral("lower"), numberOrNull(limits.lower.has_value(),
                                                                     limits.lower.value_or(0))},
                              {QStringLiteral("upper"), numberOrNull(limits.upper.has_value(),
                                                                     limits.upper.value_or(0))}});
    object.insert(QStringLiteral("above"), sideObject(whole, whole.above));
    object.insert(QStringLiteral("below"), sideObject(whole, whole.below));
    object.insert(QStringLiteral("alarm"),
                  QJsonObject{{QStringLiteral("state"), whole.alarm() ? QStringLiteral("alarm")
                                                                      : QStringLiteral("ok")},
                              {QStringLiteral("first"), timeValue(log, whole.alarmIndex())}});
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

} // namespace orvandel::stats
