/*
 * Writes temperature logs as CSV with LogWriter, reads them back with MachineCsvReader and
 * compares the two, then feeds the reader hand-written contents that it must refuse with an exact
 * message. The round trips go through a QBuffer or a QByteArray in memory, while the fixture at
 * the end keeps a real file for the tests of progress, cancelling and a missing file. Results are
 * checked through the fields of Result: a log, an error text, and the flags for a cancelled read
 * and for a file of another format. Tests that write set a time zone first, since the local time
 * column depends on the zone in force.
 */
#include "export/logwriter.h"
#include "export/machinecsvreader.h"
#include "export/readcontrol.h"

#include "log/instantrange.h"
#include "tests/support/qtprinters.h"
#include "tests/support/scopedtimezone.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

namespace orvandel::exporting {
namespace {

TEST(MachineCsvReader, ReadsBackWhatTheWriterWroteBitForBit)
{
    // Has to stand before the write, because the offsets in the time column come from the zone in
    // force at that moment.
    const testsupport::ScopedTimeZone zone("Europe/Berlin");
    using limits = std::numeric_limits<double>;
    // Values that a lossy text form would spoil: a negative zero, a sum that needs 17 digits, the
    // smallest subnormal, and both ends of the normal range.
    const std::vector<double> celsius{-0.0, 21.5, 0.1 + 0.2, limits::denorm_min(), -limits::max(),
                                      limits::min(), 1e-300, -40.0625};
    // Across the autumn change of Berlin's clocks: the UTC column decides.
    const log::TemperatureLog written(1'792'800'000, 1800, celsius, QStringLiteral("6A00000012345621"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(LogWriter(Format::MachineCsv).write(written, buffer));

    // The name serves the error messages; the contents come from the buffer, so no log.csv has to
    // exist.
    const MachineCsvReader::Result read = MachineCsvReader::read(buffer.data(), QStringLiteral("log.csv"));
    ASSERT_TRUE(read.log) << read.error.toStdString();
    EXPECT_EQ(read.log->firstSampleSecsSinceEpoch(), written.firstSampleSecsSinceEpoch());
    EXPECT_EQ(read.log->intervalSecs(), written.intervalSecs());
    ASSERT_EQ(read.log->celsius().size(), celsius.size());
    // Compares bytes because == holds -0.0 and 0.0 equal and would miss a lost sign. The size
    // assertion above keeps memcmp within both arrays.
    EXPECT_EQ(std::memcmp(read.log->celsius().data(), celsius.data(), celsius.size() * sizeof(double)), 0);
    // The columns are time, utc and celsius, so the address given to the written log has no place
    // in the file and cannot come back.
    EXPECT_TRUE(read.log->deviceAddress().isEmpty());
}

// Before standard time Berlin's offset was local mean time, +00:53:28: the
// writer keeps its seconds, and the reader takes them back.
TEST(MachineCsvReader, ReadsBackAnOffsetWithSeconds)
{
    const testsupport::ScopedTimeZone zone("Europe/Berlin");
    // The first sample is at 05:20:00 UTC, which the offset of 53 minutes 28 seconds turns into
    // 06:13:28 local time. If the offset lost its 28 seconds, the two columns would name different
    // instants and the reader would refuse the row.
    const log::TemperatureLog written(-24'000'000'000, 3600, {1.5, 2.5});
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(LogWriter(Format::MachineCsv).write(written, buffer));
    // Makes sure the file really holds the case under test; the comma pins the seconds to the end
    // of the time field.
    ASSERT_TRUE(buffer.data().contains("+00:53:28,")) << buffer.data().toStdString();

    const MachineCsvReader::Result read = MachineCsvReader::read(buffer.data(), QStringLiteral("log.csv"));
    ASSERT_TRUE(read.log) << read.error.toStdString();
    EXPECT_EQ(read.log->firstSampleSecsSinceEpoch(), written.firstSampleSecsSinceEpoch());
    EXPECT_EQ(read.log->size(), 2);
}

// Uses EXPECT_TRUE because ASSERT_TRUE returns without a value and does not compile in a function
// that returns one. After a failed write the caller still gets whatever reached the buffer.
QByteArray written(const log::TemperatureLog &log)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(LogWriter(Format::MachineCsv).write(log, buffer));
    return buffer.data();
}

// The interval counts only from two samples on, since a single row shows no spacing to read it
// from. The size is compared first, and && stops there on a difference, so memcmp never runs past
// the shorter log.
bool sameLog(const log::TemperatureLog &a, const log::TemperatureLog &b)
{
    return a.size() == b.size() && a.firstSampleSecsSinceEpoch() == b.firstSampleSecsSinceEpoch()
            && (a.size() < 2 || a.intervalSecs() == b.intervalSecs())
            && std::memcmp(a.celsius().data(), b.celsius().data(), size_t(a.size()) * sizeof(double)) == 0;
}

// Through both autumn hours of Berlin, ten minutes apart, with temperatures
// of every bit pattern a logger's range holds: the times read by hand agree
// with the writer's to the second and every temperature comes back bit for bit.
TEST(MachineCsvReader, ReadsBackTheRepeatedHourAndRandomValuesExactly)
{
    const testsupport::ScopedTimeZone zone("Europe/Berlin");
    // The fixed seed gives the same sequence of random numbers on each run, so a failure can be
    // repeated.
    std::mt19937_64 random(20261025);
    std::uniform_real_distribution<double> range(-55.0, 125.0);
    std::vector<double> celsius;
    // Every third value is rounded to a tenth, the short kind of decimal, and the others keep all
    // their digits, so both lengths of number text are mixed in one file.
    for (int i = 0; i < 5000; ++i)
        celsius.push_back(i % 3 == 0 ? std::round(range(random) * 10) / 10 : range(random));
    // 2026-10-24 22:00 UTC, 00:00 local summer time: the clocks go back at 01:00 UTC.
    const log::TemperatureLog log(1'792'879'200, 600, celsius);
    const QByteArray file = written(log);
    // Sample 15 is 150 minutes after 22:00 UTC, at 00:30 UTC, and sample 21 is at 01:30 UTC. Both
    // read 02:30 on Berlin's clocks and differ only in the offset, so a reader that ignored it
    // would mix them up.
    ASSERT_TRUE(file.contains("2026-10-25T02:30:00+02:00,2026-10-25T00:30:00Z,"));
    ASSERT_TRUE(file.contains("2026-10-25T02:30:00+01:00,2026-10-25T01:30:00Z,"));

    const MachineCsvReader::Result read = MachineCsvReader::read(file, QStringLiteral("log.csv"));
    ASSERT_TRUE(read.log) << read.error.toStdString();
    EXPECT_TRUE(sameLog(*read.log, log));
    // Writing the log again must give the same bytes. This also covers the local times, which the
    // log does not hold; it needs the same zone to be still in force.
    EXPECT_EQ(written(*read.log), file);
}

// The writer writes any instant the table can show, the years before 1 and
// after 9999 too, and UTC times of the hour the zone's clocks skip; each
// reads back as written.
TEST(MachineCsvReader, ReadsBackEveryYearTheWriterWrites)
{
    const testsupport::ScopedTimeZone zone("America/New_York");
    // Each first instant stands beside text its file must contain. 02:30 UTC on 8 March is 21:30
    // the evening before in New York, so it survives only if it is not taken for local time. The
    // log from the last second of 9999 has its second sample in year 10000, so one file mixes both
    // year forms. For the two outer limits the comma matches any row, and the round trip alone is
    // the check.
    const struct {
        const char *what;
        qint64 first;
        const char *line;
    } cases[] = {
        {"UTC in New York's skipped hour", 1'772'937'000, "2026-03-08T02:30:00Z"},
        {"the year 0", -62'167'219'200, "0000-01-01T00:00:00Z"},
        {"before it", -62'198'755'200, "-0001-01-01T00:00:00Z"},
        {"the last four-digit year", 253'402'300'799, "9999-12-31T23:59:59Z"},
        {"the first five-digit year", 253'402'300'800, "+10000-01-01T00:00:00Z"},
        {"the earliest instant shown", log::kEarliestSecsSinceEpoch, ","},
        {"the latest", log::kLatestSecsSinceEpoch - 60, ","},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Three samples 30 s apart span 60 s, so the case that starts 60 s before the latest
        // instant ends exactly on it.
        const log::TemperatureLog log(c.first, 30, {1.5, -2.25, 3});
        const QByteArray file = written(log);
        EXPECT_TRUE(file.contains(c.line)) << file.toStdString();
        const MachineCsvReader::Result read = MachineCsvReader::read(file, QStringLiteral("log.csv"));
        ASSERT_TRUE(read.log) << read.error.toStdString() << '\n' << file.toStdString();
        EXPECT_TRUE(sameLog(*read.log, log));
    }
}

TEST(MachineCsvReader, HeaderAloneIsAnEmptyLog)
{
    // A header without rows is a valid log of no samples, unlike contents of no bytes at all,
    // which are refused.
    const auto read = MachineCsvReader::read("time,utc,celsius\r\n", QStringLiteral("a.csv"));
    ASSERT_TRUE(read.log) << read.error.toStdString();
    EXPECT_TRUE(read.log->isEmpty());
}

TEST(MachineCsvReader, BadInputNamesTheFileTheLineAndWhatIsWrong)
{
    const QByteArray header("time,utc,celsius\r\n");
    const QByteArray good("2023-11-15T13:05:00+01:00,2023-11-15T12:05:00Z,21.5\r\n");
    // Quotes do not protect a comma: "21,5" in quotes splits in two and makes 4 fields. The first
    // two rows set the interval: 12:05 and 12:15 give 600 s, so 12:26 is wrong by its 660 s. When
    // the second row repeats the first time there is no interval yet, and the message gives only
    // the 0 s.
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
        // The expected texts are decoded as UTF-8 because the one for the cut field ends in an
        // ellipsis, which is not ASCII.
        EXPECT_EQ(read.error, QString::fromUtf8(c.error));
    }
}

// The times are read in the writer's form alone, digits where it puts them,
// and the two must name one instant.
TEST(MachineCsvReader, RefusesTimesNotInTheWritersFormOrNotTheSameInstant)
{
    const QByteArray header("time,utc,celsius\r\n");
    // Several rows name the same instant twice and fail on form alone: 24:00 on the 15th is
    // 01:00+01:00 on the 16th, and an offset of 00:60 would be one hour. With the offset the wrong
    // way both texts parse, but 13:05-01:00 is 14:05 UTC, not 12:05. Where both columns are bad,
    // the message names the local time for the leap second and 29 February, but the UTC time for
    // the instant out of range.
    const struct {
        const char *what;
        const char *local;
        const char *utc;
        const char *error;
    } cases[] = {
        {"fractions of a second", "2023-11-15T13:05:00.5+01:00", "2023-11-15T12:05:00Z",
         "the time \"2023-11-15T13:05:00.5+01:00\" does not parse"},
        {"no offset", "2023-11-15T13:05:00", "2023-11-15T12:05:00Z",
         "the time \"2023-11-15T13:05:00\" does not parse"},
        {"Z for the local time", "2023-11-15T12:05:00Z", "2023-11-15T12:05:00Z",
         "the time \"2023-11-15T12:05:00Z\" does not parse"},
        {"an offset without minutes", "2023-11-15T13:05:00+01", "2023-11-15T12:05:00Z",
         "the time \"2023-11-15T13:05:00+01\" does not parse"},
        {"a space for the T", "2023-11-15 13:05:00+01:00", "2023-11-15T12:05:00Z",
         "the time \"2023-11-15 13:05:00+01:00\" does not parse"},
        {"a one-digit month", "2023-1-15T13:05:00+01:00", "2023-11-15T12:05:00Z",
         "the time \"2023-1-15T13:05:00+01:00\" does not parse"},
        {"a two-digit year", "23-11-15T13:05:00+01:00", "2023-11-15T12:05:00Z",
         "the time \"23-11-15T13:05:00+01:00\" does not parse"},
        {"a five-digit year without its sign", "2023-11-15T13:05:00+01:00", "12023-11-15T12:05:00Z",
         "the time \"12023-11-15T12:05:00Z\" does not parse"},
        {"the hour 24", "2023-11-16T01:00:00+01:00", "2023-11-15T24:00:00Z",
         "the time \"2023-11-15T24:00:00Z\" does not parse"},
        {"a leap second", "2016-12-31T23:59:60+00:00", "2016-12-31T23:59:60Z",
         "the time \"2016-12-31T23:59:60+00:00\" does not parse"},
        {"29 February of a common year", "2100-02-29T13:05:00+01:00", "2100-02-29T12:05:00Z",
         "the time \"2100-02-29T13:05:00+01:00\" does not parse"},
        {"month 13", "2023-11-15T13:05:00+01:00", "2023-13-15T12:05:00Z",
         "the time \"2023-13-15T12:05:00Z\" does not parse"},
        {"day 0", "2023-11-15T13:05:00+01:00", "2023-11-00T12:05:00Z",
         "the time \"2023-11-00T12:05:00Z\" does not parse"},
        {"a sign in the digits", "2023-11-15T13:05:00+01:00", "2023-11-15T12:-5:00Z",
         "the time \"2023-11-15T12:-5:00Z\" does not parse"},
        {"text after the Z", "2023-11-15T13:05:00+01:00", "2023-11-15T12:05:00ZZ",
         "the time \"2023-11-15T12:05:00ZZ\" does not parse"},
        {"the offset's minutes 60", "2023-11-15T13:05:00+00:60", "2023-11-15T12:05:00Z",
         "the time \"2023-11-15T13:05:00+00:60\" does not parse"},
        {"an instant beyond what the table shows", "+292279000-01-01T00:00:00+00:00",
         "+292279000-01-01T00:00:00Z", "the time \"+292279000-01-01T00:00:00Z\" does not parse"},
        {"the offset the wrong way", "2023-11-15T13:05:00-01:00", "2023-11-15T12:05:00Z",
         "the times \"2023-11-15T13:05:00-01:00\" and \"2023-11-15T12:05:00Z\" are not the same instant"},
        {"the local time edited alone", "2023-11-15T13:06:00+01:00", "2023-11-15T12:05:00Z",
         "the times \"2023-11-15T13:06:00+01:00\" and \"2023-11-15T12:05:00Z\" are not the same instant"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray contents = header + c.local + ',' + c.utc + ",21.5\r\n";
        const MachineCsvReader::Result read = MachineCsvReader::read(contents, QStringLiteral("log.csv"));
        EXPECT_FALSE(read.log);
        EXPECT_EQ(read.error, QStringLiteral("log.csv, line 2: ") + QString::fromUtf8(c.error));
        // The header was right, so a refused time must not pass the file off as another format.
        EXPECT_FALSE(read.otherFormat);
    }
}

// Only a first line that is no header time,utc,celsius makes a file of
// another format; a bad line further on is a bad file of this one.
TEST(MachineCsvReader, SaysWhenTheFileIsOfAnotherFormat)
{
    for (const QByteArray &other : {QByteArray(), QByteArray("\x89PNG\r\n"), QByteArray("Time;Celsius\r\n"),
                                    QByteArray("time,celsius\r\n"), QByteArray("time,utc,celsius,rh\r\n")}) {
        SCOPED_TRACE(other.toStdString());
        const MachineCsvReader::Result read = MachineCsvReader::read(other, QStringLiteral("a.csv"));
        EXPECT_FALSE(read.log);
        EXPECT_TRUE(read.otherFormat);
    }
    // The row has its three fields, two of them empty, so it gets past the field count and fails
    // on its contents.
    const MachineCsvReader::Result bad = MachineCsvReader::read("time,utc,celsius\r\nyesterday,,\r\n", {});
    EXPECT_FALSE(bad.log);
    EXPECT_FALSE(bad.otherFormat);
}

// Gives each test its own temporary directory with a log of 20000 samples written to log.csv, and
// keeps the same log in memory to compare with.
class MachineCsvFileTest : public ::testing::Test
{
protected:
    MachineCsvFileTest()
    {
        // Sixteenths from 0 to 24.9375, repeating every 400 samples; a double holds each of them
        // exactly.
        std::vector<double> celsius(20000);
        for (size_t i = 0; i < celsius.size(); ++i)
            celsius[i] = double(i % 400) / 16;
        m_log = log::TemperatureLog(1'792'879'200, 60, std::move(celsius));
        // The file is local to the constructor, so it is closed and its data flushed before a test
        // opens the path again.
        QFile file(m_path);
        // Fatal assertions cannot be used in a constructor, so a failure here is recorded and the
        // test body still runs.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(LogWriter(Format::MachineCsv).write(m_log, file));
    }

    // The order of the members matters: the zone is set before the constructor's body writes the
    // file, and m_path is built from m_dir, which must exist by then.
    testsupport::ScopedTimeZone m_zone{"Europe/Berlin"};
    QTemporaryDir m_dir;
    const QString m_path = m_dir.filePath(QStringLiteral("log.csv"));
    log::TemperatureLog m_log;
};

// The file loaded and parsed: the control's progress ends at its total,
// twice the file's size (loading, then parsing).
TEST_F(MachineCsvFileTest, ReadsAFileToTheEndOfItsProgress)
{
    ReadControl control;
    const MachineCsvReader::Result read = MachineCsvReader::readFile(m_path, &control);
    ASSERT_TRUE(read.log) << read.error.toStdString();
    EXPECT_TRUE(sameLog(*read.log, m_log));
    EXPECT_FALSE(read.cancelled);
    EXPECT_EQ(control.total(), 2 * QFile(m_path).size());
    EXPECT_EQ(control.done(), control.total());

    // A second control, because contents already in memory have no loading stage: the total is the
    // size once, not twice.
    ReadControl inMemory;
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    ASSERT_TRUE(MachineCsvReader::read(contents, m_path, &inMemory).log);
    EXPECT_EQ(inMemory.total(), contents.size());
    EXPECT_EQ(inMemory.done(), contents.size());
}

// A cancel request stops the read, loaded or in memory, with neither a log
// nor an error; a header alone is read before anyone looks.
TEST_F(MachineCsvFileTest, ACancelledReadGivesNoLogAndNoError)
{
    ReadControl control;
    // Asked for before the read starts, so the outcome does not depend on timing or a second
    // thread.
    control.requestCancel();
    const MachineCsvReader::Result read = MachineCsvReader::readFile(m_path, &control);
    EXPECT_TRUE(read.cancelled);
    EXPECT_FALSE(read.log);
    EXPECT_TRUE(read.error.isEmpty());
    // Being strictly less, this also demands that the total is set even when the read is
    // cancelled; 0 and 0 would fail.
    EXPECT_LT(control.done(), control.total());

    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Uses the same control again: the request still stands after the first read and stops this
    // one too.
    const MachineCsvReader::Result inMemory = MachineCsvReader::read(file.readAll(), m_path, &control);
    EXPECT_TRUE(inMemory.cancelled);
    EXPECT_FALSE(inMemory.log);
    EXPECT_TRUE(inMemory.error.isEmpty());
}

TEST_F(MachineCsvFileTest, AFileThatCannotBeReadIsNamed)
{
    const QString missing = m_dir.filePath(QStringLiteral("missing.csv"));
    // Called without a control, which is optional. The path lies in the fixture's fresh directory,
    // where nothing creates that file.
    const MachineCsvReader::Result read = MachineCsvReader::readFile(missing);
    EXPECT_FALSE(read.log);
    EXPECT_EQ(read.error, QStringLiteral("Cannot read %1: No such file or directory").arg(missing));
    // A file that could not be opened says nothing about its format, so the flag stays false.
    EXPECT_FALSE(read.otherFormat);
}

} // namespace
} // namespace orvandel::exporting
