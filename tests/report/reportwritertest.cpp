// The report read back as a reader of it sees it: its text with pdftotext,
// its pages with pdfinfo.

#include "report/reportwriter.h"
#include "report/temperaturescale.h"

#include "log/displaytexts.h"

#include "tests/support/scopedtimezone.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unistd.h>

namespace orvandel::report {
namespace {

using log::TemperatureLog;
using stats::DelayMode;
using stats::Limits;
using stats::LogStatistics;

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A few hundred pages take the reader a while on a busy machine.
    EXPECT_TRUE(process.waitForFinished(180000)) << program.toStdString();
    EXPECT_EQ(0, process.exitCode()) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString textOf(const QString &pdf)
{
    // Without -layout each cell is its own line, so a figure is found whole.
    return run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
}

int pagesOf(const QString &pdf)
{
    const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {pdf}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// A week of a fridge every 10 minutes, which warms above 8 °C for an hour on
// its third day.
TemperatureLog fridgeLog(qsizetype samples = 7 * 144)
{
    std::vector<double> t(static_cast<size_t>(samples));
    for (qsizetype i = 0; i < samples; ++i)
        t[size_t(i)] = 5.0 + std::sin(double(i) / 20.0) + (i >= 300 && i < 306 ? 5.0 : 0.0);
    // 2026-03-24 00:00 in Berlin.
    return TemperatureLog(1'774'306'800, 600, std::move(t), QStringLiteral("7E0000001A2B3C28"));
}

class ReportWriterTest : public ::testing::Test
{
protected:
    QString write(const LogStatistics &statistics, const QLocale &locale, bool withSamples = false,
                  const QDateTime &madeAt = QDateTime(QDate(2026, 4, 1), QTime(9, 30)))
    {
        const QString path = m_folder.filePath(QStringLiteral("report.pdf"));
        const QString error = ReportWriter(statistics, {QStringLiteral("Orvandel"),
                                                        QStringLiteral("1.0"),
                                                        madeAt, locale, withSamples})
                                      .write(path);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return path;
    }

    const testsupport::ScopedTimeZone m_zone{"Europe/Berlin"};
    QTemporaryDir m_folder;
};

TEST_F(ReportWriterTest, SaysTheVerdictTheFiguresAndThePagesInTheUsersFormat)
{
    const TemperatureLog log = fridgeLog();
    const LogStatistics statistics(log, {2.0, 8.0, 30, DelayMode::Consecutive});
    const stats::SpanStatistics whole = statistics.whole();
    struct Case
    {
        QLocale locale;
        QString verdict;
        QString mean;
        QString page;
    };
    const Case cases[] = {
            {QLocale(QLocale::English, QLocale::UnitedStates),
             QStringLiteral("Alarm: the upper limit was exceeded for 1 h in all, in one excursion "
                            "(3/26/2026 2:00:00 AM to 3:00:00 AM); the alarm delay of 30 min (one "
                            "excursion) was met at 3/26/2026 2:20:00 AM"),
             QLocale(QLocale::English).toString(whole.mean, 'f', 2) + QStringLiteral(" °C"),
             QStringLiteral("Page 1 of ")},
            {QLocale(QLocale::German, QLocale::Germany),
             QStringLiteral("Alarm: the upper limit was exceeded for 1 h in all, in one excursion "
                            "(26.03.2026 02:00:00 to 03:00:00); the alarm delay of 30 min (one "
                            "excursion) was met at 26.03.2026 02:20:00"),
             QLocale(QLocale::German).toString(whole.mean, 'f', 2) + QStringLiteral(" °C"),
             QStringLiteral("Page 1 of ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const QString text = textOf(write(statistics, c.locale));
        // The verdict wraps where the page ends.
        EXPECT_TRUE(text.simplified().contains(c.verdict)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.mean)) << c.mean.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("7E0000001A2B3C28")));
        EXPECT_TRUE(text.contains(QStringLiteral("Mean kinetic temperature")));
        // A week: the highest day's, not the month's.
        EXPECT_TRUE(text.contains(QStringLiteral("Highest MKT over 24 hours")));
        EXPECT_FALSE(text.contains(QStringLiteral("Highest MKT over 30 days")));
        EXPECT_TRUE(text.simplified().contains(
                QStringLiteral("the time beyond a limit is the number of samples beyond it times the "
                               "interval")));
        EXPECT_TRUE(text.contains(QStringLiteral("Daily summary")));
        // The verdict's, the excursions', and the chart's with the daily summary.
        const int pages = pagesOf(m_folder.filePath(QStringLiteral("report.pdf")));
        EXPECT_EQ(3, pages);
        for (int k = 1; k <= pages; ++k)
            EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(k).arg(pages)));
    }
    EXPECT_TRUE(whole.above.alarm());
    EXPECT_EQ(302, whole.above.alarmIndex);
}

// An alarm on both sides is the longest verdict: the first page still holds
// it and every figure, above its footer.
TEST_F(ReportWriterTest, AnAlarmOnBothSidesLeavesTheFirstPageWhole)
{
    const TemperatureLog log = fridgeLog(31 * 144);
    const LogStatistics statistics(log, {4.2, 8.0, 30, DelayMode::Consecutive});
    ASSERT_TRUE(statistics.whole().above.alarm());
    ASSERT_TRUE(statistics.whole().below.alarm());
    const QString path = write(statistics, QLocale(QLocale::English, QLocale::UnitedStates));
    const QString first = run(QStringLiteral("pdftotext"),
                              {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                               QStringLiteral("1"), path, QStringLiteral("-")});
    for (const char *text : {"Alarm: the upper limit", "Alarm: the temperature was below",
                             "Highest MKT over 30 days", "Page 1 of"}) {
        EXPECT_TRUE(first.contains(QLatin1String(text))) << text << "\n" << first.toStdString();
    }
    // Read top to bottom, the footer comes after the last figure.
    EXPECT_LT(first.indexOf(QStringLiteral("Highest MKT over 30 days")),
              first.indexOf(QStringLiteral("Page 1 of")));
}

// An archived download's report names it, its digest and its first
// download, and lists its signatures on its first page, with an alarm on
// both sides too.
TEST_F(ReportWriterTest, TheSignaturesBlockIsOnTheFirstPage)
{
    const TemperatureLog log = fridgeLog(31 * 144);
    const LogStatistics statistics(log, {4.2, 8.0, 30, DelayMode::Consecutive});
    SignedRecord record;
    record.entryId = 4;
    record.digest = QByteArray::fromHex("0123456789abcdef0011223344556677");
    record.workstation = QStringLiteral("desk-3");
    record.user = QStringLiteral("lab");
    record.downloadedMsecsSinceEpoch = QDateTime(QDate(2026, 4, 1), QTime(8, 0)).toMSecsSinceEpoch();
    record.signatures = {{QStringLiteral("Reviewed by Alice Meyer (alice) on 1 Apr 2026 10:38:28 +02:00")},
                         {QStringLiteral("Invalid: the record changed after it was signed")}};
    ReportWriter writer(statistics, {QStringLiteral("Orvandel"), QStringLiteral("1.0"),
                                     QDateTime(QDate(2026, 4, 1), QTime(9, 30)),
                                     QLocale(QLocale::English, QLocale::UnitedStates), false});
    const QString path = m_folder.filePath(QStringLiteral("signed.pdf"));
    writer.setSignedRecord(record);
    ASSERT_EQ(writer.write(path), QString());
    // Words only: where pdftotext breaks a line is the layout's business.
    const QString first = run(QStringLiteral("pdftotext"),
                              {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                               QStringLiteral("1"), path, QStringLiteral("-")})
                                  .simplified();
    for (const char *text : {"Signatures", "Archived download 4, digest 0123456789abcdef, downloaded at desk-3 by lab",
                             "Reviewed by Alice Meyer (alice) on 1 Apr 2026 10:38:28 +02:00",
                             "Invalid: the record changed after it was signed", "Page 1 of"}) {
        EXPECT_TRUE(first.contains(QLatin1String(text))) << text << "\n" << first.toStdString();
    }
    EXPECT_FALSE(first.contains(QStringLiteral("0123456789abcdef00"))) << first.toStdString();
    // With an alarm on both sides the statistics no longer fit beneath, and follow.
    EXPECT_TRUE(textOf(path).contains(QStringLiteral("Highest MKT over 30 days")));

    // An assessment says beneath its signature what was decided.
    record.signatures.insert(record.signatures.begin() + 1,
                             {QStringLiteral("Excursion assessed by Bob Lindqvist (bob) on 1 Apr 2026 11:02:00 +02:00"),
                              QStringLiteral("Cause: Door left open; action taken: Moved to the cold room; "
                                             "disposition: Quarantined")});
    writer.setSignedRecord(record);
    ASSERT_EQ(writer.write(path), QString());
    EXPECT_TRUE(run(QStringLiteral("pdftotext"), {QStringLiteral("-l"), QStringLiteral("1"), path, QStringLiteral("-")})
                        .simplified()
                        .contains(QStringLiteral(
                                "Reviewed by Alice Meyer (alice) on 1 Apr 2026 10:38:28 +02:00 Excursion assessed by "
                                "Bob Lindqvist (bob) on 1 Apr 2026 11:02:00 +02:00 Cause: Door left open; action "
                                "taken: Moved to the cold room; disposition: Quarantined Invalid: the record changed")));

    record.signatures.clear();
    writer.setSignedRecord(record);
    ASSERT_EQ(writer.write(path), QString());
    EXPECT_TRUE(textOf(path).contains(QStringLiteral("Not signed")));
}

// Each word of a page as pdftotext -bbox places it: its text and the top
// and bottom of its box, in points from the page's top.
struct PlacedWord
{
    QString text;
    double top = 0;
    double bottom = 0;
};

std::vector<std::vector<PlacedWord>> wordsByPage(const QString &pdf)
{
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    std::vector<std::vector<PlacedWord>> pages;
    const QRegularExpression page(QStringLiteral("<page |<word [^>]*yMin=\"([0-9.]+)\"[^>]*yMax=\"([0-9.]+)\">([^<]*)</word>"));
    for (QRegularExpressionMatchIterator it = page.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(0).startsWith(QStringLiteral("<page")))
            pages.emplace_back();
        else if (!pages.empty())
            pages.back().push_back({match.captured(3), match.captured(1).toDouble(), match.captured(2).toDouble()});
    }
    return pages;
}

