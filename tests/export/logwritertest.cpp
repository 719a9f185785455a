/*
 * Compares what LogWriter writes with exact expected text, for the CSV for programs, the CSV for
 * spreadsheets, the TSV and the table for a terminal. Tests build a TemperatureLog from a start in
 * UTC seconds, an interval in seconds and the temperatures, and most collect the output through
 * written(). Long logs are checked against other sources: strtod, std::to_chars and QDateTime.
 * Tests that compare local times set the process time zone before writing, since the output
 * depends on it. The last tests stop a write through a WriteControl or give it a device that
 * fails.
 */
#include "export/logwriter.h"

#include "tests/support/qtprinters.h"
#include "tests/support/scopedtimezone.h"
#include "tests/support/scopeddefaultlocale.h"

#include <QBuffer>
#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

namespace orvandel::exporting {
namespace {

using log::TemperatureLog;
using testsupport::ScopedDefaultLocale;
using testsupport::ScopedTimeZone;

// Starts are given in UTC, so a sample's instant does not shift with the time zone a test sets.
qint64 utcSecs(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toSecsSinceEpoch();
}

// Uses EXPECT_TRUE, as the ASSERT macros cannot be used in a function that returns a value. After
// a failed write the bytes so far are still returned and compared.
QByteArray written(const LogWriter &writer, const TemperatureLog &log)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(writer.write(log, buffer));
    return bytes;
}

// The two locales differ in date order, clock and decimal sign. The decimal sign also decides the
// spreadsheet CSV's separator: a German 21,5 needs semicolons between the fields.
const QLocale enUS(QLocale::English, QLocale::UnitedStates);
const QLocale deDE(QLocale::German, QLocale::Germany);

TEST(LogWriterTest, EachFormatWritesTheExpectedLines)
{
    const ScopedTimeZone berlin("Europe/Berlin");
    // Clocks went back at 03:00 local on 2026-10-25 and forward at 02:00 on 2026-03-29.
    const TemperatureLog autumn(utcSecs(2026, 10, 25, 0, 30), 3600, {21.5, -3, 0.1 + 0.2});
    // 00:30 UTC is 01:30 in Berlin at +01:00; an hour later the clock shows 03:30 at +02:00, as
    // 02:30 does not exist that day. The value 1e300 shows how each format writes an exponent.
    const TemperatureLog spring(utcSecs(2026, 3, 29, 0, 30), 3600, {-40.0625, 1e300});
    const struct
    {
        const char *what;
        // A reference, because the last row names a temporary TemperatureLog(). Brace
        // initialisation of this plain struct keeps that temporary alive as long as the array;
        // with a constructor added to the struct, the reference would dangle.
        const TemperatureLog &log;
        Format format;
        QLocale locale;
        // The spreadsheet CSV starts with the UTF-8 byte order mark. A hex escape takes in every
        // hex digit after it, so "\xBFTime" works only because T is not one; a title starting with
        // A to F would need a split literal. The sum 0.1 + 0.2 is 0.30000000000000004 as a double,
        // which the machine CSV writes in full and the other formats show as 0.3.
        const char *text;
    } cases[] = {
        {"autumn: the repeated hour keeps both offsets", autumn, Format::MachineCsv, enUS,
         "time,utc,celsius\r\n"
         "2026-10-25T02:30:00+02:00,2026-10-25T00:30:00Z,21.5\r\n"
         "2026-10-25T02:30:00+01:00,2026-10-25T01:30:00Z,-3\r\n"
         "2026-10-25T03:30:00+01:00,2026-10-25T02:30:00Z,0.30000000000000004\r\n"},
        {"spring: the skipped hour", spring, Format::MachineCsv, enUS,
         "time,utc,celsius\r\n"
         "2026-03-29T01:30:00+01:00,2026-03-29T00:30:00Z,-40.0625\r\n"
         "2026-03-29T03:30:00+02:00,2026-03-29T01:30:00Z,1e+300\r\n"},
        {"machine CSV ignores a comma locale", autumn, Format::MachineCsv, deDE,
         "time,utc,celsius\r\n"
         "2026-10-25T02:30:00+02:00,2026-10-25T00:30:00Z,21.5\r\n"
         "2026-10-25T02:30:00+01:00,2026-10-25T01:30:00Z,-3\r\n"
         "2026-10-25T03:30:00+01:00,2026-10-25T02:30:00Z,0.30000000000000004\r\n"},
        {"spreadsheet, en_US: commas, decimal points", autumn, Format::SpreadsheetCsv, enUS,
         "\xEF\xBB\xBFTime,Deg. Celsius\r\n"
         "10/25/2026 2:30:00 AM,21.5\r\n"
         "10/25/2026 2:30:00 AM,-3\r\n"
         "10/25/2026 3:30:00 AM,0.3\r\n"},
        {"spreadsheet, de_DE: semicolons, decimal commas", autumn, Format::SpreadsheetCsv, deDE,
         "\xEF\xBB\xBFTime;Deg. Celsius\r\n"
         "25.10.2026 02:30:00;21,5\r\n"
         "25.10.2026 02:30:00;-3\r\n"
         "25.10.2026 03:30:00;0,3\r\n"},
        {"spreadsheet, de_DE: large and negative", spring, Format::SpreadsheetCsv, deDE,
         "\xEF\xBB\xBFTime;Deg. Celsius\r\n"
         "29.03.2026 01:30:00;-40,0625\r\n"
         "29.03.2026 03:30:00;1E+300\r\n"},
        {"TSV, en_US, as the table shows it", autumn, Format::Tsv, enUS,
         "Time\tDeg. Celsius\n"
         "10/25/2026 2:30:00 AM\t21.5\n"
         "10/25/2026 2:30:00 AM\t-3\n"
         "10/25/2026 3:30:00 AM\t0.3\n"},
        {"TSV, de_DE", spring, Format::Tsv, deDE,
         "Time\tDeg. Celsius\n"
         "29.03.2026 01:30:00\t-40,0625\n"
         "29.03.2026 03:30:00\t1E+300\n"},
        {"an empty log: the header alone", TemperatureLog(), Format::MachineCsv, enUS,
         "time,utc,celsius\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The default locale must not leak into the writer's choice.
        const ScopedDefaultLocale other(c.locale == enUS ? deDE : enUS);
        EXPECT_EQ(written(LogWriter(c.format, c.locale), c.log), QByteArray(c.text));
    }
}

// In °F the formats for people convert each temperature as the table shows
// it and title the column so; the CSV for programs stays in °C, byte for byte.
TEST(LogWriterTest, InFahrenheitTheTablesConvertAndTheMachineCsvStaysTheSame)
{
    const ScopedTimeZone berlin("Europe/Berlin");
    // 21.5 °C is 21.5 × 1.8 + 32 = 70.7 °F, -3 °C is 26.6 °F, and 0.1 + 0.2 is shown as 32.54 °F.
    const TemperatureLog autumn(utcSecs(2026, 10, 25, 0, 30), 3600, {21.5, -3, 0.1 + 0.2});
    // -40.0625 × 1.8 + 32 is -40.1125. At 1e300 the added 32 is far below the precision of a
    // double, so 1.8e300 remains.
    const TemperatureLog spring(utcSecs(2026, 3, 29, 0, 30), 3600, {-40.0625, 1e300});
    constexpr auto F = log::TemperatureUnit::Fahrenheit;
    // In the table view the first column is as wide as its longest time, 21 characters, and the
    // temperatures are set to the right under a title of 15. A line with the number of samples
    // ends the table.
    const struct
    {
        const char *what;
        const TemperatureLog &log;
        Format format;
        QLocale locale;
        const char *text;
    } cases[] = {
        {"spreadsheet, en_US", autumn, Format::SpreadsheetCsv, enUS,
         "\xEF\xBB\xBFTime,Deg. Fahrenheit\r\n"
         "10/25/2026 2:30:00 AM,70.7\r\n"
         "10/25/2026 2:30:00 AM,26.6\r\n"
         "10/25/2026 3:30:00 AM,32.54\r\n"},
        {"spreadsheet, de_DE", spring, Format::SpreadsheetCsv, deDE,
         "\xEF\xBB\xBFTime;Deg. Fahrenheit\r\n"
         "29.03.2026 01:30:00;-40,1125\r\n"
         "29.03.2026 03:30:00;1,8E+300\r\n"},
        {"TSV, en_US", autumn, Format::Tsv, enUS,
         "Time\tDeg. Fahrenheit\n"
         "10/25/2026 2:30:00 AM\t70.7\n"
         "10/25/2026 2:30:00 AM\t26.6\n"
         "10/25/2026 3:30:00 AM\t32.54\n"},
        {"table, en_US", autumn, Format::TableView, enUS,
         "Time                   Deg. Fahrenheit\n"
         "---------------------  ---------------\n"
         "10/25/2026 2:30:00 AM             70.7\n"
         "10/25/2026 2:30:00 AM             26.6\n"
         "10/25/2026 3:30:00 AM            32.54\n"
         "3 samples\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(written(LogWriter(c.format, c.locale, F), c.log), QByteArray(c.text));
    }

    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> any(-60, 60);
    std::vector<double> celsius(500);
    for (double &value : celsius)
        value = any(random);
    for (const TemperatureLog &log : {autumn, spring, TemperatureLog(0, 600, celsius), TemperatureLog()}) {
        for (const QLocale &locale : {enUS, deDE}) {
            const QByteArray inCelsius = written(LogWriter(Format::MachineCsv, locale), log);
            // Compared with the Celsius output rather than with fixed text, so random temperatures
            // and an empty log can be checked too.
            EXPECT_EQ(written(LogWriter(Format::MachineCsv, locale, F), log), inCelsius);
            // Equality alone would also hold if both outputs were empty or bore another title.
            EXPECT_TRUE(inCelsius.startsWith("time,utc,celsius\r\n"));
        }
    }
}

// A log from 2031 on: a spreadsheet would read a two-digit year as 1931.
TEST(LogWriterTest, EveryFormatWritesFourDigitYearsInTheUsersDateOrder)
{
    const ScopedTimeZone berlin("Europe/Berlin");
    // 14:05 UTC in August is 16:05 in Berlin. The rows lie one day apart, and only the first is
    // compared.
    const TemperatureLog log(utcSecs(2031, 8, 23, 14, 5), 86400, {21.5, 22.5});
    const struct
    {
        Format format;
        QLocale locale;
        // Splitting at the line feed leaves the carriage return on CSV rows, hence the \r in their
        // expected text; TSV and table rows have none.
        const char *firstRow;
    } cases[] = {
        {Format::MachineCsv, enUS, "2031-08-23T16:05:00+02:00,2031-08-23T14:05:00Z,21.5\r"},
        {Format::SpreadsheetCsv, enUS, "8/23/2031 4:05:00 PM,21.5\r"},
        {Format::SpreadsheetCsv, deDE, "23.08.2031 16:05:00;21,5\r"},
        {Format::Tsv, enUS, "8/23/2031 4:05:00 PM\t21.5"},
        {Format::Tsv, deDE, "23.08.2031 16:05:00\t21,5"},
        {Format::TableView, enUS, "8/23/2031 4:05:00 PM          21.5"},
        {Format::TableView, deDE, "23.08.2031 16:05:00          21,5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " format " + std::to_string(int(c.format)));
        // The header, two rows and the empty piece after the last line feed make at least four
        // pieces, enough for the index used below.
        const QList<QByteArray> lines = written(LogWriter(c.format, c.locale), log).split('\n');
        // The table view's titles stand over a rule.
        ASSERT_GE(lines.size(), 4);
        // Row 0 is the title line and, in the table view only, row 1 is the rule under it.
        EXPECT_EQ(QString::fromUtf8(lines[c.format == Format::TableView ? 2 : 1]),
                  QString::fromUtf8(c.firstRow));
    }
}

TEST(LogWriterTest, MachineTemperaturesReadBackAsTheSameDouble)
{
    // The values include the smallest positive double, 5e-324, the largest one, and 1/3, which no
    // short decimal text gives back exactly.
    const std::vector<double> celsius = {0.1, -0.0625, 1.0 / 3.0, -273.15, 5e-324, 1.7976931348623157e308,
                                         123456789.125, -1e-7};
    const TemperatureLog log(0, 60, celsius);
    // With a German default locale a writer that used it would put a decimal comma into the field,
    // which would also break the split below.
    const ScopedDefaultLocale german(deDE);
    const QList<QByteArray> lines = written(LogWriter(Format::MachineCsv), log).split('\n');
    // One line for the header, one for each sample, and the empty piece after the final line end.
    ASSERT_EQ(lines.size(), qsizetype(celsius.size()) + 2);
    for (size_t i = 0; i < celsius.size(); ++i) {
        // The temperature is the third field, and trimmed() takes off the carriage return.
        const QByteArray field = lines[qsizetype(i) + 1].split(',').value(2).trimmed();
        SCOPED_TRACE(field.toStdString());
        EXPECT_FALSE(field.contains(' '));
        // strtod reads a point only in the C locale the test runs in.
        char *end = nullptr;
        EXPECT_EQ(std::strtod(field.constData(), &end), celsius[i]);
        // The number must take up the whole field; strtod alone would accept one followed by other
        // characters.
        EXPECT_EQ(*end, '\0');
    }
}

// Each temperature's text is made once and then copied: a log that comes
// back to its values again and again, and one with more distinct values
// than are kept, still gives each sample the C++ library's shortest text.
TEST(LogWriterTest, MachineTemperaturesAreTheShortestTextsHoweverOftenTheyRecur)
{
    std::mt19937_64 random(14);
    std::vector<double> recurring;
    // Multiples of a sixteenth from -256 to 255.9375, all exact as doubles.
    for (int i = 0; i < 300; ++i)
        recurring.push_back(double(qint64(random() % 8192) - 4096) / 16.0);
    recurring.push_back(0.1 + 0.2);
    // -0.0 compares equal to 0.0 but its text is "-0", so texts kept for reuse must not be looked
    // up by numeric equality alone.
    recurring.push_back(-0.0);
    // The shortest text of 1e7 is "1e+07", not "10000000".
    recurring.push_back(1e7);
    std::vector<double> celsius;
    // Each round adds one recurring value and one that is most likely new, 60000 samples in all,
    // so reuse and replacement of kept texts alternate.
    for (int i = 0; i < 30000; ++i) {
        celsius.push_back(recurring[size_t(random() % recurring.size())]);
        // Values of every kind, far more than are kept.
        const quint64 bits = random();
        // Any 64 random bits are taken as a double, which reaches every exponent. Infinities and
        // NaNs turn up among them and are replaced by 1.5.
        double any;
        std::memcpy(&any, &bits, sizeof any);
        celsius.push_back(std::isfinite(any) ? any : 1.5);
    }
    const QList<QByteArray> lines = written(LogWriter(Format::MachineCsv), TemperatureLog(0, 60, celsius)).split('\n');
    ASSERT_EQ(lines.size(), qsizetype(celsius.size()) + 2);
    // Stops after five mismatches, so that a general error does not print tens of thousands of
    // lines.
    int mismatches = 0;
    for (size_t i = 0; i < celsius.size() && mismatches < 5; ++i) {
        // The shortest text of a double takes at most 24 characters, so 64 leave ample room.
        char expected[64];
        // std::to_chars writes no terminating zero, so the text's length comes only from the
        // returned pointer.
        const char *end = std::to_chars(expected, expected + sizeof expected, celsius[i]).ptr;
        const QByteArray field = lines[qsizetype(i) + 1].split(',').value(2).trimmed();
        if (field != QByteArrayView(expected, end - expected)) {
            ++mismatches;
            ADD_FAILURE() << "sample " << i << ": " << field.toStdString() << " instead of "
                          << std::string(expected, size_t(end - expected));
        }
    }
}

// The local times written by hand against QDateTime's own, every 7 minutes
// over two years, in zones with whole, half and quarter hours and 30-minute
// daylight saving.
TEST(LogWriterTest, MachineLocalTimesAgreeWithQtAcrossEveryChange)
{
    for (const char *zone : {"Europe/Berlin", "Australia/Lord_Howe", "America/St_Johns", "Asia/Kathmandu",
                             "UTC", "America/Sao_Paulo"}) {
        SCOPED_TRACE(zone);
        const ScopedTimeZone scoped(zone);
        // Starting 3 minutes past the hour and going on in steps of 7, which shares no factor with
        // 60, the samples come to every minute of the hour in turn.
        const qint64 first = utcSecs(2017, 1, 1, 0, 3);
        // 1054080 minutes divided by 7, rounded down: 150582 rows for each zone.
        const qsizetype count = 2 * 366 * 24 * 60 / 7;
        const TemperatureLog log(first, 7 * 60, std::vector<double>(size_t(count), 1.0));
        const QList<QByteArray> lines = written(LogWriter(Format::MachineCsv), log).split('\n');
        ASSERT_EQ(lines.size(), count + 2);
        int mismatches = 0;
        for (qsizetype i = 0; i < count && mismatches < 5; ++i) {
            const QDateTime local = log.localTimeAt(i);
            // Qt writes a plain local time in ISO form without its offset. Converting to a fixed
            // offset of the same size keeps the clock time and adds, for instance, +02:00.
            QString localText = local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
            // Qt writes a zero offset as Z; a local time at UTC says +00:00.
            if (localText.endsWith(u'Z'))
                localText = localText.chopped(1) + QStringLiteral("+00:00");
            const QString expected = localText + u',' + local.toUTC().toString(Qt::ISODate);
            // Cutting at the last comma drops the temperature and the carriage return and keeps
            // both times.
            const QString actual = QString::fromLatin1(lines[i + 1].left(lines[i + 1].lastIndexOf(',')));
            if (actual != expected) {
                ++mismatches;
                ADD_FAILURE() << "row " << i << ": " << actual.toStdString() << " instead of "
                              << expected.toStdString();
            }
        }
    }
}

TEST(LogWriterTest, YearsBeyondFourDigitsAreWrittenInExpandedForm)
{
    const ScopedTimeZone utc("UTC");
    // The two samples are one minute apart across the end of 9999. The second needs a fifth digit
    // for the year and with it a leading plus sign, in the local time and in the UTC time alike.
    const TemperatureLog log(utcSecs(9999, 12, 31, 23, 59), 60, {1, 2});
    EXPECT_EQ(written(LogWriter(Format::MachineCsv), log),
              QByteArray("time,utc,celsius\r\n"
                         "9999-12-31T23:59:00+00:00,9999-12-31T23:59:00Z,1\r\n"
                         "+10000-01-01T00:00:00+00:00,+10000-01-01T00:00:00Z,2\r\n"));
}

TEST(LogWriterTest, OnlyTheGivenRowsAreWritten)
{
    const ScopedTimeZone utc("UTC");
    // Each temperature equals its row number, so the output shows directly which rows were chosen.
    const TemperatureLog log(0, 60, {0, 1, 2, 3, 4, 5});
    const LogWriter writer(Format::Tsv, enUS);
    // The range {1, 2} gives rows 1 and 2. The range {4, 9} reaches past the six rows of the log
    // and ends at row 5 without an error. Row 3 lies in neither, and the header is written once.
    EXPECT_EQ(writer.text(log, {{1, 2}, {4, 9}}),
              QStringLiteral("Time\tDeg. Celsius\n"
                             "1/1/1970 12:01:00 AM\t1\n"
                             "1/1/1970 12:02:00 AM\t2\n"
                             "1/1/1970 12:04:00 AM\t4\n"
                             "1/1/1970 12:05:00 AM\t5\n"));
}

// A field is quoted if it holds the separator in use, a quotation mark or a line break, and
// quotation marks inside it are doubled. So 21,5 is quoted between commas but left bare between
// semicolons. An empty text stays empty, without quotes.
TEST(LogWriterTest, FieldsAreQuotedOnlyWhenTheyNeedIt)
{
    const struct
    {
        QString text;
        QChar separator;
        QString field;
    } cases[] = {
        {QStringLiteral("21,5"), u';', QStringLiteral("21,5")},
        {QStringLiteral("21,5"), u',', QStringLiteral("\"21,5\"")},
        {QStringLiteral("a;b"), u';', QStringLiteral("\"a;b\"")},
        {QStringLiteral("say \"hi\""), u',', QStringLiteral("\"say \"\"hi\"\"\"")},
        {QStringLiteral("two\r\nlines"), u',', QStringLiteral("\"two\r\nlines\"")},
        {QStringLiteral("one\nline"), u';', QStringLiteral("\"one\nline\"")},
        {QString(), u',', QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(csvField(c.text, c.separator), c.field);
    }
}

// A device that asks the write to stop as soon as it is first written to,
// as a user's Cancel arriving half-way.
class CancellingDevice final : public QBuffer
{
public:
    // Opened here, so the device can be written to as soon as it is made. It keeps a reference to
    // the control, which must therefore outlive it.
    explicit CancellingDevice(WriteControl &control) : m_control(control) { open(QIODevice::WriteOnly); }

protected:
    qint64 writeData(const char *data, qint64 length) override
    {
        m_control.requestCancel();
        // The bytes are still stored and the write succeeds, so it is the request that stops the
        // writer and not a device error.
        return QBuffer::writeData(data, length);
    }

private:
    WriteControl &m_control;
};

TEST(LogWriterTest, ACancelRequestStopsTheWriteWithinAFewThousandRows)
{
    const TemperatureLog log(0, 60, std::vector<double>(100000, 2.5));
    WriteControl control;
    CancellingDevice device(control);
    // write() returns false for a cancel as well as for a failing device; stoppedByCancel() tells
    // the two apart.
    EXPECT_FALSE(LogWriter(Format::Tsv, enUS).write(log, device, &control));
    EXPECT_TRUE(control.stoppedByCancel());
    // Something must have arrived, since the request is made only during the first write to the
    // device.
    EXPECT_GT(device.data().size(), 0);
    EXPECT_LT(device.data().count('\n'), 10000);
}

// A request only a poll can see (a signal handler's flag) stops the table
// for a terminal in its first pass, which measures the columns and writes
// nothing: there is then nothing written at all.
std::atomic<int> pollsBeforeCancel{0};

TEST(LogWriterTest, ACancelPollStopsTheTablesFirstPass)
{
    const TemperatureLog log(0, 60, std::vector<double>(100000, 2.5));
    WriteControl control;
    // The counter goes to 1 and 0 on the first two polls, which answer false, and to -1 on the
    // third, which answers true. It is set here, before the poll is installed, so the test does
    // not depend on an earlier value.
    pollsBeforeCancel = 2;
    control.setCancelPoll([] { return --pollsBeforeCancel < 0; });
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    EXPECT_FALSE(LogWriter(Format::TableView, enUS).write(log, device, &control));
    EXPECT_TRUE(control.stoppedByCancel());
    EXPECT_TRUE(bytes.isEmpty());
    // Two looks found nothing, the third, a few thousand rows on, the request.
    EXPECT_GT(control.rowsWritten(), 0);
    // Rows gone through in the measuring pass count as written here, although the buffer is still
    // empty.
    EXPECT_LT(control.rowsWritten(), 20000);
}

TEST(LogWriterTest, AFailingDeviceIsReported)
{
    QBuffer closed; // never opened: every write fails
    const TemperatureLog log(0, 60, std::vector<double>(100000, 2.5));
    // No control is passed, so false can only mean that the device failed.
    EXPECT_FALSE(LogWriter(Format::MachineCsv).write(log, closed));
}

} // namespace
} // namespace orvandel::exporting
