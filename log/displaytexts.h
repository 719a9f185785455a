#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace orvandel::log {

// The temperature table's column titles, as its header row shows them (the
// second with its leading blank); files and the clipboard take them trimmed.
QString timeColumnTitle();
QString celsiusColumnTitle();
// The second title as a word, without the header's leading blank: what files,
// the clipboard and screen readers are given.
QString celsiusColumnName();

// A local date-time as the user reads it: the locale's short date, a space
// and its long time without a zone name; exactly midnight gives the date alone.
QString generalDateText(const QDateTime &localTime, const QLocale &locale);

// A time of day as generalDateText writes it: the locale's long time format
// without a zone name.
QString timeOfDayText(const QTime &time, const QLocale &locale);

// Degrees Celsius to 15 significant digits, no trailing zeros, the locale's
// decimal separator, no digit grouping.
QString temperatureText(double celsius, const QLocale &locale);

// A figure in degrees (a mean, a deviation) to `decimals` places, the locale's
// decimal separator and, as temperatureText, no digit grouping; a value that
// rounds to zero is "0.00", never "-0.00".
QString roundedTemperatureText(double celsius, int decimals, const QLocale &locale);

} // namespace orvandel::log
