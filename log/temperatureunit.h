#pragma once

#include <QString>

#include <optional>

namespace orvandel::log {

// The unit temperatures are shown, exported, reported and entered in. Every
// value inside the program, the archive and the CSV for programs stay in
// degrees Celsius; the unit is applied only where a temperature becomes a
// text or a text becomes a temperature.
enum class TemperatureUnit { Celsius, Fahrenheit };

// "C" or "F", as the setting and the command line write it.
QString unitCode(TemperatureUnit unit);
// Only "C" and "F" name a unit.
std::optional<TemperatureUnit> unitFromCode(const QString &code);
// "°C" or "°F".
QString unitSymbol(TemperatureUnit unit);

// A temperature in `unit`, as the double nearest to its exact value: what a
// chart plots and a JSON number carries.
double inUnit(double celsius, TemperatureUnit unit);
// The same rounded once, half away from zero, to `digits` significant digits
// or to `decimals` places: the double that reads as that rounded figure, so
// that writing it to as many digits gives the figure's own digits. To
// significant digits, no finer than the place of the Celsius value's own
// last digit to as many: near 0 °F a degree Celsius knows no more.
double inUnitToSignificant(double celsius, TemperatureUnit unit, int digits);
double inUnitToDecimals(double celsius, TemperatureUnit unit, int decimals);
// A temperature difference (a deviation): 9/5 of a kelvin a degree Fahrenheit,
// as the nearest double or rounded once to `decimals` places as above.
double differenceInUnit(double kelvin, TemperatureUnit unit);
double differenceInUnitToDecimals(double kelvin, TemperatureUnit unit, int decimals);
// A temperature entered in `unit` in degrees Celsius. The entry is taken as
// the shortest decimal that reads back as `value`, what was typed, so 46.4 °F
// is exactly 8 °C, and the exact result is rounded once to a double.
double celsiusFromUnit(double value, TemperatureUnit unit);

} // namespace orvandel::log
