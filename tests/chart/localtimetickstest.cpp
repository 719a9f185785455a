/*
 * Checks where the time axis puts its ticks and what it writes under them, in zones with and
 * without clock changes. Expected instants come either from a slow scan over local clock times or
 * from UTC dates written out by hand, so neither depends on the code under test. A ScopedTimeZone
 * has to be in place before ticks or scan are computed, since both read the process's local zone.
 * The later tests cover label wording, extreme spans and the choice of step for a given tick
 * limit.
 */
#include "chart/localtimeticks.h"
#include "log/instantrange.h"

#include "tests/support/scopedtimezone.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <string>

namespace orvandel::chart {
namespace {

using log::kEarliestSecsSinceEpoch;
using log::kLatestSecsSinceEpoch;
using testsupport::ScopedTimeZone;

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

// Built in UTC, so the result stays the same whatever local zone a test has set.
qint64 utc(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc())
            .toSecsSinceEpoch();
}

std::vector<qint64> instants(const std::vector<TimeTick> &ticks)
{
    std::vector<qint64> result;
    for (const TimeTick &tick : ticks)
        result.push_back(tick.secsSinceEpoch);
    return result;
}

std::vector<std::string> labels(const std::vector<TimeTick> &ticks)
{
    std::vector<std::string> result;
    for (const TimeTick &tick : ticks)
        result.push_back(tick.label.toStdString());
    return result;
}

// Every whole minute of the span whose local time is a whole number of
// steps since local midnight (or local midnight itself, for days): what the
// ticks must be, found the slow way.
std::vector<qint64> bruteForce(qint64 from, qint64 to, TickStep step)
{
    std::vector<qint64> result;
    // Rounds the start up to a whole minute, as 61 becomes 120; that holds for starts from 1970
    // on. Both ends count as part of the span.
    for (qint64 t = (from + 59) / 60 * 60; t <= to; t += 60) {
        const QTime local = QDateTime::fromSecsSinceEpoch(t, Qt::LocalTime).time();
        // This is the clock reading, not the time elapsed: on a spring change day 03:00 gives
        // 10800 although only two hours have passed since midnight. That is why ticks stay on
        // round clock times across a change.
        const int sinceMidnight = local.msecsSinceStartOfDay() / 1000;
        // With a count of 10800, 03:00 gives 10800 % 10800 = 0 and is kept, while 04:00 leaves
        // 3600. For other units the count is ignored and each midnight is kept, so the scan only
        // fits day steps of 1.
        const bool round = step.unit == TickStep::Unit::Second ? sinceMidnight % step.count == 0
                                                               : sinceMidnight == 0;
        if (round)
            result.push_back(t);
    }
    return result;
}

struct ZoneCase
{
    const char *zone;
    const char *what;
    qint64 from;
    qint64 to;
};

TEST(LocalTimeTicks, OnRoundLocalTimesInEveryZone)
{
    const ZoneCase cases[] = {
        {"Europe/Berlin", "spring change", utc(2026, 3, 27, 13, 7), utc(2026, 3, 31, 2)},
        {"Europe/Berlin", "autumn change", utc(2026, 10, 23, 22, 30), utc(2026, 10, 27, 5)},
        {"America/New_York", "spring change", utc(2026, 3, 7, 1), utc(2026, 3, 10, 9)},
        {"America/New_York", "autumn change", utc(2026, 10, 31, 1), utc(2026, 11, 3, 9)},
        {"Asia/Tokyo", "no change", utc(2026, 3, 27, 13, 7), utc(2026, 3, 31, 2)},
        {"UTC", "no change", utc(2026, 10, 23, 22, 30), utc(2026, 10, 27, 5)},
        // Half-hour offset: whole local hours are not whole UTC hours.
        {"Asia/Kolkata", "no change", utc(2026, 1, 10, 0), utc(2026, 1, 12, 0)},
    };
    // The scan looks at whole minutes only, so a step in seconds must be a multiple of 60 here; a
    // 10-second step would have ticks it never sees.
    const TickStep steps[] = {{TickStep::Unit::Second, 900},  {TickStep::Unit::Second, 3600},
                              {TickStep::Unit::Second, 10800}, {TickStep::Unit::Second, 43200},
                              {TickStep::Unit::Day, 1}};
    for (const ZoneCase &c : cases) {
        // Lives for one case, so the tick code and the scan below work in the same zone.
        const ScopedTimeZone zone(c.zone);
        for (const TickStep step : steps) {
            SCOPED_TRACE(std::string(c.zone) + ", " + c.what + ", step "
                         + std::to_string(step.nominalSecs()));
            EXPECT_EQ(instants(localTimeTicks(c.from, c.to, step, kEnglish)),
                      bruteForce(c.from, c.to, step));
        }
    }
}

TEST(LocalTimeTicks, BerlinDaysOf23And25HoursKeepTheirMidnights)
{
    const ScopedTimeZone zone("Europe/Berlin");
    const auto spring = localTimeTicks(utc(2026, 3, 27, 12), utc(2026, 3, 30, 12),
                                       TickStep{TickStep::Unit::Day, 1}, kGerman);
    // In UTC these are 24 and then 23 hours apart: 29 March starts at 23:00 UTC the evening
    // before, but 30 March at 22:00 UTC, because Berlin has moved an hour ahead in between. Adding
    // 86400 seconds per day would miss the last one.
    EXPECT_EQ(instants(spring), (std::vector<qint64>{utc(2026, 3, 27, 23), utc(2026, 3, 28, 23),
                                                     utc(2026, 3, 29, 22)}));
    EXPECT_EQ(labels(spring), (std::vector<std::string>{"28.03.2026", "29.03.2026", "30.03.2026"}));

    const auto autumn = localTimeTicks(utc(2026, 10, 24, 12), utc(2026, 10, 26, 12),
                                       TickStep{TickStep::Unit::Day, 1}, kGerman);
    // 25 October starts in summer time at 22:00 UTC and 26 October in winter time at 23:00 UTC, 25
    // hours later.
    EXPECT_EQ(instants(autumn), (std::vector<qint64>{utc(2026, 10, 24, 22), utc(2026, 10, 25, 23)}));
}

TEST(LocalTimeTicks, BerlinHoursAroundTheChanges)
{
    const ScopedTimeZone zone("Europe/Berlin");
    const TickStep hourly{TickStep::Unit::Second, 3600};

    // Spring: 02:00 never happens.
    const auto spring = localTimeTicks(utc(2026, 3, 28, 23, 30), utc(2026, 3, 29, 3),
                                       hourly, kGerman);
    // The span runs from 00:30 to 05:00 local time. Its end is itself a tick, and only the first
    // label carries the date.
    EXPECT_EQ(labels(spring),
              (std::vector<std::string>{"01:00\n29.03.2026", "03:00", "04:00", "05:00"}));
    // The instants stay one hour apart even though the labels jump from 01:00 to 03:00.
    EXPECT_EQ(instants(spring), (std::vector<qint64>{utc(2026, 3, 29, 0), utc(2026, 3, 29, 1),
                                                     utc(2026, 3, 29, 2), utc(2026, 3, 29, 3)}));

    // Autumn: 02:00 happens twice, an hour apart, both drawn, each with its offset.
    const auto autumn = localTimeTicks(utc(2026, 10, 24, 22, 30), utc(2026, 10, 25, 2),
                                       hourly, kEnglish);
    // Only the two readings of 2:00 AM get an offset; 1:00 and 3:00 are unambiguous and go
    // without.
    EXPECT_EQ(labels(autumn),
              (std::vector<std::string>{"1:00 AM\n10/25/2026", "2:00 AM (UTC+02:00)",
                                        "2:00 AM (UTC+01:00)", "3:00 AM"}));
    EXPECT_EQ(instants(autumn), (std::vector<qint64>{utc(2026, 10, 24, 23), utc(2026, 10, 25, 0),
                                                     utc(2026, 10, 25, 1), utc(2026, 10, 25, 2)}));
}

TEST(LocalTimeTicks, LabelsFollowTheStepAndTheLocale)
{
    const ScopedTimeZone zone("Asia/Tokyo");
    // This is 09:00 in Tokyo, a whole multiple of ten seconds since midnight, so the first
    // 10-second tick is the start of the span itself. For six-hour steps the first tick is 12:00,
    // and for days, months and years it is the next local midnight, month or year that starts
    // after it.
    const qint64 from = utc(2026, 1, 1, 0);
    struct Case
    {
        TickStep step;
        qint64 to;
        const char *firstEnglish;
        const char *firstGerman;
    };
    const Case cases[] = {
        // 09:00:10 Tokyo time, the first 10-second tick.
        {{TickStep::Unit::Second, 10}, from + 60, "9:00:00 AM\n1/1/2026", "09:00:00\n01.01.2026"},
        {{TickStep::Unit::Second, 21600}, from + 86400, "12:00 PM\n1/1/2026", "12:00\n01.01.2026"},
        // Local midnight is named by its date.
        {{TickStep::Unit::Day, 1}, from + 3 * 86400, "1/2/2026", "02.01.2026"},
        {{TickStep::Unit::Month, 1}, utc(2026, 5, 1, 0), "Feb 2026", "Feb. 2026"},
        {{TickStep::Unit::Year, 1}, utc(2029, 1, 1, 0), "2027", "2027"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.step.nominalSecs()));
        const auto english = localTimeTicks(from, c.to, c.step, kEnglish);
        const auto german = localTimeTicks(from, c.to, c.step, kGerman);
        // front() on an empty vector is undefined, so these checks must stop the test before the
        // labels are read.
        ASSERT_FALSE(english.empty());
        ASSERT_FALSE(german.empty());
        EXPECT_EQ(english.front().label.toStdString(), c.firstEnglish);
        EXPECT_EQ(german.front().label.toStdString(), c.firstGerman);
    }
}