// However many the signatures, with an alarm on both sides, in either
// locale: the Signatures block starts on the first page, and no page's text
// runs into its footer; what does not fit goes on to the next page, which
// the footers count.
TEST_F(ReportWriterTest, ManySignaturesRunOnToTheNextPageRatherThanIntoTheFooter)
{
    const TemperatureLog log = fridgeLog(31 * 144);
    const LogStatistics statistics(log, {4.2, 8.0, 30, DelayMode::Consecutive});
    ASSERT_TRUE(statistics.whole().above.alarm() && statistics.whole().below.alarm());
    SignedRecord record;
    record.entryId = 4;
    record.digest = QByteArray::fromHex("0123456789abcdef0011223344556677");
    record.workstation = QStringLiteral("desk-3");
    record.user = QStringLiteral("lab");
    record.downloadedMsecsSinceEpoch = QDateTime(QDate(2026, 4, 1), QTime(8, 0)).toMSecsSinceEpoch();
    for (const int count : {5, 40}) {
        record.signatures.clear();
        for (int i = 0; i < count; ++i) {
            record.signatures.push_back(
                    {QStringLiteral("Excursion assessed by Bob Lindqvist (bob) on 1 Apr 2026 11:%1:00 +02:00")
                             .arg(i, 2, 10, QLatin1Char('0')),
                     QStringLiteral("Cause: the door was left open during the delivery, number %1; action "
                                    "taken: moved to the back-up fridge and checked; disposition: Quarantined")
                             .arg(i)});
        }
        for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates),
                                      QLocale(QLocale::German, QLocale::Germany)}) {
            SCOPED_TRACE(QStringLiteral("%1 signatures, %2").arg(count).arg(locale.name()).toStdString());
            ReportWriter writer(statistics, {QStringLiteral("Orvandel"), QStringLiteral("1.0"),
                                             QDateTime(QDate(2026, 4, 1), QTime(9, 30)), locale, false});
            writer.setSignedRecord(record);
            const QString path = m_folder.filePath(QStringLiteral("many.pdf"));
            ASSERT_EQ(writer.write(path), QString());
            const std::vector<std::vector<PlacedWord>> pages = wordsByPage(path);
            ASSERT_EQ(int(pages.size()), pagesOf(path));
            for (size_t p = 0; p < pages.size(); ++p) {
                SCOPED_TRACE(p + 1);
                // The footer, "Page N of M", is the page's last line: the
                // only words that reach down to it are its own.
                const auto footer = std::find_if(pages[p].rbegin(), pages[p].rend(), [](const PlacedWord &w) {
                    return w.text == QStringLiteral("Page");
                });
                ASSERT_NE(footer, pages[p].rend());
                QStringList low;
                for (const PlacedWord &word : pages[p]) {
                    if (word.bottom > footer->top)
                        low.append(word.text);
                }
                low.sort();
                QStringList own{QStringLiteral("Page"), QStringLiteral("of"), locale.toString(qsizetype(p + 1)),
                                locale.toString(qsizetype(pages.size()))};
                own.sort();
                EXPECT_EQ(low, own);
            }
            const QString text = textOf(path).simplified();
            EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of %1").arg(pages.size())));
            for (int i = 0; i < count; ++i)
                EXPECT_TRUE(text.contains(QStringLiteral("delivery, number %1;").arg(i))) << i;
            for (const char *after : {"Signatures", "Highest MKT over 30 days"})
                EXPECT_EQ(text.count(QLatin1String(after)), 1) << after;
            const QString first = run(QStringLiteral("pdftotext"), {QStringLiteral("-l"), QStringLiteral("1"), path,
                                                                     QStringLiteral("-")});
            EXPECT_TRUE(first.contains(QStringLiteral("Signatures")));
        }
    }
}

