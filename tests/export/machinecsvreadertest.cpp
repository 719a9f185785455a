#include "export/logwriter.h"
#include "export/machinecsvreader.h"

#include "tests/support/scopedtimezone.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace orvandel::exporting {
namespace {

TEST(MachineCsvReader, ReadsBackWhatTheWriterWroteBitForBit)
{
    const testsupport::ScopedTimeZone zone("Europe/Berlin");
    using limits = std::numeric_limits<double>;
    const std::vector<double> celsius{-0.0, 21.5, 0.1 + 0.2, limits::denorm_min(), -limits::max(),
                                      limits::min(), 1e-300, -40.0625};
    // Across the autumn change of Berlin's clocks: the UTC column decides.
    const log::TemperatureLog written(1'792'800'000, 1800, celsius, QStringLiteral("6A00000012345621"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(LogWriter(Format::MachineCsv).write(written, buffer));

    const MachineCsvReader::Result read = MachineCsvReader::read(buffer.data(), QStringLiteral("log.csv"));
    ASSERT_TRUE(read.log) << read.error.toStdString();
    EXPECT_EQ(read.log->firstSampleSecsSinceEpoch(), written.firstSampleSecsSinceEpoch());
    EXPECT_EQ(read.log->intervalSecs(), written.intervalSecs());
    ASSERT_EQ(read.log->celsius().size(), celsius.size());
    EXPECT_EQ(std::memcmp(read.log->celsius().data(), celsius.data(), celsius.size() * sizeof(double)), 0);
    EXPECT_TRUE(read.log->deviceAddress().isEmpty());
}

// Before standard time Berlin's offset was local mean time, +00:53:28: the
// writer keeps its seconds, and the reader takes them back.
TEST(MachineCsvReader, ReadsBackAnOffsetWithSeconds)
{
    const testsupport::ScopedTimeZone zone("Europe/Berlin");
    const log::TemperatureLog written(-24'000'000'000, 3600, {1.5, 2.5});
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(LogWriter(Format::MachineCsv).write(written, buffer));
    ASSERT_TRUE(buffer.data().contains("+00:53:28,")) << buffer.data().toStdString();

    const MachineCsvReader::Result read = MachineCsvReader::read(buffer.data(), QStringLiteral("log.csv"));
    ASSERT_TRUE(read.log) << read.error.toStdString();
    EXPECT_EQ(read.log->firstSampleSecsSinceEpoch(), written.firstSampleSecsSinceEpoch());
    EXPECT_EQ(read.log->size(), 2);
}

TEST(MachineCsvReader, HeaderAloneIsAnEmptyLog)
{
    const auto read = MachineCsvReader::read("time,utc,celsius\r\n", QStringLiteral("a.csv"));
    ASSERT_TRUE(read.log) << read.error.toStdString();
    EXPECT_TRUE(read.log->isEmpty());
}

TEST(MachineCsvReader, BadInputNamesTheFileTheLineAndWhatIsWrong)
{
    const QByteArray header("time,utc,celsius\r\n");
    const QByteArray good("2023-11-15T13:05:00+01:00,2023-11-15T12:05:00Z,21.5\r\n");
    const struct {
        const char *what;
        QByteArray contents;
        const char *error;
    } cases[] = {
        {"empty file", "", "log.csv, line 1: the file is empty; it is not CSV for programs"},
        {"not CSV", "\x89PNG\r\n\x1a\n", "log.csv, line 1: not CSV: the first line is no list of columns"},
        {"a spreadsheet CSV", "\xEF\xBB\xBFTime;Deg. Celsius\r\n15.11.23 13:05:00;21,5\r\n",
         "log.csv, line 1: not CSV: the first line is no list of columns"},
        {"missing column", "time,celsius\r\n", "log.csv, line 1: the column \"utc\" is missing"},
        {"extra column", "time,utc,celsius,rh\r\n",
         "log.csv, line 1: the columns are not time,utc,celsius: time,utc,celsius,rh"},
        {"short row", header + good + "2023-11-15T13:15:00+01:00,21.0\r\n",
         "log.csv, line 3: 2 fields where there should be 3"},
        {"time that does not parse", header + "yesterday,2023-11-15T12:05:00Z,21.5\r\n",
         "log.csv, line 2: the time \"yesterday\" does not parse"},
        {"UTC without its Z", header + "2023-11-15T13:05:00+01:00,2023-11-15T12:05:00,21.5\r\n",
         "log.csv, line 2: the time \"2023-11-15T12:05:00\" does not parse"},
        {"impossible date", header + "2023-11-15T13:05:00+01:00,2023-02-30T12:05:00Z,21.5\r\n",
         "log.csv, line 2: the time \"2023-02-30T12:05:00Z\" does not parse"},
        {"number with a comma", header + "2023-11-15T13:05:00+01:00,2023-11-15T12:05:00Z,\"21,5\"\r\n",
         "log.csv, line 2: 4 fields where there should be 3"},
        {"not a number", header + "2023-11-15T13:05:00+01:00,2023-11-15T12:05:00Z,warm\r\n",
         "log.csv, line 2: \"warm\" is not a number"},
        {"number with trailing text", header + "2023-11-15T13:05:00+01:00,2023-11-15T12:05:00Z,21.5C\r\n",
         "log.csv, line 2: \"21.5C\" is not a number"},
        {"empty number", header + "2023-11-15T13:05:00+01:00,2023-11-15T12:05:00Z,\r\n",
         "log.csv, line 2: \"\" is not a number"},
        {"a long field is cut", header + "2023-11-15T13:05:00+01:00,2023-11-15T12:05:00Z," + QByteArray(60, '7') + "x\r\n",
         "log.csv, line 2: \"7777777777777777777777777777777777777777…\" is not a number"},
        {"not a number, spelt as one", header + good + "2023-11-15T13:15:00+01:00,2023-11-15T12:15:00Z,nan\r\n",
         "log.csv, line 3: \"nan\" is not a finite temperature"},
        {"NaN with a payload", header + "2023-11-15T13:05:00+01:00,2023-11-15T12:05:00Z,-NaN(7)\r\n",
         "log.csv, line 2: \"-NaN(7)\" is not a finite temperature"},
        {"infinity", header + "2023-11-15T13:05:00+01:00,2023-11-15T12:05:00Z,inf\r\n",
         "log.csv, line 2: \"inf\" is not a finite temperature"},
        {"minus infinity in full", header + "2023-11-15T13:05:00+01:00,2023-11-15T12:05:00Z,-Infinity\r\n",
         "log.csv, line 2: \"-Infinity\" is not a finite temperature"},
        {"uneven spacing", header + good + "2023-11-15T13:15:00+01:00,2023-11-15T12:15:00Z,21\r\n"
                                            "2023-11-15T13:26:00+01:00,2023-11-15T12:26:00Z,21\r\n",
         "log.csv, line 4: the samples are not evenly spaced: 660 s after the one before, not 600 s"},
        {"time going back", header + good + "2023-11-15T13:05:00+01:00,2023-11-15T12:05:00Z,21\r\n",
         "log.csv, line 3: the samples are not evenly spaced: 0 s after the one before"},
        {"blank line inside", header + good + "\r\n" + good, "log.csv, line 3: 1 fields where there should be 3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const MachineCsvReader::Result read = MachineCsvReader::read(c.contents, QStringLiteral("log.csv"));
        EXPECT_FALSE(read.log);
        EXPECT_EQ(read.error, QString::fromUtf8(c.error));
    }
}

} // namespace
} // namespace orvandel::exporting
