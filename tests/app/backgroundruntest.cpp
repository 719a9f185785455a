#include "app/chartwindow.h"
#include "app/elidinglabel.h"
#include "app/mainwindow.h"
#include "app/twips.h"
#include "app/windowplacement.h"

#include "fakedeviceaccess.h"
#include "modalwatcher.h"
#include "tests/support/qtprinters.h"
#include "tests/support/standarderrorcapture.h"

#include <QAccessible>
#include <QAction>
#include <QElapsedTimer>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace orvandel::app {
namespace {

using test::FakeBus;
using test::FakeProvider;
using test::ModalWatcher;
using testsupport::StandardErrorCapture;

// The download on its worker thread, driven through a bus whose getAt can be
// held as a device that stops answering holds it.
class BackgroundRunTest : public ::testing::Test
{
protected:
    ~BackgroundRunTest() override
    {
        // A worker still held would never end.
        m_bus->release();
    }

    std::unique_ptr<MainWindow> open()
    {
        auto window = std::make_unique<MainWindow>(m_store);
        window->load([this] { return std::make_unique<FakeProvider>(m_bus); });
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }

    template<typename Widget>
    static Widget *child(const MainWindow &window, const char *name)
    {
        auto *widget = window.findChild<Widget *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    static QString status(const MainWindow &window)
    {
        return child<QLabel>(window, "statusPanel")->text();
    }
    static int rows(const MainWindow &window)
    {
        return child<QTableView>(window, "grid")->model()->rowCount();
    }
    static void press(MainWindow &window)
    {
        QTest::mouseClick(child<QPushButton>(window, "GetTemperatureLog"), Qt::LeftButton);
    }
    static bool waitForStatus(const MainWindow &window, const QString &text, int millis = 3000)
    {
        return QTest::qWaitFor([&] { return status(window) == text; }, millis);
    }
    static bool waitForTheRunToEnd(const MainWindow &window)
    {
        return QTest::qWaitFor([&] { return !window.isDownloading(); }, 10000);
    }

    // A run that holds at getAt(holdAt) of a log of `samples`, after one of
    // three samples has filled the table.
    std::unique_ptr<MainWindow> openHeldRun(int samples, qint64 holdAt)
    {
        m_bus->raw = {328, 336, -52};
        auto window = open();
        press(*window);
        EXPECT_TRUE(waitForTheRunToEnd(*window));
        EXPECT_EQ(rows(*window), 3);
        m_bus->raw.assign(size_t(samples), 320);
        m_bus->holdAt = holdAt;
        press(*window);
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_bus->holding.load(); }, 5000));
        return window;
    }

    // What a save writes for a window whose outer bounds are `outer`.
    static QStringList storedFor(const QRect &outer)
    {
        const PlacementTwips twips =
                WindowPlacement::toTwips(outer, TwipsScale::forFont(QApplication::font()));
        QStringList values;
        for (const float value : {twips.left, twips.top, twips.width, twips.height})
            values << QString::number(double(value), 'g', 7);
        return values;
    }

    QStringList stored() const
    {
        QStringList values;
        for (const char *key : {"MainLeft", "MainTop", "MainWidth", "MainHeight"})
            values << m_store.value(QStringLiteral("Settings/") + QLatin1String(key)).toString();
        return values;
    }

    QTemporaryDir m_dir;
    QSettings m_store{m_dir.filePath(QStringLiteral("Orvandel.conf")), QSettings::IniFormat};
    std::shared_ptr<FakeBus> m_bus = std::make_shared<FakeBus>();
};

