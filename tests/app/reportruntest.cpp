// File > Save Report in the window: the PDF drawn beside it, as Export is.
// Cancelling it has its tests with the export's, in writeruntest.cpp.

#include "app/logjudgement.h"
#include "app/mainwindow.h"
#include "app/reportrun.h"
#include "app/signedrecordreading.h"

#include "modalwatcher.h"
#include "windowfixture.h"
#include "stats/logstatistics.h"

#include <QAction>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include <sys/resource.h>

namespace orvandel::app {
namespace {

using test::ModalWatcher;

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A long report read back on a busy machine takes minutes; ctest ends a hang.
    EXPECT_TRUE(process.waitForFinished(600000)) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The report as its reader sees it, but for the line that says when it was made.
QString readBack(const QString &pdf)
{
    QStringList lines = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).split(u'\n');
    lines.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("Made by ")); });
    return lines.join(u'\n');
}

int pagesOf(const QString &pdf)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                                  .match(run(QStringLiteral("pdfinfo"), {pdf}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

class ReportRunTest : public test::WindowFixture
{
protected:
    static QAction *saveReportAction(const MainWindow &window)
    {
        return window.findChild<QAction *>(QStringLiteral("mnuFileSaveReport"));
    }

    static const ReportRun &reportRun(const MainWindow &window)
    {
        return *window.findChild<ReportRun *>(QStringLiteral("reportRun"));
    }

    static void waitForReport(const MainWindow &window)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !reportRun(window).isRunning(); }, 120000));
    }
};

// While the appendix of a long log is drawn the window handles its events,
// a download that ends meanwhile does not change the report, and the report
// reads as the one the writer makes of that log directly, with the record of
// the archived download it is.
TEST_F(ReportRunTest, TheWindowStaysLiveAndTheReportIsTheOneOfTheLogAskedFor)
{
    m_bus->raw.resize(60000);
    for (size_t i = 0; i < m_bus->raw.size(); ++i)
        m_bus->raw[i] = qint32(64 + i % 7 + (i % 5000 == 30 ? 300 : 0));
    stats::LimitsSettings(m_store).save({2.0, 8.0, 0, stats::DelayMode::Consecutive});
    const auto window = open();
    download(*window);
    auto *judgement = window->findChild<LogJudgement *>();
    ASSERT_NE(judgement, nullptr);
    const QString direct = m_dir.filePath(QStringLiteral("direct.pdf"));
    const ReportRun::Request asked = judgement->reportRequest(direct, true);
    QTemporaryDir target;
    const QString path = target.filePath(QStringLiteral("report.pdf"));

    // Ticks of the window's own event loop seen while the report is drawn; a
    // report drawn on the window's thread would let none through.
    int ticksWhileRunning = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (reportRun(*window).isRunning())
            ++ticksWhileRunning;
    });
    ticker.start();
    saveReportAs(*window, path, true);
    EXPECT_TRUE(reportRun(*window).isRunning());
    EXPECT_FALSE(saveReportAction(*window)->isEnabled());
    EXPECT_TRUE(window->findChild<QPushButton *>(QStringLiteral("cancelReport"))->isVisible());
    EXPECT_EQ(status(*window), QStringLiteral("Saving the report report.pdf…"));

    m_bus->raw = {-52};
    download(*window);
    EXPECT_EQ(window->findChild<QTableView *>()->model()->rowCount(), 1);
    waitForReport(*window);
    ticker.stop();
    EXPECT_GE(ticksWhileRunning, 3);
    EXPECT_EQ(status(*window), QStringLiteral("Saved the report report.pdf"));
    EXPECT_TRUE(saveReportAction(*window)->isEnabled());
    EXPECT_FALSE(window->findChild<QPushButton *>(QStringLiteral("cancelReport"))->isVisible());
    EXPECT_EQ(entries(target.path()), QStringList{QStringLiteral("report.pdf")});

    const stats::LogStatistics statistics(*asked.log, asked.limits);
    report::ReportWriter writer(statistics, asked.settings);
    EXPECT_EQ(asked.entryId, 1);
    QString error;
    std::optional<report::SignedRecord> record = readSignedRecord(m_archivePath, asked.entryId, *asked.log, error);
    ASSERT_TRUE(record) << error.toStdString();
    writer.setSignedRecord(std::move(*record));
    ASSERT_EQ(QString(), writer.write(direct));
    const QString text = readBack(path);
    EXPECT_TRUE(text.contains(QStringLiteral("Signatures"))) << text.left(1500).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Archived download 1, digest "))) << text.left(1500).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Not signed")));
    EXPECT_TRUE(text.contains(QStringLiteral("Every sample")));
    EXPECT_TRUE(text.contains(QStringLiteral("60,000")));
    EXPECT_EQ(text, readBack(direct));
    EXPECT_EQ(pagesOf(path), pagesOf(direct));
    EXPECT_GT(pagesOf(path), 300);
}

// The file system refuses the report past its first few kilobytes: the
// reason in a message box as plain text, no file and no temporary left.
TEST_F(ReportRunTest, AFailedReportIsShownAsPlainTextAndLeavesNothing)
{
    m_bus->raw = std::vector<qint32>(500, 328);
    const auto window = open();
    download(*window);
    QTemporaryDir target;
    const QString path = target.filePath(QStringLiteral("<b>report<i>.pdf"));
    ModalWatcher watcher;
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    saveReportAs(*window, path, false);
    waitForReport(*window);
    const bool seen = QTest::qWaitFor([&] { return !watcher.seen().empty(); }, 5000);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_TRUE(seen);
    EXPECT_TRUE(watcher.seen().front().text.contains(path)) << watcher.seen().front().text.toStdString();
    EXPECT_EQ(watcher.seen().front().textFormat, Qt::PlainText);
    EXPECT_EQ(watcher.seen().front().icon, QMessageBox::Critical);
    EXPECT_EQ(entries(target.path()), QStringList());
    EXPECT_EQ(status(*window), QStringLiteral("Report failed; nothing was written."));
    EXPECT_TRUE(saveReportAction(*window)->isEnabled());
}

} // namespace
} // namespace orvandel::app
