#include "logwriter.h"

#include "chunkedoutput.h"
#include "numbertexts.h"
#include "shortdecimal.h"
#include "tabletexts.h"

#include "log/displaytexts.h"
#include "log/localoffsets.h"

#include <QBuffer>
#include <QCoreApplication>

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
        // All of the buffer, a fixed size the compiler copies in place; the
        // line's room takes the bytes beyond the date, which follow over them.
        std::memcpy(out, m_date, sizeof m_date);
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
    char m_date[32] = {};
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
        const double celsius = m_log.celsiusAt(index);
        NumberTexts::Entry *entry = m_celsiusTexts.find(celsius);
        if (NumberTexts::has(entry)) {
            std::memcpy(out, entry->text, sizeof entry->text);
            out += entry->length;
        } else {
            char *const text = out;
            out = celsiusText(out, celsius);
            if (entry)
                m_celsiusTexts.keep(*entry, celsius, QByteArrayView(text, out - text), out - text, true);
        }
        *out++ = '\r';
        *out++ = '\n';
        output.done(out);
    }

private:
    // The shortest text that reads back as the same double, always with a
    // point: the C++ library's, which no locale touches, made the fast way
    // whenever that gives the same. At most 24 characters.
    static char *celsiusText(char *out, double celsius)
    {
        ShortDecimal decimal;
        if (ShortDecimal::find(celsius, decimal) && decimal.fixedIsShortest())
            return decimal.writeFixed(out, "-", ".");
        return std::to_chars(out, out + 32, celsius).ptr;
    }

    const TemperatureLog &m_log;
    NumberTexts m_celsiusTexts;
    log::LocalOffsets m_offsets;
    DateTimeText m_localText;
    DateTimeText m_utcText;
    // Two dates of at most 21 characters each (copied as 32 bytes), an
    // offset, a double of at most 24 (copied as 32).
    static constexpr qsizetype maxLine = 160;
};

// --- The table's texts.

