// File > Export in the window, with the file dialog driven as a user would.

#include "app/archiveshelf.h"
#include "app/exportfilechooser.h"
#include "app/exportrun.h"
#include "app/mainwindow.h"

#include "fakedeviceaccess.h"
#include "whenmodal.h"
#include "tests/support/qtprinters.h"
#include "tests/support/scopeddefaultlocale.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

#include <sys/resource.h>

namespace orvandel::app {
namespace {

using test::FakeBus;
using test::FakeProvider;
using test::WhenModal;

class ExportTest : public ::testing::Test
{
protected:
    std::unique_ptr<MainWindow> open()
    {
        auto window = std::make_unique<MainWindow>(m_store);
        window->load([this] { return std::make_unique<FakeProvider>(m_bus); });
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    static QAction *exportAction(const MainWindow &window)
    {
        return window.findChild<QAction *>(QStringLiteral("mnuFileExport"));
    }

    // A download to its end: it runs on a thread of its own.
    static void download(MainWindow &window)
    {
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("GetTemperatureLog")),
                          Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isDownloading(); }, 10000));
        // Kept in the archive before the test goes on to limit what may be written.
        auto *archive = window.findChild<ArchiveShelf *>();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !archive->isKeeping(); }, 10000));
    }

    static QString status(const MainWindow &window)
    {
        return window.findChild<QLabel *>(QStringLiteral("statusPanel"))->text();
    }

    // Exports through the dialog, choosing the filter at `filter` and the file `path`;
    // gives the folder the dialog opened in.
    QString exportAs(MainWindow &window, int filter, const QString &path)
    {
        QString openedIn;
        WhenModal<QFileDialog> driver([&](QFileDialog &dialog) {
            openedIn = dialog.directory().absolutePath();
            dialog.selectNameFilter(dialog.nameFilters().value(filter));
            emit dialog.filterSelected(dialog.nameFilters().value(filter));
            // As a user would: to the folder, then the name typed in.
            const QFileInfo file(path);
            dialog.setDirectory(file.absolutePath());
            auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(file.fileName());
            static_cast<QDialog &>(dialog).accept();
        });
        // Ctrl+E reaches the window only while it is the active one.
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier);
        EXPECT_TRUE(driver.seen());
        return openedIn;
    }

    // The export runs beside the window: to its end.
    static void waitForExport(const MainWindow &window)
    {
        const auto *run = window.findChild<ExportRun *>(QStringLiteral("exportRun"));
        ASSERT_NE(run, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !run->isRunning(); }, 20000));
    }

    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QSettings m_store{m_dir.filePath(QStringLiteral("Orvandel.conf")), QSettings::IniFormat};
    std::shared_ptr<FakeBus> m_bus = std::make_shared<FakeBus>();
};

TEST_F(ExportTest, ExportStandsBeforeExitAndWorksOnlyWithADownloadedLog)
{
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
    m_bus->raw = {328, 336, -52};
    download(*window);
    EXPECT_TRUE(action->isEnabled());
}

TEST_F(ExportTest, EachFilterWritesItsFormatAndTheStatusBarSaysWhatWentWhere)
{
    const testsupport::ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    m_bus->raw = {328, 336, -52};
    const auto window = open();
    download(*window);

    QTemporaryDir target;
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
        EXPECT_EQ(contents(written).count('\n'), 4);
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
    EXPECT_EQ(exportAs(*window, 1, first.filePath(QStringLiteral("two.csv"))), first.path());
    waitForExport(*window);
    EXPECT_EQ(status(*window), QStringLiteral("Exported two.csv: 1 sample as CSV"));
}

// The write fails halfway, as on a full disk: a file size limit makes the
// system refuse it. The name holds markup, which must show as it is.
TEST_F(ExportTest, AFailedWriteIsShownAsPlainTextAndTheLogStays)
{
    m_bus->raw = std::vector<qint32>(5000, 328);
    const auto window = open();
    download(*window);
    const QString path = m_dir.filePath(QStringLiteral("<b>log<i>.csv"));

    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    WhenModal<QMessageBox> reader([&](QMessageBox &box) {
        text = box.text();
        format = box.textFormat();
        icon = box.icon();
        static_cast<QDialog &>(box).accept();
    });
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    exportAs(*window, 1, path);
    waitForExport(*window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reader.seen(); }, 5000));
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

// Cancelled at once, while a few chunks at most are written: the folder
// holds neither the file nor its temporary, and the status says so. Esc and
// the Cancel button both stop it.
TEST_F(ExportTest, ACancelledExportWritesNothing)
{
    m_bus->raw = std::vector<qint32>(300000, 328);
    const auto window = open();
    download(*window);
    QTemporaryDir target;
    const QString path = target.filePath(QStringLiteral("log.csv"));
    for (const bool byEscape : {true, false}) {
        SCOPED_TRACE(byEscape ? "Esc" : "Cancel");
        exportAs(*window, 0, path);
        auto *cancel = window->findChild<QPushButton *>(QStringLiteral("cancelExport"));
        ASSERT_NE(cancel, nullptr);
        EXPECT_TRUE(cancel->isVisible());
        EXPECT_FALSE(exportAction(*window)->isEnabled());
        if (byEscape) {
            QApplication::setActiveWindow(window.get());
            QTest::keyClick(window.get(), Qt::Key_Escape);
        }
        else
            QTest::mouseClick(cancel, Qt::LeftButton);
        waitForExport(*window);
        EXPECT_FALSE(cancel->isVisible());
        EXPECT_EQ(entries(target.path()), QStringList());
        EXPECT_EQ(status(*window), QStringLiteral("Export cancelled; nothing was written."));
        EXPECT_TRUE(exportAction(*window)->isEnabled());
    }
}

// The export writes the log the table showed when it was asked for, whatever
// a download that ends meanwhile puts in the table.
TEST_F(ExportTest, AnExportOutlivesANewDownload)
{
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
    EXPECT_EQ(written.count('\n'), 300001);
    EXPECT_EQ(written.count(",20.5\r\n"), 300000);
    EXPECT_EQ(status(*window), QStringLiteral("Exported log.csv: 300,000 samples as CSV"));
}

TEST(ExportFileChooser, EveryFilterStandsForItsOwnFormat)
{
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
