/*
 * Runs a table of logs and limits through both outputs of the statistics, the sentences of
 * StatisticsTexts and the JSON of summaryJson(), and checks that they agree. cases() builds its
 * logs with samples(), and the first test makes one LogStatistics per row that feeds both outputs.
 * The second test checks the separate JSON fields behind an alarm sentence. The last goes down to
 * isAbove() and isBelow() of Limits and checks that the sample counts follow the same rule at the
 * rounding edge of a limit.
 */
#include "stats/statisticstexts.h"
#include "stats/summaryjson.h"

#include "tests/support/scopedtimezone.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>

namespace orvandel::stats {
namespace {

using log::TemperatureLog;

// 2024-06-13 10:00 UTC; sample i at 10:00 + 10 min × i.
constexpr qint64 kStart = 1'718'272'800;

// Four hours at `base` °C, with the runs [first, last] set to their values.
std::vector<double> samples(std::initializer_list<std::tuple<int, int, double>> runs,
                            double base = 5.0)
{
    // 24 samples of 10 minutes make the four hours. Both ends of a run are included, so {6, 8,
    // 9.5} sets three samples, and a later run overwrites an earlier one where they overlap.
    // Indexes are not checked and must stay within 0 to 23.
    std::vector<double> celsius(24, base);
    for (const auto &[first, last, value] : runs) {
        for (int i = first; i <= last; ++i)
            celsius[size_t(i)] = value;
    }
    return celsius;
}

// `verdict` holds one entry per sentence and `state` the word expected in the summary's alarm
// object. The interval may be zero or negative, for logs that cannot be judged.
struct Case
{
    std::string name;
    qint64 intervalSecs;
    std::vector<double> celsius;
    Limits limits;
    QStringList verdict;
    QString state;
};

// The delay has nothing to act on, as neither side has a limit: 20 minutes at 90 °C still give "No
// limits set".
const Limits kNoLimits{std::nullopt, std::nullopt, 30, DelayMode::Consecutive};

// A sample counts for one whole interval, and a delay is met at the time of the sample whose
// interval completes it. In the first row samples 6 to 8 last 30 minutes, so the delay is met at
// sample 8, 11:20. In the second, samples 1 and 2 bring 20 minutes and samples 6 and 7 another 20,
// so a total of 40 is met at sample 7, 11:10. For the same reason a delay of 10 minutes acts at
// the first sample beyond, just as 0 does.
std::vector<Case> cases()
{
    // A sample equal to its limit is within it, also when only the shown digits are equal: 29 *
    // 0.1 is slightly more than 2.9 as a double yet passes, while 2.90000000000001 differs in the
    // 15th digit and alarms. The sentence for the upper side comes before that for the lower. The
    // interval outranks the limits: the last row has neither a usable interval nor limits and is
    // reported as not judged.
    return {
        {"alarm after one excursion's delay", 600, samples({{1, 2, 9.0}, {6, 8, 9.5}}),
         {2.0, 8.0, 30, DelayMode::Consecutive},
         {QStringLiteral("Alarm: the upper limit was exceeded for 50 min in all, in 2 excursions "
                         "(the longest 30 min, 13/06/2024 11:00:00 to 11:30:00); the alarm delay of "
                         "30 min (one excursion) was met at 13/06/2024 11:20:00")},
         QStringLiteral("alarm")},
        {"alarm after the excursions added up", 600, samples({{1, 2, 9.0}, {6, 8, 9.5}}),
         {2.0, 8.0, 40, DelayMode::Total},
         {QStringLiteral("Alarm: the upper limit was exceeded for 50 min in all, in 2 excursions "
                         "(the longest 30 min, 13/06/2024 11:00:00 to 11:30:00); the alarm delay of "
                         "40 min (excursions added up) was met at 13/06/2024 11:10:00")},
         QStringLiteral("alarm")},
        {"alarm on both sides at the first sample beyond", 600,
         samples({{1, 2, 9.0}, {4, 4, 1.0}}), {2.0, 8.0, 0, DelayMode::Consecutive},
         {QStringLiteral("Alarm: the upper limit was exceeded for 20 min in all, in one excursion "
                         "(13/06/2024 10:10:00 to 10:30:00); the alarm delay of 0 min (one "
                         "excursion) was met at 13/06/2024 10:10:00"),
          QStringLiteral("Alarm: the temperature was below the lower limit for 10 min in all, in "
                         "one excursion (13/06/2024 10:40:00 to 10:50:00); the alarm delay of 0 min "
                         "(one excursion) was met at 13/06/2024 10:40:00")},
         QStringLiteral("alarm")},
        {"alarm above, excursions below within the delay", 600,
         samples({{1, 3, 9.0}, {10, 10, 1.0}, {12, 12, 1.5}}), {2.0, 8.0, 30, DelayMode::Consecutive},
         {QStringLiteral("Alarm: the upper limit was exceeded for 30 min in all, in one excursion "
                         "(13/06/2024 10:10:00 to 10:40:00); the alarm delay of 30 min (one "
                         "excursion) was met at 13/06/2024 10:30:00"),
          QStringLiteral("No alarm below the lower limit: 20 min in 2 excursions, each within the "
                         "alarm delay")},
         QStringLiteral("alarm")},
        {"a delay of one interval acts at the first sample beyond", 600,
         samples({{23, 23, 1.0}}), {2.0, 8.0, 10, DelayMode::Total},
         {QStringLiteral("Alarm: the temperature was below the lower limit for 10 min in all, in "
                         "one excursion (13/06/2024 13:50:00 to 14:00:00); the alarm delay of 10 min "
                         "(excursions added up) was met at 13/06/2024 13:50:00")},
         QStringLiteral("alarm")},
        {"excursions on both sides within the delay", 600,
         samples({{1, 2, 9.0}, {6, 7, 9.0}, {10, 10, 1.0}}), {2.0, 8.0, 30, DelayMode::Consecutive},
         {QStringLiteral("No alarm: 40 min in 2 excursions above and 10 min in one excursion below "
                         "the limits, each within the alarm delay")},
         QStringLiteral("ok")},
        {"excursions above, added up within the delay", 600,
         samples({{1, 2, 9.0}, {6, 7, 9.0}}), {2.0, 8.0, 60, DelayMode::Total},
         {QStringLiteral("No alarm: 40 min in 2 excursions above the upper limit, in all within "
                         "the alarm delay")},
         QStringLiteral("ok")},
        {"one excursion below within the delay", 600, samples({{10, 11, 1.0}}),
         {2.0, 8.0, 30, DelayMode::Consecutive},
         {QStringLiteral("No alarm: 20 min in one excursion below the lower limit, within the "
                         "alarm delay")},
         QStringLiteral("ok")},
        {"no sample beyond a limit", 600, samples({{3, 3, 8.0}, {4, 4, 2.0}}),
         {2.0, 8.0, 0, DelayMode::Consecutive}, {QStringLiteral("Within limits")},
         QStringLiteral("ok")},
        {"a 0.1 °C device at its limits", 600,
         samples({{3, 3, 29 * 0.1}, {4, 4, -29 * 0.1}, {5, 5, 0.1 + 0.2}}, 0.0),
         {-2.9, 2.9, 0, DelayMode::Consecutive}, {QStringLiteral("Within limits")},
         QStringLiteral("ok")},
        {"one digit beyond the shown limit", 600, samples({{5, 5, 2.90000000000001}}, 0.0),
         {-2.9, 2.9, 0, DelayMode::Consecutive},
         {QStringLiteral("Alarm: the upper limit was exceeded for 10 min in all, in one excursion "
                         "(13/06/2024 10:50:00 to 11:00:00); the alarm delay of 0 min (one "
                         "excursion) was met at 13/06/2024 10:50:00")},
         QStringLiteral("alarm")},
        {"no limits", 600, samples({{1, 2, 90.0}}), kNoLimits, {QStringLiteral("No limits set")},
         QStringLiteral("no limits")},
        {"no samples", 600, {}, {2.0, 8.0, 30, DelayMode::Consecutive},
         {QStringLiteral("No samples")}, QStringLiteral("no samples")},
        {"a negative interval", -600, samples({{1, 2, 9.0}}), {2.0, 8.0, 0, DelayMode::Consecutive},
         {QStringLiteral("Not judged: the interval is \u221210 min")}, QStringLiteral("not judged")},
        {"no interval", 0, samples({{1, 2, 9.0}}), kNoLimits,
         {QStringLiteral("Not judged: the interval is 0 min")}, QStringLiteral("not judged")},
    };
}

QJsonObject summaryOf(const LogStatistics &statistics)
{
    return QJsonDocument::fromJson(summaryJson(statistics)).object();
}

TEST(Verdict, SaysWhatHappenedInTextAndInTheSummary)
{
    const testsupport::ScopedTimeZone zone("UTC");
    // The expected sentences hold dates such as 13/06/2024, so the locale is given outright and
    // not taken from the machine.
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        const TemperatureLog log(kStart, c.intervalSecs, c.celsius);
        const LogStatistics statistics(log, c.limits);
        const StatisticsTexts texts(log, locale);
        // Joined into one string, so a missing, extra or swapped sentence fails and the message
        // shows the full text.
        EXPECT_EQ(c.verdict.join(u'\n').toStdString(),
                  texts.verdict(statistics.whole(), c.limits).join(u'\n').toStdString());

        const QJsonObject summary = summaryOf(statistics);
        EXPECT_EQ(c.state, summary[u"alarm"][u"state"].toString());
        if (c.state == u"not judged") {
            // The sentence is a fixed start plus the summary's reason, so both outputs must word
            // the reason alike.
            EXPECT_EQ(c.verdict.constFirst(),
                      QStringLiteral("Not judged: ") + summary[u"alarm"][u"reason"].toString());
            // No durations, so none below zero.
            EXPECT_TRUE(summary[u"above"].isNull());
            EXPECT_TRUE(summary[u"below"].isNull());
            EXPECT_TRUE(summary[u"alarm"][u"first"].isNull());
            // U+2212 is the minus sign these texts use. At an interval of -600 s any duration
            // shown would be negative; the temperatures in these rows are all above zero and
            // cannot bring in the sign themselves.
            for (const StatisticsTexts::Row &row : texts.statisticsRows(statistics.whole()))
                EXPECT_FALSE(row.second.contains(u'\u2212')) << row.first.toStdString();
        } else {
            // The key must be absent here, not null, also for a log without samples or limits.
            EXPECT_FALSE(summary[u"alarm"].toObject().contains(u"reason"));
        }
    }
}

// The facts of the alarm sentence, as fields for scripts.
TEST(Verdict, TheSummaryCarriesTheFactsOfTheSentence)
{
    const testsupport::ScopedTimeZone zone("UTC");
    const TemperatureLog log(kStart, 600, samples({{1, 2, 9.0}, {6, 8, 9.5}, {12, 12, 1.0}}));
    // Above are samples 1, 2, 6, 7 and 8, so 5 × 600 = 3000 s, with a longest run of 3 × 600 =
    // 1800 s. Below is sample 12 alone, 600 s, short of the 30 minutes, so only the upper side has
    // an alarm time.
    const LogStatistics statistics(log, {2.0, 8.0, 30, DelayMode::Consecutive});
    const QJsonObject summary = summaryOf(statistics);

    const QJsonObject limits = summary[u"limits"].toObject();
    EXPECT_EQ(30, limits[u"delay_minutes"].toInteger());
    EXPECT_EQ(u"consecutive", limits[u"delay_mode"].toString());
    const QJsonObject above = summary[u"above"].toObject();
    EXPECT_EQ(3000, above[u"seconds"].toInteger());
    EXPECT_EQ(2, above[u"excursions"].toInteger());
    EXPECT_EQ(1800, above[u"longest_seconds"].toInteger());
    EXPECT_EQ(u"2024-06-13T11:00:00+00:00", above[u"longest_from"].toString());
    EXPECT_EQ(u"2024-06-13T11:30:00+00:00", above[u"longest_to"].toString());
    EXPECT_EQ(u"2024-06-13T11:20:00+00:00", above[u"alarm"].toString());
    const QJsonObject below = summary[u"below"].toObject();
    EXPECT_EQ(600, below[u"seconds"].toInteger());
    EXPECT_EQ(u"2024-06-13T12:00:00+00:00", below[u"longest_from"].toString());
    EXPECT_EQ(u"2024-06-13T12:10:00+00:00", below[u"longest_to"].toString());
    EXPECT_TRUE(below[u"alarm"].isNull());
    EXPECT_EQ(u"alarm", summary[u"alarm"][u"state"].toString());
    EXPECT_EQ(u"2024-06-13T11:20:00+00:00", summary[u"alarm"][u"first"].toString());

    const TemperatureLog quiet(kStart, 600, samples({}));
    const QJsonObject total = summaryOf(LogStatistics(quiet, {std::nullopt, 8.0, 45, DelayMode::Total}));
    EXPECT_EQ(45, total[u"limits"][u"delay_minutes"].toInteger());
    EXPECT_EQ(u"total", total[u"limits"][u"delay_mode"].toString());
    // Without an excursion there is no longest one, so its start is null.
    EXPECT_TRUE(total[u"above"][u"longest_from"].isNull());
}

// A sample is beyond a limit exactly when the text the table shows for it,
// read back, lies beyond the limit's own text: in the table's check, in the
// index of excursions and so in every figure.
TEST(Verdict, ALimitIsComparedAtTheShownPrecision)
{
    const auto shown = [](double celsius) {
        return QLocale::c().toString(celsius, 'g', 15).toDouble();
    };
    // The limits cover both signs, zero, small and large values, and one third, whose shown text
    // 0.333333333333333 is not equal to the limit itself. Both sides of a comparison therefore go
    // through shown().
    for (const double limit : {2.9, -2.9, 0.0, 8.0, 1e-7, 123456.789, -0.3, 1.0 / 3.0}) {
        SCOPED_TRACE(limit);
        std::vector<double> celsius;
        double up = limit;
        double down = limit;
        // Walks through neighbouring doubles on both sides of the limit. Near 2.9 they are about
        // 4.4e-16 apart while the 15th digit is worth 1e-14, so the shown text changes after about
        // a dozen steps and the list holds values on either side of that change.
        for (int k = 0; k < 100; ++k) {
            celsius.push_back(up);
            celsius.push_back(down);
            up = std::nextafter(up, 1e300);
            down = std::nextafter(down, -1e300);
        }
        const Limits upper{std::nullopt, limit, 0, DelayMode::Consecutive};
        const Limits lower{limit, std::nullopt, 0, DelayMode::Consecutive};
        qsizetype above = 0;
        qsizetype below = 0;
        for (const double c : celsius) {
            const bool shownAbove = shown(c) > shown(limit);
            const bool shownBelow = shown(c) < shown(limit);
            EXPECT_EQ(shownAbove, upper.isAbove(c)) << c;
            EXPECT_EQ(shownBelow, lower.isBelow(c)) << c;
            above += shownAbove;
            below += shownBelow;
        }
        // A hundred doubles either side reach past the shown limit.
        EXPECT_GT(above, 0);
        EXPECT_GT(below, 0);
        // Steps up and down alternate in the log, so every excursion is a single sample long and
        // the index has to find each one.
        const TemperatureLog log(kStart, 600, celsius);
        EXPECT_EQ(above, LogStatistics(log, upper).whole().above.samples);
        EXPECT_EQ(below, LogStatistics(log, lower).whole().below.samples);
    }
}

} // namespace
} // namespace orvandel::stats
