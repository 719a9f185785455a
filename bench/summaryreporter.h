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
    // Median seconds per iteration of "Name/arg:value/...", if it ran.
    double medianSeconds(const std::string &key) const;

    std::map<std::string, double> m_medianSeconds;
    bool m_anyFailed = false;
};

} // namespace orvandel::bench
