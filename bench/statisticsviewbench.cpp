// How long View > Statistics takes to open on a long log: from the action
// checked to the view's figures, excursions and daily summary filled and
// painted, in the program's own window on the offscreen platform. See
// README.md, "Statistics view".

#include "tests/support/scopedarchive.h"
#include "excursionlog.h"
#include "paintcounter.h"
#include "samplecounts.h"
#include "shownwindow.h"

#include "app/logjudgement.h"
#include "app/mainwindow.h"
#include "app/statisticswindow.h"
#include "app/temperaturetablemodel.h"

#include <QAction>
#include <QApplication>
#include <QLocale>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <vector>

namespace orvandel::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The log's length; --samples=N replaces it (N of 200,000 or more, so that
// the 100,000 excursions lie apart).
qint64 samples = 16'777'216;

// The limits set before the view opens: the alarm's alone, both, or the
// warning's alone. Every excursion of the log lies beyond 2 to 8 °C and
// beyond 3 to 7 °C.
enum LimitsKind : int64_t { AlarmLimits = 0, BothLimits = 1, WarningLimits = 2 };

stats::Limits limitsOf(int64_t kind)
{
    stats::Limits limits;
    if (kind != WarningLimits)
        limits = {2.0, 8.0, 30, stats::DelayMode::Consecutive};
    if (kind != AlarmLimits) {
        limits.warningLower = 3.0;
        limits.warningUpper = 7.0;
        limits.warningDelayMinutes = 15;
    }
    return limits;
}

// The view's three tables, each told when it is painted.
struct ViewPaints
{
    std::array<QWidget *, 3> viewports{};
    std::array<PaintCounter *, 3> counters{};

    void watch(app::StatisticsWindow &window)
    {
        if (viewports[0])
            return;
        viewports = {window.figures()->viewport(), window.excursions()->viewport(),
                     window.days()->viewport()};
        for (size_t k = 0; k < viewports.size(); ++k) {
            counters[k] = new PaintCounter(viewports[k]);
            viewports[k]->installEventFilter(counters[k]);
        }
    }
    std::array<int, 3> counts() const
    {
        return {counters[0]->count(), counters[1]->count(), counters[2]->count()};
    }
};

// The view opened by its action and waited for: the statistics, made on a
// worker thread when none were made for the log, taken by the window's
// thread and written into the view; then the event loop run, as it would
// before the user sees the figures, and the view painted if that did not
// paint each of its tables. Returns what went wrong, or nothing.
QString openAndWait(app::LogJudgement &judgement, ViewPaints &paints, double &arrivedMillis,
                    Clock::time_point start)
{
    std::array<int, 3> filled{};
    bool made = judgement.statistics() != nullptr;
    const QMetaObject::Connection taken =
            QObject::connect(&judgement, &app::LogJudgement::statisticsMade, [&] {
                made = true;
                filled = paints.counts();
            });
    judgement.statisticsAction()->setChecked(true);
    app::StatisticsWindow *window = judgement.statisticsWindow();
    if (!window || !window->isVisible()) {
        QObject::disconnect(taken);
        return QStringLiteral("the view did not open");
    }
    paints.watch(*window);
    if (made)
        filled = {-1, -1, -1};
    while (!made)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(taken);
    arrivedMillis += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    QApplication::processEvents();
    std::array<int, 3> now = paints.counts();
    if (now[0] <= filled[0] || now[1] <= filled[1] || now[2] <= filled[2])
        window->repaint();
    now = paints.counts();
    if (now[0] <= filled[0] || now[1] <= filled[1] || now[2] <= filled[2])
        return QStringLiteral("the view's tables were not painted");
    return {};
}

QString checkShown(const app::StatisticsWindow &window, qsizetype excursions)
{
    if (window.figures()->rowCount() == 0)
        return QStringLiteral("the view shows no figures");
    if (window.days()->model()->rowCount() == 0)
        return QStringLiteral("the view shows no days");
    if (window.excursions()->model()->rowCount() != excursions)
        return QStringLiteral("the view shows %1 excursions, not %2")
                .arg(window.excursions()->model()->rowCount())
                .arg(excursions);
    return {};
}

// From View > Statistics checked to the view filled and painted, with a log
// of 16,777,216 samples (by default) shown in the table and the limits set. `again:0`: a
// log the table has just shown, whose statistics nobody has asked for yet,
// so they are made on opening; `again:1`: the view closed and opened again
// on the same log, its statistics made before. Counter `arrived_ms`: from
// the action to the statistics in the window's hands (with again:1, the
// view filled). Goal: ≤ 100 ms.
void statisticsView(benchmark::State &state, ShownWindow *shown)
{
    const stats::Limits limits = limitsOf(state.range(0));
    const bool again = state.range(1) != 0;
    const log::TemperatureLog &log = excursionLog(samples);
    auto *judgement = shown->window().findChild<app::LogJudgement *>();
    if (!judgement) {
        state.SkipWithError("the window has no judgement");
        return;
    }
    judgement->setLimits(limits);
    const qsizetype excursions = limits.any() ? 100'000 : 0;
    ViewPaints paints;
    double arrived = 0;
    const auto fail = [&](const QString &error) {
        state.SkipWithError(qPrintable(error));
        judgement->statisticsAction()->setChecked(false);
    };
    if (again) {
        shown->model().setLog(log);
        shown->paint();
        double ignored = 0;
        if (const QString error = openAndWait(*judgement, paints, ignored, Clock::now());
            !error.isEmpty()) {
            fail(error);
            return;
        }
        judgement->statisticsAction()->setChecked(false);
        QApplication::processEvents();
    }
    for (auto _ : state) {
        if (!again) {
            // A new log in the table: nothing made for it yet.
            shown->model().setLog(log);
            shown->paint();
            if (judgement->statistics()) {
                fail(QStringLiteral("statistics were made before the view opened"));
                return;
            }
        }
        const auto start = Clock::now();
        const QString error = openAndWait(*judgement, paints, arrived, start);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!error.isEmpty()) {
            fail(error);
            return;
        }
        if (const QString wrong = checkShown(*judgement->statisticsWindow(), excursions);
            !wrong.isEmpty()) {
            fail(wrong);
            return;
        }
        judgement->statisticsAction()->setChecked(false);
        QApplication::processEvents();
    }
    state.counters["arrived_ms"] = benchmark::Counter(arrived, benchmark::Counter::kAvgIterations);
    state.counters["excursions"] = double(excursions);
    state.counters["days"] = double(judgement->statisticsWindow()->days()->model()->rowCount());
}

// The console's report; remembers whether any case failed, so that a run
// that met an error fails.
class FailureReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            failed = failed || run.error_occurred;
        ConsoleReporter::ReportRuns(runs);
    }
    bool failed = false;
};


} // namespace
} // namespace orvandel::bench

int main(int argc, char *argv[])
{
    using namespace orvandel;
    bench::samples = bench::takeSampleCounts(argc, argv, {bench::samples}, 200'000).front();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The daily summary turns every day's start into local time: a zone of
    // its own, and not the system's file read again for each conversion.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication application(argc, argv);
    // The window keeps each download; never in the user's archive.
    const testsupport::ScopedArchive archive;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::ShownWindow window;
    benchmark::RegisterBenchmark("StatisticsView", bench::statisticsView, &window)
            ->ArgsProduct({{bench::AlarmLimits, bench::BothLimits, bench::WarningLimits}, {0, 1}})
            ->ArgNames({"limits", "again"})
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(5)
            ->Repetitions(5)
            ->ReportAggregatesOnly();
    bench::FailureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.failed ? 1 : 0;
}
