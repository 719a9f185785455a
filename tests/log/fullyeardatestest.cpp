/*
 * Checks that dates can be written in a locale's own short order but with a four-digit year, first
 * as a format and a date made with it, then together with a time. The table's short dates write
 * 2042 and 1942 alike, as 42.
 */
#include "log/fullyeardates.h"

#include "tests/support/scopedtimezone.h"

#include <gtest/gtest.h>

namespace orvandel::log {
namespace {

TEST(FullYearDates, TheShortFormatKeepsItsOrderAndGetsTheWholeYear)
{
    struct Case
    {
        QLocale locale;
        const char *format;
        const char *text;
    };
    // Day 23 cannot pass for a month, so a swapped order shows. August tells M from MM: 8/23 in
    // the United States, 08 elsewhere.
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "M/d/yyyy", "8/23/2042"},
        {QLocale(QLocale::German, QLocale::Germany), "dd.MM.yyyy", "23.08.2042"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "dd/MM/yyyy", "23/08/2042"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "yyyy/MM/dd", "2042/08/23"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(fullYearDateFormat(c.locale).toStdString(), c.format);
        EXPECT_EQ(fullYearDateText(QDate(2042, 8, 23), c.locale).toStdString(), c.text);
    }
}

TEST(FullYearDates, DateAndTimeAsTheTableWritesThemWithTheWholeYear)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(fullYearDateTimeText(QDateTime(QDate(2042, 8, 23), QTime(14, 5, 7)), english)
                      .toStdString(),
              "8/23/2042 2:05:07 PM");
    // Midnight is the date alone, as in the table.
    EXPECT_EQ(fullYearDateTimeText(QDateTime(QDate(1931, 1, 2), QTime(0, 0)), english)
                      .toStdString(),
              "1/2/1931");
}

} // namespace
} // namespace orvandel::log
