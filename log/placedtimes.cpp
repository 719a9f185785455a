#include "placedtimes.h"

#include "log/displaytexts.h"
#include "log/fullyeardates.h"

#include <QDateTime>
#include <QTimeZone>

#include <cstdlib>

namespace orvandel::log {

namespace {

// No zone changes its offset twice within this, so the offsets this far on
// either side of an instant are the only others its local time can have.
constexpr qint64 kNearChangeSecs = 6 * 3600;

} // namespace

QString utcOffsetText(int offsetSecs)
{
    const int minutes = std::abs(offsetSecs) / 60;
    return QStringLiteral("%1%2:%3")
            .arg(offsetSecs < 0 ? QStringLiteral("-") : QStringLiteral("+"))
            .arg(minutes / 60, 2, 10, QLatin1Char('0'))
            .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

bool isRepeatedLocalTime(qint64 secs, int offset, LocalOffsets &offsets)
{
    const qint64 wall = secs + offset;
    for (const qint64 near : {secs - kNearChangeSecs, secs + kNearChangeSecs}) {
        const int other = offsets.offsetAt(near);
        if (other != offset && offsets.offsetAt(wall - other) == other)
            return true;
    }
    return false;
}

QString systemTimeZoneName()
{
    const QByteArray id = QTimeZone::systemTimeZoneId();
    if (!id.isEmpty())
        return QString::fromUtf8(id);
    return QDateTime::currentDateTime().timeZoneAbbreviation();
}

QString PlacedTimes::text(qint64 secsSinceEpoch)
{
    const int offset = m_offsets.offsetAt(secsSinceEpoch);
    // The wall clock's date and time, without asking the system again.
    const QDateTime wall = QDateTime::fromSecsSinceEpoch(secsSinceEpoch + offset, Qt::UTC);
    if (!isRepeatedLocalTime(secsSinceEpoch, offset, m_around)) {
        if (wall.time() == QTime(0, 0))
            return fullYearDateText(wall.date(), m_locale);
        return fullYearDateText(wall.date(), m_locale) + u' ' + timeOfDayText(wall.time(), m_locale);
    }
    // A repeated midnight is written with its time, which the offset follows.
    return fullYearDateText(wall.date(), m_locale) + u' ' + timeOfDayText(wall.time(), m_locale) + u' '
            + utcOffsetText(offset);
}

bool PlacedTimes::isRepeated(qint64 secsSinceEpoch)
{
    return isRepeatedLocalTime(secsSinceEpoch, m_offsets.offsetAt(secsSinceEpoch), m_around);
}

QString placedDateTimeText(qint64 secsSinceEpoch, const QLocale &locale)
{
    return PlacedTimes(locale).text(secsSinceEpoch);
}

} // namespace orvandel::log
