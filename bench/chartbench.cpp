// How fast the chart shows a log and follows panning and zooming, against the
// plotting library handed every sample. See README.md, "Chart".

#include "app/chartplot.h"
#include "chart/localtimeticks.h"
#include "chart/minmaxpyramid.h"
#include "log/instantrange.h"
#include "log/temperaturelog.h"

#include "samplecounts.h"

#include <QApplication>
#include <QLocale>
#include <QStandardPaths>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace orvandel;

constexpr int plotWidth = 1200;
constexpr int plotHeight = 400;
// Panning and zooming start from an eighth of the log, around its middle.
constexpr double startShare = 0.125;

// One sample a minute from 2026-01-01 00:00 UTC, so long logs cross many
// daylight-saving changes: a daily wave, noise, and a door opened now and then.
log::TemperatureLog makeLog(qint64 samples)
{
    std::vector<double> celsius(size_t(samples), 0.0);
    quint32 noise = 12345;
    for (qint64 i = 0; i < samples; ++i) {
        noise = noise * 1664525u + 1013904223u;
        double value = 4.0 + 0.5 * std::sin(double(i) * 2.0 * M_PI / 1440.0)
                + double(noise >> 28) / 64.0;
        if (i % 977 == 0)
            value += 3.0;
        celsius[size_t(i)] = std::round(value * 16.0) / 16.0;
    }
    return log::TemperatureLog(1'767'225'600, 60, std::move(celsius));
}

// A log per size, made once and kept for every case of that size.
const log::TemperatureLog &logOf(qint64 samples)
{
    static std::map<qint64, std::unique_ptr<log::TemperatureLog>> logs;
    auto found = logs.find(samples);
    if (found == logs.end()) {
        logs.clear(); // one size at a time: the largest is 128 MB
        found = logs.emplace(samples, std::make_unique<log::TemperatureLog>(makeLog(samples)))
                        .first;
    }
    return *found->second;
}

std::unique_ptr<app::ChartPlot> shownChart()
{
    auto plot = std::make_unique<app::ChartPlot>();
    plot->resize(plotWidth, plotHeight);
    plot->show();
    QCoreApplication::processEvents();
    return plot;
}

// Recomputes nothing by itself: draws what the plot holds and paints it.
void frame(QCustomPlot &plot)
{
    plot.replot(QCustomPlot::rpImmediateRefresh);
}

void startZoomedIn(app::ChartPlot &plot)
{
    const QCPRange whole = plot.xAxis->range();
    const double half = whole.size() * startShare / 2;
    plot.showSpan(whole.center() - half, whole.center() + half);
    frame(plot);
}

void chartReady(benchmark::State &state)
{
    const auto &log = logOf(state.range(0));
    auto plot = shownChart();
    for (auto _ : state) {
        state.PauseTiming();
        plot->setLog(nullptr);
        state.ResumeTiming();
        plot->setLog(&log); // the pyramid built, the whole log laid out
        plot->repaint();
    }
    // What the chart keeps beyond the log: the pyramid, which grows with the
    // log, and the frame's points, a few per pixel column whatever its length.
    state.counters["pyramid_bytes_per_sample"] =
            double(plot->pyramid().bytesUsed()) / double(log.size());
    state.counters["frame_points_bytes"] =
            double(plot->graph(0)->data()->size()) * double(sizeof(QCPGraphData));
}

void chartPan(benchmark::State &state)
{
    auto plot = shownChart();
    plot->setLog(&logOf(state.range(0)));
    startZoomedIn(*plot);
    double direction = 1;
    for (auto _ : state) {
        plot->pan(direction * 0.125);
        frame(*plot);
        direction = -direction;
    }
}

void chartZoom(benchmark::State &state)
{
    auto plot = shownChart();
    plot->setLog(&logOf(state.range(0)));
    startZoomedIn(*plot);
    const double around = plot->xAxis->range().lower + plot->xAxis->range().size() / 3;
    bool in = true;
    for (auto _ : state) {
        plot->zoom(in ? 0.5 : 2.0, around);
        frame(*plot);
        in = !in;
    }
}

void chartWhole(benchmark::State &state)
{
    auto plot = shownChart();
    plot->setLog(&logOf(state.range(0)));
    for (auto _ : state) {
        plot->showWholeLog();
        frame(*plot);
    }
}

// The yardstick: the plotting library's own graph holding every sample.
struct Yardstick
{
    QCustomPlot plot;
    QVector<double> keys;
    QVector<double> values;

    explicit Yardstick(const log::TemperatureLog &log)
    {
        keys.resize(log.size());
        values.resize(log.size());
        for (qsizetype i = 0; i < log.size(); ++i) {
            keys[i] = double(log.secsSinceEpochAt(i));
            values[i] = log.celsiusAt(i);
        }
        plot.addGraph();
        plot.resize(plotWidth, plotHeight);
        plot.show();
        QCoreApplication::processEvents();
    }

    void take()
    {
        plot.graph(0)->setData(keys, values, true);
        plot.xAxis->setRange(keys.front(), keys.back());
        plot.yAxis->setRange(0, 10);
    }
};

void yardstickTake(benchmark::State &state)
{
    Yardstick yardstick(logOf(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        yardstick.plot.graph(0)->data()->clear();
        state.ResumeTiming();
        yardstick.take();
        frame(yardstick.plot);
    }
    state.counters["copy_bytes_per_sample"] =
            double(yardstick.plot.graph(0)->data()->size()) * double(sizeof(QCPGraphData))
            / double(state.range(0));
}

void yardstickWhole(benchmark::State &state)
{
    Yardstick yardstick(logOf(state.range(0)));
    yardstick.take();
    for (auto _ : state)
        frame(yardstick.plot);
}

void yardstickPan(benchmark::State &state)
{
    Yardstick yardstick(logOf(state.range(0)));
    yardstick.take();
    const QCPRange whole = yardstick.plot.xAxis->range();
    const double width = whole.size() * startShare;
    yardstick.plot.xAxis->setRange(whole.center() - width / 2, whole.center() + width / 2);
    double direction = 1;
    for (auto _ : state) {
        const QCPRange range = yardstick.plot.xAxis->range();
        yardstick.plot.xAxis->setRange(range.lower + direction * width * 0.125,
                                       range.upper + direction * width * 0.125);
        frame(yardstick.plot);
        direction = -direction;
    }
}

// The longest log the download accepts: 10M samples at 32,767 minutes.
constexpr qint64 longestSpanSecs = (10'000'000LL - 1) * 32767 * 60;

// The ticks of a span of `longestSpanSecs`, as the time axis asks for them on
// every frame, crosshair moves included: from 2026, and at either end of the
// instants a sample may have.
void timeTicks(benchmark::State &state)
{
    const qint64 from = state.range(0) == 0 ? 1'767'225'600
            : state.range(0) < 0            ? log::kEarliestSecsSinceEpoch
                                            : log::kLatestSecsSinceEpoch - longestSpanSecs;
    const QLocale locale;
    std::size_t ticks = 0;
    for (auto _ : state) {
        const auto generated = chart::localTimeTicks(from, from + longestSpanSecs,
                                                     plotWidth / 120, locale);
        ticks = generated.size();
        benchmark::DoNotOptimize(generated.data());
    }
    state.counters["ticks"] = double(ticks);
}


void registerBenchmarks(const std::vector<qint64> &counts)
{
    const struct
    {
        const char *name;
        void (*run)(benchmark::State &);
    } cases[] = {
        {"ChartReady", chartReady},     {"ChartPan", chartPan},
        {"ChartZoom", chartZoom},       {"ChartWhole", chartWhole},
        {"YardstickTake", yardstickTake}, {"YardstickWhole", yardstickWhole},
        {"YardstickPan", yardstickPan},
    };
    benchmark::RegisterBenchmark("TimeTicks", timeTicks)
            ->ArgName("end")
            ->DenseRange(-1, 1)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime()
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    // Size by size, so each log is made once.
    for (const qint64 count : counts) {
        for (const auto &c : cases) {
            benchmark::RegisterBenchmark(c.name, c.run)
                    ->Arg(count)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->Repetitions(5)
                    ->ReportAggregatesOnly(true);
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    const std::vector<qint64> counts = orvandel::bench::takeSampleCounts(argc, argv, {65536, 1048576, 16777216}, 2);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Ticks are placed in local time; a set zone keeps each conversion cheap.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", "Europe/Berlin");
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication application(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerBenchmarks(counts);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