TEST_F(BackgroundRunTest, TheWindowShowsProgressAndTheOldLogWhileTheDeviceIsSlow)
{
    const auto window = openHeldRun(2048, 1023);
    QPushButton *getLog = child<QPushButton>(*window, "GetTemperatureLog");
    const QProgressBar *bar = child<QProgressBar>(*window, "progressBar");
    const QLabel *panel = child<QLabel>(*window, "statusPanel");

    // The window polls the run: the count it shows may lag the run a tick.
    EXPECT_TRUE(waitForStatus(*window, QStringLiteral("Reading samples: 1,023 of 2,048")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == 499; }, 3000));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), 1000);
    EXPECT_EQ(bar->value(), 499);
    // The count is in the bar, whole.
    EXPECT_EQ(bar->text(), QStringLiteral("1,023 of 2,048"));
    EXPECT_LT(bar->fontMetrics().horizontalAdvance(bar->text()), bar->width());
    // A screen reader that asks the bar hears the count too.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(const_cast<QProgressBar *>(bar))
                  ->text(QAccessible::Description),
              QStringLiteral("1,023 of 2,048 samples read"));
    EXPECT_TRUE(child<QPushButton>(*window, "cancelDownload")->isVisible());
    // Screen readers hear what the panel shows.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(const_cast<QLabel *>(panel))
                  ->text(QAccessible::Name),
              status(*window));
    // At the window's first size the panel is too narrow for the whole
    // text: it shows the count rather than the words before it, and its tool
    // tip says the whole.
    const QString shown = child<ElidingLabel>(*window, "statusPanel")->shownText();
    EXPECT_NE(shown, status(*window));
    EXPECT_TRUE(shown.contains(QStringLiteral("1,023 of 2,048"))) << shown.toStdString();
    EXPECT_EQ(panel->toolTip(), status(*window));
    // The table still shows the last log, and no second run can start.
    EXPECT_EQ(rows(*window), 3);
    EXPECT_FALSE(getLog->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_G, Qt::AltModifier);
    getLog->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_bus->adaptersOpened.load(), 2);

    // Two seconds without an answer.
    EXPECT_TRUE(waitForStatus(*window, QStringLiteral("Waiting for the device to answer…"), 4000));

    m_bus->release();
    ASSERT_TRUE(waitForTheRunToEnd(*window));
    EXPECT_EQ(status(*window), QStringLiteral("2,048 samples"));
    EXPECT_EQ(rows(*window), 2048);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(getLog->isEnabled());
    EXPECT_EQ(m_bus->adaptersGivenBack.load(), 2);
}

// Esc and the status bar's Cancel button, each in turn.
class CancelTest : public BackgroundRunTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(CancelTest, StopsAfterTheCallInProgressKeepsTheTableAndAFreshRunWorksAtOnce)
{
    const auto window = openHeldRun(2048, 5);
    const int askedBefore = m_bus->samplesAsked.load();
    // What the panel shows at the first start's size, before and after.
    const auto *panel = child<ElidingLabel>(*window, "statusPanel");
    const QString shownBefore = panel->shownText();

    if (GetParam() == std::string("Esc")) {
        QTest::keyClick(window.get(), Qt::Key_Escape);
    } else if (GetParam() == std::string("EscInTheChart")) {
        ChartWindow *chart = window->chart();
        chart->show();
        QApplication::setActiveWindow(chart);
        ASSERT_TRUE(QTest::qWaitForWindowActive(chart));
        QTest::keyClick(chart->plot(), Qt::Key_Escape);
    } else
        QTest::mouseClick(child<QPushButton>(*window, "cancelDownload"), Qt::LeftButton);

    EXPECT_NE(panel->shownText(), shownBefore);

    EXPECT_EQ(status(*window), QStringLiteral("Stopping once the device answers…"));
    EXPECT_TRUE(window->isDownloading());
    m_bus->release();
    ASSERT_TRUE(waitForTheRunToEnd(*window));
    EXPECT_EQ(status(*window), QStringLiteral("Download cancelled"));
    EXPECT_EQ(m_bus->samplesAsked.load(), askedBefore); // none after the held one
    EXPECT_EQ(m_bus->adaptersGivenBack.load(), 2);
    EXPECT_EQ(rows(*window), 3);

    m_bus->holdAt = -1;
    ModalWatcher watcher;
    press(*window);
    ASSERT_TRUE(waitForTheRunToEnd(*window));
    EXPECT_TRUE(watcher.seen().empty());
    EXPECT_EQ(rows(*window), 2048);
    EXPECT_EQ(status(*window), QStringLiteral("2,048 samples"));
}

INSTANTIATE_TEST_SUITE_P(Ways, CancelTest, ::testing::Values("Esc", "EscInTheChart", "CancelButton"));

// The close box and File > Exit, each in turn.
class CloseDuringRunTest : public BackgroundRunTest,
                           public ::testing::WithParamInterface<const char *>
{
protected:
    static void requestClose(MainWindow &window)
    {
        if (GetParam() == std::string("Exit"))
            child<QAction>(window, "mnuFileExit")->trigger();
        else
            window.close();
    }
};

TEST_P(CloseDuringRunTest, WaitsForTheAdapterThenClosesAndSaves)
{
    const auto window = openHeldRun(100, 50);
    const QRect outer = window->frameGeometry();

    requestClose(*window);

    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(status(*window), QStringLiteral("Stopping once the device answers…"));
    m_bus->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
    EXPECT_EQ(m_bus->adaptersGivenBack.load(), 2);
    EXPECT_FALSE(window->leftRunBehind());
    EXPECT_EQ(stored(), storedFor(outer));
}

