#include "log/placedtimes.h"

#include "tests/support/scopedtimezone.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace orvandel::log {
namespace {

using testsupport::ScopedTimeZone;

qint64 utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toSecsSinceEpoch();
}

// Each local time of a night the clocks go back, asked in order as a log
// asks: only those that happen twice carry their offset, a repeated midnight
// too, which is then written with its time.
TEST(PlacedTimesTest, OnlyATimeThatHappensTwiceCarriesItsOffset)
{
    struct Case
    {
        const char *zone;
        qint64 secs;
        const char *text;
    };
    const Case cases[] = {
            {"Europe/Berlin", utc(2024, 10, 26, 23, 30), "27.10.2024 01:30:00"},
            {"Europe/Berlin", utc(2024, 10, 27, 0, 0), "27.10.2024 02:00:00 +02:00"},
            {"Europe/Berlin", utc(2024, 10, 27, 0, 59), "27.10.2024 02:59:00 +02:00"},
            {"Europe/Berlin", utc(2024, 10, 27, 1, 0), "27.10.2024 02:00:00 +01:00"},
            {"Europe/Berlin", utc(2024, 10, 27, 1, 59), "27.10.2024 02:59:00 +01:00"},
            {"Europe/Berlin", utc(2024, 10, 27, 2, 0), "27.10.2024 03:00:00"},
            // The spring night skips an hour and repeats none.
            {"Europe/Berlin", utc(2024, 3, 31, 1, 0), "31.03.2024 03:00:00"},
            // Havana puts its clocks back from 01:00 to midnight.
            {"America/Havana", utc(2024, 11, 3, 4, 0), "03.11.2024 00:00:00 -04:00"},
            {"America/Havana", utc(2024, 11, 3, 5, 0), "03.11.2024 00:00:00 -05:00"},
            {"America/Havana", utc(2024, 11, 4, 5, 0), "04.11.2024"},
            // Lord Howe Island goes back half an hour.
            {"Australia/Lord_Howe", utc(2024, 4, 6, 14, 45), "07.04.2024 01:45:00 +11:00"},
            {"Australia/Lord_Howe", utc(2024, 4, 6, 15, 15), "07.04.2024 01:45:00 +10:30"},
    };
    const QLocale german(QLocale::German, QLocale::Germany);
    for (const char *zone : {"Europe/Berlin", "America/Havana", "Australia/Lord_Howe"}) {
        const ScopedTimeZone scoped(zone);
        PlacedTimes times(german);
        for (const Case &c : cases) {
            if (qstrcmp(c.zone, zone) != 0)
                continue;
            SCOPED_TRACE(c.text);
            EXPECT_EQ(QString::fromUtf8(c.text), times.text(c.secs));
            EXPECT_EQ(QString::fromUtf8(c.text), placedDateTimeText(c.secs, german));
            EXPECT_EQ(QString::fromUtf8(c.text).contains(u'+') || QString::fromUtf8(c.text).contains(u'-'),
                      times.isRepeated(c.secs));
        }
    }
}

TEST(PlacedTimesTest, TheZoneIsNamedAsTheDatabaseNamesIt)
{
    const ScopedTimeZone berlin("Europe/Berlin");
    EXPECT_EQ(QStringLiteral("Europe/Berlin"), systemTimeZoneName());
}

} // namespace
} // namespace orvandel::log
