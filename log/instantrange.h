#pragma once

#include <QtGlobal>

#include <limits>

namespace orvandel::log {

// The instants, in seconds since 1970-01-01 00:00 UTC, that a sample may have.
// QDateTime counts milliseconds in a qint64; a day is kept in hand at each end
// so that adding any zone's offset for local time still stays inside that count.
inline constexpr qint64 kLatestSecsSinceEpoch =
        std::numeric_limits<qint64>::max() / 1000 - 86400;
inline constexpr qint64 kEarliestSecsSinceEpoch = -kLatestSecsSinceEpoch;

constexpr bool isShowableInstant(qint64 secsSinceEpoch)
{
    return secsSinceEpoch >= kEarliestSecsSinceEpoch && secsSinceEpoch <= kLatestSecsSinceEpoch;
}

} // namespace orvandel::log
