#pragma once

#include "log/temperatureunit.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace orvandel::log {

// The temperature table's column titles, as its header row shows them (the
// second with its leading blank); files and the clipboard take them trimmed.
QString timeColumnTitle();
QString temperatureColumnTitle(TemperatureUnit unit = TemperatureUnit::Celsius);
// The second title as a word, without the header's leading blank: what files,
// the clipboard and screen readers are given.
QString temperatureColumnName(TemperatureUnit unit = TemperatureUnit::Celsius);

// A local date-time as the user reads it: the locale's short date, a space
// and its long time without a zone name; exactly midnight gives the date alone.
QString generalDateText(const QDateTime &localTime, const QLocale &locale);

// A time of day as generalDateText writes it: the locale's long time format
// without a zone name.
QString timeOfDayText(const QTime &time, const QLocale &locale);

// A temperature given in degrees Celsius, in `unit` to 15 significant digits,
// no trailing zeros, the locale's decimal separator, no digit grouping.
QString temperatureText(double celsius, const QLocale &locale,
                        TemperatureUnit unit = TemperatureUnit::Celsius);

// A figure in degrees (a mean) given in degrees Celsius, in `unit` to
// `decimals` places, the locale's decimal separator and, as temperatureText,
// no digit grouping; a value that rounds to zero is "0.00", never "-0.00".
QString roundedTemperatureText(double celsius, int decimals, const QLocale &locale,
                               TemperatureUnit unit = TemperatureUnit::Celsius);
// The same for a difference of temperatures (a deviation) given in kelvin.
QString roundedDifferenceText(double kelvin, int decimals, const QLocale &locale,
                              TemperatureUnit unit = TemperatureUnit::Celsius);

} // namespace orvandel::log
