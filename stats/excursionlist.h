#pragma once

#include "stats/logstatistics.h"

#include <QtGlobal>

#include <vector>

namespace orvandel::stats {

enum class Side { Above, Below };

// Which limits a list of excursions is of: the alarm limits, or the warning
// limits with their own delay.
enum class LimitPair { Alarm, Warning };

// One run of consecutive samples beyond a limit, samples [first, end()): it
// lasts its samples times the interval, so it ends where the sample after its
// last begins. Indices are samples of the log; -1 when there is none.
struct Excursion final
{
    Side side = Side::Above;
    qsizetype first = 0;
    qsizetype samples = 0;
    // The highest sample of a run above, the lowest of one below; the first
    // of them when it happens more than once.
    qsizetype peakIndex = -1;
    double peakCelsius = 0;
    // The sample with which this excursion met the alarm delay (in a list
    // of warning excursions, the warning delay): by its own length when the
    // delay counts one excursion, by its side's samples added up from the
    // log's start when it counts them all, so that then one excursion a side
    // at most raises the alarm.
    qsizetype alarmIndex = -1;

    qsizetype end() const { return first + samples; }
    bool alarm() const { return alarmIndex >= 0; }
};

// Every excursion of the whole log on either side, in order of time, from
// the runs the judgement found with its limits (`pair`'s): a sample is beyond
// a limit by the same rule, and meets that pair's delay in its mode. None for
// a log that is not judged, its interval giving no durations, and none of
// the warning limits while there are none.
std::vector<Excursion> excursionList(const LogStatistics &statistics,
                                     LimitPair pair = LimitPair::Alarm);
// The near misses: every excursion beyond a warning limit.
inline std::vector<Excursion> warningExcursionList(const LogStatistics &statistics)
{
    return excursionList(statistics, LimitPair::Warning);
}

} // namespace orvandel::stats
