// File > Open File… in the window: the file read beside it, with progress,
// Cancel and Esc, and what it says of a file it cannot open.

#include "app/archiveshelf.h"
#include "app/backgroundread.h"
#include "app/mainwindow.h"
#include "app/openfilerun.h"
#include "app/temperaturetablemodel.h"
#include "archive/archive.h"
#include "export/logwriter.h"

#include "modalwatcher.h"
#include "tests/support/qtprinters.h"
#include "whenmodal.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace orvandel::app {
namespace {

using test::ModalWatcher;
using test::WhenModal;

bool sameLog(const log::TemperatureLog &a, const log::TemperatureLog &b)
{
    return a.size() == b.size() && a.firstSampleSecsSinceEpoch() == b.firstSampleSecsSinceEpoch()
            && a.intervalSecs() == b.intervalSecs() && a.deviceAddress() == b.deviceAddress()
            && std::memcmp(a.celsius().data(), b.celsius().data(), size_t(a.size()) * sizeof(double)) == 0;
}

// Samples ten minutes apart through Berlin's repeated autumn hour, in the
// 1/16 degree steps of a logger.
log::TemperatureLog longLog(qsizetype samples)
{
    std::vector<double> celsius(size_t(samples), 0.0);
    for (size_t i = 0; i < celsius.size(); ++i)
        celsius[i] = double(qint32(i % 512) - 128) * 0.0625;
    return log::TemperatureLog(1'792'879'200 - 600 * (samples / 2), 600, std::move(celsius));
}

class OpenFileRunTest : public test::WindowFixture
{
protected:
    static OpenFileRun &run(const MainWindow &window)
    {
        return *window.findChild<OpenFileRun *>(QStringLiteral("openFileRun"));
    }
    static void waitForRead(const MainWindow &window)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !run(window).isRunning(); }, 60000));
    }
    static QPushButton *cancelButton(const MainWindow &window)
    {
        return window.findChild<QPushButton *>(QStringLiteral("cancelOpenFile"));
    }

    QString write(const log::TemperatureLog &log, const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(exporting::LogWriter(exporting::Format::MachineCsv).write(log, file));
        return path;
    }
};

// Chosen in the dialog as a user would: the file is read while the window
// goes on with the old log shown, the progress it shows only grows, the read
// ends at the end of its progress, and the table then shows the file's log
// exactly, shown and not kept.
TEST_F(OpenFileRunTest, AFileIsReadBesideTheWindowAndShownExactly)
{
    m_bus->raw = {328, 336};
    const auto window = open();
    download(*window);
    const log::TemperatureLog downloaded = shownLog(*window);
    const log::TemperatureLog written = longLog(300000);
    const QString path = write(written, QStringLiteral("log.csv"));

    const QMenu *mnuFile = window->findChild<QMenu *>(QStringLiteral("mnuFile"));
    QAction *openFile = run(*window).openFileAction();
    ASSERT_NE(mnuFile, nullptr);
    // After Open from Archive, before Save Report.
    EXPECT_EQ(mnuFile->actions().indexOf(openFile), 2);
    EXPECT_EQ(mnuFile->actions().value(1)->objectName(), QStringLiteral("mnuFileOpenArchive"));
    EXPECT_EQ(mnuFile->actions().value(3)->objectName(), QStringLiteral("mnuFileSaveReport"));

    WhenModal<QFileDialog> driver([&](QFileDialog &dialog) {
        dialog.setDirectory(QFileInfo(path).absolutePath());
        dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(path).fileName());
        static_cast<QDialog &>(dialog).accept();
    });
    openFile->trigger();
    ASSERT_TRUE(driver.seen());

    ASSERT_TRUE(run(*window).isRunning());
    auto *read = window->findChild<BackgroundRead *>();
    ASSERT_NE(read, nullptr);
    qint64 done = -1;
    qint64 total = -1;
    QObject::connect(read, &BackgroundRead::finished, [&] {
        done = read->control().done();
        total = read->control().total();
    });
    auto *progress = window->findChild<QProgressBar *>(QStringLiteral("openFileProgress"));
    ASSERT_NE(progress, nullptr);
    std::vector<int> shownProgress;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (progress->isVisible())
            shownProgress.push_back(progress->value());
    });
    watch.start();
    EXPECT_TRUE(sameLog(shownLog(*window), downloaded));
    EXPECT_EQ(status(*window), QStringLiteral("Opening log.csv…"));
    EXPECT_TRUE(progress->isVisible());
    EXPECT_TRUE(cancelButton(*window)->isVisible());
    EXPECT_FALSE(openFile->isEnabled());

    waitForRead(*window);
    watch.stop();
    EXPECT_GT(total, 0);
    EXPECT_EQ(done, total);
    EXPECT_TRUE(std::is_sorted(shownProgress.begin(), shownProgress.end()));
    EXPECT_TRUE(sameLog(shownLog(*window), written));
    EXPECT_EQ(status(*window), QStringLiteral("File: %1").arg(QDir::toNativeSeparators(path)));
    EXPECT_FALSE(progress->isVisible());
    EXPECT_FALSE(cancelButton(*window)->isVisible());
    EXPECT_TRUE(openFile->isEnabled());
    EXPECT_FALSE(window->findChild<ArchiveShelf *>()->isKeeping());
    EXPECT_EQ(archive::Archive(m_archivePath).list().entries.size(), 1u);
}

