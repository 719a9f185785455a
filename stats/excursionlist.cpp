#include "excursionlist.h"

#include "stats/inparts.h"

#include <algorithm>

namespace orvandel::stats {

namespace {

// Runs up to this long are read for their peak sample by sample; a longer
// one asks the min/max pyramid, so a log beyond a limit throughout costs
// about log n and not a second pass over its samples.
constexpr qsizetype kReadRuns = 512;
// From this many excursions on, their peaks are found in parts side by side.
constexpr size_t kConcurrentFrom = 10'000;

void findPeak(Excursion &excursion, const LogStatistics &statistics)
{
    const bool above = excursion.side == Side::Above;
    if (excursion.samples > kReadRuns) {
        const chart::SpanSummary summary = statistics.extremes().summary(excursion.first,
                                                                         excursion.end());
        excursion.peakIndex = above ? summary.maxIndex : summary.minIndex;
        excursion.peakCelsius = above ? summary.max : summary.min;
        return;
    }
    const double *celsius = statistics.log().celsius().data();
    qsizetype peak = excursion.first;
    for (qsizetype i = excursion.first + 1; i < excursion.end(); ++i) {
        if (above ? celsius[i] > celsius[peak] : celsius[i] < celsius[peak])
            peak = i;
    }
    excursion.peakIndex = peak;
    excursion.peakCelsius = celsius[peak];
}

// The sample of run `run` that meets a delay of `delay` samples, or -1.
qsizetype alarmIndexOf(const ExcursionIndex &runs, qsizetype run, qsizetype delay, DelayMode mode)
{
    if (mode == DelayMode::Consecutive)
        return runs.length(run) >= delay ? runs.begin(run) + delay - 1 : -1;
    const qsizetype before = runs.before(run);
    if (before >= delay || before + runs.length(run) < delay)
        return -1;
    return runs.begin(run) + (delay - before) - 1;
}

} // namespace

std::vector<Excursion> excursionList(const LogStatistics &statistics, LimitPair pair)
{
    const log::TemperatureLog &log = statistics.log();
    if (log.intervalSecs() <= 0)
        return {};
    const bool warning = pair == LimitPair::Warning;
    const Limits limits = warning ? statistics.limits().warning() : statistics.limits();
    const qsizetype delay = limits.delaySamples(log.intervalSecs());
    const ExcursionIndex &above = warning ? statistics.warningAboveRuns() : statistics.aboveRuns();
    const ExcursionIndex &below = warning ? statistics.warningBelowRuns() : statistics.belowRuns();

    std::vector<Excursion> list;
    list.reserve(size_t(above.runCount() + below.runCount()));
    // The two sides' runs are each in order and never overlap: merged by start.
    qsizetype a = 0;
    qsizetype b = 0;
    while (a < above.runCount() || b < below.runCount()) {
        const bool takeAbove = b == below.runCount()
                || (a < above.runCount() && above.begin(a) < below.begin(b));
        const ExcursionIndex &runs = takeAbove ? above : below;
        const qsizetype run = takeAbove ? a++ : b++;
        Excursion excursion;
        excursion.side = takeAbove ? Side::Above : Side::Below;
        excursion.first = runs.begin(run);
        excursion.samples = runs.length(run);
        excursion.alarmIndex = alarmIndexOf(runs, run, delay, limits.delayMode);
        list.push_back(excursion);
    }
    // The peaks, which read the samples beyond the limits, where they lie
    // all over a long log: many runs' in parts side by side.
    const auto peaks = [&list, &statistics](size_t from, size_t to) {
        for (size_t k = from; k < to; ++k)
            findPeak(list[k], statistics);
    };
    inParts(list.size(), list.size() >= kConcurrentFrom ? kParts : 1, peaks);
    return list;
}

} // namespace orvandel::stats
