/*
 * Widens the year in the locale's short date pattern to four digits, then formats dates with it;
 * the date-time text joins that date to the time from timeOfDayText, except at midnight.
 */
#include "fullyeardates.h"

#include "log/displaytexts.h"

namespace orvandel::log {

QString fullYearDateFormat(const QLocale &locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QString result;
    result.reserve(format.size() + 2);
    bool quoted = false;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        // The quote mark itself is still copied below; a y between quotes is literal text and
        // stays.
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u'y') {
            result += c;
            ++i;
            continue;
        }
        // One run gives one yyyy, whether it was yy or yyyy.
        while (i < format.size() && format[i] == u'y')
            ++i;
        result += QStringLiteral("yyyy");
    }
    return result;
}

QString fullYearDateText(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, fullYearDateFormat(locale));
}

QString fullYearDateTimeText(const QDateTime &localTime, const QLocale &locale)
{
    const QString dateText = fullYearDateText(localTime.date(), locale);
    const QTime time = localTime.time();
    if (time == QTime(0, 0))
        return dateText;
    return dateText + u' ' + timeOfDayText(time, locale);
}

} // namespace orvandel::log