TEST_F(ReportWriterTest, WithinLimitsNoAlarmNotJudgedAndAnEmptyLog)
{
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    const TemperatureLog log = fridgeLog();
    const QString within = textOf(write(LogStatistics(log, {0.0, 12.0, 0, DelayMode::Total}), english));
    EXPECT_TRUE(within.contains(QStringLiteral("Within limits")));
    EXPECT_FALSE(within.contains(QStringLiteral("Alarm:")));

    // Beyond the upper limit for an hour, but never for the two the delay asks.
    const QString noAlarm = textOf(write(LogStatistics(log, {2.0, 8.0, 120, DelayMode::Consecutive}),
                                         english))
                                    .simplified();
    EXPECT_TRUE(noAlarm.contains(QStringLiteral(
            "No alarm: 1 h in one excursion above the upper limit, within the alarm delay")))
            << noAlarm.toStdString();
    EXPECT_FALSE(noAlarm.contains(QStringLiteral("Within limits")));

    const TemperatureLog backwards(1'774'306'800, -600, {4.0, 9.0, 9.0},
                                   QStringLiteral("7E0000001A2B3C28"));
    const QString notJudged = textOf(write(LogStatistics(backwards, {2.0, 8.0, 0, DelayMode::Total}),
                                           english));
    EXPECT_TRUE(notJudged.contains(QStringLiteral("Not judged: the interval is \u221210 min")))
            << notJudged.toStdString();
    EXPECT_FALSE(notJudged.contains(QStringLiteral("Alarm:")));
    EXPECT_FALSE(notJudged.contains(QStringLiteral("Time above")));

    const TemperatureLog empty(1'774'306'800, 600, {}, QStringLiteral("7E0000001A2B3C28"));
    const QString path = write(LogStatistics(empty, {2.0, 8.0, 0, DelayMode::Total}), english);
    EXPECT_TRUE(textOf(path).contains(QStringLiteral("No samples")));
    EXPECT_EQ(1, pagesOf(path));
}

// Only the warning met: the report's verdict is the warning's, and its
// limits are listed beside the alarm's; without warning limits, none are.
TEST_F(ReportWriterTest, AWarningWithoutAnAlarmIsTheVerdictAndItsLimitsAreListed)
{
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    const TemperatureLog log = fridgeLog();
    const QString warned = textOf(write(LogStatistics(log, {2.0, 12.0, 0, DelayMode::Consecutive,
                                                            3.0, 9.0, 30, DelayMode::Consecutive}),
                                        english));
    EXPECT_TRUE(warned.simplified().contains(QStringLiteral(
            "Warning: the upper warning limit was exceeded for 1 h in all, in one excursion "
            "(26/03/2026 02:00:00 to 03:00:00); the warning delay of 30 min (one excursion) was "
            "met at 26/03/2026 02:20:00")))
            << warned.toStdString();
    EXPECT_FALSE(warned.contains(QStringLiteral("Within limits")));
    const QStringList lines = warned.split(u'\n');
    for (const char *row : {"Lower warning limit", "3 °C", "Upper warning limit", "9 °C",
                            "Warning delay", "30 min in one excursion"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(row))) << row;

    const QString alarmOnly = textOf(write(LogStatistics(log, {2.0, 12.0, 0, DelayMode::Consecutive}),
                                           english));
    EXPECT_TRUE(alarmOnly.contains(QStringLiteral("Within limits")));
    EXPECT_FALSE(alarmOnly.contains(QStringLiteral("warning"), Qt::CaseInsensitive));
}

// Many days run the daily summary over pages, and the appendix adds pages of
// every sample; each page still counts all of them.
// Twenty-five excursions of 1 to 25 samples, each warmer or colder than the
// one before, on alternate sides: the page after the verdict's lists the
// twenty longest in order of time and counts the five it leaves out.
TEST_F(ReportWriterTest, ListsTheLongestExcursionsAfterTheVerdict)
{
    std::vector<double> t(7 * 144, 5.0);
    for (int k = 0; k < 25; ++k) {
        for (int i = 0; i <= k; ++i)
            t[size_t(20 + 40 * k + i)] = k % 2 ? 1.0 - k / 10.0 : 9.0 + k / 10.0 + (i == 1 ? 0.05 : 0);
    }
    // 2026-03-24 00:00 in Berlin.
    const TemperatureLog log(1'774'306'800, 600, std::move(t));
    const LogStatistics statistics(log, {2.0, 8.0, 120, DelayMode::Consecutive});
    const QString path = write(statistics, QLocale(QLocale::English, QLocale::UnitedKingdom));
    const QString text = run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                              QStringLiteral("2"), path, QStringLiteral("-")});
    EXPECT_TRUE(text.simplified().contains(
            QStringLiteral("The 20 longest of 25 runs of samples beyond a limit, in order of time; 5 "
                           "more, none of them longer, are not listed.")))
            << text.toStdString();
    const QStringList lines = text.split(u'\n');
    // The shortest listed, 6 samples from 12:40, peaks at its second sample;
    // the longest, 25 from 20:20 summer time, ends the next day.
    for (const char *cell : {"Excursions", "Peak at", "Below", "25/03/2026 12:40:00",
                             "25/03/2026 13:40:00", "2 h 10 min", "0.5 °C", "30/03/2026 20:20:00",
                             "31/03/2026 00:30:00", "4 h 10 min", "11.45 °C", "30/03/2026 20:30:00"}) {
        EXPECT_TRUE(lines.contains(QString::fromUtf8(cell))) << cell << "\n" << text.toStdString();
    }
    EXPECT_LT(text.indexOf(QStringLiteral("25/03/2026 12:40:00")),
              text.indexOf(QStringLiteral("30/03/2026 20:20:00")));
    // The longest left out, 5 samples from 06:00, is not there.
    EXPECT_FALSE(text.contains(QStringLiteral("25/03/2026 06:00:00")));
    // A delay of 2 hours: met by the 14 of 12 samples or more.
    EXPECT_EQ(14, lines.count(QStringLiteral("Yes")));
    EXPECT_EQ(6, lines.count(QStringLiteral("No")));
    EXPECT_EQ(3, pagesOf(path));
}

