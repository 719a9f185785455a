#include "machinecsvreader.h"

#include "log/instantrange.h"
#include "log/plausibility.h"

#include <QDateTime>
#include <QDir>
#include <QList>
#include <QRegularExpression>

#include <charconv>

namespace orvandel::exporting {

namespace {

constexpr qsizetype kShownFieldChars = 40;

// A field as the message quotes it: plain text, cut when long.
QString shown(QByteArrayView field)
{
    QString text = QString::fromUtf8(field.first(qMin(field.size(), kShownFieldChars)));
    if (field.size() > kShownFieldChars)
        text += u'…';
    return text;
}

std::optional<qint64> utcSecs(QByteArrayView field)
{
    // Only the form the writer uses: yyyy-MM-ddTHH:mm:ssZ.
    if (field.size() != 20 || field.back() != 'Z')
        return std::nullopt;
    const QDateTime instant =
            QDateTime::fromString(QString::fromLatin1(field), QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
    if (!instant.isValid())
        return std::nullopt;
    QDateTime utc = instant;
    utc.setTimeSpec(Qt::UTC);
    // Only instants the table can show, as for a download.
    if (!log::isShowableInstant(utc.toSecsSinceEpoch()))
        return std::nullopt;
    return utc.toSecsSinceEpoch();
}

bool isLocalTime(QByteArrayView field)
{
    QString text = QString::fromLatin1(field);
    // Before a zone kept standard time its offset may hold seconds (local mean
    // time, +00:53:28), which the writer keeps and Qt's ISO reading does not
    // take; the UTC column gives the instant, so the seconds are only checked.
    static const QRegularExpression offsetSeconds(QStringLiteral("[+-]\\d\\d:\\d\\d(:\\d\\d)$"));
    const QRegularExpressionMatch match = offsetSeconds.match(text);
    if (match.hasCaptured(1))
        text.chop(3);
    return QDateTime::fromString(text, Qt::ISODate).isValid();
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

MachineCsvReader::Result MachineCsvReader::read(const QByteArray &contents, const QString &fileName)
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

    const std::optional<QByteArrayView> header = nextLine();
    if (!header || header->isEmpty())
        return failAt(1, tr("the file is empty; it is not CSV for programs"));
    if (header->indexOf(',') < 0)
        return failAt(1, tr("not CSV: the first line is no list of columns"));
    const QList<QByteArray> titles = header->toByteArray().split(',');
    for (const char *column : {"time", "utc", "celsius"}) {
        if (!titles.contains(QByteArray(column)))
            return failAt(1, tr("the column \"%1\" is missing").arg(QLatin1String(column)));
    }
    if (titles.size() != 3 || titles.at(0) != "time" || titles.at(1) != "utc" || titles.at(2) != "celsius")
        return failAt(1, tr("the columns are not time,utc,celsius: %1").arg(shown(*header)));

    std::vector<double> celsius;
    qint64 first = 0;
    qint64 previous = 0;
    qint64 interval = 0;
    while (const std::optional<QByteArrayView> line = nextLine()) {
        // The last line's end leaves nothing after it.
        if (line->isEmpty() && rest.isEmpty())
            break;
        const QList<QByteArrayView> fields = [&] {
            QList<QByteArrayView> parts;
            QByteArrayView remaining = *line;
            for (qsizetype comma; (comma = remaining.indexOf(',')) >= 0; remaining = remaining.sliced(comma + 1))
                parts.append(remaining.first(comma));
            parts.append(remaining);
            return parts;
        }();
        if (fields.size() != 3)
            return failAt(lineNumber, tr("%1 fields where there should be 3").arg(fields.size()));
        if (!isLocalTime(fields.at(0)))
            return failAt(lineNumber, tr("the time \"%1\" does not parse").arg(shown(fields.at(0))));
        const std::optional<qint64> secs = utcSecs(fields.at(1));
        if (!secs)
            return failAt(lineNumber, tr("the time \"%1\" does not parse").arg(shown(fields.at(1))));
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
    result.log.emplace(first, interval, std::move(celsius));
    return result;
}

} // namespace orvandel::exporting
