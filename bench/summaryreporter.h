#pragma once

#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace orvandel::bench {

// The console's report, then the medians side by side: per sample count the
// download, the first screen with and without TZ, the yardstick grid and how
// many times slower the yardstick is; and the paint after a jump to either end.
class SummaryReporter final : public benchmark::ConsoleReporter
{
public:
    // Coloured only on a terminal, so a saved report reads cleanly.
    SummaryReporter();

    void ReportRuns(const std::vector<Run> &runs) override;

    void printSummary(std::ostream &out, const std::vector<qint64> &sampleCounts) const;
    bool anyFailed() const { return m_anyFailed; }

private:
    void record(const Run &run);
    // Medians of "Name/arg:value/...", if it ran: seconds per iteration, or
    // the value of one of its counters.
    double medianSeconds(const std::string &key) const;
    double medianCounter(const std::string &key, const std::string &counter) const;

    std::map<std::string, double> m_medianSeconds;
    std::map<std::string, double> m_medianCounters;
    bool m_anyFailed = false;
};

} // namespace orvandel::bench