// The same twenty-five excursions, and ten longer near misses at 7.5 °C,
// within the alarm limits but above the upper warning limit: a page of
// warning excursions follows the alarm's, which stays as it was, and lists
// the twenty longest beyond the warning limits against the warning delay.
TEST_F(ReportWriterTest, ListsTheLongestWarningExcursionsAfterTheAlarms)
{
    std::vector<double> t(14 * 144, 5.0);
    for (int k = 0; k < 25; ++k) {
        for (int i = 0; i <= k; ++i)
            t[size_t(20 + 40 * k + i)] = k % 2 ? 1.0 - k / 10.0 : 9.0 + k / 10.0 + (i == 1 ? 0.05 : 0);
    }
    for (int j = 0; j < 10; ++j)
        std::fill_n(t.begin() + 1100 + 60 * j, 26 + j, 7.5);
    // 2026-03-24 00:00 in Berlin.
    const TemperatureLog log(1'774'306'800, 600, std::move(t));
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    const Limits alarmOnly{2.0, 8.0, 120, DelayMode::Consecutive};
    Limits limits = alarmOnly;
    limits.warningLower = 3.0;
    limits.warningUpper = 7.0;
    // 5 h 30 min: met by the three near misses of 33 samples or more.
    limits.warningDelayMinutes = 330;
    // Moved aside: each report is written to the same file.
    const QString path = m_folder.filePath(QStringLiteral("warning.pdf"));
    ASSERT_TRUE(QFile::rename(write(LogStatistics(log, limits), english), path));
    const auto page = [](const QString &pdf, int number) {
        const QString n = QString::number(number);
        QString text = run(QStringLiteral("pdftotext"),
                           {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")});
        // Without its footer, which counts the pages.
        return text.remove(QRegularExpression(QStringLiteral("Page \\d+ of \\d+")));
    };
    const QString warnings = page(path, 3);
    EXPECT_TRUE(warnings.simplified().contains(QStringLiteral(
            "The 20 longest of 35 runs of samples beyond a warning limit, in order of time; 15 "
            "more, none of them longer, are not listed.")))
            << warnings.toStdString();
    const QStringList lines = warnings.split(u'\n');
    // The first near miss, 26 samples from 16:20 summer time; the shortest
    // listed, 16 samples from 07:20.
    for (const char *cell : {"Warning excursions", "Warning", "Peak at", "31/03/2026 16:20:00",
                             "31/03/2026 20:40:00", "4 h 20 min", "7.5 °C", "28/03/2026 07:20:00"}) {
        EXPECT_TRUE(lines.contains(QString::fromUtf8(cell))) << cell << "\n" << warnings.toStdString();
    }
    // The longest left out, 15 samples from 00:40.
    EXPECT_FALSE(lines.contains(QStringLiteral("28/03/2026 00:40:00")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Alarm")));
    EXPECT_EQ(3, lines.count(QStringLiteral("Yes")));
    EXPECT_EQ(17, lines.count(QStringLiteral("No")));

    const QString alarmPath = m_folder.filePath(QStringLiteral("alarm.pdf"));
    ASSERT_TRUE(QFile::rename(write(LogStatistics(log, alarmOnly), english), alarmPath));
    EXPECT_EQ(page(alarmPath, 2), page(path, 2));
    EXPECT_FALSE(textOf(alarmPath).contains(QStringLiteral("Warning excursions")));
    EXPECT_EQ(pagesOf(alarmPath) + 1, pagesOf(path));

    // Warning limits that nothing passes: no page for them.
    limits.warningLower = -5.0;
    limits.warningUpper = 15.0;
    const QString none = write(LogStatistics(log, limits), english);
    EXPECT_FALSE(textOf(none).contains(QStringLiteral("Warning excursions")));
    EXPECT_EQ(pagesOf(alarmPath), pagesOf(none));
}

TEST_F(ReportWriterTest, DailySummaryAndAppendixArePaginated)
{
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    const TemperatureLog log = fridgeLog(200 * 144);
    const LogStatistics statistics(log, {2.0, 8.0, 0, DelayMode::Consecutive});
    const QString plain = write(statistics, english);
    const int summaryPages = pagesOf(plain);
    EXPECT_GE(summaryPages, 4);
    const QString text = textOf(plain);
    EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %1").arg(summaryPages)));
    // The last day of the log is in the summary.
    EXPECT_TRUE(text.contains(english.toString(log.localTimeAt(log.size() - 1).date(),
                                               QLocale::ShortFormat)));

    const QString withSamples = write(statistics, english, true);
    const int pages = pagesOf(withSamples);
    EXPECT_GT(pages, summaryPages + 50);
    const QString all = textOf(withSamples);
    EXPECT_TRUE(all.contains(QStringLiteral("Page %1 of %1").arg(pages)));
    EXPECT_TRUE(all.contains(log::generalDateText(log.localTimeAt(log.size() - 1), english)));
}

TEST_F(ReportWriterTest, AFailedWriteLeavesNothingBehind)
{
    const TemperatureLog log = fridgeLog();
    const LogStatistics statistics(log);
    const QString path = m_folder.filePath(QStringLiteral("no such folder/report.pdf"));
    const QString error = ReportWriter(statistics, {QStringLiteral("Orvandel"), QStringLiteral("1.0"),
                                                    QDateTime::currentDateTime(), QLocale(), false})
                                  .write(path);
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_EQ(QStringList(), QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));

    // An existing report is left as it was.
    const QString existing = write(statistics, QLocale());
    QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::ExeOwner);
    const QString failed = ReportWriter(statistics, {QStringLiteral("Orvandel"), QStringLiteral("1.0"),
                                                     QDateTime::currentDateTime(), QLocale(), false})
                                   .write(existing);
    QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (::geteuid() != 0) {
        EXPECT_FALSE(failed.isEmpty());
    }
    EXPECT_EQ(QStringList{QStringLiteral("report.pdf")},
              QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));
}

// Under the chart's time axis, the times of one day as the chart window
// ticks them, each label a text of its own.
TEST_F(ReportWriterTest, TheChartsTimeAxisIsLabelledInTheUsersFormat)
{
    const TemperatureLog log = fridgeLog(144);
    const LogStatistics statistics(log, {2.0, 8.0, 0, DelayMode::Consecutive});
    struct Case
    {
        QLocale locale;
        QString noon;
        QString day;
    };
    const Case cases[] = {
            {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("12:00 PM"),
             QStringLiteral("3/24/2026")},
            {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("12:00"),
             QStringLiteral("24.03.2026")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const QString path = write(statistics, c.locale);
        const QString text = run(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                  QStringLiteral("2"), path, QStringLiteral("-")});
        const QStringList lines = text.split(u'\n');
        EXPECT_TRUE(lines.contains(c.noon)) << text.toStdString();
        // The page's own texts hold no time of day but the axis's.
        EXPECT_GE(lines.filter(QRegularExpression(QStringLiteral("^\\d{1,2}:00( [AP]M)?$"))).size(), 3)
                << text.toStdString();
        EXPECT_TRUE(lines.contains(c.day));
    }
}

// Asked to stop, the writer ends after the page it is on and leaves nothing;
// unasked, it counts every page as it goes.
TEST_F(ReportWriterTest, ACancelStopsAfterAPageAndLeavesNothingBehind)
{
    const TemperatureLog log = fridgeLog(2000);
    const LogStatistics statistics(log);
    const ReportSettings settings{QStringLiteral("Orvandel"), QStringLiteral("1.0"),
                                  QDateTime::currentDateTime(), QLocale(), true};
    const QString path = m_folder.filePath(QStringLiteral("report.pdf"));

    exporting::WriteControl whole;
    EXPECT_EQ(QString(), ReportWriter(statistics, settings).write(path, &whole));
    EXPECT_FALSE(whole.stoppedByCancel());
    EXPECT_EQ(pagesOf(path), whole.rowCount());
    EXPECT_EQ(whole.rowCount(), whole.rowsWritten());
    ASSERT_TRUE(QFile::remove(path));

    exporting::WriteControl cancelled;
    cancelled.requestCancel();
    EXPECT_EQ(QString(), ReportWriter(statistics, settings).write(path, &cancelled));
    EXPECT_TRUE(cancelled.stoppedByCancel());
    EXPECT_EQ(1, cancelled.rowsWritten());
    EXPECT_EQ(QStringList(), QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

int g_cancelPolls = 0;

// Says yes the second time it is asked.
bool cancelAtSecondPoll()
{
    return ++g_cancelPolls == 2;
}

// The appendix's columns are measured over every sample before the first page
// is laid out, seconds for millions of samples: a cancel request meanwhile
// stops the writer there, at the look that found it, with no page counted and
// nothing left.
TEST_F(ReportWriterTest, ACancelStopsWhileTheAppendixIsMeasured)
{
    const TemperatureLog log = fridgeLog(20'000);
    const LogStatistics statistics(log);
    const ReportSettings settings{QStringLiteral("Orvandel"), QStringLiteral("1.0"),
                                  QDateTime::currentDateTime(), QLocale(), true};
    const QString path = m_folder.filePath(QStringLiteral("report.pdf"));

    g_cancelPolls = 0;
    exporting::WriteControl control;
    control.setCancelPoll(&cancelAtSecondPoll);
    EXPECT_EQ(QString(), ReportWriter(statistics, settings).write(path, &control));
    EXPECT_TRUE(control.stoppedByCancel());
    EXPECT_EQ(2, g_cancelPolls);
    EXPECT_EQ(0, control.rowCount());
    EXPECT_EQ(0, control.rowsWritten());
    EXPECT_EQ(QStringList(), QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// Around the night the clocks go back in Berlin (27 Oct 2024, 03:00 CEST is
// 02:00 CET), every half hour: the times of the repeated hour carry their
// offset, wherever the report writes them, and the report names its zone.
TEST_F(ReportWriterTest, TheRepeatedHourIsWrittenWithItsOffset)
{
    // 2024-10-26 22:00 UTC, 00:00 CEST, for five hours.
    const TemperatureLog log(1'729'980'000, 1800, {5.0, 5.0, 5.0, 5.0, 9.0, 9.0, 5.0, 5.0, 5.0, 5.0},
                             QStringLiteral("7E0000001A2B3C28"));
    const LogStatistics statistics(log, {2.0, 8.0, 0, DelayMode::Consecutive});
    // Made in the second 02:30 of the night.
    const QDateTime madeAt = QDateTime::fromSecsSinceEpoch(1'729'992'600);
    struct Case
    {
        QLocale locale;
        QStringList times;
        QString madeBy;
    };
    const Case cases[] = {
            {QLocale(QLocale::German, QLocale::Germany),
             {QStringLiteral("27.10.2024 02:00:00 +02:00"), QStringLiteral("27.10.2024 02:30:00 +02:00"),
              QStringLiteral("27.10.2024 02:00:00 +01:00"), QStringLiteral("27.10.2024 02:30:00 +01:00"),
              QStringLiteral("27.10.2024 01:30:00"), QStringLiteral("27.10.2024 03:00:00")},
             QStringLiteral("Made by Orvandel 1.0 on 27.10.2024 02:30:00 +01:00")},
            {QLocale(QLocale::English, QLocale::UnitedStates),
             {QStringLiteral("10/27/2024 2:00:00 AM +02:00"), QStringLiteral("10/27/2024 2:00:00 AM +01:00")},
             QStringLiteral("Made by Orvandel 1.0 on 10/27/2024 2:30:00 AM +01:00")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const QString text = textOf(write(statistics, c.locale, true, madeAt));
        EXPECT_TRUE(text.contains(c.madeBy)) << text.toStdString();
        EXPECT_TRUE(text.simplified().contains(QStringLiteral("Times are local times in Europe/Berlin")));
        // The first sample beyond the limit, 02:00 CEST, in the statistics too.
        EXPECT_GE(text.count(c.times[0]), 2) << text.toStdString();
        for (const QString &time : c.times)
            EXPECT_TRUE(text.contains(time)) << time.toStdString();
        // An hour that happens once has no offset.
        EXPECT_FALSE(text.contains(QStringLiteral("01:30:00 +"))) << text.toStdString();
    }
}

// Read back as an archive reads it: PDF/A-1b, its title, its author and its
// subject in the XMP metadata, the time there the same as in the document's
// information, and every font embedded.
TEST_F(ReportWriterTest, IsPdfAWithItsMetadataAndEveryFontEmbedded)
{
    const TemperatureLog log = fridgeLog();
    const QString path = write(LogStatistics(log, {2.0, 8.0, 30, DelayMode::Consecutive}),
                               QLocale(QLocale::German, QLocale::Germany), true);
    const QString xmp = run(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), path});
    EXPECT_TRUE(xmp.contains(QStringLiteral("pdfaid:part=\"1\""))) << xmp.toStdString();
    EXPECT_TRUE(xmp.contains(QStringLiteral("pdfaid:conformance=\"B\"")));
    const auto property = [&](const QString &name) {
        const QRegularExpressionMatch match =
                QRegularExpression(QStringLiteral("<dc:%1>\\s*<rdf:(?:Alt|Seq)>\\s*<rdf:li[^>]*>([^<]*)</rdf:li>")
                                           .arg(name))
                        .match(xmp);
        return match.captured(1);
    };
    EXPECT_EQ(QStringLiteral("Temperature report"), property(QStringLiteral("title")));
    EXPECT_EQ(QStringLiteral("Orvandel 1.0"), property(QStringLiteral("creator")));
    EXPECT_EQ(QStringLiteral("Logger 7E0000001A2B3C28, 1.008 samples from 24.03.2026 to 31.03.2026 00:50:00"),
              property(QStringLiteral("description")));
    EXPECT_TRUE(xmp.contains(QStringLiteral("xmp:CreatorTool=\"Orvandel 1.0\"")));

    // The same instant in both places, whatever the second it was written in.
    const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-isodates"), path});
    const QRegularExpressionMatch infoDate =
            QRegularExpression(QStringLiteral("CreationDate:\\s+(\\S+)")).match(info);
    const QRegularExpressionMatch xmpDate =
            QRegularExpression(QStringLiteral("xmp:CreateDate=\"([^\"]+)\"")).match(xmp);
    ASSERT_TRUE(infoDate.hasMatch()) << info.toStdString();
    ASSERT_TRUE(xmpDate.hasMatch());
    // pdfinfo writes a whole hour's offset without its minutes.
    QString infoText = infoDate.captured(1);
    if (infoText.contains(QRegularExpression(QStringLiteral("[+-]\\d\\d$"))))
        infoText += QStringLiteral(":00");
    const QDateTime infoTime = QDateTime::fromString(infoText, Qt::ISODate);
    ASSERT_TRUE(infoTime.isValid()) << infoDate.captured(1).toStdString();
    EXPECT_EQ(infoTime, QDateTime::fromString(xmpDate.captured(1), Qt::ISODate));

    // pdffonts: two heading lines, then one line per font, "yes" first after
    // the encoding when it is embedded.
    const QStringList fonts = run(QStringLiteral("pdffonts"), {path}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString &font : fonts)
        EXPECT_TRUE(font.contains(QRegularExpression(QStringLiteral("Identity-H\\s+yes\\s")))) << font.toStdString();
}

// Every sample's time in full (the seconds, the half of the day), under
// column headings, and a sample beyond a limit marked as the table marks it.
TEST_F(ReportWriterTest, TheAppendixHeadsItsColumnsAndMarksSamplesBeyondTheLimits)
{
    // 22:02 in Berlin on 30 Mar 2024, the night before the clocks go forward.
    const TemperatureLog log(1'711'832'520, 60, {1.0, 5.0, 8.0, 9.0, 9.5, 5.0, 1.5, 2.0},
                             QStringLiteral("7E0000001A2B3C28"));
    const LogStatistics statistics(log, {2.0, 8.0, 0, DelayMode::Consecutive});
    struct Case
    {
        QLocale locale;
        QString first;
        QString last;
    };
    const Case cases[] = {
            {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("3/30/2024 10:02:00 PM"),
             QStringLiteral("3/30/2024 10:09:00 PM")},
            {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("30.03.2024 22:02:00"),
             QStringLiteral("30.03.2024 22:09:00")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const QString text = textOf(write(statistics, c.locale, true));
        const qsizetype heading = text.indexOf(QStringLiteral("Every sample"));
        ASSERT_GE(heading, 0) << text.toStdString();
        const QString appendix = text.mid(heading);
        const QStringList lines = appendix.split(u'\n');
        for (const QString &title : {QStringLiteral("Time"), QStringLiteral("°C"), QStringLiteral("Limit")})
            EXPECT_TRUE(lines.contains(title)) << title.toStdString() << "\n" << appendix.toStdString();
        EXPECT_TRUE(appendix.contains(c.first)) << appendix.toStdString();
        EXPECT_TRUE(appendix.contains(c.last));
        // 9 and 9.5 above 8, 1 and 1.5 below 2; the limits themselves are within.
        EXPECT_EQ(2, appendix.count(QRegularExpression(QStringLiteral("\\babove\\b"))));
        EXPECT_EQ(2, appendix.count(QRegularExpression(QStringLiteral("\\bbelow\\b"))));
    }

    // Without limits there is nothing to mark, and no column for it.
    const QString plain = textOf(write(LogStatistics(log), QLocale(QLocale::German, QLocale::Germany), true));
    const QString appendix = plain.mid(plain.indexOf(QStringLiteral("Every sample")));
    EXPECT_FALSE(appendix.split(u'\n').contains(QStringLiteral("Limit"))) << appendix.toStdString();
    EXPECT_TRUE(appendix.contains(QStringLiteral("30.03.2024 22:09:00")));
}

// In °F every temperature of the report is converted, rounded once to what it
// shows, and the samples are judged as in °C.
TEST_F(ReportWriterTest, InFahrenheitEveryTemperatureIsInIt)
{
    const TemperatureLog log(1'711'832'520, 60, {1.0, 5.0, 8.0, 9.0, 9.5, 5.0, 1.5, 2.0},
                             QStringLiteral("7E0000001A2B3C28"));
    const LogStatistics statistics(log, {2.0, 8.0, 0, DelayMode::Consecutive});
    const QString path = m_folder.filePath(QStringLiteral("report.pdf"));
    ReportSettings settings{QStringLiteral("Orvandel"), QStringLiteral("1.0"), QDateTime(QDate(2026, 4, 1), QTime(9, 30)),
                            QLocale(QLocale::English, QLocale::UnitedStates), true};
    settings.unit = log::TemperatureUnit::Fahrenheit;
    ASSERT_EQ(ReportWriter(statistics, settings).write(path), QString());
    const QString text = textOf(path);

    // The limits, the lowest and highest, and the mean of 5.125 °C: 41.225 °F, half up.
    for (const char *shown : {"35.6 °F", "46.4 °F", "33.8 °F at", "49.1 °F at", "41.23 °F"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("°C"))) << text.toStdString();

    const QString appendix = text.mid(text.indexOf(QStringLiteral("Every sample")));
    const QStringList lines = appendix.split(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("°F"))) << appendix.toStdString();
    for (const char *sample : {"33.8", "41", "46.4", "48.2", "49.1", "34.7", "35.6"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(sample))) << sample << "\n" << appendix.toStdString();
    EXPECT_EQ(2, appendix.count(QRegularExpression(QStringLiteral("\\babove\\b"))));
    EXPECT_EQ(2, appendix.count(QRegularExpression(QStringLiteral("\\bbelow\\b"))));
}

// The chart's temperature scale for values no fridge has: a report is still
// written, with its ticks, at once.
TEST_F(ReportWriterTest, TheChartOfAnyFiniteValuesIsDrawn)
{
    const std::vector<double> logs[] = {
            {4.5e15, 4.5e15, 4.5e15},
            {-1e300, 1e300, 0.0},
            {1e-300, 2e-300, -1e-300},
            {-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()},
            {7.0, 7.0},
    };
    for (const std::vector<double> &celsius : logs) {
        SCOPED_TRACE(testing::Message() << celsius.front() << " .. " << celsius.back());
        const TemperatureLog log(1'774'306'800, 600, celsius, QStringLiteral("7E0000001A2B3C28"));
        const QString path = write(LogStatistics(log), QLocale::c());
        EXPECT_EQ(2, pagesOf(path));
        // Every tick's figure beside the chart, whole.
        const QStringList lines = run(QStringLiteral("pdftotext"),
                                      {QStringLiteral("-f"), QStringLiteral("2"), path, QStringLiteral("-")})
                                          .split(u'\n');
        const auto [least, greatest] = std::minmax_element(celsius.begin(), celsius.end());
        const TemperatureScale scale(*least, *greatest);
        EXPECT_GE(scale.ticks().size(), 2u);
        for (const double tick : scale.ticks())
            EXPECT_TRUE(lines.contains(scale.label(tick, QLocale::c()))) << lines.join(u'\n').toStdString();
    }
}

TEST(ReportPageSize, LetterWhereTheCountryUsesIt)
{
    EXPECT_EQ(QPageSize::Letter, ReportWriter::pageSizeFor(QLocale(QLocale::English, QLocale::UnitedStates)));
    EXPECT_EQ(QPageSize::Letter, ReportWriter::pageSizeFor(QLocale(QLocale::French, QLocale::Canada)));
    EXPECT_EQ(QPageSize::A4, ReportWriter::pageSizeFor(QLocale(QLocale::German, QLocale::Germany)));
    EXPECT_EQ(QPageSize::A4, ReportWriter::pageSizeFor(QLocale(QLocale::English, QLocale::UnitedKingdom)));
}

} // namespace
} // namespace orvandel::report
