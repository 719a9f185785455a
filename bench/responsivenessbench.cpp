// What running the download beside the window costs and buys: the first
// screen with and without progress reporting, how long the window's thread
// keeps a posted event waiting during a slow download, and how soon Esc gets
// the adapter back. See README.md.

#include "tests/support/scopedarchive.h"
#include "benchprovider.h"
#include "shownwindow.h"

#include "app/backgrounddownload.h"
#include "app/mainwindow.h"
#include "app/temperaturetablemodel.h"
#include "download/download.h"
#include "platform/devicecomponentloader.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace orvandel::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr qint64 kFirstScreenSamples = 1048576;

double millisSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The window's way from the press to the painted table, step for step, with
// the run's progress reporting on (a RunControl and the window's 50 ms poll
// reading it) or off. Returns what went wrong, or nothing.
QString firstScreenOnce(ShownWindow &shown, const std::shared_ptr<BenchProvider> &provider,
                        bool progress)
{
    app::BackgroundDownload run(provider, nullptr, progress);
    QTimer poll;
    download::RunProgress seen;
    if (progress) {
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] { seen = run.control().progress(); });
        poll.start();
    }
    QEventLoop loop;
    // Queued: it cannot arrive before the loop runs.
    QObject::connect(&run, &app::BackgroundDownload::finished, &loop, &QEventLoop::quit);
    loop.exec();
    benchmark::DoNotOptimize(seen);
    download::DownloadResult result = run.takeResult();
    if (!result.log || result.log->size() != provider->sampleCount())
        return result.error.isEmpty() ? QStringLiteral("no whole log") : result.error;
    app::TemperatureTableModel &model = shown.model();
    model.setLog(std::move(*result.log));
    const QModelIndex last = model.index(model.rowCount() - 1, app::TemperatureTableModel::CelsiusColumn);
    shown.grid().setCurrentIndex(last);
    shown.grid().scrollTo(last);
    if (shown.paint() == 0)
        return QStringLiteral("the table's rows were not painted");
    return {};
}

// Both ways in every iteration, in turns, so both meet the same state of a
// shared machine; each is timed into its own counter (milliseconds per first
// screen) and `ratio` is on / off.
void firstScreenProgress(benchmark::State &state, ShownWindow *shown)
{
    const auto provider = std::make_shared<BenchProvider>(kFirstScreenSamples);
    double millis[2] = {0, 0};
    int64_t turn = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const bool progress = ((turn + k) % 2) != 0;
            shown->clear();
            const auto start = Clock::now();
            const QString error = firstScreenOnce(*shown, provider, progress);
            millis[progress ? 1 : 0] += millisSince(start);
            if (!error.isEmpty()) {
                state.SkipWithError(qPrintable(error));
                return;
            }
        }
        ++turn;
    }
    const double iterations = double(state.iterations());
    state.counters["off_ms"] = millis[0] / iterations;
    state.counters["on_ms"] = millis[1] / iterations;
    state.counters["ratio"] = millis[1] / millis[0];
    shown->clear();
}

// The download alone on this thread, the finer measure of what publishing
// progress costs: the same turns and counters as above.
void downloadProgress(benchmark::State &state)
{
    BenchProvider provider(kFirstScreenSamples);
    double millis[2] = {0, 0};
    int64_t turn = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const bool progress = ((turn + k) % 2) != 0;
            download::RunControl control;
            const auto start = Clock::now();
            download::DownloadResult result =
                    download::download(provider, {}, progress ? &control : nullptr);
            millis[progress ? 1 : 0] += millisSince(start);
            if (!result.log || result.log->size() != kFirstScreenSamples) {
                state.SkipWithError("no whole log");
                return;
            }
            benchmark::DoNotOptimize(result);
        }
        ++turn;
    }
    const double iterations = double(state.iterations());
    state.counters["off_ms"] = millis[0] / iterations;
    state.counters["on_ms"] = millis[1] / iterations;
    state.counters["ratio"] = millis[1] / millis[0];
}

// The program's own window on the simulated component, reading the bus
// description in DEVICESIM_BUS.
class SimulatedWindow final
{
public:
    SimulatedWindow()
        : m_settings(m_dir.filePath(QStringLiteral("bench.ini")), QSettings::IniFormat),
          m_window(m_settings)
    {
        m_window.load([] { return platform::DeviceComponentLoader().createProvider(); });
        m_window.show();
        m_window.activateWindow();
        if (!QTest::qWaitForWindowActive(&m_window))
            throw std::runtime_error("the window did not become active");
    }

