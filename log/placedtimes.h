#pragma once

#include "log/localoffsets.h"

#include <QLocale>
#include <QString>
#include <QtGlobal>

namespace orvandel::log {

// "+01:00": a UTC offset as ISO 8601 writes it.
QString utcOffsetText(int offsetSecs);

// Whether the wall-clock time at `secs`, where local time is `offset`
// seconds ahead of UTC, also happens at another instant, as in the hour an
// autumn change repeats. `offsets` answers for the instants around it.
bool isRepeatedLocalTime(qint64 secs, int offset, LocalOffsets &offsets);

// The name of the system's time zone as the time-zone database has it
// ("Europe/Berlin"), or its abbreviation where it has no such name.
QString systemTimeZoneName();

// Local times that can be placed on the time line: the date with the year in
// full and the time (fullYearDateTimeText), and after them, where the local
// time happens twice, the UTC offset that tells which of the two it is:
// "27 Oct 2024 02:00:00 +01:00". Ask in ascending order where there are many:
// the system is then asked rarely.
class PlacedTimes final
{
public:
    explicit PlacedTimes(const QLocale &locale) : m_locale(locale) {}

    QString text(qint64 secsSinceEpoch);
    // Whether text() writes the offset after this one.
    bool isRepeated(qint64 secsSinceEpoch);

private:
    QLocale m_locale;
    LocalOffsets m_offsets;
    LocalOffsets m_around;
};

// One such time, for a text that has few.
QString placedDateTimeText(qint64 secsSinceEpoch, const QLocale &locale);

} // namespace orvandel::log
