// How long the program takes to show a downloaded log, against a grid that
// holds a text per cell and is written one cell at a time. See README.md.

#include "tests/support/scopedarchive.h"
#include "benchprovider.h"
#include "referencegrid.h"
#include "samplecounts.h"
#include "shownwindow.h"
#include "summaryreporter.h"

#include "app/temperaturetablemodel.h"
#include "download/download.h"
#include "platform/loggerdevice.h"

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QStandardPaths>
#include <QStringList>
#include <QTableView>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <vector>

namespace {

using namespace orvandel;
using bench::BenchProvider;
using bench::ReferenceGrid;
using bench::ShownWindow;

// Where local times come from. Without TZ the C library looks at the
// system's zone file again for every conversion, which makes each one cost
// microseconds instead of nanoseconds.
enum Zone : int64_t { ZoneUnset = 0, ZoneSet = 1 };

void useZone(int64_t zone)
{
    if (zone == ZoneSet)
        qputenv("TZ", "Europe/Berlin");
    else
        qunsetenv("TZ");
    tzset();
}

void countPerSample(benchmark::State &state, qint64 samples)
{
    // Seconds per sample; the console writes it with an SI prefix (n = ns).
    state.counters["per_sample"] = benchmark::Counter(
            double(samples), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

bool failed(benchmark::State &state, const QString &error)
{
    if (error.isEmpty())
        return false;
    state.SkipWithError(qPrintable(error));
    return true;
}

// Every call of the component and every conversion, the log built.
void downloadAlone(benchmark::State &state)
{
    const qint64 samples = state.range(0);
    useZone(ZoneSet);
    BenchProvider provider(samples);
    for (auto _ : state) {
        download::DownloadResult result = download::download(provider, {});
        if (!result.log || result.log->size() != samples) {
            failed(state, result.error.isEmpty() ? QStringLiteral("no log") : result.error);
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    countPerSample(state, samples);
}

// The floor under Download: the same calls of the component per sample, their
// answers dropped unread.
void deviceCallsAlone(benchmark::State &state)
{
    const qint64 samples = state.range(0);
    BenchProvider provider(samples);
    const auto device = provider.newLoggerDevice();
    const auto recording = device->readRecordingState();
    const auto log = device->getSampleLog(*recording);
    for (auto _ : state) {
        for (qint64 i = 0; i < samples; ++i) {
            QVariant raw = log->getAt(i);
            benchmark::DoNotOptimize(raw);
            QVariant celsius = device->rawToCelsius(BenchProvider::rawAt(i));
            benchmark::DoNotOptimize(celsius);
        }
    }
    countPerSample(state, samples);
}

// From the button press to the table's visible rows painted, in the program's
// own window, starting each time from a table that has shown nothing.
void firstScreen(benchmark::State &state, ShownWindow *shown)
{
    const qint64 samples = state.range(0);
    useZone(state.range(1));
    ShownWindow &window = *shown;
    window.provider().setSampleCount(samples);
    for (auto _ : state) {
        state.PauseTiming();
        window.clear();
        state.ResumeTiming();
        if (failed(state, window.downloadAndPaint()))
            break;
    }
    countPerSample(state, samples);
    window.clear();
}

// The same download shown by the yardstick grid.
void reference(benchmark::State &state, ReferenceGrid *referenceGrid)
{
    const qint64 samples = state.range(0);
    useZone(state.range(1));
    ReferenceGrid &grid = *referenceGrid;
    BenchProvider provider(samples);
    for (auto _ : state) {
        state.PauseTiming();
        grid.clear();
        state.ResumeTiming();
        if (failed(state, grid.downloadFillAndPaint(provider)))
            break;
    }
    countPerSample(state, samples);
    grid.clear();
}

// One sample's instant turned into local time, as each painted row needs:
// what keeping instants in UTC saves for every row that is not painted.
void localTime(benchmark::State &state)
{
    useZone(state.range(0));
    qint64 secs = 1700049720;
    for (auto _ : state) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(secs, Qt::LocalTime);
        benchmark::DoNotOptimize(local.time().msecsSinceStartOfDay());
        secs += 60;
    }
}

// A jump to the first row of a long log and the paint that follows, then one
// to the last row and its paint, as Ctrl+Home and Ctrl+End make them. The two
// alternate within each iteration, so both meet the same conditions of the
// machine; each is timed on its own into a counter (seconds per jump).
void paintAfterJump(benchmark::State &state, ShownWindow *shown, qint64 samples)
{
    useZone(state.range(0));
    ShownWindow &window = *shown;
    window.provider().setSampleCount(samples);
    if (failed(state, window.downloadAndPaint()))
        return;
    app::TemperatureTableModel &model = window.model();
    QTableView &grid = window.grid();
    const QModelIndex top = model.index(0, 0);
    const QModelIndex bottom = model.index(model.rowCount() - 1, 0);
    double topSeconds = 0;
    double bottomSeconds = 0;
    const auto jump = [&](const QModelIndex &index, double &seconds) {
        const auto start = std::chrono::steady_clock::now();
        grid.setCurrentIndex(index);
        grid.scrollTo(index);
        const int paints = window.paint();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return paints > 0;
    };
    for (auto _ : state) {
        if (!jump(top, topSeconds) || !jump(bottom, bottomSeconds)) {
            failed(state, QStringLiteral("the table's rows were not painted"));
            break;
        }
    }
    state.counters["first_row"] = benchmark::Counter(topSeconds, benchmark::Counter::kAvgIterations);
    state.counters["last_row"] = benchmark::Counter(bottomSeconds, benchmark::Counter::kAvgIterations);
    window.clear();
}

// The windows are made once: they belong to the application, which outlives
// every benchmark.
void registerBenchmarks(const std::vector<qint64> &counts, ShownWindow &window, ReferenceGrid &grid)
{
    for (const qint64 n : counts) {
        benchmark::RegisterBenchmark("Download", downloadAlone)
                ->Arg(n)
                ->ArgName("n")
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Repetitions(10)
                ->ReportAggregatesOnly();
    }
    for (const qint64 n : counts) {
        benchmark::RegisterBenchmark("DeviceCalls", deviceCallsAlone)
                ->Arg(n)
                ->ArgName("n")
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Repetitions(10)
                ->ReportAggregatesOnly();
    }
    for (const qint64 n : counts) {
        for (const int64_t zone : {ZoneSet, ZoneUnset}) {
            benchmark::RegisterBenchmark("FirstScreen", firstScreen, &window)
                    ->Args({n, zone})
                    ->ArgNames({"n", "tz"})
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->Repetitions(10)
                    ->ReportAggregatesOnly();
        }
    }
    for (const qint64 n : counts) {
        benchmark::RegisterBenchmark("Reference", reference, &grid)
                ->Args({n, ZoneSet})
                ->ArgNames({"n", "tz"})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Repetitions(5)
                ->ReportAggregatesOnly();
    }
    for (const int64_t zone : {ZoneSet, ZoneUnset}) {
        benchmark::RegisterBenchmark("LocalTime", localTime)
                ->Arg(zone)
                ->ArgName("tz")
                ->UseRealTime()
                ->Repetitions(10)
                ->ReportAggregatesOnly();
    }
    const qint64 longest = *std::max_element(counts.begin(), counts.end());
    for (const int64_t zone : {ZoneSet, ZoneUnset}) {
        benchmark::RegisterBenchmark("PaintAfterJump", paintAfterJump, &window, longest)
                ->Arg(zone)
                ->ArgName("tz")
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime()
                ->Repetitions(10)
                ->ReportAggregatesOnly();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    const std::vector<qint64> counts = orvandel::bench::takeSampleCounts(argc, argv, {2048, 65536, 1048576}, 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication application(argc, argv);
    // The window keeps each download; never in the user's archive.
    const orvandel::testsupport::ScopedArchive archive;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ShownWindow window;
    ReferenceGrid grid;
    registerBenchmarks(counts, window, grid);

    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary(std::cout, counts);
    benchmark::Shutdown();
    return reporter.anyFailed() ? 1 : 0;
}
