#include "logwriter.h"

#include "chunkedoutput.h"

#include "log/displaytexts.h"
#include "log/localoffsets.h"

#include <QBuffer>

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace orvandel::exporting {

namespace {

using log::TemperatureLog;

// --- The machine CSV: every field written by hand, as this is the format
// scripts read in bulk and the one whose speed matters.

struct CivilDate final
{
    qint64 year;
    int month;
    int day;
};

// The proleptic Gregorian date `days` after 1970-01-01.
CivilDate civilFromDays(qint64 days)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

char *twoDigits(char *out, int value)
{
    out[0] = char('0' + value / 10);
    out[1] = char('0' + value % 10);
    return out + 2;
}

// ISO 8601: four digits for years 0 to 9999, beyond them a sign and at
// least four digits, as its expanded form has it.
char *yearText(char *out, qint64 year)
{
    if (year >= 0 && year <= 9999) {
        out[0] = char('0' + year / 1000);
        out[1] = char('0' + year / 100 % 10);
        out[2] = char('0' + year / 10 % 10);
        out[3] = char('0' + year % 10);
        return out + 4;
    }
    *out++ = year < 0 ? '-' : '+';
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, year < 0 ? -year : year);
    Q_UNUSED(ec);
    for (qsizetype pad = 4 - (end - digits); pad > 0; --pad)
        *out++ = '0';
    for (const char *d = digits; d != end; ++d)
        *out++ = *d;
    return out;
}

// yyyy-MM-ddTHH:mm:ss of the wall-clock time `secs` seconds after
// 1970-01-01 00:00. Consecutive samples mostly share their day, so the date's
// text is made once per day and copied.
class DateTimeText final
{
public:
    char *write(char *out, qint64 secs)
    {
        qint64 days = secs / 86400;
        qint64 secsOfDay = secs % 86400;
        if (secsOfDay < 0) {
            secsOfDay += 86400;
            --days;
        }
        if (!m_known || days != m_day) {
            const CivilDate date = civilFromDays(days);
            char *end = yearText(m_date, date.year);
            *end++ = '-';
            end = twoDigits(end, date.month);
            *end++ = '-';
            end = twoDigits(end, date.day);
            *end++ = 'T';
            m_dateLength = int(end - m_date);
            m_day = days;
            m_known = true;
        }
        std::memcpy(out, m_date, size_t(m_dateLength));
        out += m_dateLength;
        const int seconds = int(secsOfDay);
        out = twoDigits(out, seconds / 3600);
        *out++ = ':';
        out = twoDigits(out, seconds / 60 % 60);
        *out++ = ':';
        return twoDigits(out, seconds % 60);
    }

private:
    bool m_known = false;
    qint64 m_day = 0;
    char m_date[32];
    int m_dateLength = 0;
};

// +hh:mm; offsets with seconds (old local mean times) add :ss.
char *offsetText(char *out, int offsetSecs)
{
    *out++ = offsetSecs < 0 ? '-' : '+';
    const int magnitude = std::abs(offsetSecs);
    out = twoDigits(out, magnitude / 3600);
    *out++ = ':';
    out = twoDigits(out, magnitude / 60 % 60);
    if (magnitude % 60 != 0) {
        *out++ = ':';
        out = twoDigits(out, magnitude % 60);
    }
    return out;
}

class MachineLines final
{
public:
    explicit MachineLines(const TemperatureLog &log) : m_log(log) { }

    static QByteArrayView header() { return "time,utc,celsius\r\n"; }

    // Writes the line of sample `index` straight into the output's buffer.
    void write(qsizetype index, ChunkedOutput &output)
    {
        char *const start = output.space(maxLine);
        const qint64 utc = m_log.secsSinceEpochAt(index);
        const int offset = m_offsets.offsetAt(utc);
        char *out = m_localText.write(start, utc + offset);
        out = offsetText(out, offset);
        *out++ = ',';
        out = m_utcText.write(out, utc);
        *out++ = 'Z';
        *out++ = ',';
        // The shortest text that reads back as the same double, always with
        // a point: the C++ library's, which no locale touches.
        out = std::to_chars(out, start + maxLine - 2, m_log.celsiusAt(index)).ptr;
        *out++ = '\r';
        *out++ = '\n';
        output.done(out);
    }

private:
    const TemperatureLog &m_log;
    log::LocalOffsets m_offsets;
    DateTimeText m_localText;
    DateTimeText m_utcText;
    // Two dates of at most 21 characters each, an offset, a double of at most 24.
    static constexpr qsizetype maxLine = 160;
};

// --- The table's texts.

class TableLines final
{
public:
    TableLines(const TemperatureLog &log, Format format, const QLocale &locale)
        : m_log(log), m_locale(locale)
    {
        if (format == Format::Tsv) {
            m_separator = u'\t';
            m_lineEnd = QStringLiteral("\n");
        } else {
            m_quoted = true;
            m_separator = locale.decimalPoint() == u"," ? u';' : u',';
            m_lineEnd = QStringLiteral("\r\n");
        }
    }

    QString header() const
    {
        return joined(log::timeColumnTitle(), log::celsiusColumnName());
    }

    QString line(qsizetype index) const
    {
        return joined(log::generalDateText(m_log.localTimeAt(index), m_locale),
                      log::temperatureText(m_log.celsiusAt(index), m_locale));
    }

private:
    QString joined(const QString &time, const QString &celsius) const
    {
        if (!m_quoted)
            return time + m_separator + celsius + m_lineEnd;
        return csvField(time, m_separator) + m_separator + csvField(celsius, m_separator) + m_lineEnd;
    }

    const TemperatureLog &m_log;
    QLocale m_locale;
    QChar m_separator;
    QString m_lineEnd;
    bool m_quoted = false;
};

} // namespace

QString csvField(const QString &text, QChar separator)
{
    if (!text.contains(separator) && !text.contains(u'"') && !text.contains(u'\r')
        && !text.contains(u'\n')) {
        return text;
    }
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

LogWriter::LogWriter(Format format, const QLocale &locale) : m_format(format), m_locale(locale)
{
}

bool LogWriter::write(const TemperatureLog &log, QIODevice &device) const
{
    return write(log, {RowRange{0, log.size() - 1}}, device);
}

bool LogWriter::write(const TemperatureLog &log, const std::vector<RowRange> &rows,
                      QIODevice &device) const
{
    ChunkedOutput output(device);
    const auto eachRow = [&](auto &&writeRow) {
        for (const RowRange &range : rows) {
            const qsizetype last = qMin(range.last, log.size() - 1);
            for (qsizetype row = qMax<qsizetype>(range.first, 0); row <= last; ++row) {
                writeRow(row);
                if (output.failed())
                    return;
            }
        }
    };

    if (m_format == Format::MachineCsv) {
        MachineLines lines(log);
        output.append(MachineLines::header());
        eachRow([&](qsizetype row) { lines.write(row, output); });
    } else {
        const TableLines lines(log, m_format, m_locale);
        if (m_format == Format::SpreadsheetCsv)
            output.append(QByteArrayView("\xEF\xBB\xBF"));
        output.append(lines.header());
        eachRow([&](qsizetype row) { output.append(lines.line(row)); });
    }
    return output.flush();
}

QString LogWriter::text(const TemperatureLog &log, const std::vector<RowRange> &rows) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(log, rows, buffer);
    return QString::fromUtf8(bytes);
}

} // namespace orvandel::exporting
