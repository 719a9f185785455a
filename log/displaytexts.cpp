#include "displaytexts.h"

#include <QCoreApplication>

namespace orvandel::log {

namespace {

// The locale's long time format without its zone name: a table of local times
// needs no zone on every row. Quoted literals are kept as they are, so only a
// real zone field goes, together with the blank that separated it.
QString withoutZoneName(const QString &format)
{
    QString result;
    result.reserve(format.size());
    bool quoted = false;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == u'\'') {
            quoted = !quoted;
            result += c;
            ++i;
            continue;
        }
        if (quoted || c != u't') {
            result += c;
            ++i;
            continue;
        }
        while (i < format.size() && format[i] == u't')
            ++i;
        if (!result.isEmpty() && result.back().isSpace()) {
            result.chop(1);
        } else if (i < format.size() && format[i].isSpace()) {
            ++i;
        }
    }
    return result.trimmed();
}

QString dateAndTimeText(const QString &dateText, const QTime &time, const QLocale &locale)
{
    if (time == QTime(0, 0))
        return dateText;
    return dateText + u' ' + timeOfDayText(time, locale);
}

} // namespace

QString timeColumnTitle()
{
    return QCoreApplication::translate("TemperatureTableModel", "Time");
}

QString temperatureColumnTitle(TemperatureUnit unit)
{
    return unit == TemperatureUnit::Fahrenheit
            ? QCoreApplication::translate("TemperatureTableModel", " Deg. Fahrenheit")
            : QCoreApplication::translate("TemperatureTableModel", " Deg. Celsius");
}

QString temperatureColumnName(TemperatureUnit unit)
{
    return temperatureColumnTitle(unit).trimmed();
}

QString generalDateText(const QDateTime &localTime, const QLocale &locale)
{
    return dateAndTimeText(locale.toString(localTime.date(), QLocale::ShortFormat), localTime.time(),
                           locale);
}

QString timeOfDayText(const QTime &time, const QLocale &locale)
{
    return locale.toString(time, withoutZoneName(locale.timeFormat(QLocale::LongFormat)));
}

QString temperatureText(double celsius, const QLocale &locale, TemperatureUnit unit)
{
    QLocale numbers = locale;
    numbers.setNumberOptions((numbers.numberOptions() | QLocale::OmitGroupSeparator)
                             & ~QLocale::IncludeTrailingZeroesAfterDot);
    // Already rounded to the digits written, so writing them rounds no more.
    return numbers.toString(inUnitToSignificant(celsius, unit, 15), 'g', 15);
}

QString roundedTemperatureText(double celsius, int decimals, const QLocale &locale, TemperatureUnit unit)
{
    return roundedDifferenceText(inUnitToDecimals(celsius, unit, decimals), decimals, locale);
}

QString roundedDifferenceText(double kelvin, int decimals, const QLocale &locale, TemperatureUnit unit)
{
    QLocale numbers = locale;
    numbers.setNumberOptions(numbers.numberOptions() | QLocale::OmitGroupSeparator);
    const QString text = numbers.toString(differenceInUnitToDecimals(kelvin, unit, decimals), 'f', decimals);
    // Rounded to zero from below, it would keep its sign.
    const QString zero = numbers.toString(0.0, 'f', decimals);
    return text == numbers.negativeSign() + zero ? zero : text;
}

} // namespace orvandel::log
