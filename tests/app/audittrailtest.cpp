// What the window records in its archive's audit trail: the exports and
// reports it writes and the changes of limits, each against the archived
// entry shown, and nothing for a write that failed.

#include "app/archiveshelf.h"
#include "app/auditrecorder.h"
#include "app/exportrun.h"
#include "app/limitsdialog.h"
#include "app/mainwindow.h"
#include "app/openfilerun.h"
#include "app/reportrun.h"
#include "app/statusbarrun.h"
#include "archive/archive.h"
#include "stats/limitssettings.h"

#include "tests/support/qtprinters.h"
#include "tests/support/scopedenvironment.h"
#include "tests/support/standarderrorcapture.h"
#include "whenmodal.h"
#include "windowfixture.h"

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace orvandel::app {
namespace {

using namespace Qt::StringLiterals;
using stats::DelayMode;
using stats::Limits;
using test::WhenModal;

// One event of the trail with its details parsed. An entryId of 0 stands for no entry, as for a
// log read from a file.
struct Recorded
{
    QString kind;
    qint64 entryId = 0;
    QJsonObject details;
};

class AuditTrailTest : public test::WindowFixture
{
protected:
    // A download to its end, the outcome of its keeping told to the window.
    static void downloadToTheEnd(MainWindow &window)
    {
        // The spy is made before the download, as the signal may come while download() is still
        // running. The count is checked first for the same reason: wait() answers only to a
        // further signal.
        QSignalSpy ended(&shelf(window), &ArchiveShelf::keepingEnded);
        download(window);
        EXPECT_TRUE(ended.count() > 0 || ended.wait(10000));
    }

    // The same, kept: the id it was kept as, the newest entry.
    qint64 downloadKept(MainWindow &window) const
    {
        downloadToTheEnd(window);
        archive::Archive archive(m_archivePath);
        const archive::Archive::Listing listing = archive.list();
        // 0 when nothing was kept, which the callers can tell from an id because those are above
        // 0.
        return listing.entries.empty() ? 0 : listing.entries.front().id;
    }

    static ArchiveShelf &shelf(const MainWindow &window) { return *window.findChild<ArchiveShelf *>(); }
    static AuditRecorder &recorder(const MainWindow &window) { return *window.findChild<AuditRecorder *>(); }

    // Waits for `count` records in all since `spy` was made: the reasons
    // they failed, empty for none.
    static QStringList waitForRecords(QSignalSpy &spy, qsizetype count)
    {
        // Counts from the making of the spy and not from the last call, so a test with one spy
        // asks for 2, then 3, then 4.
        EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() >= count; }, 20000));
        QStringList errors;
        for (const QList<QVariant> &arguments : spy)
            errors.append(arguments.at(0).toString());
        return errors;
    }

    // The trail's events of the kinds the window records, oldest first.
    std::vector<Recorded> windowEvents() const
    {
        archive::Archive archive(m_archivePath);
        const archive::Archive::Events events = archive.events();
        EXPECT_EQ(events.error, QString());
        std::vector<Recorded> recorded;
        for (const archive::AuditEvent &event : events.events) {
            // Other kinds, such as those the archive adds for its own entries, are passed over, so
            // the tests can count the window's events alone.
            if (event.kind == archive::eventkind::kExported || event.kind == archive::eventkind::kReportWritten
                || event.kind == archive::eventkind::kLimitsChanged) {
                // Details that are not valid JSON parse to an empty object and so fail the
                // comparisons below.
                recorded.push_back(
                        {event.kind, event.entryId, QJsonDocument::fromJson(event.details.toUtf8()).object()});
            }
        }
        return recorded;
    }

    static void waitForRun(const MainWindow &window, const char *name)
    {
        // The runs share the base class StatusBarRun and are told apart by object name. One that
        // has not begun looks the same as one that has ended, so this belongs after the call that
        // starts it.
        const auto *run = window.findChild<StatusBarRun *>(QLatin1String(name));
        ASSERT_NE(run, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !run->isRunning(); }, 30000));
    }

    static QString sha256Of(const QString &path)
    {
        QFile file(path);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // Takes the bytes from disk, so the digest is that of the finished file and has to be
        // asked for after the run has ended.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly) && hash.addData(&file));
        return QString::fromLatin1(hash.result().toHex());
    }

    // The trail holds absolute paths, so the expected ones are made absolute as well.
    QString absolute(const QString &name) const { return QFileInfo(m_dir.filePath(name)).absoluteFilePath(); }
};

