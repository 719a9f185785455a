#include "dailysummary.h"

#include "stats/inparts.h"

#include <QDateTime>

#include <algorithm>

namespace orvandel::stats {

namespace {

// From this many days on (about eight years), the days' figures are made in
// parts side by side.
constexpr size_t kConcurrentFromDays = 3000;

// The first sample at or after `secs`, clamped to the log.
qsizetype firstSampleFrom(const log::TemperatureLog &log, qint64 secs)
{
    const qint64 after = secs - log.firstSampleSecsSinceEpoch();
    if (after <= 0)
        return 0;
    const qint64 interval = std::max<qint64>(log.intervalSecs(), 1);
    return qsizetype(std::min<qint64>((after + interval - 1) / interval, log.size()));
}

} // namespace

std::vector<DaySummary> dailySummary(const LogStatistics &statistics)
{
    const log::TemperatureLog &log = statistics.log();
    std::vector<DaySummary> days;
    if (log.isEmpty())
        return days;
    // The days and where each begins first, in one pass: local time is
    // worked out under the C library's lock, which threads would wait on.
    std::vector<qsizetype> ends;
    const QDate lastDate = log.localTimeAt(log.size() - 1).date();
    QDate date = log.localTimeAt(0).date();
    qsizetype first = 0;
    while (first < log.size() && date <= lastDate) {
        const QDate next = date.addDays(1);
        // startOfDay, not midnight: where a change of offset skips midnight
        // the day begins at the first instant that exists.
        const qsizetype end = firstSampleFrom(
                log, next.startOfDay(Qt::LocalTime).toSecsSinceEpoch());
        if (end > first) {
            days.push_back({date, {}});
            ends.push_back(end);
        }
        first = end;
        date = next;
    }
    // Their figures then, in parts side by side for thousands of days.
    const auto figure = [&](size_t from, size_t to) {
        for (size_t k = from; k < to; ++k)
            days[k].statistics = statistics.span(k == 0 ? 0 : ends[k - 1], ends[k]);
    };
    inParts(days.size(), days.size() >= kConcurrentFromDays ? kParts : 1, figure);
    return days;
}

} // namespace orvandel::stats