TEST(LocalTimeTicks, AZoomedAxisDatesItsFirstTickAndEachNewDay)
{
    const ScopedTimeZone zone("Asia/Tokyo");
    // 2026-01-01 18:00 to 2026-01-02 12:00 Tokyo time, every six hours.
    const auto ticks = localTimeTicks(utc(2026, 1, 1, 9), utc(2026, 1, 2, 3),
                                      TickStep{TickStep::Unit::Second, 21600}, kEnglish);
    // Midnight's label is already the date, so 6:00 AM and 12:00 PM after it need none. The first
    // tick is dated because no earlier one could say which day it is.
    EXPECT_EQ(labels(ticks), (std::vector<std::string>{"6:00 PM\n1/1/2026", "1/2/2026",
                                                       "6:00 AM", "12:00 PM"}));
}

TEST(LocalTimeTicks, TheWidestSpansGetFewRoundYears)
{
    const ScopedTimeZone zone("Europe/Berlin");
    // 10M samples at 32,767 minutes, from 2026 and at either end of the
    // instants a sample may have.
    const qint64 span = (10'000'000LL - 1) * 32767 * 60;
    // The span is about 623,000 years long. Subtracting it from the latest instant makes the third
    // axis end exactly on that limit, so from + span stays in range for all three.
    const qint64 starts[] = {utc(2026, 1, 1, 0), kEarliestSecsSinceEpoch,
                             kLatestSecsSinceEpoch - span};
    for (const qint64 from : starts) {
        SCOPED_TRACE(from);
        const TickStep step = tickStepFor(span, 10);
        EXPECT_EQ(step.unit, TickStep::Unit::Year);
        // This overload takes the tick limit and picks the step itself; the step from tickStepFor
        // above is what its ticks are measured against below.
        const auto ticks = localTimeTicks(from, from + span, 10, kEnglish);
        ASSERT_GE(ticks.size(), 2u);
        EXPECT_LE(ticks.size(), 10u);
        for (const TimeTick &tick : ticks) {
            const QDateTime local = QDateTime::fromSecsSinceEpoch(tick.secsSinceEpoch, Qt::LocalTime);
            EXPECT_EQ(local.date().dayOfYear(), 1);
            // Years before the common era are negative, but a multiple still leaves remainder 0,
            // so the check holds at the early end as well.
            EXPECT_EQ(local.date().year() % step.count, 0);
            // A plain number: six-digit years get no group separators.
            EXPECT_EQ(tick.label, QString::number(local.date().year()));
        }
    }
}

