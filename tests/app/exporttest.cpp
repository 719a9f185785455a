// File > Export in the window, with the file dialog driven as a user would.
// Cancelling it has its tests with the report's, in writeruntest.cpp.

#include "app/exportfilechooser.h"
#include "app/exportrun.h"
#include "app/mainwindow.h"

#include "whenmodal.h"
#include "windowfixture.h"
#include "tests/support/qtprinters.h"
#include "tests/support/scopeddefaultlocale.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include <sys/resource.h>

namespace orvandel::app {
namespace {

using test::WhenModal;

// The export runs beside the window, so a test first asks for it, then waits for its end, and only
// then reads the file or the status bar. Reading sooner could meet a file half written or the
// message from before.
class ExportTest : public test::WindowFixture
{
protected:
    static QAction *exportAction(const MainWindow &window)
    {
        return window.findChild<QAction *>(QStringLiteral("mnuFileExport"));
    }

    // The export runs beside the window: to its end.
    static void waitForExport(const MainWindow &window)
    {
        // The run is looked up by its object name, so a renamed object fails here. ASSERT_NE
        // leaves this helper alone, not the test that called it, which then goes on to its own
        // checks.
        const auto *run = window.findChild<ExportRun *>(QStringLiteral("exportRun"));
        ASSERT_NE(run, nullptr);
        // qWaitFor keeps the event loop turning, which the window needs to take in the outcome. A
        // run that has already ended is left at once; one that hangs fails after 20 seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !run->isRunning(); }, 20000));
    }

    static QByteArray contents(const QString &path)
    {
        // Opened without the Text flag, so the "\r\n" of the CSV formats arrives unchanged. A
        // missing file gives the same empty array as an empty one, and the comparison in the test
        // then fails.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(ExportTest, ExportStandsBeforeExitAndWorksOnlyWithADownloadedLog)
{
    // The fake bus starts with no raw samples, so the first download below brings an empty log
    // without further setup.
    const auto window = open();
    const QMenu *mnuFile = window->findChild<QMenu *>(QStringLiteral("mnuFile"));
    ASSERT_NE(mnuFile, nullptr);
    QAction *action = exportAction(*window);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(mnuFile->actions().indexOf(action), 0);
    EXPECT_EQ(mnuFile->actions().constLast()->objectName(), QStringLiteral("mnuFileExit"));
    EXPECT_EQ(action->text(), QStringLiteral("&Export…"));
    EXPECT_EQ(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));

    // An empty log shows nothing, so there is nothing to export yet.
    download(*window);
    EXPECT_FALSE(action->isEnabled());
    // 328, 336 and -52 are sixteenths of a degree: 20.5, 21 and -3.25 °C.
    m_bus->raw = {328, 336, -52};
    download(*window);
    EXPECT_TRUE(action->isEnabled());
}

TEST_F(ExportTest, EachFilterWritesItsFormatAndTheStatusBarSaysWhatWentWhere)
{
    // Set before the window opens and kept to the end of the test. The German decimal comma and
    // date are expected from filters 0 and 2, while filter 1 must write the decimal point and ISO
    // times whatever the locale.
    const testsupport::ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    m_bus->raw = {328, 336, -52};
    const auto window = open();
    download(*window);

    QTemporaryDir target;
    // The time in each start is the recording's, 10:00 UTC, plus the first sample's offset of
    // 60000 ms: 10:01 UTC, which is 12:01 at +02:00. The second and third names are typed without
    // an extension, which the export has to add.
    const struct
    {
        int filter;
        const char *typed;   // as the user types it
        const char *written; // where it lands
        const char *start;
        const char *kind;
    } cases[] = {
        {0, "sheet.csv", "sheet.csv", "\xEF\xBB\xBFTime;Deg. Celsius\r\n01.07.2026 12:01:00;20,5\r\n",
         "spreadsheet CSV"},
        {1, "machine", "machine.csv", "time,utc,celsius\r\n2026-07-01T12:01:00+02:00,2026-07-01T10:01:00Z,20.5\r\n",
         "CSV"},
        {2, "table", "table.tsv", "Time\tDeg. Celsius\n01.07.2026 12:01:00\t20,5\n", "tab-separated text"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        exportAs(*window, c.filter, target.filePath(QLatin1String(c.typed)));
        waitForExport(*window);
        const QString written = target.filePath(QLatin1String(c.written));
        EXPECT_TRUE(contents(written).startsWith(c.start)) << contents(written).toStdString();
        // One heading and three samples, each line ended. "\r\n" holds a single '\n', so the count
        // is 4 for all three formats.
        EXPECT_EQ(contents(written).count('\n'), 4);
        // The message gives the name with the extension added, "machine.csv" for a typed
        // "machine"; the whole path is left to the tooltip.
        EXPECT_EQ(status(*window), QStringLiteral("Exported %1: 3 samples as %2")
                                           .arg(QLatin1String(c.written), QLatin1String(c.kind)));
        EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("statusPanel"))->toolTip(), written);
    }
}

TEST_F(ExportTest, TheDialogOpensInTheFolderOfTheLastExport)
{
    m_bus->raw = {328};
    const auto window = open();
    download(*window);
    QTemporaryDir first;
    exportAs(*window, 1, first.filePath(QStringLiteral("one.csv")));
    waitForExport(*window);
    // exportAs returns the folder the dialog stood in when it opened. For the first export nothing
    // is expected of it; here it must be that export's folder.
    EXPECT_EQ(exportAs(*window, 1, first.filePath(QStringLiteral("two.csv"))), first.path());
    waitForExport(*window);
    EXPECT_EQ(status(*window), QStringLiteral("Exported two.csv: 1 sample as CSV"));
}

// The write fails halfway, as on a full disk: a file size limit makes the
// system refuse it. The name holds markup, which must show as it is.
TEST_F(ExportTest, AFailedWriteIsShownAsPlainTextAndTheLogStays)
{
    // A row of this format takes some fifty bytes, so 5000 of them come to about 250,000, far
    // beyond the 4096 allowed below.
    m_bus->raw = std::vector<qint32>(5000, 328);
    const auto window = open();
    download(*window);
    const QString path = m_dir.filePath(QStringLiteral("<b>log<i>.csv"));

    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // In place before the export starts, since the box appears while the test waits. Its text,
    // format and icon are copied out because the box is gone by the time they are compared.
    WhenModal<QMessageBox> reader([&](QMessageBox &box) {
        text = box.text();
        format = box.textFormat();
        icon = box.icon();
        static_cast<QDialog &>(box).accept();
    });
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, whose text
    // is the "File too large" expected below.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // Lowers the soft limit alone. The hard limit stays as it was, so the process may raise the
    // soft one again without privileges.
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    exportAs(*window, 1, path);
    waitForExport(*window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reader.seen(); }, 5000));
    // The limit and the handler belong to the whole process; left in place they would reach the
    // tests that run after this one.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(text, QStringLiteral("Cannot write \"%1\": File too large").arg(path));
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(status(*window), QStringLiteral("Export failed; nothing was written."));
    EXPECT_TRUE(exportAction(*window)->isEnabled());
    EXPECT_TRUE(window->isVisible());
}

