#include "app/program.h"

#include "fakedeviceaccess.h"
#include "modalwatcher.h"
#include "platform/deviceaccesserror.h"
#include "tests/support/qtprinters.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace orvandel::app {
namespace {

class ProgramTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    QSettings m_store{m_dir.filePath(QStringLiteral("Orvandel.conf")), QSettings::IniFormat};
};

bool anyMainWindowShown()
{
    const auto widgets = QApplication::topLevelWidgets();
    return std::any_of(widgets.begin(), widgets.end(), [](const QWidget *widget) {
        return qobject_cast<const MainWindow *>(widget) && widget->isVisible();
    });
}

TEST_F(ProgramTest, AMissingDeviceComponentIsReportedAndEndsTheProgram)
{
    test::ModalWatcher watcher;
    bool windowShown = false;
    QTimer spy;
    QObject::connect(&spy, &QTimer::timeout, [&] { windowShown = windowShown || anyMainWindowShown(); });
    spy.start(5);

    const int exitCode = runProgram(m_store, []() -> std::unique_ptr<platform::DeviceAccessProvider> {
        throw platform::DeviceAccessError(
            QStringLiteral("The device-access component could not be loaded.\n"
                           "/opt/orvandel/bin/liborvandel-devicesim.so: not found"));
    });

    EXPECT_NE(exitCode, 0);
    ASSERT_EQ(watcher.seen().size(), 1u);
    const test::SeenMessage &message = watcher.seen().front();
    EXPECT_EQ(message.title, QStringLiteral("Orvandel"));
    EXPECT_EQ(message.icon, QMessageBox::Critical);
    EXPECT_TRUE(message.text.contains(
        QStringLiteral("/opt/orvandel/bin/liborvandel-devicesim.so: not found")))
        << message.text.toStdString();
    EXPECT_FALSE(windowShown);
    // Nothing was shown, so nothing was saved either.
    EXPECT_TRUE(m_store.allKeys().isEmpty());
}

// What the process writes to standard error while it lives.
class StandardErrorCapture final
{
public:
    StandardErrorCapture()
    {
        EXPECT_TRUE(m_file.open());
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StandardErrorCapture() { restore(); }

    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromLocal8Bit(m_file.readAll());
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

TEST_F(ProgramTest, AFailureToStartGoesToStandardErrorAndToABoxWhereOneCanBeSeen)
{
    // The tests run on the offscreen platform, where no one would see a box
    // and it would never be answered.
    EXPECT_EQ(startReportForPlatform(), StartReport::StandardErrorOnly);

    const struct
    {
        StartReport report;
        size_t boxes;
    } cases[] = {{StartReport::StandardErrorOnly, 0}, {StartReport::MessageBoxToo, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.report));
        test::ModalWatcher watcher;
        StandardErrorCapture standardError;

        const int exitCode = runProgram(
            m_store,
            []() -> std::unique_ptr<platform::DeviceAccessProvider> {
                throw platform::DeviceAccessError(QStringLiteral("/opt/orvandel/bin/liborvandel-devicesim.so: not found"));
            },
            c.report);

        EXPECT_EQ(exitCode, 1);
        EXPECT_EQ(watcher.seen().size(), c.boxes);
        EXPECT_TRUE(standardError.text().contains(
            QStringLiteral("/opt/orvandel/bin/liborvandel-devicesim.so: not found\n\nOrvandel cannot run "
                           "without it and will now close.\n")));
    }
}

TEST_F(ProgramTest, RunsUntilTheWindowIsClosedAndSavesItsPlacement)
{
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<MainWindow *>(widget) && widget->isVisible())
                widget->close();
        }
    });
    closer.start(20);
    auto bus = std::make_shared<test::FakeBus>();

    const int exitCode = runProgram(m_store, [bus] { return std::make_unique<test::FakeProvider>(bus); });

    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(m_store.value(QStringLiteral("Settings/MainWidth")).toString(), QStringLiteral("6495"));
}

} // namespace
} // namespace orvandel::app
