#pragma once

#include "stats/excursionindex.h"

#include <QtGlobal>

namespace orvandel::stats {

// What a span comes to against the limits, in the order it is decided: no
// samples; not judged, as its interval of zero or less gives no durations;
// no limits; no sample beyond either limit; samples beyond, each side within
// the alarm delay; the alarm.
enum class Verdict { NoSamples, NotJudged, NoLimits, WithinLimits, NoAlarm, Alarm };

// The figures of a span of samples. Indices are samples of the log, -1 when
// there is none; the temperatures are in °C and mean nothing for no samples.
struct SpanStatistics final
{
    qsizetype first = 0;
    qsizetype count = 0;
    qint64 intervalSecs = 0;
    qsizetype minIndex = -1;
    qsizetype maxIndex = -1;
    double min = 0;
    double max = 0;
    double mean = 0;
    // Of the samples themselves, dividing by their count.
    double stddev = 0;
    // Mean kinetic temperature.
    double mkt = 0;
    bool hasLimits = false;
    SideFigures above;
    SideFigures below;

    qsizetype last() const { return first + count - 1; }
    qint64 secondsOf(qsizetype samples) const { return samples * intervalSecs; }
    qsizetype withinSamples() const { return count - above.samples - below.samples; }
    bool alarm() const { return above.alarm() || below.alarm(); }
    bool judged() const { return intervalSecs > 0; }
    Verdict verdict() const;
    // The earlier of the two sides' first alarms.
    qsizetype alarmIndex() const;
};

} // namespace orvandel::stats
