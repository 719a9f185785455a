/*
 * Checks a clock that gives the date and the time without seconds as texts, along with the wait
 * until the next minute. The fixture supplies the time from m_now, so a test sets m_now and then
 * calls refresh() to see it. The default locale in force at that call decides how the texts read.
 */
#include "app/statusclock.h"

#include "tests/support/scopeddefaultlocale.h"
#include "tests/support/qtprinters.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace orvandel::app {
namespace {

class StatusClockTest : public ::testing::Test
{
protected:
    // Order matters: m_locale is built from m_german, and the clock's function reads m_now, which
    // therefore comes before it.
    const QLocale m_german{QLocale::German, QLocale::Germany};
    testsupport::ScopedDefaultLocale m_locale{m_german};
    QDateTime m_now;
    StatusClock m_clock{[this] { return m_now; }};
};

TEST_F(StatusClockTest, ShowsShortDateAndHoursAndMinutes)
{
    m_now = QDateTime(QDate(2026, 7, 1), QTime(9, 5, 42));
    m_clock.refresh();
    EXPECT_EQ(m_clock.dateText(), QStringLiteral("01.07.26"));
    EXPECT_EQ(m_clock.timeText(), QStringLiteral("09:05"));
}

TEST_F(StatusClockTest, TimeHasNoSecondsWhateverTheLocalesShortFormat)
{
    EXPECT_EQ(StatusClock::hoursAndMinutesFormat(QLocale::c()), QStringLiteral("HH:mm"));
    EXPECT_EQ(StatusClock::hoursAndMinutesFormat(m_german), QStringLiteral("HH:mm"));

    const QLocale::Language languages[] = {QLocale::C,       QLocale::English, QLocale::Finnish,
                                           QLocale::Korean,  QLocale::Arabic,  QLocale::Hungarian,
                                           QLocale::Chinese, QLocale::Italian};
    // 42 occurs in neither 21:05 nor 9:05, so finding it could only mean that seconds are shown,
    // while the minute's 5 has to be there. toString() writes both numbers in the locale's own
    // digits.
    m_now = QDateTime(QDate(2026, 7, 1), QTime(21, 5, 42));
    for (const QLocale::Language language : languages) {
        const QLocale locale(language);
        SCOPED_TRACE(locale.name().toStdString());
        const testsupport::ScopedDefaultLocale guard(locale);
        m_clock.refresh();
        EXPECT_FALSE(m_clock.timeText().contains(locale.toString(42))) << m_clock.timeText().toStdString();
        EXPECT_TRUE(m_clock.timeText().contains(locale.toString(5))) << m_clock.timeText().toStdString();
    }
}

// The wait is 60000 ms less what has passed of the minute: 12:34:56.500 is 56500 ms into it, which
// leaves 3500. On the full minute it is a whole 60000 and not 0, which would refresh again at
// once.
TEST_F(StatusClockTest, NextRefreshFallsOnTheNextMinute)
{
    const struct
    {
        QTime time;
        int msecs;
    } cases[] = {
        {QTime(12, 34, 56, 500), 3500},
        {QTime(12, 34, 0, 0), 60000},
        {QTime(12, 34, 0, 1), 59999},
        {QTime(23, 59, 59, 999), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.time.toString(Qt::ISODateWithMs).toStdString());
        m_now = QDateTime(QDate(2026, 7, 1), c.time);
        m_clock.refresh();
        EXPECT_TRUE(m_clock.isRunning());
        EXPECT_EQ(m_clock.msecsToNextRefresh(), c.msecs);
    }
}

TEST_F(StatusClockTest, EachRefreshShowsTheNewMinuteAndDay)
{
    QSignalSpy changes(&m_clock, &StatusClock::textsChanged);
    m_now = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 250));
    m_clock.refresh();
    // Slightly past midnight, so that day, month and year change together with the minute.
    m_now = QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0, 3));
    m_clock.refresh();

    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(0), (QVariantList{QStringLiteral("31.12.26"), QStringLiteral("23:59")}));
    EXPECT_EQ(changes.at(1), (QVariantList{QStringLiteral("01.01.27"), QStringLiteral("00:00")}));
}

TEST_F(StatusClockTest, FollowsTheLocaleInForceAtEachRefresh)
{
    m_now = QDateTime(QDate(2026, 7, 1), QTime(21, 5));
    m_clock.refresh();
    // Copied before the locale changes, because the next refresh replaces the clock's text.
    const QString german = m_clock.timeText();

    const testsupport::ScopedDefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    m_clock.refresh();

    EXPECT_EQ(german, QStringLiteral("21:05"));
    // Only the start is compared, as the day-period mark and the space before it come from Qt's
    // locale data.
    EXPECT_TRUE(m_clock.timeText().startsWith(QStringLiteral("9:05"))) << m_clock.timeText().toStdString();
    EXPECT_EQ(m_clock.dateText(), QStringLiteral("7/1/26"));
}

} // namespace
} // namespace orvandel::app
