#pragma once

#include "busdescription.h"

#include <QDateTime>

namespace orvandel::devicesim {

// The bus the component simulates when no description is named: one logger
// in a refrigerator that has been recording every 10 minutes for a few days
// up to `now`, with the day's swing, a door left open now and then, and noise.
class BuiltInBus final
{
public:
    static constexpr qint32 intervalMinutes = 10;
    static constexpr qint64 firstSampleOffsetMillis = 120000;

    static BusDescription describe(const QDateTime &now);
};

} // namespace orvandel::devicesim
