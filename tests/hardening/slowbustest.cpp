// The program's window on the simulated component's slow bus, offscreen:
// the download runs beside the window, which shows its progress, stops it at
// Esc, starts a fresh one at once, and closes mid-run only once the adapter
// is back.

#include "busfile.h"
#include "messagecatcher.h"
#include "programwindow.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvandel::hardening {
namespace {

// Ends the whole test program if the file can't be read, since the fixture calls this from a
// member initialiser, where no assertion could stop the test.
QByteArray example(const char *name)
{
    QFile file(QStringLiteral(ORVANDEL_EXAMPLES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}

class SlowBusTest : public ::testing::Test
{
protected:
    QString status() const
    {
        return m_program->window().findChild<QLabel *>(QStringLiteral("statusPanel"))->text();
    }
    // Reads the label anew at each poll while events keep being handled; false means the time ran
    // out.
    bool waitForStatus(const std::function<bool(const QString &)> &wanted, int millis = 10000)
    {
        return QTest::qWaitFor([&] { return wanted(status()); }, millis);
    }
    bool waitForTheRunToEnd()
    {
        return QTest::qWaitFor([&] { return !m_program->window().isDownloading(); }, 20000);
    }
    // Returns without waiting for the download, unlike ProgramWindow::getTemperatureLog(), so a
    // test can act in the middle of a run.
    void press()
    {
        m_program->window().findChild<QPushButton *>(QStringLiteral("GetTemperatureLog"))->click();
    }
    // Matches "Reading samples: 37 of 2,048", for example; the comma is the grouping of the US
    // English locale that main sets.
    static bool readingSamples(const QString &text)
    {
        return text.startsWith(QStringLiteral("Reading samples: "))
                && text.endsWith(QStringLiteral(" of 2,048"));
    }

    // The order of these members matters: the bus file is there before the window is built, and
    // the store needs the folder's path. Destruction runs backwards, so the window goes before its
    // store and folder.
    BusFile m_bus{example("slow-bus.json")};
    QTemporaryDir m_dir;
    QSettings m_store{m_dir.filePath(QStringLiteral("Orvandel.conf")), QSettings::IniFormat};
    std::unique_ptr<ProgramWindow> m_program = std::make_unique<ProgramWindow>(m_store);
};

TEST_F(SlowBusTest, ProgressShowsEscStopsTheRunAndAFreshOneStartsAtOnce)
{
    app::MainWindow &window = m_program->window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const TableSnapshot before = m_program->table();

    press();
    ASSERT_TRUE(waitForStatus(readingSamples)) << status().toStdString();
    const auto *bar = window.findChild<QProgressBar *>(QStringLiteral("progressBar"));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->text().endsWith(QStringLiteral(" of 2,048"))) << bar->text().toStdString();
    // Progress leaves the old table in place; samples read so far must not show in it.
    EXPECT_EQ(m_program->table(), before);

    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_TRUE(waitForTheRunToEnd());
    EXPECT_EQ(status(), QStringLiteral("Download cancelled"));
    EXPECT_EQ(m_program->table(), before);

    // The status reads "Download cancelled" at this point, so a match on the sample count below
    // can only come from the new run.
    press();
    EXPECT_TRUE(waitForStatus(readingSamples)) << status().toStdString();
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_TRUE(waitForTheRunToEnd());
}

TEST_F(SlowBusTest, ClosingDuringARunGivesTheAdapterBackThenSaves)
{
    app::MainWindow &window = m_program->window();
    press();
    ASSERT_TRUE(waitForStatus(readingSamples)) << status().toStdString();

    window.close();

    // The window may still be visible when close() returns in the middle of a run, so hiding is
    // waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
    EXPECT_FALSE(window.leftRunBehind());
    EXPECT_FALSE(window.isDownloading());
    EXPECT_TRUE(m_store.contains(QStringLiteral("Settings/MainWidth")));
}

TEST_F(SlowBusTest, TheNoDeviceBoxComesFromTheThreadedRun)
{
    // The 300 ms delay keeps the searching text up long enough for the polling below to see it.
    m_bus.rewrite(R"({"devices": [], "delays": [{"operation": "findFirstDevice", "millis": 300}]})");
    // In place before the button is pressed, as a box nobody answers would keep the run from
    // ending.
    MessageCatcher messages;

    press();
    EXPECT_TRUE(waitForStatus([](const QString &text) { return text == u"Searching the bus…"; }));
    ASSERT_TRUE(waitForTheRunToEnd());

    const std::vector<CaughtMessage> caught = messages.take();
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_EQ(caught.size(), 1u);
    EXPECT_EQ(caught.front().text, QStringLiteral("No Quillometer devices found"));
    EXPECT_EQ(caught.front().icon, QMessageBox::NoIcon);
    EXPECT_EQ(status(), QStringLiteral("No samples"));
}

} // namespace
} // namespace orvandel::hardening
