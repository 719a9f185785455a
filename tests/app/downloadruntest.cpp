// The download's run without the window: what it shows in a status bar, the
// log it hands over, and why it failed, said after it has handed over.

#include "app/downloadrun.h"
#include "app/twips.h"

#include "fakedeviceaccess.h"

#include <QApplication>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvandel::app {
namespace {

using test::FakeBus;
using test::FakeProvider;

// Runs a download against a fake bus and records the signals in the order they arrive, so a test
// can compare the whole sequence. A test sets up m_bus before it calls start().
class DownloadRunTest : public ::testing::Test
{
protected:
    DownloadRunTest()
    {
        m_run.setProvider(std::make_shared<FakeProvider>(m_bus));
        QObject::connect(&m_run, &StatusBarRun::runningChanged, [this](bool running) {
            m_events.push_back(running ? "running" : "ended");
        });
        // The result is taken inside the finished handler, so m_result is already filled when a
        // failed signal follows.
        QObject::connect(&m_run, &DownloadRun::finished, [this] {
            m_events.push_back("finished");
            m_result = m_run.takeResult();
        });
        QObject::connect(&m_run, &StatusBarRun::failed, [this](const QString &error) {
            m_events.push_back("failed");
            m_error = error;
        });
        // isVisible() is true only if the parents are shown too, so the tests on the status bar's
        // parts need the window open.
        m_window.show();
    }

    // Finds a status bar child by type and object name; a name that matches nothing gives null.
    template<typename Widget>
    Widget *part(const char *name) const
    {
        return m_window.statusBar()->findChild<Widget *>(QLatin1String(name));
    }

    std::shared_ptr<FakeBus> m_bus = std::make_shared<FakeBus>();
    // Must come before m_run, which is built on this window and its status bar and is destroyed
    // ahead of them.
    QMainWindow m_window;
    DownloadRun m_run{m_window, *m_window.statusBar(), TwipsScale::forFont(QApplication::font())};
    std::vector<std::string> m_events;
    download::DownloadResult m_result;
    QString m_error;
};

TEST_F(DownloadRunTest, ARunShowsItsProgressAndHandsItsLogOver)
{
    m_bus->raw = {328, 336, -52};
    m_run.start();
    EXPECT_TRUE(m_run.isRunning());
    EXPECT_TRUE(part<QProgressBar>("progressBar")->isVisible());
    EXPECT_TRUE(part<QPushButton>("cancelDownload")->isVisible());
    // One run at a time.
    m_run.start();

    // Waiting this way keeps the event loop turning, so signals are delivered meanwhile; it gives
    // up after ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_run.isRunning(); }, 10000));
    // A single "running" shows that the second start() changed nothing.
    EXPECT_EQ(m_events, (std::vector<std::string>{"running", "ended", "finished"}));
    ASSERT_TRUE(m_result.log);
    EXPECT_EQ(m_result.log->size(), 3);
    // Raw readings count sixteenths of a degree: -52 / 16 = -3.25, so the sign has to survive the
    // conversion.
    EXPECT_DOUBLE_EQ(m_result.log->celsius()[2], -3.25);
    EXPECT_FALSE(part<QProgressBar>("progressBar")->isVisible());
    EXPECT_FALSE(part<QPushButton>("cancelDownload")->isVisible());
    EXPECT_EQ(m_bus->adaptersOpened.load(), 1);
    EXPECT_EQ(m_bus->adaptersGivenBack.load(), 1);
    EXPECT_FALSE(m_run.leftBehind());
}

TEST_F(DownloadRunTest, WhyARunFailedIsSaidOnceItHasHandedOver)
{
    m_bus->raw = {328, 336, -52};
    m_bus->failingOperation = QStringLiteral("getAt");
    m_bus->failures = 1;
    m_run.start();

    // Waits for the last event rather than for the run to stop, because "failed" comes after
    // "ended" and "finished". The check for an empty list comes first, as back() needs an element.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_events.empty() && m_events.back() == "failed"; }, 10000));
    EXPECT_EQ(m_events, (std::vector<std::string>{"running", "ended", "finished", "failed"}));
    EXPECT_EQ(m_error, m_result.error);
    EXPECT_TRUE(m_error.contains(QStringLiteral("getAt(0)"))) << m_error.toStdString();
}

} // namespace
} // namespace orvandel::app
