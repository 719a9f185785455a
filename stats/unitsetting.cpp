/*
 * Stores the temperature unit as its code under one key and reads it back, ignoring blanks around
 * it and falling back to Celsius.
 */
#include "unitsetting.h"

#include <QSettings>

namespace orvandel::stats {

const QString unitKey = QStringLiteral("Settings/TemperatureUnit");

log::TemperatureUnit readUnit(const QSettings &store)
{
    return log::unitFromCode(store.value(unitKey).toString().trimmed()).value_or(log::TemperatureUnit::Celsius);
}

void saveUnit(QSettings &store, log::TemperatureUnit unit)
{
    store.setValue(unitKey, log::unitCode(unit));
}

} // namespace orvandel::stats
