#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace orvandel::chart {

// The distance between two ticks on a time axis, in units of the local
// calendar: ticks `count` seconds apart within a day land on local times that
// are whole multiples of it counted from local midnight; days, months and
// years land on local midnights.
struct TickStep final
{
    enum class Unit { Second, Day, Month, Year };

    Unit unit = Unit::Second;
    int count = 1;

    // Nominal length, for choosing a step: a month counts 30 days, a year 365.
    qint64 nominalSecs() const;

    friend bool operator==(const TickStep &, const TickStep &) = default;
};

struct TimeTick final
{
    qint64 secsSinceEpoch = 0;
    QString label;
};

// The smallest round step that puts no more than `maxTicks` ticks on a span
// of `spanSecs` seconds.
TickStep tickStepFor(qint64 spanSecs, int maxTicks);

// Ticks from `fromSecs` to `toSecs` (seconds since 1970-01-01 UTC, both
// included) on round local times in the system's time zone, labelled in
// `locale`. Each tick is a real instant: a day of 23 or 25 hours keeps its
// ticks on local midnights, the hour skipped in spring has no tick, and the
// hour repeated in autumn has its ticks twice, in order.
std::vector<TimeTick> localTimeTicks(qint64 fromSecs, qint64 toSecs, TickStep step,
                                     const QLocale &locale);

// Both together: ticks no closer than `maxTicks` allow.
std::vector<TimeTick> localTimeTicks(qint64 fromSecs, qint64 toSecs, int maxTicks,
                                     const QLocale &locale);

} // namespace orvandel::chart
