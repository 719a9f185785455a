/*
 * Places ticks on round local clock times or calendar dates and labels them in a locale. A span
 * and a limit on ticks first become a step, the smallest of an ascending ladder from one second to
 * years whose nominal length suffices. The unit of the step then picks the path: steps in seconds
 * walk the runs of constant UTC offset, while longer ones go from date to date and turn each local
 * midnight into an instant. Both paths append to one vector in ascending order and keep within the
 * closed range they are given.
 */
#include "localtimeticks.h"

#include "log/displaytexts.h"
#include "log/fullyeardates.h"
#include "log/localoffsets.h"
#include "log/placedtimes.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <array>

namespace orvandel::chart {

namespace {

constexpr qint64 secsPerDay = 86400;
// Ascending, so the first count that fits is the smallest. Each divides 86400, which makes the
// multiples start afresh at every local midnight.
constexpr std::array<int, 17> secondCounts = {1,    2,    5,    10,   15,    30,    60,    120,  300,
                                              600,  900,  1800, 3600, 7200,  10800, 21600, 43200};
constexpr std::array<int, 3> dayCounts = {1, 2, 7};
constexpr std::array<int, 3> monthCounts = {1, 3, 6};
// Year steps up to five hundred million: wider than any span a log can have.
constexpr int largestYearDecade = 100000000;

// C++ division truncates towards zero, so one is taken off when there is a remainder and the signs
// differ: -7 / 2 is -3, but this gives -4. Without it, instants before 1970 would round the other
// way from later ones.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Rounding up is rounding the negated value down: for 130 and a step of 60, floorDiv(-130, 60) is
// -3 and the result 180. A value already on a multiple stays as it is. The step must be positive.
qint64 ceilToMultiple(qint64 value, qint64 step)
{
    return -floorDiv(-value, step) * step;
}

QString withinDayLabel(const QDateTime &local, int stepSecs, bool repeated, bool newDay,
                       const QLocale &locale)
{
    const QTime time = local.time();
    // Local midnight is named by its date alone, as the table writes it.
    if (time == QTime(0, 0) && !repeated)
        return log::fullYearDateText(local.date(), locale);
    // Ticks a minute or more apart fall on whole minutes, so the locale's short format loses
    // nothing by leaving out the seconds.
    QString label = stepSecs < 60 ? log::timeOfDayText(time, locale)
                                  : locale.toString(time, QLocale::ShortFormat);
    // A repeated midnight comes here too, since its date alone would name two instants.
    if (repeated) {
        label = QCoreApplication::translate("Chart", "%1 (UTC%2)")
                        .arg(label, log::utcOffsetText(local.offsetFromUtc()));
    }
    if (newDay)
        label += u'\n' + log::fullYearDateText(local.date(), locale);
    return label;
}

void ticksWithinDays(qint64 from, qint64 to, int stepSecs, const QLocale &locale,
                     std::vector<TimeTick> &ticks)
{
    // Each run of one offset gets the instants whose local time is a whole
    // number of steps: across a change, local times repeat or are skipped
    // exactly as the clock on the wall did.
    log::LocalOffsets runs;
    log::LocalOffsets around;
    // A default QDate is null and differs from every valid date, so the first tick counts as a new
    // day and shows its date.
    QDate previousDate;
    qint64 runFirst = from;
    while (runFirst <= to) {
        const int offset = runs.offsetAt(runFirst);
        const qint64 runLast = runs.sameOffsetUntil(runFirst, to);
        // Adding the offset turns the epoch count into local seconds, which are rounded up and
        // then turned back. With an offset of 3600 and a step of 7200, a run from instant 1000
        // starts at local 4600, rounds to 7200 and puts its first tick at instant 3600.
        for (qint64 local = ceilToMultiple(runFirst + offset, stepSecs);
             local - offset <= runLast; local += stepSecs) {
            const qint64 secs = local - offset;
            const QDateTime at = QDateTime::fromSecsSinceEpoch(secs, Qt::LocalTime);
            const bool newDay = at.date() != previousDate;
            previousDate = at.date();
            ticks.push_back({secs, withinDayLabel(at, stepSecs,
                                                  log::isRepeatedLocalTime(secs, offset, around),
                                                  newDay, locale)});
        }
        if (runLast == to)
            break;
        runFirst = runLast + 1;
    }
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
    return log::fullYearDateText(date, locale);
}

// The first tick date on or after `date`.
QDate firstTickDate(const QDate &date, TickStep step, const QLocale &locale)
{
    switch (step.unit) {
    case TickStep::Unit::Day:
        if (step.count == 7) {
            // Qt numbers the weekdays 1 for Monday to 7 for Sunday. Adding 7 keeps the remainder
            // from going negative: for weeks from Monday and a Wednesday, (1 - 3 + 7) % 7 = 5 days
            // ahead. A date already on the first weekday gives 0.
            const int ahead = (int(locale.firstDayOfWeek()) - date.dayOfWeek() + 7) % 7;
            return date.addDays(ahead);
        }
        // Julian day numbers run on across month ends, so a two-day step keeps its rhythm there
        // and picks the same dates wherever the range begins.
        return QDate::fromJulianDay(ceilToMultiple(date.toJulianDay(), step.count));
    case TickStep::Unit::Month: {
        // Months counted from January of year 0, with any day after the first moving on to the
        // next month. 15 February 2024 gives 24290, which a step of 3 rounds up to 24291, April
        // 2024.
        const qint64 months = qint64(date.year()) * 12 + date.month() - 1 + (date.day() > 1);
        const qint64 first = ceilToMultiple(months, step.count);
        const QDate result(int(floorDiv(first, 12)), int(first - floorDiv(first, 12) * 12) + 1, 1);
        // The calendar has no year 0: its months give way to the first of year 1.
        return result.isValid() ? result : QDate(1, 1, 1);
    }
    case TickStep::Unit::Year: {
        qint64 year = ceilToMultiple(date.year() + (date.dayOfYear() > 1 ? 1 : 0), step.count);
        // The calendar has no year 0; the next multiple stands in for it.
        if (year == 0)
            year = step.count;
        return QDate(int(year), 1, 1);
    }
    case TickStep::Unit::Second:
        break;
    }
    return date;
}

// Expects a date that firstTickDate has aligned; whole steps then keep the alignment. Month ticks
// stand on day 1, so addMonths has no day to shorten.
QDate nextTickDate(const QDate &date, TickStep step)
{
    switch (step.unit) {
    case TickStep::Unit::Month:
        return date.addMonths(step.count);
    case TickStep::Unit::Year: {
        const int year = date.year() + step.count;
        return QDate(year == 0 ? step.count : year, 1, 1);
    }
    case TickStep::Unit::Day:
    case TickStep::Unit::Second:
        break;
    }
    return date.addDays(step.count);
}

void ticksOnMidnights(qint64 from, qint64 to, TickStep step, const QLocale &locale,
                      std::vector<TimeTick> &ticks)
{
    // Straight from one tick's date to the next: the cost is the number of
    // ticks, however long the span.
    const QDate last = QDateTime::fromSecsSinceEpoch(to, Qt::LocalTime).date();
    for (QDate date = firstTickDate(QDateTime::fromSecsSinceEpoch(from, Qt::LocalTime).date(),
                                    step, locale);
         date.isValid() && date <= last; date = nextTickDate(date, step)) {
        const qint64 secs = QDateTime(date, QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch();
        // The first date's midnight lies before `from` unless the range starts exactly on it, so
        // each midnight is checked again as an instant.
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
    // The count is widened before the first product: 10,000,000 × 365 would already overflow an
    // int.
    return qint64(count) * 365 * secsPerDay;
}

TickStep tickStepFor(qint64 spanSecs, int maxTicks)
{
    maxTicks = std::max(maxTicks, 1);
    // The comparison is strict because a closed range of exactly maxTicks steps can hold one tick
    // more. A span of 600 with 10 ticks thus passes over 60 and takes 120.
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
            // The second condition ends the search even when no step fits, and it keeps the decade
            // from growing past what an int holds.
            if (fits(step) || decade >= largestYearDecade)
                return step;
        }
    }
}

std::vector<TimeTick> localTimeTicks(qint64 fromSecs, qint64 toSecs, TickStep step,
                                     const QLocale &locale)
{
    std::vector<TimeTick> ticks;
    // A count of zero would divide by zero in ceilToMultiple, and a negative one would walk away
    // from the end of the range.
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