TEST(LocalTimeTicks, StepKeepsTheCountWithinTheLimit)
{
    const ScopedTimeZone zone("UTC");
    struct Case
    {
        qint64 span;
        int maxTicks;
        TickStep expected;
    };
    // Thirty seconds in steps of 5 give at most 30 / 5 + 1 = 7 ticks, and a day in steps of three
    // hours at most 9. The products are worked out in int before they become qint64: 30 years make
    // 946,080,000, but with a 32-bit int 69 years would overflow.
    const Case cases[] = {
        {30, 10, {TickStep::Unit::Second, 5}},
        {3600, 10, {TickStep::Unit::Second, 600}},
        {86400, 10, {TickStep::Unit::Second, 10800}},
        {86400 * 5, 10, {TickStep::Unit::Day, 1}},
        {86400 * 40, 10, {TickStep::Unit::Day, 7}},
        {86400 * 365, 10, {TickStep::Unit::Month, 3}},
        {86400 * 365 * 30, 10, {TickStep::Unit::Year, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.span);
        EXPECT_EQ(tickStepFor(c.span, c.maxTicks), c.expected);
        // Starting a minute past midnight keeps the longer steps from finding a tick right at the
        // start, so the lower bound below also checks that the span is long enough to reach one.
        const auto ticks = localTimeTicks(utc(2026, 1, 1, 0, 1), utc(2026, 1, 1, 0, 1) + c.span,
                                          c.maxTicks, kEnglish);
        EXPECT_LE(qsizetype(ticks.size()), c.maxTicks);
        EXPECT_GE(ticks.size(), 1u);
    }
}

} // namespace
} // namespace orvandel::chart
