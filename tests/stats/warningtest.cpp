#include "stats/logstatistics.h"
#include "stats/statisticstexts.h"
#include "stats/summaryjson.h"

#include "tests/support/scopedtimezone.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <tuple>

namespace orvandel::stats {
namespace {

using log::TemperatureLog;

// 2024-06-13 10:00 UTC; sample i at 10:00 + 10 min × i.
constexpr qint64 kStart = 1'718'272'800;

// Four hours at 5 °C, with the runs [first, last] set to their values.
std::vector<double> samples(std::initializer_list<std::tuple<int, int, double>> runs)
{
    // 5 °C is within all limits that these logs are judged by, so only the runs can be beyond one.
    // Their indexes must stay within 0 to 23.
    std::vector<double> celsius(24, 5.0);
    for (const auto &[first, last, value] : runs) {
        for (int i = first; i <= last; ++i)
            celsius[size_t(i)] = value;
    }
    return celsius;
}

constexpr DelayMode kOne = DelayMode::Consecutive;
constexpr DelayMode kAll = DelayMode::Total;

// Each row expects the text and both states, so a warning that the text leaves out is still
// checked in the summary.
struct Case
{
    std::string name;
    qint64 intervalSecs;
    std::vector<double> celsius;
    Limits limits;
    QStringList verdict;
    QString alarmState;
    QString warningState;
    // The warning's first time in the summary, empty for null.
    QString warningFirst;
};

std::vector<Case> cases()
{
    return {
        {"only the warning met", 600, samples({{3, 5, 7.5}}), {2.0, 8.0, 30, kOne, 3.0, 7.0, 20, kOne},
         {QStringLiteral("Warning: the upper warning limit was exceeded for 30 min in all, in one "
                         "excursion (13/06/2024 10:30:00 to 11:00:00); the warning delay of 20 min "
                         "(one excursion) was met at 13/06/2024 10:40:00")},
         QStringLiteral("ok"), QStringLiteral("warning"), QStringLiteral("2024-06-13T10:40:00+00:00")},
        {"both met: the alarm is named", 600, samples({{3, 5, 7.5}, {6, 9, 9.0}}),
         {2.0, 8.0, 30, kOne, 3.0, 7.0, 20, kOne},
         {QStringLiteral("Alarm: the upper limit was exceeded for 40 min in all, in one excursion "
                         "(13/06/2024 11:00:00 to 11:40:00); the alarm delay of 30 min (one "
                         "excursion) was met at 13/06/2024 11:20:00")},
         QStringLiteral("alarm"), QStringLiteral("warning"), QStringLiteral("2024-06-13T10:40:00+00:00")},
        {"neither met", 600, samples({{3, 3, 7.5}}), {2.0, 8.0, 30, kOne, 3.0, 7.0, 20, kOne},
         {QStringLiteral("Within limits")}, QStringLiteral("ok"), QStringLiteral("ok"), {}},
        {"beyond both within their delays: the alarm's sentence", 600, samples({{3, 3, 8.5}}),
         {2.0, 8.0, 30, kOne, 3.0, 7.0, 20, kOne},
         {QStringLiteral("No alarm: 10 min in one excursion above the upper limit, within the "
                         "alarm delay")},
         QStringLiteral("ok"), QStringLiteral("ok"), {}},
        {"warning limits without alarm limits", 600, samples({{10, 11, 2.5}}),
         {std::nullopt, std::nullopt, 30, kOne, 3.0, 7.0, 0, kOne},
         {QStringLiteral("Warning: the temperature was below the lower warning limit for 20 min in "
                         "all, in one excursion (13/06/2024 11:40:00 to 12:00:00); the warning delay "
                         "of 0 min (one excursion) was met at 13/06/2024 11:40:00")},
         QStringLiteral("no limits"), QStringLiteral("warning"),
         QStringLiteral("2024-06-13T11:40:00+00:00")},
        {"warning limits alone, none beyond", 600, samples({{3, 5, 6.5}}),
         {std::nullopt, std::nullopt, 30, kOne, 3.0, 7.0, 0, kOne},
         {QStringLiteral("Within the warning limits")}, QStringLiteral("no limits"),
         QStringLiteral("ok"), {}},
        {"warning limits alone, beyond within the warning delay", 600,
         samples({{10, 10, 2.5}, {14, 15, 7.5}}),
         {std::nullopt, std::nullopt, 30, kOne, 3.0, 7.0, 30, kOne},
         {QStringLiteral("No warning above the upper warning limit: 20 min in one excursion, within "
                         "the warning delay"),
          QStringLiteral("No warning below the lower warning limit: 10 min in one excursion, within "
                         "the warning delay")},
         QStringLiteral("no limits"), QStringLiteral("ok"), {}},
        {"warning delay met by the excursions added up", 600, samples({{2, 3, 7.5}, {6, 7, 7.5}}),
         {2.0, 8.0, 30, kOne, std::nullopt, 7.0, 30, kAll},
         {QStringLiteral("Warning: the upper warning limit was exceeded for 40 min in all, in 2 "
                         "excursions (the longest 20 min, 13/06/2024 10:20:00 to 10:40:00); the "
                         "warning delay of 30 min (excursions added up) was met at 13/06/2024 "
                         "11:00:00")},
         QStringLiteral("ok"), QStringLiteral("warning"), QStringLiteral("2024-06-13T11:00:00+00:00")},
        {"the same excursions, none long enough alone", 600, samples({{2, 3, 7.5}, {6, 7, 7.5}}),
         {2.0, 8.0, 30, kOne, std::nullopt, 7.0, 30, kOne}, {QStringLiteral("Within limits")},
         QStringLiteral("ok"), QStringLiteral("ok"), {}},
        {"warning above, below within the warning delay", 600,
         samples({{3, 5, 7.5}, {10, 10, 2.5}}), {2.0, 8.0, 30, kOne, 3.0, 7.0, 20, kOne},
         {QStringLiteral("Warning: the upper warning limit was exceeded for 30 min in all, in one "
                         "excursion (13/06/2024 10:30:00 to 11:00:00); the warning delay of 20 min "
                         "(one excursion) was met at 13/06/2024 10:40:00"),
          QStringLiteral("No warning below the lower warning limit: 10 min in one excursion, within "
                         "the warning delay")},
         QStringLiteral("ok"), QStringLiteral("warning"), QStringLiteral("2024-06-13T10:40:00+00:00")},
        {"no warning limits", 600, samples({{3, 5, 7.5}}), {2.0, 8.0, 30, kOne},
         {QStringLiteral("Within limits")}, QStringLiteral("ok"), QStringLiteral("no limits"), {}},
        {"not judged", 0, samples({{3, 5, 7.5}}), {2.0, 8.0, 30, kOne, 3.0, 7.0, 20, kOne},
         {QStringLiteral("Not judged: the interval is 0 min")}, QStringLiteral("not judged"),
         QStringLiteral("not judged"), {}},
    };
}

TEST(Warning, TheVerdictNamesTheWorseAndTheSummaryCarriesBoth)
{
    const testsupport::ScopedTimeZone zone("UTC");
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        const TemperatureLog log(kStart, c.intervalSecs, c.celsius);
        const LogStatistics statistics(log, c.limits);
        const StatisticsTexts texts(log, locale);
        EXPECT_EQ(c.verdict.join(u'\n').toStdString(),
                  texts.verdict(statistics.whole(), statistics.warningWhole(), c.limits)
                          .join(u'\n')
                          .toStdString());

        const QJsonObject summary = QJsonDocument::fromJson(summaryJson(statistics)).object();
        EXPECT_EQ(c.alarmState, summary[u"alarm"][u"state"].toString());
        const QJsonObject warning = summary[u"warning"].toObject();
        EXPECT_EQ(c.warningState, warning[u"state"].toString());
        if (c.warningFirst.isEmpty())
            EXPECT_TRUE(warning[u"first"].isNull());
        else
            EXPECT_EQ(c.warningFirst, warning[u"first"].toString());
        // Checked both ways: a reason must be there when the log is not judged and must be missing
        // otherwise.
        EXPECT_EQ(c.warningState == u"not judged", warning.contains(u"reason"));
    }
}

// The warning's excursions are found again when its limits change, and only
// the warning's when only they do.
TEST(Warning, ChangedLimitsAreJudgedAgain)
{
    const TemperatureLog log(kStart, 600, samples({{3, 5, 7.5}, {10, 12, 8.5}}));
    // Samples 10 to 12 at 8.5 °C last 30 minutes and meet the alarm delay exactly. The setLimits()
    // calls below all work on this one object, so a count left over from earlier limits would
    // show.
    LogStatistics statistics(log, {2.0, 8.0, 30, kOne});
    EXPECT_EQ(Verdict::NoLimits, statistics.warningWhole().verdict());
    EXPECT_EQ(Verdict::Alarm, statistics.whole().verdict());

    // 7.5 °C is over 7 but not over 8, so the warning counts both runs and the alarm still one.
    statistics.setLimits({2.0, 8.0, 30, kOne, 3.0, 7.0, 20, kOne});
    EXPECT_EQ(6, statistics.warningWhole().above.samples);
    EXPECT_EQ(3, statistics.whole().above.samples);

    // Both upper limits move. Nothing is over 9, so the alarm has no excursion left. Over 8 there
    // are 30 minutes, less than the warning's delay of 40, and that gives NoAlarm, the value used
    // for the warning's verdict too.
    statistics.setLimits({2.0, 9.0, 30, kOne, 3.0, 8.0, 40, kOne});
    EXPECT_EQ(3, statistics.warningWhole().above.samples);
    EXPECT_EQ(Verdict::NoAlarm, statistics.warningWhole().verdict());
    EXPECT_EQ(Verdict::WithinLimits, statistics.whole().verdict());

    // Only the alarm changes: the warning's figures stay.
    statistics.setLimits({2.0, 7.0, 30, kOne, 3.0, 8.0, 40, kOne});
    // Both runs are over the alarm's new limit of 7. The warning's limit of 8 now lies outside it
    // and is still judged.
    EXPECT_EQ(6, statistics.whole().above.samples);
    EXPECT_EQ(3, statistics.warningWhole().above.samples);

    // Dropping the warning limits must clear the old count as well as the verdict.
    statistics.setLimits({2.0, 7.0, 30, kOne});
    EXPECT_EQ(Verdict::NoLimits, statistics.warningWhole().verdict());
    EXPECT_EQ(0, statistics.warningWhole().above.samples);
}

// Equal limits count as inside, and an absent alarm limit sets no bound on its side. A warning
// limit is also held against the opposite alarm limit: an upper warning limit of 1 is not inside
// when the only alarm limit is a lower one of 2, and neither is a lower warning limit of 9 under
// an upper alarm limit of 8.
TEST(Warning, InsideTheAlarmLimitsSideBySide)
{
    const struct
    {
        Limits limits;
        bool inside;
    } cases[] = {
            {{2.0, 8.0, 0, kOne, 3.0, 7.0, 0, kOne}, true},
            {{2.0, 8.0, 0, kOne, 2.0, 8.0, 0, kOne}, true},
            {{2.0, 8.0, 0, kOne, std::nullopt, 7.0, 0, kOne}, true},
            {{std::nullopt, std::nullopt, 0, kOne, -30.0, 70.0, 0, kOne}, true},
            {{2.0, 8.0, 0, kOne, 1.5, 7.0, 0, kOne}, false},
            {{2.0, 8.0, 0, kOne, 3.0, 9.0, 0, kOne}, false},
            {{2.0, std::nullopt, 0, kOne, std::nullopt, 1.0, 0, kOne}, false},
            {{2.0, 8.0, 0, kOne, 9.0, std::nullopt, 0, kOne}, false},
    };
    for (const auto &c : cases) {
        // The pair of warning limits differs from row to row, so it is enough to name a failing
        // one.
        SCOPED_TRACE(testing::PrintToString(c.limits.warningLower) + " "
                     + testing::PrintToString(c.limits.warningUpper));
        EXPECT_EQ(c.inside, c.limits.warningInside());
    }
}

} // namespace
} // namespace orvandel::stats