// The entry is the one the table shows: a download once kept, an entry
// opened from the archive, and none for a log read from a file.
TEST_F(AuditTrailTest, ExportsAndReportsAreRecordedWithTheirDetailsAgainstTheEntryShown)
{
    // Saved before the window opens; these four values come back in the details of the report.
    stats::LimitsSettings(m_store).save(Limits{2.0, 8.0, 15, DelayMode::Total});
    m_bus->raw = {328, 336};
    const auto window = open();
    QSignalSpy records(&recorder(*window), &AuditRecorder::recorded);
    const qint64 first = downloadKept(*window);
    ASSERT_GT(first, 0);

    // The number picks the format: 0 is recorded as "spreadsheet", 1 as "csv" and 2 as "tsv".
    exportAs(*window, 1, absolute(QStringLiteral("machine.csv")));
    waitForRun(*window, "exportRun");
    saveReportAs(*window, absolute(QStringLiteral("report.pdf")), false);
    waitForRun(*window, "reportRun");
    // Both records are in before another download changes the entry shown, which also keeps the
    // order of the events fixed.
    waitForRecords(records, 2);

    m_bus->raw = {300};
    const qint64 second = downloadKept(*window);
    ASSERT_GT(second, first);
    // Goes back to the older entry. If the window went on naming its latest download, the next
    // export would be recorded against `second`.
    shelf(*window).openEntry(first);
    exportAs(*window, 2, absolute(QStringLiteral("opened.tsv")));
    waitForRun(*window, "exportRun");
    waitForRecords(records, 3);

    // Reads the file exported above. Its samples came from an archived entry, but a log opened
    // from a file belongs to none, so the export after it has entry 0.
    window->findChild<OpenFileRun *>(QStringLiteral("openFileRun"))->start(absolute(QStringLiteral("machine.csv")));
    waitForRun(*window, "openFileRun");
    exportAs(*window, 0, absolute(QStringLiteral("from file.csv")));
    waitForRun(*window, "exportRun");
    // Four empty strings: all four were recorded without an error.
    EXPECT_EQ(waitForRecords(records, 4), QStringList(4, QString()));

    const std::vector<Recorded> events = windowEvents();
    ASSERT_EQ(events.size(), 4u);
    const struct
    {
        QString kind;
        qint64 entryId;
        QJsonObject details;
    } expected[] = {
            {archive::eventkind::kExported, first,
             {{u"format"_s, u"csv"_s}, {u"file"_s, absolute(QStringLiteral("machine.csv"))}}},
            {archive::eventkind::kReportWritten, first,
             {{u"file"_s, absolute(QStringLiteral("report.pdf"))},
              {u"sha256"_s, sha256Of(absolute(QStringLiteral("report.pdf")))},
              {u"lower"_s, 2.0},
              {u"upper"_s, 8.0},
              {u"delay_minutes"_s, 15},
              {u"delay_mode"_s, u"total"_s}}},
            {archive::eventkind::kExported, first,
             {{u"format"_s, u"tsv"_s}, {u"file"_s, absolute(QStringLiteral("opened.tsv"))}}},
            {archive::eventkind::kExported, 0,
             {{u"format"_s, u"spreadsheet"_s}, {u"file"_s, absolute(QStringLiteral("from file.csv"))}}},
    };
    // The sizes were asserted equal to 4 above, so the index stays inside both lists.
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].kind, expected[i].kind);
        EXPECT_EQ(events[i].entryId, expected[i].entryId);
        EXPECT_EQ(events[i].details, expected[i].details);
    }
}

// OK on the limits as they were changes nothing and records nothing; the
// change after it is recorded with both sides, a limit left empty as null.
TEST_F(AuditTrailTest, AChangeOfLimitsIsRecordedWithTheOldAndNewValues)
{
    stats::LimitsSettings(m_store).save(Limits{2.0, 8.0, 0, DelayMode::Consecutive});
    m_bus->raw = {328};
    const auto window = open();
    const qint64 kept = downloadKept(*window);
    // Made before the first OK, so a record wrongly made for unchanged limits would be counted
    // too.
    QSignalSpy records(&recorder(*window), &AuditRecorder::recorded);
    QAction *limits = window->findChild<QAction *>(QStringLiteral("mnuViewLimits"));

    {
        // The block ends this handler before the next one is set up for the same kind of dialog.
        WhenModal<LimitsDialog> unchanged([](LimitsDialog &dialog) { dialog.accept(); });
        limits->trigger();
        EXPECT_TRUE(unchanged.seen());
    }
    WhenModal<LimitsDialog> changed([](LimitsDialog &dialog) {
        dialog.lowerEdit()->setText(QStringLiteral("-1.5"));
        // An empty field means no limit, which the trail must show as null and not as 0.
        dialog.upperEdit()->clear();
        dialog.delayBox()->setValue(30);
        dialog.modeBox()->setCurrentIndex(1);
        dialog.accept();
    });
    limits->trigger();
    EXPECT_TRUE(changed.seen());
    EXPECT_EQ(waitForRecords(records, 1), QStringList(QString()));

    const std::vector<Recorded> events = windowEvents();
    // Two dialogs were accepted but only one event exists, so the first recorded nothing.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, archive::eventkind::kLimitsChanged);
    EXPECT_EQ(events[0].entryId, kept);
    const QJsonObject expected{
            {u"old"_s, QJsonObject{{u"lower"_s, 2.0}, {u"upper"_s, 8.0}, {u"delay_minutes"_s, 0}, {u"delay_mode"_s, u"consecutive"_s}}},
            {u"new"_s, QJsonObject{{u"lower"_s, -1.5}, {u"upper"_s, QJsonValue::Null}, {u"delay_minutes"_s, 30},
                                {u"delay_mode"_s, u"total"_s}}},
    };
    EXPECT_EQ(events[0].details, expected);

    // The warning limits alone changed: recorded too, under "warning" on the
    // side that has them.
    WhenModal<LimitsDialog> warned([](LimitsDialog &dialog) {
        dialog.warningUpperEdit()->setText(QStringLiteral("6"));
        dialog.warningDelayBox()->setValue(10);
        dialog.accept();
    });
    limits->trigger();
    EXPECT_TRUE(warned.seen());
    EXPECT_EQ(waitForRecords(records, 2), QStringList({QString(), QString()}));
    const std::vector<Recorded> after = windowEvents();
    ASSERT_EQ(after.size(), 2u);
    const QJsonObject alarm = expected[u"new"_s].toObject();
    // The new side is the old one with "warning" added. The old side must lack that key
    // altogether, since no warning limits were set before.
    QJsonObject warnedLimits = alarm;
    warnedLimits.insert(u"warning"_s, QJsonObject{{u"lower"_s, QJsonValue::Null}, {u"upper"_s, 6.0},
                                                  {u"delay_minutes"_s, 10},
                                                  {u"delay_mode"_s, u"consecutive"_s}});
    EXPECT_EQ(after[1].details, (QJsonObject{{u"old"_s, alarm}, {u"new"_s, warnedLimits}}));
}

