#pragma once

#include "log/temperatureunit.h"

#include <QString>

class QSettings;

namespace orvandel::stats {

// The unit the user shows temperatures in, in the store's "Settings" group
// as "C" or "F"; anything else, or nothing, reads as degrees Celsius.
extern const QString unitKey;
log::TemperatureUnit readUnit(const QSettings &store);
void saveUnit(QSettings &store, log::TemperatureUnit unit);

} // namespace orvandel::stats