TEST_P(CloseDuringRunTest, AStuckDeviceLetsTheWindowCloseAnywayWithinFiveSeconds)
{
    const auto window = openHeldRun(100, 50);
    const QRect outer = window->frameGeometry();
    bool visibleWhileSaid = false;
    ModalWatcher watcher([&] { visibleWhileSaid = window->isVisible(); });

    requestClose(*window);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); },
                                MainWindow::kGiveBackWaitMillis + 2000));
    // The user is told before the window goes, not only on standard error.
    ASSERT_EQ(watcher.seen().size(), 1u);
    EXPECT_EQ(watcher.seen().front().icon, QMessageBox::Warning);
    EXPECT_TRUE(watcher.seen().front().text.startsWith(
            QStringLiteral("The bus adapter could not be given back")))
            << watcher.seen().front().text.toStdString();
    EXPECT_TRUE(visibleWhileSaid);
    EXPECT_TRUE(window->leftRunBehind());
    EXPECT_FALSE(window->isDownloading());
    EXPECT_EQ(stored(), storedFor(outer));
    EXPECT_EQ(m_bus->adaptersGivenBack.load(), 1);

    // The worker left behind still ends, and gives the adapter back, once
    // the device answers.
    m_bus->release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_bus->adaptersGivenBack.load() == 2; }, 5000));
}

TEST_P(CloseDuringRunTest, ClosingWithTheNoDeviceBoxUpAnswersItAndGivesTheAdapterBack)
{
    m_bus->devicePresent = false;
    const auto window = open();
    StandardErrorCapture standardError;
    QElapsedTimer sinceClose;
    ModalWatcher watcher([&] {
        sinceClose.start();
        requestClose(*window);
    });

    press(*window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 10000));

    // Closing was the answer: no wait for a silent device, nothing left held.
    EXPECT_LT(sinceClose.elapsed(), MainWindow::kGiveBackWaitMillis);
    ASSERT_EQ(watcher.seen().size(), 1u);
    EXPECT_EQ(watcher.seen().front().text, QStringLiteral("No Quillometer devices found"));
    EXPECT_FALSE(window->leftRunBehind());
    EXPECT_FALSE(window->isDownloading());
    EXPECT_EQ(m_bus->adaptersGivenBack.load(), 1);
    // Nothing said the device was silent or the adapter held.
    EXPECT_FALSE(standardError.text().contains(QStringLiteral("adapter")));
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseDuringRunTest, ::testing::Values("CloseBox", "Exit"));

TEST_F(BackgroundRunTest, AQuitWhileARunGoesWaitsForItToGiveTheAdapterBack)
{
    const auto window = openHeldRun(100, 50);
    // The device answers a moment after the program has begun to wait.
    std::thread device([bus = m_bus] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        bus->release();
    });

    window->endRunAtExit();

    EXPECT_EQ(m_bus->adaptersGivenBack.load(), 2);
    EXPECT_FALSE(window->isDownloading());
    EXPECT_FALSE(window->leftRunBehind());
    device.join();
}

TEST_F(BackgroundRunTest, TheNoDeviceBoxShowsWhileTheAdapterIsStillHeld)
{
    m_bus->devicePresent = false;
    const auto window = open();
    int givenBackWhileShown = -1;
    QString statusWhileShown;
    ModalWatcher watcher([&] {
        givenBackWhileShown = m_bus->adaptersGivenBack.load();
        statusWhileShown = status(*window);
    });

    press(*window);
    ASSERT_TRUE(waitForTheRunToEnd(*window));

    ASSERT_EQ(watcher.seen().size(), 1u);
    EXPECT_EQ(watcher.seen().front().text, QStringLiteral("No Quillometer devices found"));
    EXPECT_EQ(watcher.seen().front().buttons, QMessageBox::Ok);
    EXPECT_EQ(givenBackWhileShown, 0);
    EXPECT_EQ(statusWhileShown, QStringLiteral("Searching the bus…"));
    EXPECT_EQ(m_bus->adaptersGivenBack.load(), 1);
    EXPECT_EQ(status(*window), QStringLiteral("No samples"));
}

TEST_F(BackgroundRunTest, AFailedRunSaysSoInThePanelAndInABox)
{
    m_bus->raw = {328, 336, -52};
    m_bus->failingOperation = QStringLiteral("getAt");
    m_bus->failures = 1;
    const auto window = open();
    ModalWatcher watcher;

    press(*window);
    ASSERT_TRUE(waitForTheRunToEnd(*window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.seen().empty(); }, 2000));

    EXPECT_EQ(status(*window), QStringLiteral("Download failed"));
    EXPECT_EQ(watcher.seen().front().icon, QMessageBox::Critical);
    EXPECT_TRUE(watcher.seen().front().text.contains(QStringLiteral("getAt(0)")));
}

} // namespace
} // namespace orvandel::app