// The write fails halfway, as on a full disk; the export after it is the
// only one recorded.
TEST_F(AuditTrailTest, AFailedExportRecordsNothing)
{
    // With a line for each of 5000 samples the file goes well past the 4096 bytes allowed below,
    // so the write breaks off partway.
    m_bus->raw = std::vector<qint32>(5000, 328);
    const auto window = open();
    downloadKept(*window);
    QSignalSpy records(&recorder(*window), &AuditRecorder::recorded);

    WhenModal<QMessageBox> failure([](QMessageBox &box) { static_cast<QDialog &>(box).accept(); });
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error that the export can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // Only the soft limit is lowered; the hard one stays, so the old value can be put back without
    // special rights.
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    exportAs(*window, 1, absolute(QStringLiteral("failed.csv")));
    waitForRun(*window, "exportRun");
    EXPECT_TRUE(QTest::qWaitFor([&] { return failure.seen(); }, 5000));
    // The limit holds for the whole process, the archive's file included, so it is lifted before
    // the export that has to be recorded.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    // Nothing half written may be left under the name chosen.
    ASSERT_FALSE(QFile::exists(absolute(QStringLiteral("failed.csv"))));

    exportAs(*window, 1, absolute(QStringLiteral("written.csv")));
    waitForRun(*window, "exportRun");
    // The spy has been there since before the failure, so a single record means that the failed
    // export sent none.
    EXPECT_EQ(waitForRecords(records, 1), QStringList(QString()));
    const std::vector<Recorded> events = windowEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].details.value(QLatin1String("file")).toString(), absolute(QStringLiteral("written.csv")));
}

// The export stands; that it went unrecorded is said where the keeper's
// failures are.
TEST_F(AuditTrailTest, AnExportThatCannotBeRecordedIsSaidAndStands)
{
    // A folder where the archive's file should be.
    testsupport::ScopedEnvironment folder("ORVANDEL_ARCHIVE", QFile::encodeName(m_dir.path()));
    m_bus->raw = {328, 336};
    const auto window = open();
    downloadToTheEnd(*window);
    // Made after the download has ended, so it hears only of the export.
    QSignalSpy records(&recorder(*window), &AuditRecorder::recorded);
    testsupport::StandardErrorCapture errors;

    exportAs(*window, 1, absolute(QStringLiteral("log.csv")));
    waitForRun(*window, "exportRun");
    const QString reason = QStringLiteral("Cannot use the archive %1: it is a folder")
                                   .arg(QDir::toNativeSeparators(m_dir.path()));
    // The reason travels with the signal that otherwise carries an empty text.
    EXPECT_EQ(waitForRecords(records, 1), QStringList(reason));

    const QString said =
            QStringLiteral("Exported log.csv, but the export was not recorded in the archive's audit trail: ") + reason;
    EXPECT_EQ(status(*window), said);
    // The line is looked for within the output, which may hold others besides it.
    EXPECT_TRUE(errors.text().contains(said + u'\n')) << errors.text().toStdString();
    EXPECT_TRUE(QFile::exists(absolute(QStringLiteral("log.csv"))));
}

} // namespace
} // namespace orvandel::app
