/*
 * Runs whole logs through LogWriter in its TableView format and checks the resulting text: titles,
 * rule, rows and closing count. The tests share tableOf, which writes into memory, and set the
 * time zone to UTC first so that the expected local times hold on any machine.
 */
#include "export/logwriter.h"

#include "tests/support/qtprinters.h"
#include "tests/support/scopedtimezone.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace orvandel::exporting {
namespace {

// Returns what LogWriter writes for the log. A failed write is reported but does not end the test,
// so the comparison that follows still shows how far the output got.
QByteArray tableOf(const log::TemperatureLog &log, const QLocale &locale)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(LogWriter(Format::TableView, locale).write(log, buffer));
    return bytes;
}

TEST(TableView, ColumnsAlignedUnderTheTablesTitlesAndTheCountLast)
{
    const testsupport::ScopedTimeZone utc("UTC");
    // 1970-01-01 09:59 UTC, then 10:09 and 10:19: times of unequal width in en_US.
    const log::TemperatureLog log(35940, 600, {21.5, -3.25, 1234.5});
    // The time column is as wide as its longest text: 20 characters for "1/1/1970 10:09:00 AM", so
    // the 9:59 row gets one space more. Temperatures are set to the right under a 12-character
    // title, without group separators.
    const struct
    {
        QLocale locale;
        const char *text;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates),
         "Time                  Deg. Celsius\n"
         "--------------------  ------------\n"
         "1/1/1970 9:59:00 AM           21.5\n"
         "1/1/1970 10:09:00 AM         -3.25\n"
         "1/1/1970 10:19:00 AM        1234.5\n"
         "3 samples\n"},
        {QLocale(QLocale::German, QLocale::Germany),
         "Time                 Deg. Celsius\n"
         "-------------------  ------------\n"
         "01.01.1970 09:59:00          21,5\n"
         "01.01.1970 10:09:00         -3,25\n"
         "01.01.1970 10:19:00        1234,5\n"
         "3 samples\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(QString::fromUtf8(tableOf(log, c.locale)), QString::fromUtf8(c.text));
    }
}

// Columns are aligned by characters, not bytes: a date in a script of
// several bytes per character lines up with the title above it.
TEST(TableView, ColumnsAlignByCharacters)
{
    const testsupport::ScopedTimeZone utc("UTC");
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    const QList<QByteArray> lines =
            tableOf(log::TemperatureLog(0, 90, {1, 22.25}), arabic).split('\n');
    ASSERT_GE(lines.size(), 4);
    const qsizetype width = QString::fromUtf8(lines[0]).size();
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(QString::fromUtf8(lines[i]).size(), width) << lines[i].toStdString();
}

TEST(TableView, AnEmptyLogAndOneSample)
{
    const testsupport::ScopedTimeZone utc("UTC");
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(tableOf(log::TemperatureLog(), german),
              QByteArray("Time  Deg. Celsius\n----  ------------\n0 samples\n"));
    // The leading newline pins the whole last line, so "11 sample" would not pass.
    EXPECT_TRUE(tableOf(log::TemperatureLog(0, 60, {1}), german).endsWith("\n1 sample\n"));
}

} // namespace
} // namespace orvandel::exporting
