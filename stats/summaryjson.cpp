/*
 * Turns a log's finished statistics into indented JSON text, working out no figure itself beyond
 * unit and time conversions. summaryJson builds one object from top to bottom, and small helpers
 * shape the parts that repeat: a time, an extreme, a window, one side's facts, a list of
 * excursions. Two flags steer what becomes null: whether there are samples at all, and whether the
 * log can be judged. Indices lead back into the log for times, where a negative index stands for
 * no time.
 */
#include "summaryjson.h"

#include "stats/excursionlist.h"
#include "stats/statisticstexts.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

namespace orvandel::stats {

namespace {

// Gives the log's local time at `index` with its UTC offset written out, or null for a negative
// index, which lets callers pass -1 instead of branching. The offset tells apart two samples in
// the hour that repeats when clocks go back.
QJsonValue timeValue(const log::TemperatureLog &log, qsizetype index)
{
    if (index < 0)
        return QJsonValue::Null;
    const QDateTime local = log.localTimeAt(index);
    const int offset = local.offsetFromUtc();
    // The sign is written on its own and the parts come from the magnitude, as dividing a negative
    // offset would put a minus into each part: -12600 s gives 3 and 30, so "-03:30".
    const int magnitude = std::abs(offset);
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
            + (offset < 0 ? u'-' : u'+')
            + QStringLiteral("%1:%2").arg(magnitude / 3600, 2, 10, QLatin1Char('0')).arg(magnitude / 60 % 60, 2, 10, QLatin1Char('0'));
    // Some zones, mostly at old dates, have an offset that is not whole minutes: 1172 s becomes
    // "+00:19:32". Other offsets keep the short form.
    if (magnitude % 60 != 0)
        text += QStringLiteral(":%1").arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    return text;
}

// `value` is worked out by the caller even when `present` is false, so the expression passed must
// be harmless without data.
QJsonValue numberOrNull(bool present, double value)
{
    return present ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

// `index` must be a real sample, since it is read without a check; summaryJson calls this only
// when the log has samples.
QJsonObject extremeObject(const log::TemperatureLog &log, qsizetype index, log::TemperatureUnit unit)
{
    return {{QStringLiteral("celsius"), log::inUnitToSignificant(log.celsiusAt(index), unit, 15)},
            {QStringLiteral("time"), timeValue(log, index)}};
}

// The facts of the alarm sentence for one side: the time beyond the limit in
// all, the excursions, the longest with where it lies, and when the delay was
// met.
QJsonObject sideObject(const log::TemperatureLog &log, const SpanStatistics &span,
                       const SideFigures &side)
{
    // Without an excursion there is no longest one to place, so both its times become null.
    // Otherwise each sample stands for one interval: a longest run of 3 samples from index 10 ends
    // at index 13's time, which agrees with "longest_seconds".
    const bool any = side.excursions > 0;
    return {{QStringLiteral("seconds"), double(span.secondsOf(side.samples))},
            {QStringLiteral("excursions"), double(side.excursions)},
            {QStringLiteral("longest_seconds"), double(span.secondsOf(side.longestSamples))},
            {QStringLiteral("longest_from"), timeValue(log, any ? side.longestIndex : -1)},
            {QStringLiteral("longest_to"),
             timeValue(log, any ? side.longestIndex + side.longestSamples : -1)},
            {QStringLiteral("alarm"), timeValue(log, side.alarmIndex)}};
}

// "to" lies `count` intervals after "from", not at the last sample inside: 144 samples at 10
// minutes from index 0 end at index 144, a full 24 hours later.
QJsonValue windowValue(const log::TemperatureLog &log, const MktWindow &window, log::TemperatureUnit unit)
{
    return QJsonObject{{QStringLiteral("celsius"), log::inUnitToSignificant(window.celsius, unit, 15)},
                       {QStringLiteral("from"), timeValue(log, window.first)},
                       {QStringLiteral("to"), timeValue(log, window.first + window.count)}};
}

// Each excursion of `pair`'s limits; whether it met their delay under "alarm"
// or "warning".
QJsonArray excursionsArray(const LogStatistics &statistics, log::TemperatureUnit unit,
                           LimitPair pair)
{
    const log::TemperatureLog &log = statistics.log();
    // Only the key differs between the pairs; its value comes from the excursion's alarm() for
    // both, which here means that the delay of the listed pair was met.
    const QString met = pair == LimitPair::Warning ? QStringLiteral("warning") : QStringLiteral("alarm");
    QJsonArray array;
    for (const Excursion &excursion : excursionList(statistics, pair)) {
        array.append(QJsonObject{
                {QStringLiteral("side"), excursion.side == Side::Above ? QStringLiteral("above")
                                                                       : QStringLiteral("below")},
                {QStringLiteral("start"), timeValue(log, excursion.first)},
                {QStringLiteral("end"), timeValue(log, excursion.end())},
                {QStringLiteral("seconds"), double(excursion.samples * log.intervalSecs())},
                {QStringLiteral("peak"), QJsonObject{{QStringLiteral("celsius"), log::inUnitToSignificant(excursion.peakCelsius, unit, 15)},
                                                     {QStringLiteral("time"),
                                                      timeValue(log, excursion.peakIndex)}}},
                {met, excursion.alarm()}});
    }
    return array;
}

// `raised` names the state when the delay was met: "alarm" or "warning".
QString stateText(Verdict verdict, const QString &raised)
{
    // Excursions that stayed within the delay read as "ok", just as no excursion does; a script
    // tells them apart by the side objects and the lists. A verdict without a case here would also
    // come out as "ok".
    switch (verdict) {
    case Verdict::NoSamples:
        return QStringLiteral("no samples");
    case Verdict::NotJudged:
        return QStringLiteral("not judged");
    case Verdict::NoLimits:
        return QStringLiteral("no limits");
    case Verdict::Alarm:
        return raised;
    case Verdict::WithinLimits:
    case Verdict::NoAlarm:
        break;
    }
    return QStringLiteral("ok");
}

} // namespace

QByteArray summaryJson(const LogStatistics &statistics, log::TemperatureUnit unit)
{
    // For temperatures on the scale, not for differences between them; the standard deviation
    // below needs its own conversion.
    const auto inUnit = [unit](double celsius) { return log::inUnitToSignificant(celsius, unit, 15); };
    const log::TemperatureLog &log = statistics.log();
    const SpanStatistics whole = statistics.whole();
    const bool any = whole.count > 0;
    const Limits &limits = statistics.limits();

    QJsonObject object;
    object.insert(QStringLiteral("unit"), log::unitCode(unit));
    // Counts are stored as doubles, which hold whole numbers exactly up to 2^53.
    object.insert(QStringLiteral("samples"), double(whole.count));
    object.insert(QStringLiteral("first"), timeValue(log, any ? 0 : -1));
    object.insert(QStringLiteral("last"), timeValue(log, any ? whole.last() : -1));
    // Dividing as doubles keeps part minutes, so 90 s gives 1.5.
    object.insert(QStringLiteral("interval_minutes"), double(log.intervalSecs()) / 60.0);
    // The conditional operator evaluates only the branch it takes, so an empty log's minIndex is
    // never looked up. numberOrNull could not give that protection, as its argument is evaluated
    // first.
    object.insert(QStringLiteral("min"), any ? QJsonValue(extremeObject(log, whole.minIndex, unit))
                                             : QJsonValue(QJsonValue::Null));
    object.insert(QStringLiteral("max"), any ? QJsonValue(extremeObject(log, whole.maxIndex, unit))
                                             : QJsonValue(QJsonValue::Null));
    object.insert(QStringLiteral("mean"), numberOrNull(any, inUnit(whole.mean)));
    // A spread scales without the 32-degree shift: 1 °C is 1.8 °F here, where inUnit would give
    // 33.8.
    object.insert(QStringLiteral("stddev"), numberOrNull(any, log::differenceInUnit(whole.stddev, unit)));
    object.insert(QStringLiteral("mkt"), numberOrNull(any, inUnit(whole.mkt)));
    const HighestMkt &highest = statistics.highestMkt();
    if (highest.day)
        object.insert(QStringLiteral("mkt_24h"), windowValue(log, *highest.day, unit));
    if (highest.month)
        object.insert(QStringLiteral("mkt_30d"), windowValue(log, *highest.month, unit));
    // has_value() decides between a number and null; the 0 merely fills the argument of an absent
    // limit. A limit set at 0 °C is therefore still written as a number.
    object.insert(QStringLiteral("limits"),
                  QJsonObject{{QStringLiteral("lower"), numberOrNull(limits.lower.has_value(),
                                                                     inUnit(limits.lower.value_or(0)))},
                              {QStringLiteral("upper"), numberOrNull(limits.upper.has_value(),
                                                                     inUnit(limits.upper.value_or(0)))},
                              {QStringLiteral("delay_minutes"), double(limits.delayMinutes)},
                              {QStringLiteral("delay_mode"),
                               limits.delayMode == DelayMode::Total ? QStringLiteral("total")
                                                                    : QStringLiteral("consecutive")}});
    // Durations of a log with no interval would be zero or negative: none are given.
    const bool judged = whole.judged();
    object.insert(QStringLiteral("above"), judged ? QJsonValue(sideObject(log, whole, whole.above))
                                                  : QJsonValue(QJsonValue::Null));
    object.insert(QStringLiteral("below"), judged ? QJsonValue(sideObject(log, whole, whole.below))
                                                  : QJsonValue(QJsonValue::Null));
    // A judged log without excursions gets an empty array, so null is left to mean that it was not
    // judged.
    object.insert(QStringLiteral("excursions"),
                  judged ? QJsonValue(excursionsArray(statistics, unit, LimitPair::Alarm))
                         : QJsonValue(QJsonValue::Null));
    // Absent without warning limits, as the highest MKT windows are without the days.
    if (limits.anyWarning())
        object.insert(QStringLiteral("warning_excursions"),
                      judged ? QJsonValue(excursionsArray(statistics, unit, LimitPair::Warning))
                             : QJsonValue(QJsonValue::Null));
    // The warning's object reads as the alarm's, judged against the warning limits.
    const auto raisedObject = [&](const SpanStatistics &span, const QString &raised) {
        const Verdict verdict = span.verdict();
        // The time is looked up only for a judged log; in a judged one a negative alarmIndex()
        // still gives null, through timeValue.
        QJsonObject raising{{QStringLiteral("state"), stateText(verdict, raised)},
                            {QStringLiteral("first"), timeValue(log, judged ? span.alarmIndex() : -1)}};
        // The reason is built with the C locale instead of the default one, so that the user's
        // regional number formats do not reach scripts.
        if (verdict == Verdict::NotJudged)
            raising.insert(QStringLiteral("reason"),
                           StatisticsTexts(log, QLocale::c()).notJudgedReason(log.intervalSecs()));
        return raising;
    };
    object.insert(QStringLiteral("alarm"), raisedObject(whole, QStringLiteral("alarm")));
    object.insert(QStringLiteral("warning"),
                  raisedObject(statistics.warningWhole(), QStringLiteral("warning")));
    // QJsonObject keeps its keys sorted, so the order of the inserts above does not show in the
    // text.
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

} // namespace orvandel::stats
