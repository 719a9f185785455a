#include "localtimeticks.h"

#include "log/displaytexts.h"

#include <QDateTime>

#include <algorithm>
#include <array>

namespace orvandel::chart {

namespace {

constexpr qint64 secsPerDay = 86400;

// Offsets change at most twice a year; a probe this often finds every change
// on a span short enough for ticks within a day.
constexpr qint64 probeSecs = 3 * 3600;

constexpr std::array<int, 17> secondCounts = {1,    2,    5,    10,   15,    30,    60,    120,  300,
                                              600,  900,  1800, 3600, 7200,  10800, 21600, 43200};
constexpr std::array<int, 3> dayCounts = {1, 2, 7};
constexpr std::array<int, 3> monthCounts = {1, 3, 6};

int offsetAt(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs, Qt::LocalTime).offsetFromUtc();
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

qint64 ceilToMultiple(qint64 value, qint64 step)
{
    return -floorDiv(-value, step) * step;
}

// The first instant in (before, after] whose offset differs from `before`'s.
qint64 changeBetween(qint64 before, qint64 after)
{
    const int offset = offsetAt(before);
    while (after - before > 1) {
        const qint64 middle = before + (after - before) / 2;
        if (offsetAt(middle) == offset)
            before = middle;
        else
            after = middle;
    }
    return after;
}

QString withinDayLabel(const QDateTime &local, int stepSecs, const QLocale &locale)
{
    const QTime time = local.time();
    if (time == QTime(0, 0))
        return locale.toString(local.date(), QLocale::ShortFormat);
    if (stepSecs < 60)
        return log::timeOfDayText(time, locale);
    return locale.toString(time, QLocale::ShortFormat);
}

void ticksWithinDays(qint64 from, qint64 to, int stepSecs, const QLocale &locale,
                     std::vector<TimeTick> &ticks)
{
    // Each run of one offset gets the instants whose local time is a whole
    // number of steps: across a change, local times repeat or are skipped
    // exactly as the clock on the wall did.
    qint64 runFirst = from;
    while (runFirst <= to) {
        const int offset = offsetAt(runFirst);
        qint64 runLast = to;
        for (qint64 probe = runFirst + probeSecs;; probe += probeSecs) {
            const qint64 at = std::min(probe, to);
            if (offsetAt(at) != offset) {
                runLast = changeBetween(at - std::min(probeSecs, at - runFirst), at) - 1;
                break;
            }
            if (at == to)
                break;
        }
        for (qint64 local = ceilToMultiple(runFirst + offset, stepSecs);
             local - offset <= runLast; local += stepSecs) {
            const qint64 secs = local - offset;
            ticks.push_back({secs, withinDayLabel(QDateTime::fromSecsSinceEpoch(secs, Qt::LocalTime),
                                                  stepSecs, locale)});
        }
        runFirst = runLast + 1;
    }
}

bool isTickDate(const QDate &date, TickStep step, const QLocale &locale)
{
    switch (step.unit) {
    case TickStep::Unit::Day:
        if (step.count == 7)
            return date.dayOfWeek() == int(locale.firstDayOfWeek());
        return date.toJulianDay() % step.count == 0;
    case TickStep::Unit::Month:
        return date.day() == 1 && (date.month() - 1) % step.count == 0;
    case TickStep::Unit::Year:
        return date.day() == 1 && date.month() == 1 && date.year() % step.count == 0;
    case TickStep::Unit::Second:
        break;
    }
    return false;
}

QString dateLabel(const QDate &date, TickStep step, const QLocale &locale)
{
    switch (step.unit) {
    case TickStep::Unit::Month:
        return locale.toString(date, QStringLiteral("MMM yyyy"));
    case TickStep::Unit::Year:
        return locale.toString(date, QStringLiteral("yyyy"));
    case TickStep::Unit::Day:
    case TickStep::Unit::Second:
        break;
    }
    return locale.toString(date, QLocale::ShortFormat);
}

void ticksOnMidnights(qint64 from, qint64 to, TickStep step, const QLocale &locale,
                      std::vector<TimeTick> &ticks)
{
    const QDate first = QDateTime::fromSecsSinceEpoch(from, Qt::LocalTime).date();
    const QDate last = QDateTime::fromSecsSinceEpoch(to, Qt::LocalTime).date();
    QDate date = first;
    // Months and years jump straight to the next first of a month.
    const bool monthly = step.unit != TickStep::Unit::Day;
    if (monthly && date.day() != 1)
        date = QDate(date.year(), date.month(), 1).addMonths(1);
    for (; date <= last; date = monthly ? date.addMonths(1) : date.addDays(1)) {
        if (!isTickDate(date, step, locale))
            continue;
        const qint64 secs = QDateTime(date, QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch();
        if (secs >= from && secs <= to)
            ticks.push_back({secs, dateLabel(date, step, locale)});
    }
}

} // namespace

qint64 TickStep::nominalSecs() const
{
    switch (unit) {
    case Unit::Second:
        return count;
    case Unit::Day:
        return count * secsPerDay;
    case Unit::Month:
        return count * 30 * secsPerDay;
    case Unit::Year:
        break;
    }
    return qint64(count) * 365 * secsPerDay;
}

TickStep tickStepFor(qint64 spanSecs, int maxTicks)
{
    maxTicks = std::max(maxTicks, 1);
    const auto fits = [&](TickStep step) { return spanSecs < step.nominalSecs() * maxTicks; };
    for (const int count : secondCounts) {
        if (fits({TickStep::Unit::Second, count}))
            return {TickStep::Unit::Second, count};
    }
    for (const int count : dayCounts) {
        if (fits({TickStep::Unit::Day, count}))
            return {TickStep::Unit::Day, count};
    }
    for (const int count : monthCounts) {
        if (fits({TickStep::Unit::Month, count}))
            return {TickStep::Unit::Month, count};
    }
    for (int decade = 1;; decade *= 10) {
        for (const int mantissa : {1, 2, 5}) {
            const TickStep step{TickStep::Unit::Year, mantissa * decade};
            if (fits(step) || decade >= 1000000)
                return step;
        }
    }
}

std::vector<TimeTick> localTimeTicks(qint64 fromSecs, qint64 toSecs, TickStep step,
                                     const QLocale &locale)
{
    std::vector<TimeTick> ticks;
    if (fromSecs > toSecs || step.count <= 0)
        return ticks;
    if (step.unit == TickStep::Unit::Second)
        ticksWithinDays(fromSecs, toSecs, step.count, locale, ticks);
    else
        ticksOnMidnights(fromSecs, toSecs, step, locale, ticks);
    return ticks;
}

std::vector<TimeTick> localTimeTicks(qint64 fromSecs, qint64 toSecs, int maxTicks,
                                     const QLocale &locale)
{
    return localTimeTicks(fromSecs, toSecs, tickStepFor(toSecs - fromSecs, maxTicks), locale);
}

} // namespace orvandel::chart