bool needsQuotes(QByteArrayView text, char separator)
{
    for (const char c : text) {
        if (c == separator || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

char *copied(char *out, QByteArrayView text)
{
    std::memcpy(out, text.data(), size_t(text.size()));
    return out + text.size();
}

// Room asked beyond a line, so that short texts are copied in one fixed size.
constexpr qsizetype kSlack = TableText::readable;

// As copied(), for a line given kSlack bytes of room beyond its length: a
// short text is copied as kSlack bytes, which the compiler does in place,
// the bytes past its end overwritten by what follows.
char *copiedWithSlack(char *out, const TableText &text)
{
    if (text.size() <= kSlack) {
        std::memcpy(out, text.bytes.data(), size_t(kSlack));
        return out + text.size();
    }
    return copied(out, text.bytes);
}

char *blanks(char *out, qsizetype count)
{
    if (count > 0) {
        std::memset(out, ' ', size_t(count));
        out += count;
    }
    return out;
}

// The spreadsheet CSV's and the TSV's lines.
class TableLines final
{
public:
    TableLines(const TemperatureLog &log, Format format, const QLocale &locale, log::TemperatureUnit unit)
        : m_texts(log, locale, unit), m_unit(unit)
    {
        if (format == Format::Tsv) {
            m_separator = '\t';
            m_lineEnd = "\n";
        } else {
            m_quoted = true;
            m_separator = locale.decimalPoint() == u"," ? ';' : ',';
            m_lineEnd = "\r\n";
        }
    }

    QString header() const
    {
        return joined(log::timeColumnTitle(), log::temperatureColumnName(m_unit));
    }

    void write(qsizetype index, ChunkedOutput &output)
    {
        const TableText date = m_texts.date(index);
        const TableText time = m_texts.timeOfDay(index);
        const TableText celsius = m_texts.celsius(index);
        const qsizetype length = date.size() + 1 + time.size() + 1 + celsius.size() + m_lineEnd.size();
        if (length > ChunkedOutput::maxPiece - kSlack
            || (m_quoted && !(date.plain && time.plain && celsius.plain)
                && (needsQuotes(date, m_separator) || needsQuotes(time, m_separator)
                    || needsQuotes(celsius, m_separator)))) {
            output.append(joined(m_texts.timeText(index), QString::fromUtf8(celsius.bytes)));
            return;
        }
        char *out = output.space(length + kSlack);
        out = copiedWithSlack(out, date);
        if (!time.isEmpty()) {
            *out++ = ' ';
            out = copiedWithSlack(out, time);
        }
        *out++ = m_separator;
        out = copiedWithSlack(out, celsius);
        for (const char c : m_lineEnd)
            *out++ = c;
        output.done(out);
    }

private:
    QString joined(const QString &time, const QString &celsius) const
    {
        const QChar separator = QLatin1Char(m_separator);
        const QString lineEnd = QString::fromLatin1(m_lineEnd);
        if (!m_quoted)
            return time + separator + celsius + lineEnd;
        return csvField(time, separator) + separator + csvField(celsius, separator) + lineEnd;
    }

    TableTexts m_texts;
    log::TemperatureUnit m_unit;
    char m_separator = ',';
    QByteArrayView m_lineEnd;
    bool m_quoted = false;
};

// The table for reading in a terminal: the times left-aligned and the
// temperatures right-aligned in columns as wide as their longest text.
class TableViewLines final
{
public:
    TableViewLines(const TemperatureLog &log, const QLocale &locale, log::TemperatureUnit unit)
        : m_texts(log, locale, unit),
          m_locale(locale),
          m_timeTitle(log::timeColumnTitle()),
          m_celsiusTitle(log::temperatureColumnName(unit)),
          m_timeWidth(m_timeTitle.size()),
          m_celsiusWidth(m_celsiusTitle.size())
    {
    }

    // The first pass: the texts are made twice rather than kept, so a long
    // log needs no more memory than a short one.
    void measure(qsizetype index)
    {
        const TableText time = m_texts.timeOfDay(index);
        m_timeWidth = qMax(m_timeWidth, m_texts.date(index).characters
                                                + (time.isEmpty() ? 0 : 1 + time.characters));
        m_celsiusWidth = qMax(m_celsiusWidth, m_texts.celsius(index).characters);
    }

    QString header() const
    {
        return m_timeTitle.leftJustified(m_timeWidth) + gap() + m_celsiusTitle.rightJustified(m_celsiusWidth)
               + u'\n' + QString(m_timeWidth, u'-') + gap() + QString(m_celsiusWidth, u'-') + u'\n';
    }

    void write(qsizetype index, ChunkedOutput &output)
    {
        const TableText date = m_texts.date(index);
        const TableText time = m_texts.timeOfDay(index);
        const TableText celsius = m_texts.celsius(index);
        const qsizetype timeLength = date.characters + (time.isEmpty() ? 0 : 1 + time.characters);
        const qsizetype celsiusLength = celsius.characters;
        const qsizetype length = date.size() + 1 + time.size() + (m_timeWidth - timeLength) + 2
                                 + (m_celsiusWidth - celsiusLength) + celsius.size() + 1;
        if (length > ChunkedOutput::maxPiece) {
            output.append(m_texts.timeText(index).leftJustified(m_timeWidth) + gap()
                          + QString::fromUtf8(celsius.bytes).rightJustified(m_celsiusWidth) + u'\n');
            return;
        }
        char *out = output.space(length);
        out = copied(out, date);
        if (!time.isEmpty()) {
            *out++ = ' ';
            out = copied(out, time);
        }
        out = blanks(out, m_timeWidth - timeLength + 2);
        out = blanks(out, m_celsiusWidth - celsiusLength);
        out = copied(out, celsius);
        *out++ = '\n';
        output.done(out);
    }

    QString footer(qsizetype rows) const
    {
        if (rows == 1)
            return QCoreApplication::translate("TableView", "1 sample") + u'\n';
        return QCoreApplication::translate("TableView", "%1 samples").arg(m_locale.toString(qint64(rows)))
               + u'\n';
    }

private:
    static QString gap() { return QStringLiteral("  "); }

    TableTexts m_texts;
    QLocale m_locale;
    QString m_timeTitle;
    QString m_celsiusTitle;
    qsizetype m_timeWidth;
    qsizetype m_celsiusWidth;
};

// Visits the rows of `ranges` in order, publishing the progress to `control`
// and looking there for a cancel request every few thousand rows. False when
// the output failed or the visit stopped for a cancel request.
class RowVisit final
{
public:
    RowVisit(const TemperatureLog &log, const std::vector<RowRange> &ranges, WriteControl *control,
             int passes)
        : m_log(log), m_ranges(ranges), m_control(control)
    {
        for (const RowRange &range : ranges)
            m_rows += qMax<qsizetype>(0, qMin(range.last, log.size() - 1) - qMax<qsizetype>(range.first, 0) + 1);
        if (m_control)
            m_control->setRowCount(m_rows * passes);
    }

    qsizetype rows() const { return m_rows; }

    template<typename Visit>
    bool visit(const ChunkedOutput &output, Visit &&visitRow)
    {
        for (const RowRange &range : m_ranges) {
            const qsizetype last = qMin(range.last, m_log.size() - 1);
            for (qsizetype row = qMax<qsizetype>(range.first, 0); row <= last; ++row) {
                visitRow(row);
                if (output.failed())
                    return false;
                if ((++m_visited % kRowsBetweenChecks) == 0 && cancelled())
                    return false;
            }
        }
        return !cancelled();
    }

private:
    static constexpr qint64 kRowsBetweenChecks = 4096;

    bool cancelled()
    {
        if (!m_control)
            return false;
        m_control->setRowsWritten(m_visited);
        if (!m_control->isCancelRequested())
            return false;
        m_control->stopForCancel();
        return true;
    }

    const TemperatureLog &m_log;
    const std::vector<RowRange> &m_ranges;
    WriteControl *m_control;
    qsizetype m_rows = 0;
    qint64 m_visited = 0;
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

LogWriter::LogWriter(Format format, const QLocale &locale, log::TemperatureUnit unit)
    : m_format(format), m_locale(locale), m_unit(unit)
{
}

bool LogWriter::write(const TemperatureLog &log, QIODevice &device, WriteControl *control) const
{
    return write(log, {RowRange{0, log.size() - 1}}, device, control);
}

bool LogWriter::write(const TemperatureLog &log, const std::vector<RowRange> &rows,
                      QIODevice &device, WriteControl *control) const
{
    ChunkedOutput output(device);
    RowVisit visit(log, rows, control, m_format == Format::TableView ? 2 : 1);
    bool complete = true;
    switch (m_format) {
    case Format::MachineCsv: {
        MachineLines lines(log);
        output.append(MachineLines::header());
        complete = visit.visit(output, [&](qsizetype row) { lines.write(row, output); });
        break;
    }
    case Format::SpreadsheetCsv:
    case Format::Tsv: {
        TableLines lines(log, m_format, m_locale, m_unit);
        if (m_format == Format::SpreadsheetCsv)
            output.append(QByteArrayView("\xEF\xBB\xBF"));
        output.append(lines.header());
        complete = visit.visit(output, [&](qsizetype row) { lines.write(row, output); });
        break;
    }
    case Format::TableView: {
        TableViewLines lines(log, m_locale, m_unit);
        complete = visit.visit(output, [&](qsizetype row) { lines.measure(row); });
        if (!complete)
            break;
        output.append(lines.header());
        complete = visit.visit(output, [&](qsizetype row) { lines.write(row, output); });
        if (complete)
            output.append(lines.footer(visit.rows()));
        break;
    }
    }
    // What a cancelled write collected is not handed over.
    if (!complete)
        return false;
    return output.flush();
}

QString LogWriter::text(const TemperatureLog &log, const std::vector<RowRange> &rows,
                        WriteControl *control) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!write(log, rows, buffer, control))
        return {};
    return QString::fromUtf8(bytes);
}

} // namespace orvandel::exporting