// Esc or the Cancel button while a long file is read: the table keeps the
// log it showed, and the status says so.
TEST_F(OpenFileRunTest, ACancelledOpenLeavesTheTableAsItWas)
{
    m_bus->raw = {328, 336, -52};
    const auto window = open();
    download(*window);
    const log::TemperatureLog downloaded = shownLog(*window);
    const QString path = write(longLog(1'000'000), QStringLiteral("long.csv"));
    for (const bool byEscape : {true, false}) {
        SCOPED_TRACE(byEscape ? "Esc" : "Cancel");
        run(*window).start(path);
        ASSERT_TRUE(run(*window).isRunning());
        if (byEscape) {
            QApplication::setActiveWindow(window.get());
            QTest::keyClick(window.get(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(cancelButton(*window), Qt::LeftButton);
        }
        EXPECT_EQ(status(*window), QStringLiteral("Cancelling Open File…"));
        waitForRead(*window);
        EXPECT_TRUE(sameLog(shownLog(*window), downloaded));
        EXPECT_EQ(status(*window), QStringLiteral("Open File cancelled; the table is as it was."));
        EXPECT_FALSE(cancelButton(*window)->isVisible());
        EXPECT_TRUE(run(*window).openFileAction()->isEnabled());
    }
}

// A file it cannot open: a bad line is named as the reader names it, a file
// of another format is told which format Orvandel opens, a file that is not
// there is named; each as plain text, with the table as it was.
TEST_F(OpenFileRunTest, AFileItCannotOpenIsSaidAndTheTableStays)
{
    const QString hint = QStringLiteral("\n\nOrvandel opens only CSV for programs, which File > Export "
                                        "writes: a first line time,utc,celsius, then a line per sample.");
    const struct {
        const char *what;
        const char *name;
        QByteArray contents;
        QString error;
    } cases[] = {
        {"a bad line", "<b>bad.csv",
         "time,utc,celsius\r\n2026-07-01T12:01:00+02:00,2026-07-01T10:01:00Z,warm\r\n",
         QStringLiteral("line 2: \"warm\" is not a number")},
        {"a spreadsheet's CSV", "sheet.csv", "\xEF\xBB\xBFTime;Celsius\r\n01.07.26 12:01:00;21,5\r\n",
         QStringLiteral("line 1: not CSV: the first line is no list of columns") + hint},
        {"other columns", "other.csv", "time,celsius\r\n",
         QStringLiteral("line 1: the column \"utc\" is missing") + hint},
        {"an empty file", "empty.csv", "",
         QStringLiteral("line 1: the file is empty; it is not CSV for programs") + hint},
    };
    m_bus->raw = {328, 336};
    const auto window = open();
    download(*window);
    const log::TemperatureLog downloaded = shownLog(*window);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = m_dir.filePath(QString::fromUtf8(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.contents);
        file.close();
        ModalWatcher watcher;
        run(*window).start(path);
        waitForRead(*window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.seen().empty(); }, 5000));
        EXPECT_EQ(watcher.seen().front().text,
                  QDir::toNativeSeparators(path) + QStringLiteral(", ") + c.error);
        EXPECT_EQ(watcher.seen().front().textFormat, Qt::PlainText);
        EXPECT_EQ(watcher.seen().front().icon, QMessageBox::Warning);
        EXPECT_EQ(status(*window), QStringLiteral("Open File failed; the table is as it was."));
        EXPECT_TRUE(sameLog(shownLog(*window), downloaded));
    }

    const QString missing = m_dir.filePath(QStringLiteral("missing.csv"));
    ModalWatcher watcher;
    run(*window).start(missing);
    waitForRead(*window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.seen().empty(); }, 5000));
    EXPECT_EQ(watcher.seen().front().text,
              QStringLiteral("Cannot read %1: No such file or directory")
                      .arg(QDir::toNativeSeparators(missing)));
    EXPECT_TRUE(sameLog(shownLog(*window), downloaded));
}

} // namespace
} // namespace orvandel::app
