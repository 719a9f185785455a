/*
 * Runs the program through runProgram with a temporary settings store and a factory for the device
 * access, which throws, gives nothing or gives a fake. The call blocks until the program ends, so
 * timers and a ModalWatcher are set up before it and act from the event loop that turns inside it.
 * What can be checked afterwards is the exit code, the boxes seen, the text on standard error, the
 * store and the fake bus.
 */
#include "app/program.h"

#include "app/twips.h"
#include "fakedeviceaccess.h"
#include "modalwatcher.h"
#include "platform/deviceaccesserror.h"
#include "tests/support/qtprinters.h"
#include "tests/support/standarderrorcapture.h"

#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>


namespace orvandel::app {
namespace {

using testsupport::StandardErrorCapture;

class ProgramTest : public ::testing::Test
{
protected:
    // Declared before m_store, whose initialiser asks it for a path. Members are destroyed in
    // reverse order, so the settings write out what they hold while the directory is still there.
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
    // Once true it stays true, so a window that came and went before runProgram returned still
    // counts, provided one of the 5 ms looks caught it.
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

TEST_F(ProgramTest, AFailureToStartGoesToStandardErrorAndToABoxWhereOneCanBeSeen)
{
    // The tests run on the offscreen platform, where no one would see a box
    // and it would never be answered.
    EXPECT_EQ(startReportForPlatform(), StartReport::StandardErrorOnly);

    // One failure, two ways to report it: the box depends on the report asked for, while standard
    // error gets the full text in both cases.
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
                throw platform::DeviceAccessError(QStringLiteral("/home/<i>me</i>/bin/liborvandel-devicesim.so: not found"));
            },
            c.report);

        EXPECT_EQ(exitCode, 1);
        ASSERT_EQ(watcher.seen().size(), c.boxes);
        // A path may hold what markup would swallow.
        for (const test::SeenMessage &message : watcher.seen())
            EXPECT_EQ(message.textFormat, Qt::PlainText);
        EXPECT_TRUE(standardError.text().contains(
            QStringLiteral("/home/<i>me</i>/bin/liborvandel-devicesim.so: not found\n\nOrvandel cannot run "
                           "without it and will now close.\n")));
    }
}

TEST_F(ProgramTest, AComponentThatGivesNoProviderEndsTheProgramAsAMissingOneDoes)
{
    test::ModalWatcher watcher;
    StandardErrorCapture standardError;

    // An empty pointer is as much a failure as a throw: the same exit code and closing sentence,
    // but a first sentence of its own, as no error brings one along.
    const int exitCode = runProgram(
        m_store, [] { return std::unique_ptr<platform::DeviceAccessProvider>(); },
        StartReport::StandardErrorOnly);

    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(watcher.seen().empty());
    EXPECT_TRUE(standardError.text().contains(
        QStringLiteral("The device-access component gave no provider.\n\nOrvandel cannot run "
                       "without it and will now close.\n")));
    EXPECT_TRUE(m_store.allKeys().isEmpty());
}

TEST_F(ProgramTest, ClosingWithTheNoDeviceBoxUpEndsTheProgramAsUsual)
{
    // Shared with the provider, so its counter can still be read after runProgram has let the
    // provider go.
    auto bus = std::make_shared<test::FakeBus>();
    bus->devicePresent = false;
    MainWindow *shown = nullptr;
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *window = qobject_cast<MainWindow *>(widget);
            if (window && window->isVisible() && !shown) {
                // Set before the click, so that a tick arriving while the click is still being
                // handled does not press again.
                shown = window;
                window->findChild<QPushButton *>(QStringLiteral("GetTemperatureLog"))->click();
            }
        }
    });
    presser.start(20);
    test::ModalWatcher watcher([&] { shown->close(); });
    StandardErrorCapture standardError;

    const int exitCode = runProgram(m_store, [bus] { return std::make_unique<test::FakeProvider>(bus); });

    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(watcher.seen().size(), 1u);
    // Exactly one: closing the window with the box up must neither keep the adapter nor give it
    // back twice.
    EXPECT_EQ(bus->adaptersGivenBack.load(), 1);
    // Nothing said the device was silent or the adapter held.
    EXPECT_FALSE(standardError.text().contains(QStringLiteral("adapter")));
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
    // The first start's width, as the window's font measures it.
    const TwipsScale twips = TwipsScale::forFont(QApplication::font());
    // 6500 twips go to pixels and back, so the expected figure carries the rounding of a width
    // that was set in pixels and saved in twips; a bare 6500 could miss by that much.
    EXPECT_EQ(m_store.value(QStringLiteral("Settings/MainWidth")).toString(),
              QString::number(twips.toTwipsAcross(twips.toPixelsAcross(6500))));
}

} // namespace
} // namespace orvandel::app
