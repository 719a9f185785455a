// Export and report, each a file written beside the window: cancelled by Esc
// or by the Cancel button, each in turn in one window, the folder holds
// neither the file nor its temporary, and the status says so.

#include "app/mainwindow.h"
#include "app/statusbarrun.h"

#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace orvandel::app {
namespace {

struct WriteRunCase
{
    const char *name;
    const char *runObject;
    const char *cancelButton;
    const char *action;
    const char *file;
    const char *cancelledText;
    // Asks for the write of `path` through the window, as a user would.
    std::function<void(MainWindow &window, const QString &path)> start;
};

void PrintTo(const WriteRunCase &run, std::ostream *out)
{
    *out << run.name;
}

const WriteRunCase writeRuns[] = {
    {"Export", "exportRun", "cancelExport", "mnuFileExport", "log.csv",
     "Export cancelled; nothing was written.",
     [](MainWindow &window, const QString &path) { test::WindowFixture::exportAs(window, 0, path); }},
    {"Report", "reportRun", "cancelReport", "mnuFileSaveReport", "report.pdf",
     "Report cancelled; nothing was written.",
     [](MainWindow &window, const QString &path) { test::WindowFixture::saveReportAs(window, path, true); }},
};

class WriteRunTest : public test::WindowFixture, public ::testing::WithParamInterface<WriteRunCase>
{
protected:
    static const StatusBarRun &run(const MainWindow &window)
    {
        return *window.findChild<StatusBarRun *>(QLatin1String(GetParam().runObject));
    }
    static QAction *action(const MainWindow &window)
    {
        return window.findChild<QAction *>(QLatin1String(GetParam().action));
    }
};

// Cancelled while a few chunks or pages at most are written.
TEST_P(WriteRunTest, ACancelledWriteWritesNothing)
{
    m_bus->raw = std::vector<qint32>(300000, 328);
    const auto window = open();
    download(*window);
    QTemporaryDir target;
    const QString path = target.filePath(QLatin1String(GetParam().file));
    for (const bool byEscape : {true, false}) {
        SCOPED_TRACE(byEscape ? "Esc" : "Cancel");
        GetParam().start(*window, path);
        auto *cancel = window->findChild<QPushButton *>(QLatin1String(GetParam().cancelButton));
        ASSERT_NE(cancel, nullptr);
        ASSERT_TRUE(run(*window).isRunning());
        EXPECT_TRUE(cancel->isVisible());
        EXPECT_FALSE(action(*window)->isEnabled());
        if (byEscape) {
            QApplication::setActiveWindow(window.get());
            QTest::keyClick(window.get(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !run(*window).isRunning(); }, 120000));
        EXPECT_FALSE(cancel->isVisible());
        EXPECT_EQ(entries(target.path()), QStringList());
        EXPECT_EQ(status(*window), QLatin1String(GetParam().cancelledText));
        EXPECT_TRUE(action(*window)->isEnabled());
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, WriteRunTest, ::testing::ValuesIn(writeRuns),
                         [](const ::testing::TestParamInfo<WriteRunCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace orvandel::app
