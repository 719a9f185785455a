/*
 * Checks the JSON text summaryJson makes of a LogStatistics by parsing it and reading its keys.
 * Four of the tests use the same six samples around Berlin's change to summer time, so their
 * expected times and durations can be compared with each other. The time zone is set before the
 * summary is made, because the text holds local times with their offset. The checks also tell a
 * key that is missing from one that holds null.
 */
#include "stats/summaryjson.h"

#include "tests/support/scopedtimezone.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace orvandel::stats {
namespace {

using log::TemperatureLog;

// A parse error is reported together with the text, and the test goes on with an empty object.
QJsonObject parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(QJsonParseError::NoError, error.error) << json.toStdString();
    return document.object();
}

TEST(SummaryJson, NamesEveryFigureWithTimesInLocalTimeAndTheirOffset)
{
    const testsupport::ScopedTimeZone zone("Europe/Berlin");
    // 2026-03-29 00:30 UTC, then every 30 minutes over the change to summer time.
    const TemperatureLog log(1'774'744'200, 1800, {5.1, 9.25, 9.5, 1.0 / 3.0, 4.0, 9.5});
    const LogStatistics statistics(log, {2.0, 8.0, 60, DelayMode::Consecutive});
    const QJsonObject o = parse(summaryJson(statistics));

    EXPECT_EQ(6, o[u"samples"].toInteger());
    // The samples fall at 01:30, 03:00, 03:30, 04:00, 04:30 and 05:00 local time: the clock skips
    // from 02:00 to 03:00, so the offset changes after the first one.
    EXPECT_EQ(u"2026-03-29T01:30:00+01:00", o[u"first"].toString());
    EXPECT_EQ(u"2026-03-29T05:00:00+02:00", o[u"last"].toString());
    EXPECT_EQ(30.0, o[u"interval_minutes"].toDouble());
    EXPECT_EQ(1.0 / 3.0, o[u"min"][u"celsius"].toDouble());
    EXPECT_EQ(u"2026-03-29T04:00:00+02:00", o[u"min"][u"time"].toString());
    EXPECT_EQ(9.5, o[u"max"][u"celsius"].toDouble());
    // 9.5 occurs at 03:30 and again at 05:00; the earlier one is named.
    EXPECT_EQ(u"2026-03-29T03:30:00+02:00", o[u"max"][u"time"].toString());

    const SpanStatistics whole = statistics.whole();
    // Full precision: the very doubles the statistics hold.
    EXPECT_EQ(whole.mean, o[u"mean"].toDouble());
    EXPECT_EQ(whole.stddev, o[u"stddev"].toDouble());
    EXPECT_EQ(whole.mkt, o[u"mkt"].toDouble());
    EXPECT_EQ(2.0, o[u"limits"][u"lower"].toDouble());
    EXPECT_EQ(8.0, o[u"limits"][u"upper"].toDouble());
    // Three samples are above 8.0, in a run of two and a run of one. Seconds are samples times the
    // interval.
    EXPECT_EQ(3 * 1800, o[u"above"][u"seconds"].toInteger());
    EXPECT_EQ(2, o[u"above"][u"excursions"].toInteger());
    EXPECT_EQ(2 * 1800, o[u"above"][u"longest_seconds"].toInteger());
    EXPECT_EQ(1800, o[u"below"][u"seconds"].toInteger());
    EXPECT_EQ(u"alarm", o[u"alarm"][u"state"].toString());
    // The delay of 60 minutes takes 2 samples in a row, so the alarm is dated to the second sample
    // of the run that began at 03:00.
    EXPECT_EQ(u"2026-03-29T03:30:00+02:00", o[u"alarm"][u"first"].toString());
}

// Every excursion in order of time, its end where the interval of its last
// sample ends, and whether it met the alarm delay of 60 minutes in one.
TEST(SummaryJson, ListsTheExcursionsInOrderOfTime)
{
    const testsupport::ScopedTimeZone zone("Europe/Berlin");
    // 2026-03-29 00:30 UTC, 01:30 CET, every 30 minutes; 03:00 CEST follows.
    const TemperatureLog log(1'774'744'200, 1800, {5.1, 9.25, 9.5, 1.0 / 3.0, 4.0, 9.5});
    const QJsonObject o = parse(summaryJson(LogStatistics(log, {2.0, 8.0, 60,
                                                                DelayMode::Consecutive})));
    const QJsonArray excursions = o[u"excursions"].toArray();
    // A wrong count must stop the test, as the loop below indexes the expected entries by the
    // number of excursions found.
    ASSERT_EQ(3, excursions.size()) << QJsonDocument(o).toJson().toStdString();
    struct Expected
    {
        const char16_t *side;
        const char16_t *start;
        const char16_t *end;
        qint64 seconds;
        double peak;
        const char16_t *peakTime;
        bool alarm;
    };
    // The first excursion holds the samples at 03:00 and 03:30 and ends at 04:00, where the cold
    // one begins at once. The last starts with the final sample and ends one interval after it.
    // Only the first has the 2 samples in a row that the delay asks for.
    const Expected expected[] = {
            {u"above", u"2026-03-29T03:00:00+02:00", u"2026-03-29T04:00:00+02:00", 3600, 9.5,
             u"2026-03-29T03:30:00+02:00", true},
            {u"below", u"2026-03-29T04:00:00+02:00", u"2026-03-29T04:30:00+02:00", 1800, 1.0 / 3.0,
             u"2026-03-29T04:00:00+02:00", false},
            {u"above", u"2026-03-29T05:00:00+02:00", u"2026-03-29T05:30:00+02:00", 1800, 9.5,
             u"2026-03-29T05:00:00+02:00", false},
    };
    for (qsizetype k = 0; k < excursions.size(); ++k) {
        SCOPED_TRACE(k);
        const QJsonObject e = excursions[k].toObject();
        const Expected &x = expected[k];
        EXPECT_EQ(QStringView(x.side), e[u"side"].toString());
        EXPECT_EQ(QStringView(x.start), e[u"start"].toString());
        EXPECT_EQ(QStringView(x.end), e[u"end"].toString());
        EXPECT_EQ(x.seconds, e[u"seconds"].toInteger());
        EXPECT_EQ(x.peak, e[u"peak"][u"celsius"].toDouble());
        EXPECT_EQ(QStringView(x.peakTime), e[u"peak"][u"time"].toString());
        // toBool() gives false for a missing value, which would pass for the two excursions
        // without an alarm, so the type is checked first.
        EXPECT_TRUE(e[u"alarm"].isBool());
        EXPECT_EQ(x.alarm, e[u"alarm"].toBool());
    }

    const TemperatureLog within(0, 600, {5.0, 6.0});
    EXPECT_EQ(QJsonArray(), parse(summaryJson(LogStatistics(within, {2.0, 8.0, 0, DelayMode::Total})))
                                    [u"excursions"].toArray());
    // With an interval of 0 the samples cover no time to hold against a delay, so the list is null
    // although 9.0 is above the limit.
    const TemperatureLog notJudged(0, 0, {9.0, 9.0});
    EXPECT_TRUE(parse(summaryJson(LogStatistics(notJudged, {2.0, 8.0, 0, DelayMode::Total})))
                        [u"excursions"].isNull());
}

// The warning limits' excursions beside the alarm's, each saying whether it
// met the warning delay (30 minutes in all on a side, so one sample); the
// rest of the summary is as it is without them, and without warning limits
// there is no such list.
TEST(SummaryJson, ListsTheWarningExcursionsBesideTheAlarms)
{
    const testsupport::ScopedTimeZone zone("Europe/Berlin");
    const TemperatureLog log(1'774'744'200, 1800, {5.1, 9.25, 9.5, 1.0 / 3.0, 4.0, 9.5});
    const Limits alarmOnly{2.0, 8.0, 60, DelayMode::Consecutive};
    Limits limits = alarmOnly;
    // 9.25 is beyond the alarm limit but not the warning limit, and 4.0 is the other way round, so
    // the two lists differ in where excursions start and end.
    limits.warningLower = 4.5;
    limits.warningUpper = 9.3;
    limits.warningDelayMinutes = 30;
    limits.warningDelayMode = DelayMode::Total;
    QJsonObject o = parse(summaryJson(LogStatistics(log, limits)));
    const QJsonArray warnings = o[u"warning_excursions"].toArray();
    ASSERT_EQ(3, warnings.size()) << QJsonDocument(o).toJson().toStdString();
    struct Expected
    {
        const char16_t *side;
        const char16_t *start;
        const char16_t *end;
        qint64 seconds;
        double peak;
        bool warning;
    };
    // The third excursion is false although it lasts one sample: in total mode the side above had
    // already met its delay at 03:30. The side below is counted by itself and meets its delay in
    // the cold excursion.
    const Expected expected[] = {
            {u"above", u"2026-03-29T03:30:00+02:00", u"2026-03-29T04:00:00+02:00", 1800, 9.5, true},
            {u"below", u"2026-03-29T04:00:00+02:00", u"2026-03-29T05:00:00+02:00", 3600, 1.0 / 3.0,
             true},
            {u"above", u"2026-03-29T05:00:00+02:00", u"2026-03-29T05:30:00+02:00", 1800, 9.5, false},
    };
    for (qsizetype k = 0; k < warnings.size(); ++k) {
        SCOPED_TRACE(k);
        const QJsonObject e = warnings[k].toObject();
        const Expected &x = expected[k];
        // keys() returns the names sorted, so this list must be in that order. It fixes the whole
        // set, so an extra key fails too.
        EXPECT_EQ((QStringList{QStringLiteral("end"), QStringLiteral("peak"),
                               QStringLiteral("seconds"), QStringLiteral("side"),
                               QStringLiteral("start"), QStringLiteral("warning")}),
                  e.keys());
        EXPECT_EQ(QStringView(x.side), e[u"side"].toString());
        EXPECT_EQ(QStringView(x.start), e[u"start"].toString());
        EXPECT_EQ(QStringView(x.end), e[u"end"].toString());
        EXPECT_EQ(x.seconds, e[u"seconds"].toInteger());
        EXPECT_EQ(x.peak, e[u"peak"][u"celsius"].toDouble());
        EXPECT_EQ(x.warning, e[u"warning"].toBool());
    }
    // Everything else is what the alarm limits alone make of the log.
    QJsonObject without = parse(summaryJson(LogStatistics(log, alarmOnly)));
    EXPECT_FALSE(without.contains(u"warning_excursions"));
    // The warning entries are taken out of both objects, and the rest is compared as a whole,
    // nested values included.
    o.remove(u"warning_excursions");
    o.remove(u"warning");
    without.remove(u"warning");
    EXPECT_EQ(without, o);

    const TemperatureLog notJudged(0, 0, {9.0, 9.0});
    const QJsonObject n = parse(summaryJson(LogStatistics(notJudged, limits)));
    // The key must be present and null, since its absence stands for a log without warning limits.
    ASSERT_TRUE(n.contains(u"warning_excursions"));
    EXPECT_TRUE(n[u"warning_excursions"].isNull());
}

TEST(SummaryJson, AbsentFiguresAreNull)
{
    const testsupport::ScopedTimeZone zone("UTC");
    const TemperatureLog empty(1'774'744'200, 600, {});
    const QJsonObject o = parse(summaryJson(LogStatistics(empty, {std::nullopt, 8.0, 0,
                                                                  DelayMode::Consecutive})));
    EXPECT_EQ(0, o[u"samples"].toInteger());
    // A missing key reads as undefined, for which isNull() is false, so the keys have to be
    // written even without a figure.
    for (const char16_t *key : {u"first", u"last", u"min", u"max", u"mean", u"stddev", u"mkt"})
        EXPECT_TRUE(o[key].isNull()) << QString::fromUtf16(key).toStdString();
    EXPECT_TRUE(o[u"limits"][u"lower"].isNull());
    EXPECT_EQ(8.0, o[u"limits"][u"upper"].toDouble());
    EXPECT_EQ(u"no samples", o[u"alarm"][u"state"].toString());
    EXPECT_TRUE(o[u"alarm"][u"first"].isNull());

    const TemperatureLog one(0, 600, {4.0});
    const QJsonObject single = parse(summaryJson(LogStatistics(one)));
    // Second 0 is the start of 1970, and UTC is written as the offset +00:00, not as Z.
    EXPECT_EQ(u"1970-01-01T00:00:00+00:00", single[u"first"].toString());
    EXPECT_EQ(0.0, single[u"stddev"].toDouble());
}

// In °F every temperature is converted as the table shows it; the keys stay,
// "unit" says which, and the log is judged as it is in °C.
TEST(SummaryJson, InFahrenheitSaysSoAndConvertsEveryTemperature)
{
    const testsupport::ScopedTimeZone zone("Europe/Berlin");
    const TemperatureLog log(1'774'744'200, 1800, {5.1, 9.25, 9.5, 1.0 / 3.0, 4.0, 9.5});
    const LogStatistics statistics(log, {2.0, 8.0, 60, DelayMode::Consecutive});
    const QJsonObject c = parse(summaryJson(statistics));
    const QJsonObject f = parse(summaryJson(statistics, log::TemperatureUnit::Fahrenheit));

    EXPECT_EQ(u"C", c[u"unit"].toString());
    EXPECT_EQ(u"F", f[u"unit"].toString());
    // 1/3 °C is 0.6 + 32 and 9.5 °C is 17.1 + 32. Exact comparison asks for the doubles nearest to
    // these decimals, so a rounding remainder from the conversion would fail.
    EXPECT_EQ(32.6, f[u"min"][u"celsius"].toDouble());
    EXPECT_EQ(49.1, f[u"max"][u"celsius"].toDouble());
    // (5.1 + 9.25 + 9.5 + 1/3 + 4 + 9.5) / 6 °C is 43.305 °F.
    EXPECT_EQ(43.305, f[u"mean"].toDouble());
    // A spread moves by 9/5 and no offset.
    EXPECT_NEAR(1.8 * c[u"stddev"].toDouble(), f[u"stddev"].toDouble(), 1e-12);
    // The expected value is computed here and may round differently in the last digit, hence the
    // tolerance.
    EXPECT_NEAR(c[u"mkt"].toDouble() * 1.8 + 32, f[u"mkt"].toDouble(), 1e-12);
    EXPECT_EQ(35.6, f[u"limits"][u"lower"].toDouble());
    EXPECT_EQ(46.4, f[u"limits"][u"upper"].toDouble());
    const QJsonArray excursions = f[u"excursions"].toArray();
    ASSERT_EQ(3, excursions.size());
    // The peak of a warm excursion is its highest sample, that of a cold one its lowest.
    EXPECT_EQ(49.1, excursions[0][u"peak"][u"celsius"].toDouble());
    EXPECT_EQ(32.6, excursions[1][u"peak"][u"celsius"].toDouble());

    // Judged alike: everything but the temperatures and the unit is the same.
    const auto judgement = [](QJsonObject o) {
        for (const char16_t *key : {u"unit", u"min", u"max", u"mean", u"stddev", u"mkt", u"limits", u"excursions"})
            o.remove(QString::fromUtf16(key));
        return o;
    };
    EXPECT_EQ(judgement(c), judgement(f));
}

} // namespace
} // namespace orvandel::stats
