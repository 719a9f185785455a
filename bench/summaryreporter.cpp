/*
 * Collects the median of each benchmark while the console report is printed, then writes them out
 * as Markdown tables. ReportRuns passes the fitting runs to record, which files times and counters
 * in two maps under text keys. printSummary rebuilds the same keys from the sample counts, so it
 * gives figures only after the runs have been reported. A key that was not recorded reads as NaN,
 * which passes through the arithmetic and ends as a dash in its cell.
 */
#include "summaryreporter.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace orvandel::bench {

namespace {

// The pattern must take exactly one double; text beyond 63 characters is cut off.
std::string format(const char *pattern, double value)
{
    if (std::isnan(value))
        return "–";
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

} // namespace

SummaryReporter::SummaryReporter()
    : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular)
{
}

void SummaryReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        // A failed run has no time worth keeping, so it leaves its cells empty; the flag stays set
        // for the rest of the program, and the console still reports the run.
        if (run.error_occurred) {
            m_anyFailed = true;
            continue;
        }
        // With a single repetition there are no aggregates: its one run is the median.
        if ((run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            || (run.run_type == Run::RT_Iteration && run.repetitions <= 1))
            record(run);
    }
    ConsoleReporter::ReportRuns(runs);
}

void SummaryReporter::record(const Run &run)
{
    // The arguments' names are part of the key, as in "Download/n:65536"; renaming a benchmark or
    // an argument empties its cells in printSummary.
    const std::string key = run.run_name.function_name + '/' + run.run_name.args;
    // The adjusted time is in the run's own unit: 2.5 in milliseconds, divided by 1000, is stored
    // as 0.0025 s.
    m_medianSeconds[key] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    // '#' sets the counter's name apart, as in "PaintAfterJump/tz:1#first_row".
    for (const auto &[name, counter] : run.counters)
        m_medianCounters[key + '#' + name] = counter.value;
}

double SummaryReporter::medianCounter(const std::string &key, const std::string &counter) const
{
    const auto found = m_medianCounters.find(key + '#' + counter);
    return found == m_medianCounters.end() ? std::numeric_limits<double>::quiet_NaN() : found->second;
}

double SummaryReporter::medianSeconds(const std::string &key) const
{
    const auto found = m_medianSeconds.find(key);
    return found == m_medianSeconds.end() ? std::numeric_limits<double>::quiet_NaN() : found->second;
}

void SummaryReporter::printSummary(std::ostream &out, const std::vector<qint64> &sampleCounts) const
{
    out << "\nMedians; ms per run and ns per sample; ratio = yardstick / first screen\n\n"
        << "| samples | download | ns/sample | component calls alone, ns/sample "
           "| first screen, TZ set | ns/sample "
           "| first screen, TZ unset | ns/sample | yardstick grid, TZ set | ns/sample "
           "| ratio, TZ set | ratio, TZ unset |\n"
        << "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const qint64 n : sampleCounts) {
        const std::string count = std::to_string(n);
        const double download = medianSeconds("Download/n:" + count);
        const double calls = medianSeconds("DeviceCalls/n:" + count);
        const double firstSet = medianSeconds("FirstScreen/n:" + count + "/tz:1");
        const double firstUnset = medianSeconds("FirstScreen/n:" + count + "/tz:0");
        const double reference = medianSeconds("Reference/n:" + count + "/tz:1");
        const auto ms = [](double seconds) { return format("%.2f ms", seconds * 1e3); };
        // 0.002 s for 1,000,000 samples gives 2.0 ns a sample.
        const auto perSample = [n](double seconds) { return format("%.1f", seconds * 1e9 / double(n)); };
        out << "| " << n << " | " << ms(download) << " | " << perSample(download) << " | "
            << perSample(calls) << " | "
            << ms(firstSet) << " | " << perSample(firstSet) << " | " << ms(firstUnset) << " | "
            << perSample(firstUnset) << " | " << ms(reference) << " | " << perSample(reference)
            << " | " << format("%.1f×", reference / firstSet) << " | "
            << format("%.1f×", reference / firstUnset) << " |\n";
    }

    const auto ns = [](double seconds) { return format("%.0f ns", seconds * 1e9); };
    const auto us = [](double seconds) { return format("%.0f µs", seconds * 1e6); };
    out << "\n| each | TZ set | TZ unset |\n|---|---:|---:|\n"
        << "| one local-time conversion | " << ns(medianSeconds("LocalTime/tz:1")) << " | "
        << ns(medianSeconds("LocalTime/tz:0")) << " |\n";
    // The row names are also the counters' names, and their values must be in seconds for us to
    // scale them rightly.
    for (const char *row : {"first_row", "last_row"}) {
        out << "| paint after a jump to the " << (row[0] == 'f' ? "first" : "last") << " row | "
            << us(medianCounter("PaintAfterJump/tz:1", row)) << " | "
            << us(medianCounter("PaintAfterJump/tz:0", row)) << " |\n";
    }
}

} // namespace orvandel::bench
