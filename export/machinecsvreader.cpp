#include "machinecsvreader.h"

#include "readcontrol.h"

#include "log/instantrange.h"
#include "log/plausibility.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <array>
#include <charconv>
#include <cstring>

namespace orvandel::exporting {

namespace {

constexpr qsizetype kShownFieldChars = 40;
// A look at the control every so many lines: a fraction of a millisecond.
constexpr qsizetype kLinesPerCheck = 4096;
// A long file is loaded in pieces of this size.
constexpr qint64 kLoadBytes = 4 << 20;

// A field as the message quotes it: plain text, cut when long.
QString shown(QByteArrayView field)
{
    QString text = QString::fromUtf8(field.first(qMin(field.size(), kShownFieldChars)));
    if (field.size() > kShownFieldChars)
        text += u'…';
    return text;
}

// Two decimal digits at `at`, or -1.
int twoDigits(const char *at)
{
    const unsigned tens = unsigned(at[0] - '0');
    const unsigned ones = unsigned(at[1] - '0');
    return tens < 10 && ones < 10 ? int(tens * 10 + ones) : -1;
}

bool isLeapYear(qint64 year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int daysInMonth(qint64 year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, the
// year counted as the writer counts it (0 is the year before 1).
qint64 daysFromCivil(qint64 year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// More than any instant the table can show needs; it keeps the sums in range.
constexpr qsizetype kMaxYearDigits = 9;

// The wall-clock time a field starts with, in the one form the writer
// writes, yyyy-MM-ddTHH:mm:ss, read by hand: Qt's parsing of it was most of
// the time a long file took. The year has four digits from 0000 to 9999,
// outside them a sign and at least four, as ISO 8601's expanded form has it.
// Consecutive lines mostly share their date, so its text is kept and a line
// whose date is the same text takes its day from there.
class WallClockReader final
{
public:
    struct WallClock final
    {
        // Since 1970-01-01 00:00 of the same clock.
        qint64 secs;
        qsizetype length;
    };

    std::optional<WallClock> read(QByteArrayView field)
    {
        const char *const begin = field.data();
        const char *at = begin;
        qint64 days = m_days;
        if (m_dateLength > 0 && field.size() >= m_dateLength
            && std::memcmp(begin, m_date, size_t(m_dateLength)) == 0) {
            at += m_dateLength;
        } else {
            at = date(field, days);
            if (!at)
                return std::nullopt;
        }
        // HH:mm:ss
        const char *const end = begin + field.size();
        if (end - at < 8 || at[2] != ':' || at[5] != ':')
            return std::nullopt;
        const int hour = twoDigits(at);
        const int minute = twoDigits(at + 3);
        const int second = twoDigits(at + 6);
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
            return std::nullopt;
        return WallClock{days * 86400 + hour * 3600 + minute * 60 + second, at + 8 - begin};
    }

private:
    // Reads yyyy-MM-ddT into `days` and keeps its text; where it ends, or
    // null when it does not parse.
    const char *date(QByteArrayView field, qint64 &days)
    {
        const char *const begin = field.data();
        const char *const end = begin + field.size();
        const char *at = begin;
        const bool hasSign = at != end && (*at == '+' || *at == '-');
        const bool negative = hasSign && *at == '-';
        if (hasSign)
            ++at;
        const char *const digits = at;
        qint64 year = 0;
        while (at != end && unsigned(*at - '0') < 10 && at - digits < kMaxYearDigits)
            year = year * 10 + (*at++ - '0');
        if (hasSign ? at - digits < 4 : at - digits != 4)
            return nullptr;
        if (negative)
            year = -year;
        // -MM-ddT
        if (end - at < 7 || at[0] != '-' || at[3] != '-' || at[6] != 'T')
            return nullptr;
        const int month = twoDigits(at + 1);
        const int day = twoDigits(at + 4);
        if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
            return nullptr;
        at += 7;
        days = daysFromCivil(year, month, day);
        m_days = days;
        m_dateLength = at - begin;
        std::memcpy(m_date, begin, size_t(m_dateLength));
        return at;
    }

    // The last date read, as text, and its day since 1970-01-01.
    char m_date[1 + kMaxYearDigits + 7] = {};
    qsizetype m_dateLength = 0;
    qint64 m_days = 0;
};

std::optional<qint64> utcSecs(WallClockReader &reader, QByteArrayView field)
{
    // Only the form the writer uses: yyyy-MM-ddTHH:mm:ssZ.
    const std::optional<WallClockReader::WallClock> utc = reader.read(field);
    if (!utc || utc->length != field.size() - 1 || field.back() != 'Z')
        return std::nullopt;
    // Only instants the table can show, as for a download.
    if (!log::isShowableInstant(utc->secs))
        return std::nullopt;
    return utc->secs;
}

// The instant of the local time with its UTC offset, +hh:mm, or +hh:mm:ss
// before a zone kept standard time (local mean time, +00:53:28).
std::optional<qint64> localSecs(WallClockReader &reader, QByteArrayView field)
{
    const std::optional<WallClockReader::WallClock> local = reader.read(field);
    if (!local)
        return std::nullopt;
    const QByteArrayView offset = field.sliced(local->length);
    if ((offset.size() != 6 && offset.size() != 9) || (offset[0] != '+' && offset[0] != '-')
        || offset[3] != ':' || (offset.size() == 9 && offset[6] != ':'))
        return std::nullopt;
    const int hours = twoDigits(offset.data() + 1);
    const int minutes = twoDigits(offset.data() + 4);
    const int seconds = offset.size() == 9 ? twoDigits(offset.data() + 7) : 0;
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
        return std::nullopt;
    const qint64 offsetSecs = hours * 3600 + minutes * 60 + seconds;
    return local->secs - (offset[0] == '-' ? -offsetSecs : offsetSecs);
}

// The fields of a line: how many it has, the first three in `fields`.
qsizetype split(QByteArrayView line, std::array<QByteArrayView, 3> &fields)
{
    for (qsizetype count = 0;; ++count) {
        const qsizetype comma = line.indexOf(',');
        if (count < qsizetype(fields.size()))
            fields[size_t(count)] = comma < 0 ? line : line.first(comma);
        if (comma < 0)
            return count + 1;
        line = line.sliced(comma + 1);
    }
}

std::optional<double> number(QByteArrayView field)
{
    double value = 0;
    const char *end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value);
    if (field.isEmpty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace

MachineCsvReader::Result MachineCsvReader::read(const QByteArray &contents, const QString &fileName,
                                                ReadControl *control)
{
    if (control)
        control->setTotal(contents.size());
    return parse(contents, fileName, control, 0);
}

MachineCsvReader::Result MachineCsvReader::readFile(const QString &path, ReadControl *control)
{
    Result result;
    QFile file(path);
    const auto cannotRead = [&] {
        result.error = tr("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return result;
    };
    if (!file.open(QIODevice::ReadOnly))
        return cannotRead();
    // In pieces, so that a cancel is heard while a long file loads.
    const qint64 size = file.isSequential() ? 0 : file.size();
    if (control)
        control->setTotal(2 * size);
    QByteArray contents(qsizetype(size), Qt::Uninitialized);
    qint64 loaded = 0;
    while (loaded < size) {
        const qint64 got = file.read(contents.data() + loaded, qMin(kLoadBytes, size - loaded));
        if (got < 0)
            return cannotRead();
        if (got == 0)
            break;
        loaded += got;
        if (control) {
            control->setDone(loaded);
            if (control->isCancelRequested()) {
                result.cancelled = true;
                return result;
            }
        }
    }
    contents.truncate(qsizetype(loaded));
    // What a file still being written has gained since, or all of what has
    // no size (a pipe).
    contents += file.readAll();
    if (file.error() != QFileDevice::NoError)
        return cannotRead();
    if (control) {
        control->setTotal(2 * qint64(contents.size()));
        control->setDone(contents.size());
    }
    return parse(contents, path, control, contents.size());
}

MachineCsvReader::Result MachineCsvReader::parse(const QByteArray &contents, const QString &fileName,
                                                 ReadControl *control, qint64 loaded)
{
    Result result;
    const QString name = QDir::toNativeSeparators(fileName);
    const auto failAt = [&](qsizetype line, const QString &what) {
        result.error = tr("%1, line %2: %3").arg(name).arg(line).arg(what);
        return result;
    };

    QByteArrayView rest(contents);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    qsizetype lineNumber = 0;
    const auto nextLine = [&]() -> std::optional<QByteArrayView> {
        if (rest.isEmpty())
            return std::nullopt;
        ++lineNumber;
        qsizetype end = rest.indexOf('\n');
        QByteArrayView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        return line;
    };
    // Says how far the read has got, and whether to stop.
    const auto stopRequested = [&] {
        control->setDone(loaded + contents.size() - rest.size());
        return control->isCancelRequested();
    };

    const std::optional<QByteArrayView> header = nextLine();
    const auto notThisFormat = [&](const QString &what) {
        result.otherFormat = true;
        return failAt(1, what);
    };
    if (!header || header->isEmpty())
        return notThisFormat(tr("the file is empty; it is not CSV for programs"));
    if (header->indexOf(',') < 0)
        return notThisFormat(tr("not CSV: the first line is no list of columns"));
    const QList<QByteArray> titles = header->toByteArray().split(',');
    for (const char *column : {"time", "utc", "celsius"}) {
        if (!titles.contains(QByteArray(column)))
            return notThisFormat(tr("the column \"%1\" is missing").arg(QLatin1String(column)));
    }
    if (titles.size() != 3 || titles.at(0) != "time" || titles.at(1) != "utc" || titles.at(2) != "celsius")
        return notThisFormat(tr("the columns are not time,utc,celsius: %1").arg(shown(*header)));

    std::vector<double> celsius;
    qint64 first = 0;
    qint64 previous = 0;
    qint64 interval = 0;
    qsizetype untilCheck = 0;
    std::array<QByteArrayView, 3> fields;
    WallClockReader localClock;
    WallClockReader utcClock;
    while (const std::optional<QByteArrayView> line = nextLine()) {
        if (control && --untilCheck < 0) {
            untilCheck = kLinesPerCheck;
            if (stopRequested()) {
                result.cancelled = true;
                return result;
            }
        }
        // The last line's end leaves nothing after it.
        if (line->isEmpty() && rest.isEmpty())
            break;
        const qsizetype count = split(*line, fields);
        if (count != 3)
            return failAt(lineNumber, tr("%1 fields where there should be 3").arg(count));
        const std::optional<qint64> local = localSecs(localClock, fields.at(0));
        if (!local)
            return failAt(lineNumber, tr("the time \"%1\" does not parse").arg(shown(fields.at(0))));
        const std::optional<qint64> secs = utcSecs(utcClock, fields.at(1));
        if (!secs)
            return failAt(lineNumber, tr("the time \"%1\" does not parse").arg(shown(fields.at(1))));
        if (*local != *secs)
            return failAt(lineNumber, tr("the times \"%1\" and \"%2\" are not the same instant")
                                              .arg(shown(fields.at(0)), shown(fields.at(1))));
        const std::optional<double> value = number(fields.at(2));
        if (!value)
            return failAt(lineNumber, tr("\"%1\" is not a number").arg(shown(fields.at(2))));
        // As a device's answer: "nan" and "inf" read as numbers but are no temperatures.
        if (!log::isPlausibleCelsius(*value))
            return failAt(lineNumber, tr("\"%1\" is not a finite temperature").arg(shown(fields.at(2))));
        if (celsius.empty()) {
            first = *secs;
        } else if (celsius.size() == 1) {
            interval = *secs - previous;
            if (interval <= 0)
                return failAt(lineNumber, tr("the samples are not evenly spaced: %1 s after the one "
                                             "before").arg(interval));
        } else if (*secs - previous != interval) {
            return failAt(lineNumber, tr("the samples are not evenly spaced: %1 s after the one "
                                         "before, not %2 s").arg(*secs - previous).arg(interval));
        }
        previous = *secs;
        celsius.push_back(*value);
    }
    if (control)
        control->setDone(loaded + contents.size());
    result.log.emplace(first, interval, std::move(celsius));
    return result;
}

} // namespace orvandel::exporting