    app::MainWindow &window() { return m_window; }

    void press()
    {
        m_window.findChild<QPushButton *>(QStringLiteral("GetTemperatureLog"))->click();
    }
    void waitWhile(const std::function<bool()> &condition)
    {
        while (condition())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    QString status() const
    {
        return m_window.findChild<QWidget *>(QStringLiteral("statusPanel"))->property("text").toString();
    }

private:
    QTemporaryDir m_dir;
    QSettings m_settings;
    app::MainWindow m_window;
};

// An event stamped when it was posted; the window's thread notes how long it
// waited.
class StampedEvent final : public QEvent
{
public:
    static QEvent::Type kind() { return QEvent::Type(QEvent::User + 71); }
    StampedEvent() : QEvent(kind()), posted(Clock::now()) { }
    const Clock::time_point posted;
};

class WaitProbe final : public QObject
{
public:
    std::vector<double> waitsMillis;

protected:
    void customEvent(QEvent *event) override
    {
        if (event->type() == StampedEvent::kind())
            waitsMillis.push_back(millisSince(static_cast<StampedEvent *>(event)->posted));
    }
};

// A whole download of the slow bus (about 8 s); meanwhile another thread posts
// an event to the window's thread every 2 ms.
void postedEventWait(benchmark::State &state, SimulatedWindow *simulated)
{
    for (auto _ : state) {
        WaitProbe probe;
        std::atomic<bool> stop = false;
        std::thread poster([&] {
            while (!stop) {
                QCoreApplication::postEvent(&probe, new StampedEvent);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        const auto start = Clock::now();
        simulated->press();
        simulated->waitWhile([&] { return simulated->window().isDownloading(); });
        state.SetIterationTime(millisSince(start) / 1000.0);
        stop = true;
        poster.join();
        QCoreApplication::sendPostedEvents(&probe);
        if (simulated->status() != QStringLiteral("2,048 samples")) {
            state.SkipWithError(qPrintable(QStringLiteral("the run ended with: ") + simulated->status()));
            break;
        }
        std::vector<double> &waits = probe.waitsMillis;
        std::sort(waits.begin(), waits.end());
        state.counters["events"] = double(waits.size());
        state.counters["p99_ms"] = waits.empty() ? 0 : waits[size_t(double(waits.size() - 1) * 0.99)];
        state.counters["max_ms"] = waits.empty() ? 0 : waits.back();
    }
}

// Esc at some moment of a slow download, then the time until the worker has
// given the adapter back and told the window so.
void escToAdapterBack(benchmark::State &state, SimulatedWindow *simulated)
{
    double longest = 0;
    for (auto _ : state) {
        simulated->press();
        // Until some samples are in, so the run stands in the loop of getAt.
        simulated->waitWhile([&] {
            return !simulated->status().startsWith(QStringLiteral("Reading sample"));
        });
        const auto pressed = Clock::now();
        QTest::keyClick(&simulated->window(), Qt::Key_Escape);
        simulated->waitWhile([&] { return simulated->window().isDownloading(); });
        const double millis = millisSince(pressed);
        state.SetIterationTime(millis / 1000.0);
        longest = std::max(longest, millis);
        if (simulated->status() != QStringLiteral("Download cancelled")) {
            state.SkipWithError(qPrintable(QStringLiteral("the run ended with: ") + simulated->status()));
            break;
        }
    }
    state.counters["max_ms"] = longest;
}

} // namespace
} // namespace orvandel::bench

int main(int argc, char *argv[])
{
    using namespace orvandel::bench;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("DEVICESIM_BUS", ORVANDEL_EXAMPLES "/slow-bus.json");
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication application(argc, argv);
    // The window keeps each download; never in the user's archive.
    const orvandel::testsupport::ScopedArchive archive;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ShownWindow shown;
    SimulatedWindow simulated;
    benchmark::RegisterBenchmark("FirstScreenProgress", firstScreenProgress, &shown)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(10)
            ->ReportAggregatesOnly();
    benchmark::RegisterBenchmark("DownloadProgress", downloadProgress)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(10)
            ->ReportAggregatesOnly();
    benchmark::RegisterBenchmark("PostedEventWait", postedEventWait, &simulated)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("EscToAdapterBack", escToAdapterBack, &simulated)
            ->Iterations(20)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
