// What judging a log against its limits costs: a span's statistics at
// 16,777,216 samples, the work after a change of limits, the list of
// excursions after one, the highest mean
// kinetic temperatures over 24 hours and 30 days, and the PDF report
// of 1,048,576 samples with and without its appendix. See README.md,
// "Statistics and report".

#include "bench/excursionlog.h"
#include "bench/processstatus.h"
#include "log/temperaturelog.h"
#include "report/reportwriter.h"
#include "stats/excursionlist.h"
#include "stats/logstatistics.h"
#include "stats/mktwindows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>

namespace {

using namespace orvandel;

// One sample a minute: a daily wave around 5 °C, noise, and a door opened now
// and then, so limits of 3.5 to 6 °C meet many excursions on both sides.
const log::TemperatureLog &logOf(qint64 samples)
{
    static std::map<qint64, std::unique_ptr<log::TemperatureLog>> logs;
    std::unique_ptr<log::TemperatureLog> &log = logs[samples];
    if (!log) {
        std::vector<double> celsius(static_cast<size_t>(samples));
        quint32 noise = 12345;
        for (qint64 i = 0; i < samples; ++i) {
            noise = noise * 1664525u + 1013904223u;
            double value = 5.0 + 1.2 * std::sin(double(i) * 2.0 * M_PI / 1440.0)
                    + double(noise >> 28) / 16.0 - 0.5;
            if (i % 977 < 12)
                value += 4.0;
            celsius[size_t(i)] = std::round(value * 16.0) / 16.0;
        }
        log = std::make_unique<log::TemperatureLog>(1'767'225'600, 60, std::move(celsius));
    }
    return *log;
}

const stats::Limits kLimits{3.5, 6.0, 30, stats::DelayMode::Consecutive};

// Spans of every length at random places, as zooming and panning the chart make them.
void SpanStatistics(benchmark::State &state)
{
    const log::TemperatureLog &log = logOf(state.range(0));
    const stats::LogStatistics statistics(log, kLimits);
    std::mt19937_64 random(3);
    std::uniform_int_distribution<qsizetype> place(0, log.size() - 1);
    for (auto _ : state) {
        qsizetype a = place(random);
        qsizetype b = place(random);
        if (a > b)
            std::swap(a, b);
        benchmark::DoNotOptimize(statistics.span(a, b + 1));
    }
}
BENCHMARK(SpanStatistics)->Arg(16'777'216)->Unit(benchmark::kMicrosecond);

// A change of the limits' range: the excursions found again, then the whole
// log's figures.
void ChangeOfLimits(benchmark::State &state)
{
    const log::TemperatureLog &log = logOf(state.range(0));
    stats::LogStatistics statistics(log, kLimits);
    bool other = false;
    for (auto _ : state) {
        stats::Limits limits = kLimits;
        limits.upper = other ? 6.0 : 6.5;
        other = !other;
        statistics.setLimits(limits);
        benchmark::DoNotOptimize(statistics.whole());
    }
}
BENCHMARK(ChangeOfLimits)->Arg(16'777'216)->Unit(benchmark::kMillisecond);

// The list of excursions after a change of the limits' range (the second
// argument 1): the runs found again by the judgement, then listed with their
// peaks and alarms; with 0, the listing alone. Goal: ≤ 50 ms after a change.
void ExcursionList(benchmark::State &state)
{
    const log::TemperatureLog &log = bench::excursionLog(state.range(0));
    const bool change = state.range(1) != 0;
    stats::LogStatistics statistics(log, {2.0, 8.0, 30, stats::DelayMode::Consecutive});
    bool other = false;
    size_t excursions = 0;
    for (auto _ : state) {
        if (change) {
            other = !other;
            statistics.setLimits({2.0, other ? 8.5 : 8.0, 30, stats::DelayMode::Consecutive});
        }
        const std::vector<stats::Excursion> list = stats::excursionList(statistics);
        excursions = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["excursions"] = double(excursions);
}
BENCHMARK(ExcursionList)->Args({16'777'216, 0})->Args({16'777'216, 1})->Unit(benchmark::kMillisecond);

// The highest mean kinetic temperature over any 24 hours and any 30 days of
// the log, in one pass.
void HighestMkt(benchmark::State &state)
{
    const log::TemperatureLog &log = logOf(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(stats::highestMkt(log));
}
BENCHMARK(HighestMkt)->Arg(16'777'216)->Unit(benchmark::kMillisecond);

// The report written to a file; with the appendix, pages a second and the
// process's peak memory beside the log's own 8 bytes a sample.
void Report(benchmark::State &state)
{
    const log::TemperatureLog &log = logOf(state.range(0));
    const bool withSamples = state.range(1) != 0;
    const stats::LogStatistics statistics(log, kLimits);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.pdf"));
    const report::ReportWriter writer(statistics, {QStringLiteral("Orvandel"), QStringLiteral("1.0"),
                                                   QDateTime::currentDateTime(),
                                                   QLocale(QLocale::English, QLocale::UnitedKingdom),
                                                   withSamples});
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QString error = writer.write(path);
        seconds = double(timer.nsecsElapsed()) / 1e9;
        if (!error.isEmpty())
            state.SkipWithError(error.toStdString().c_str());
    }
    state.counters["pdf_MiB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    state.counters["peak_MiB"] = double(bench::statusKiB("VmHWM")) / 1024.0;
    state.counters["log_MiB"] = double(log.size()) * 8 / (1024.0 * 1024.0);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    info.waitForFinished(60000);
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                                  .match(QString::fromUtf8(info.readAllStandardOutput()));
    if (pages.hasMatch()) {
        state.counters["pages"] = pages.captured(1).toDouble();
        state.counters["pages_per_s"] = pages.captured(1).toDouble() / seconds;
    }
}
BENCHMARK(Report)->Args({1'048'576, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(Report)->Args({65'536, 1})->Args({1'048'576, 1})->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