// The export writes the log the table showed when it was asked for, whatever
// a download that ends meanwhile puts in the table.
TEST_F(ExportTest, AnExportOutlivesANewDownload)
{
    // Enough rows to keep the export busy while the next download runs. The expectations below
    // hold even if it should finish first.
    m_bus->raw = std::vector<qint32>(300000, 328);
    const auto window = open();
    download(*window);
    QTemporaryDir target;
    const QString path = target.filePath(QStringLiteral("log.csv"));
    exportAs(*window, 1, path);
    m_bus->raw = {-52};
    download(*window);
    EXPECT_EQ(window->findChild<QTableView *>()->model()->rowCount(), 1);
    waitForExport(*window);

    const QByteArray written = contents(path);
    // 300000 samples and the heading. The next line counts the rows that end in 20.5, so a row of
    // the new log, which would say -3.25, could not pass for one of them.
    EXPECT_EQ(written.count('\n'), 300001);
    EXPECT_EQ(written.count(",20.5\r\n"), 300000);
    EXPECT_EQ(status(*window), QStringLiteral("Exported log.csv: 300,000 samples as CSV"));
}

TEST(ExportFileChooser, EveryFilterStandsForItsOwnFormat)
{
    // Filters and formats are tied together by index alone. Whoever reorders or adds a filter has
    // to change formatOfFilter with it, which is why the size is checked too.
    const QStringList filters = ExportFileChooser::nameFilters();
    ASSERT_EQ(filters.size(), 3);
    EXPECT_EQ(ExportFileChooser::formatOfFilter(0), exporting::Format::SpreadsheetCsv);
    EXPECT_EQ(ExportFileChooser::formatOfFilter(1), exporting::Format::MachineCsv);
    EXPECT_EQ(ExportFileChooser::formatOfFilter(2), exporting::Format::Tsv);
    EXPECT_EQ(ExportFileChooser::writtenText(1234567, exporting::Format::Tsv, QStringLiteral("/tmp/a.tsv"),
                                             QLocale(QLocale::German, QLocale::Germany)),
              QStringLiteral("Exported a.tsv: 1.234.567 samples as tab-separated text"));
}

} // namespace
} // namespace orvandel::app
