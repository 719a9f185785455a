// The archive in the window: every download kept beside it and File > Open
// from Archive…, driven as a user would; and the archive on a server, reached
// or away. File > Open File… has its own tests.

#include "app/archivedialog.h"
#include "app/archiveshelf.h"
#include "app/chartwindow.h"
#include "app/deletiondialog.h"
#include "app/mainwindow.h"
#include "app/openfilerun.h"
#include "app/temperaturetablemodel.h"
#include "archive/archive.h"
#include "archive/archivelocation.h"
#include "export/logwriter.h"
#include "log/displaytexts.h"
#include "log/fullyeardates.h"

#include "modalwatcher.h"
#include "tests/support/qtprinters.h"
#include "tests/support/scopeddefaultlocale.h"
#include "tests/support/scopedenvironment.h"
#include "tests/support/standarderrorcapture.h"
#include "whenmodal.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>

namespace orvandel::app {
namespace {

using test::WhenModal;
using testsupport::ScopedDefaultLocale;

// Compares the temperatures byte for byte, so a value that lost its last digit on the way through
// the archive counts as different. The sizes are compared first, which keeps memcmp() from reading
// past the end of a shorter log.
bool sameLog(const log::TemperatureLog &a, const log::TemperatureLog &b)
{
    return a.size() == b.size() && a.firstSampleSecsSinceEpoch() == b.firstSampleSecsSinceEpoch()
            && a.intervalSecs() == b.intervalSecs() && a.deviceAddress() == b.deviceAddress()
            && std::memcmp(a.celsius().data(), b.celsius().data(), size_t(a.size()) * sizeof(double)) == 0;
}

class ArchiveShelfTest : public test::WindowFixture
{
protected:
    // Hides the fixture's download() so that the tests here also wait for the keeping's outcome; a
    // status read straight after the fixture's own version could still lack the words about the
    // archive.
    static void download(MainWindow &window)
    {
        WindowFixture::download(window);
        // The outcome is delivered as an event after the save.
        QTest::qWait(50);
    }

    static ArchiveShelf &shelf(const MainWindow &window) { return *window.findChild<ArchiveShelf *>(); }
    // A shortcut reaches the window only while it is active, hence the wait before the key. A test
    // sets up its WhenModal before calling this and reads what the handler found right after,
    // since the dialog has been and gone by then.
    static void pressCtrlO(MainWindow &window)
    {
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    }
};

TEST_F(ArchiveShelfTest, TheFileMenuOffersBothWaysToOpen)
{
    const auto window = open();
    const auto *openArchive = window->findChild<QAction *>(QStringLiteral("mnuFileOpenArchive"));
    const auto *openFile = window->findChild<QAction *>(QStringLiteral("mnuFileOpenFile"));
    ASSERT_TRUE(openArchive && openFile);
    // The ampersand marks the letter that picks the entry from the keyboard, so A and F must stay
    // distinct within the menu.
    EXPECT_EQ(openArchive->text(), QStringLiteral("Open from &Archive…"));
    EXPECT_EQ(openArchive->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(openFile->text(), QStringLiteral("Open &File…"));
}

// Goes once round the life of a download. The two logs have 3 samples and 1, so their sizes alone
// tell which one the window shows, and the newer is deleted to prove that the older is left as it
// was.
TEST_F(ArchiveShelfTest, ADownloadIsKeptListedOpenedBackIdenticalAndDeleted)
{
    m_bus->raw = {328, 336, -52};
    const auto window = open();
    download(*window);
    EXPECT_EQ(status(*window), QStringLiteral("3 samples, kept in the archive"));
    // A copy, taken while the window still shows this log, to compare with what comes back from
    // the archive after the second download has replaced it.
    const log::TemperatureLog first = shownLog(*window);
    ASSERT_EQ(first.size(), 3);
    m_bus->raw = {100};
    download(*window);
    ASSERT_EQ(shownLog(*window).size(), 1);

    // The older one, second in the list, chosen by keyboard.
    int listed = -1;
    // Both counts start at -1, which no row count can be, so a handler that never ran is not
    // mistaken for an empty list.
    int filtered = -1;
    WhenModal<ArchiveDialog> choose([&](ArchiveDialog &dialog) {
        auto *list = dialog.findChild<QTableView *>(QStringLiteral("lstArchive"));
        auto *filter = dialog.findChild<QLineEdit *>(QStringLiteral("txtFilter"));
        listed = list->model()->rowCount();
        // Text that matches no entry must empty the list; clearing it brings both rows back, which
        // row 1 below depends on.
        QTest::keyClicks(filter, QStringLiteral("no such device"));
        filtered = list->model()->rowCount();
        filter->clear();
        list->setCurrentIndex(list->model()->index(1, 0));
        // Return is pressed in the filter, not in the list: it must open the row that is current
        // in the list, here the second, and not simply the first.
        QTest::keyClick(filter, Qt::Key_Return);
    });
    pressCtrlO(*window);
    EXPECT_TRUE(choose.seen());
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(filtered, 0);
    // The window showed the one-sample log until now, so equality here means that the dialog's
    // choice was both read and shown.
    EXPECT_TRUE(sameLog(shownLog(*window), first));
    const QString firstSample = log::generalDateText(first.localTimeAt(0), QLocale());
    EXPECT_EQ(status(*window),
              QStringLiteral("Archived: %1 from %2").arg(first.deviceAddress(), firstSample));
    // Shown, not kept again.
    EXPECT_FALSE(shelf(*window).isKeeping());

    QString asked;
    int left = -1;
    WhenModal<ArchiveDialog> remove([&](ArchiveDialog &dialog) {
        auto *list = dialog.findChild<QTableView *>(QStringLiteral("lstArchive"));
        // The newest download comes first, so this selects the one with a single sample.
        list->selectRow(0);
        // Set up before the click on Delete, because the question is asked and answered inside
        // that click. Once click() returns the deletion is over, and the rows can be counted.
        WhenModal<DeletionDialog> confirm([&](DeletionDialog &box) {
            asked = box.findChild<QLabel *>(QStringLiteral("lblQuestion"))->text();
            QTest::keyClicks(box.findChild<QLineEdit *>(QStringLiteral("txtReason")),
                             QStringLiteral("Wrong logger"));
            box.findChild<QPushButton *>(QStringLiteral("cmdConfirmDelete"))->click();
        });
        dialog.findChild<QPushButton *>(QStringLiteral("cmdDelete"))->click();
        left = list->model()->rowCount();
        // Closes the list without choosing an entry, which lets the key press that opened it
        // return.
        dialog.reject();
    });
    pressCtrlO(*window);
    EXPECT_TRUE(remove.seen());
    // The one download asked about by name.
    EXPECT_TRUE(asked.startsWith(
            QStringLiteral("Delete the archived download of %1 from ").arg(first.deviceAddress())))
            << asked.toStdString();
    EXPECT_EQ(left, 1);
    // Opened afresh from its path, so the checks read what is in the archive and not what the
    // window or its dialog remember.
    archive::Archive archive(m_archivePath);
    ASSERT_EQ(archive.list().entries.size(), 1u);
    EXPECT_TRUE(sameLog(*archive.read(archive.list().entries.front().id).log, first));
    // Why, in the audit trail.
    const archive::AuditEvent deleted = archive.events().events.back();
    // The deletion was the last thing done, so its event stands at the end of the trail, after
    // those of the two downloads.
    EXPECT_EQ(deleted.kind, QLatin1String("entry deleted"));
    EXPECT_EQ(QJsonDocument::fromJson(deleted.details.toUtf8()).object().value(QStringLiteral("reason")),
              QStringLiteral("Wrong logger"));
}

// The empty log is downloaded first and the one with samples after it, so that the window has
// something to clear when the empty one is opened again.
TEST_F(ArchiveShelfTest, AnArchivedEmptyLogOpensEmptyInsteadOfTheLogBefore)
{
    m_bus->raw = {};
    const auto window = open();
    // Shown, so that it holds the log before.
    window->chart()->show();
    download(*window);
    m_bus->raw = {328, 336, -52};
    download(*window);
    ASSERT_EQ(shownLog(*window).size(), 3);
    ASSERT_TRUE(window->chart()->plot()->hasSamples());
    const std::vector<archive::ArchiveEntry> entries = archive::Archive(m_archivePath).list().entries;
    ASSERT_EQ(entries.size(), 2u);
    // The listing runs from newest to oldest, which puts the empty download at the back.
    ASSERT_EQ(entries.back().sampleCount, 0);

    // Goes straight to the shelf, since how the dialog chooses an entry is tested above. The log,
    // status and chart are read at once after it, so the entry must be shown by the time this
    // returns.
    shelf(*window).openEntry(entries.back().id);
    EXPECT_EQ(shownLog(*window).size(), 0);
    EXPECT_TRUE(status(*window).startsWith(QStringLiteral("Archived: "))) << status(*window).toStdString();
    // An empty log must still reach the chart; if it were passed over as nothing to draw, the
    // three samples from before would stay on screen under the new status.
    EXPECT_FALSE(window->chart()->plot()->hasSamples());
    EXPECT_FALSE(window->findChild<QAction *>(QStringLiteral("mnuFileExport"))->isEnabled());
}

// The expected name comes from the system's id command, which looks up the account the process
// runs as, while both environment variables claim somebody else. A name taken from either variable
// would therefore fail the comparison.
TEST_F(ArchiveShelfTest, TheDownloadRecordsTheAccountItRanAsNotWhatUserSays)
{
    QProcess id;
    id.start(QStringLiteral("id"), {QStringLiteral("-un")});
    ASSERT_TRUE(id.waitForFinished(10000));
    const QString account = QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed();
    // An empty name would make the comparison at the end meaningless, so the test stops here
    // instead.
    ASSERT_FALSE(account.isEmpty());
    // Both variables are changed before the window opens and stay so through the download,
    // whichever moment the name is looked up at.
    const testsupport::ScopedEnvironment user("USER", "someone-else");
    const testsupport::ScopedEnvironment userName("USERNAME", "someone-else");
    m_bus->raw = {328, 336};
    const auto window = open();
    download(*window);
    const std::vector<archive::ArchiveEntry> entries = archive::Archive(m_archivePath).list().entries;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().user, account);
}

// Drives the dialog alone, on entries made up here with ids 10, 11 and 12 and no archive behind
// them. Deleting shows only as the deleteRequested signal, so the same three entries serve each
// dialog below.
TEST(ArchiveDialog, EnterOpensTheFirstWhenNoneIsCurrentAndTheDeleteKeyAsksByName)
{
    std::vector<archive::ArchiveEntry> entries(3);
    for (qint64 i = 0; i < 3; ++i) {
        // The ids differ from the row numbers on purpose: a dialog that handed back a row instead
        // of an id would give 0 where 10 is expected.
        entries[size_t(i)].id = 10 + i;
        entries[size_t(i)].deviceAddress = QStringLiteral("28-%1").arg(i);
        entries[size_t(i)].sampleCount = 5;
        entries[size_t(i)].intervalSecs = 600;
    }
    {
        ArchiveDialog dialog(entries);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto *list = dialog.findChild<QTableView *>(QStringLiteral("lstArchive"));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name),
                  QStringLiteral("Archived downloads"));
        // The year in full, in the list as in the files.
        const ScopedDefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
        // The entries leave their times unset, so the date shown is that of the epoch. US English
        // would shorten the year to two digits by itself, and the check wants all four.
        EXPECT_TRUE(ArchiveDialog(entries).findChild<QTableView *>(QStringLiteral("lstArchive"))
                            ->model()->index(0, 3).data().toString().startsWith(QStringLiteral("1/1/1970 ")));
        // A filter that hides every row, cleared: nothing is current any more.
        auto *filter = dialog.findChild<QLineEdit *>(QStringLiteral("txtFilter"));
        // Hiding the current row takes the current index away, and clearing the filter does not
        // bring it back. That is the state in which Return has to fall back on the first row.
        QTest::keyClicks(filter, QStringLiteral("none"));
        filter->clear();
        ASSERT_EQ(list->model()->rowCount(), 3);
        ASSERT_FALSE(list->currentIndex().isValid());
        QTest::keyClick(filter, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // The first row holds the entry with id 10.
        EXPECT_EQ(dialog.chosenId(), std::optional<qint64>(10));
    }

    // A reason of blanks is none: Delete is not offered for it.
    const struct
    {
        // In each case `rows` are the rows selected and `reason` is what gets typed, null for
        // typing nothing. `question` has %1 where the date belongs, and `deleted` holds the ids
        // the signal must carry, empty when no signal may come.
        const char *what;
        std::vector<int> rows;
        const char *reason;
        QString question;
        std::vector<qint64> deleted;
    } cases[] = {
        {"one, named", {1}, " Test run ",
         QStringLiteral("Delete the archived download of 28-1 from %1, downloaded at %1? This "
                        "cannot be undone."),
         {11}},
        {"two, counted", {0, 2}, "Test run", QStringLiteral("Delete 2 archived downloads? This cannot be undone."),
         {10, 12}},
        {"cancelled", {0}, nullptr,
         QStringLiteral("Delete the archived download of 28-0 from %1, downloaded at %1? This "
                        "cannot be undone."),
         {}},
        {"no reason", {0}, "   ",
         QStringLiteral("Delete the archived download of 28-0 from %1, downloaded at %1? This "
                        "cannot be undone."),
         {}},
    };
    // A new dialog for each case, so neither a selection nor a reason is carried over from the one
    // before.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveDialog dialog(entries);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto *list = dialog.findChild<QTableView *>(QStringLiteral("lstArchive"));
        // Declared inside the loop, so both stay empty when the signal is not sent, which is what
        // the last two cases expect.
        std::vector<qint64> deleted;
        QString reason;
        QObject::connect(&dialog, &ArchiveDialog::deleteRequested,
                         [&](const std::vector<qint64> &ids, const QString &why) {
                             deleted = ids;
                             reason = why;
                         });
        // The Delete key asks for a deletion only from the list; in the filter it edits text, as
        // the end of this test shows.
        list->setFocus();
        // Drops whatever the dialog selected by itself, so exactly the rows of the case count.
        // They are then added one at a time, because rows 0 and 2 leave a gap that a single range
        // would fill.
        list->clearSelection();
        for (const int row : c.rows)
            list->selectionModel()->select(list->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QString asked;
        bool offered = false;
        WhenModal<DeletionDialog> confirm([&](DeletionDialog &box) {
            asked = box.findChild<QLabel *>(QStringLiteral("lblQuestion"))->text();
            auto *remove = box.findChild<QPushButton *>(QStringLiteral("cmdConfirmDelete"));
            // Before a reason is typed the button has to be disabled, in the cases that end in a
            // deletion too.
            EXPECT_FALSE(remove->isEnabled());
            if (c.reason)
                QTest::keyClicks(box.findChild<QLineEdit *>(QStringLiteral("txtReason")),
                                 QLatin1String(c.reason));
            // Read after the typing: three blanks leave the button disabled, while " Test run "
            // enables it.
            offered = remove->isEnabled();
            if (offered)
                remove->click();
            else
                box.reject();
        });
        QTest::keyClick(list, Qt::Key_Delete);
        EXPECT_TRUE(confirm.seen());
        EXPECT_EQ(offered, !c.deleted.empty());
        // The first case types a blank on either side of the reason, and the signal must carry it
        // without them.
        EXPECT_EQ(reason, c.deleted.empty() ? QString() : QStringLiteral("Test run"));
        const QString when =
                log::fullYearDateTimeText(QDateTime::fromMSecsSinceEpoch(0, Qt::LocalTime), QLocale());
        // One arg() fills both places of %1, as the start and the download time are both the
        // epoch. The question that counts has no place to fill, and arg() would print a warning
        // about it, so it is compared as it stands.
        EXPECT_EQ(asked, c.question.contains(u'%') ? c.question.arg(when) : c.question);
        EXPECT_EQ(deleted, c.deleted);
    }

    // In the filter, Delete edits the text and asks nothing.
    ArchiveDialog dialog(entries);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto *filter = dialog.findChild<QLineEdit *>(QStringLiteral("txtFilter"));
    filter->setFocus();
    // Home puts the cursor in front of "28", so Delete takes the 2 and leaves "8". With the cursor
    // at the end the key would change nothing, and the last check could not tell whether it
    // reached the filter.
    QTest::keyClicks(filter, QStringLiteral("28"));
    QTest::keyClick(filter, Qt::Key_Home);
    test::ModalWatcher watcher;
    QTest::keyClick(filter, Qt::Key_Delete);
    // Time for a question to appear, if one were coming; checked at once, the watcher could miss
    // it.
    QTest::qWait(50);
    EXPECT_TRUE(watcher.seen().empty());
    EXPECT_EQ(filter->text(), QStringLiteral("8"));
}

TEST_F(ArchiveShelfTest, AnArchiveThatCannotBeUsedIsSaidAndTheLogStays)
{
    // A folder where the archive's file should be.
    testsupport::ScopedEnvironment folder("ORVANDEL_ARCHIVE", QFile::encodeName(m_dir.path()));
    m_bus->raw = {328, 336};
    const auto window = open();
    // Starts after the window has opened, so only what the download prints is captured, and the
    // comparison at the end can ask for the reason and nothing else.
    testsupport::StandardErrorCapture errors;
    download(*window);
    const QString reason = QStringLiteral("Cannot use the archive %1: it is a folder")
                                   .arg(QDir::toNativeSeparators(m_dir.path()));
    EXPECT_EQ(status(*window), QStringLiteral("2 samples; not kept: ") + reason);
    // The log downloaded stays in the window even though the archive refused it.
    EXPECT_EQ(shownLog(*window).size(), 2);
    EXPECT_EQ(errors.text(), reason + u'\n');
}

// The save's outcome arrives once the panel has moved on to a file opened
// meanwhile (keep() only hands the log to the keeper; its answer comes as an
// event). The panel keeps the file's text; a download that was not kept is
// said in a message naming it, one that was kept passes quietly.
TEST_F(ArchiveShelfTest, ASaveFailingAfterThePanelMovedOnIsStillSaid)
{
    const log::TemperatureLog opened(1'782'900'000, 600, {21.5, 22.0});
    const QString path = m_dir.filePath(QStringLiteral("log.csv"));
    {
        // The block closes the file before the window reads it, so everything written has left the
        // buffer by then.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(exporting::LogWriter(exporting::Format::MachineCsv).write(opened, file));
    }
    // Carries a device address, which the log in the file does not, so the message can be seen to
    // name the download and not the file shown by then.
    const auto downloaded = std::make_shared<const log::TemperatureLog>(
            1'700'049'900, 600, std::vector<double>{21.5, -3.0}, QStringLiteral("6A00000012345621"));
    // The unusable archive goes first and leaves no entry behind, so the second pass must find
    // exactly one.
    for (const bool archiveUsable : {false, true}) {
        SCOPED_TRACE(archiveUsable ? "kept" : "not kept");
        // A folder where the archive's file should be, or the archive.
        testsupport::ScopedEnvironment location(
                "ORVANDEL_ARCHIVE", QFile::encodeName(archiveUsable ? m_archivePath : m_dir.path()));
        // Opened after the location is set, with a window of its own for each pass.
        const auto window = open();
        testsupport::StandardErrorCapture errors;
        test::ModalWatcher watcher;
        shelf(*window).keep(downloaded, status(*window));
        OpenFileRun &openFile = *window->findChild<OpenFileRun *>(QStringLiteral("openFileRun"));
        // Started without going back to the event loop after keep(), so the answer from the keeper
        // is still to come when the file begins to open.
        openFile.start(path);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !openFile.isRunning(); }, 10000));
        const QString fileStatus = QStringLiteral("File: %1").arg(QDir::toNativeSeparators(path));
        ASSERT_EQ(status(*window), fileStatus);
        // The save may take longer than opening the file. Once it is over, the short wait after
        // this leaves time for the outcome to be shown, or to wrongly replace the file's status.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shelf(*window).isKeeping(); }, 10000));
        QTest::qWait(100);

        EXPECT_EQ(status(*window), fileStatus);
        if (archiveUsable) {
            EXPECT_TRUE(watcher.seen().empty());
            EXPECT_EQ(archive::Archive(m_archivePath).list().entries.size(), 1u);
            continue;
        }
        const QString reason = QStringLiteral("Cannot use the archive %1: it is a folder")
                                       .arg(QDir::toNativeSeparators(m_dir.path()));
        // One message and no more, as the failure must not be told twice.
        ASSERT_EQ(watcher.seen().size(), 1u);
        EXPECT_EQ(watcher.seen().front().text,
                  QStringLiteral("The download of 6A00000012345621 from %1 was not kept in the archive: %2")
                          .arg(log::generalDateText(downloaded->localTimeAt(0), QLocale()), reason));
        EXPECT_EQ(watcher.seen().front().icon, QMessageBox::Warning);
        // Plain text, so that characters in a path or an error cannot be taken for markup.
        EXPECT_EQ(watcher.seen().front().textFormat, Qt::PlainText);
        // Qt may add its own notes after, about the box it shows.
        EXPECT_TRUE(errors.text().startsWith(reason + u'\n')) << errors.text().toStdString();
    }
}

// The window with its archive on a server: the one ORVANDEL_TEST_SERVER names
// (withserver.sh starts a throwaway one), or one that cannot be reached. The
// local archive that keeps what waits for the server lives under a home of
// the test's own.
class ServerArchiveShelfTest : public ArchiveShelfTest
{
protected:
    // Empty when the variable is not set, which the test that needs a server takes as its sign to
    // skip.
    static QString testServer() { return qEnvironmentVariable("ORVANDEL_TEST_SERVER"); }
    void pointAt(const QString &location)
    {
        // Setting a location again replaces the one before; the variable lasts as long as the
        // fixture.
        m_server.emplace("ORVANDEL_ARCHIVE", location.toUtf8());
    }

    // Members of a base class are built first, so m_dir exists by the time its path is used here.
    testsupport::ScopedEnvironment m_home{"HOME", QFile::encodeName(m_dir.path())};
    std::optional<testsupport::ScopedEnvironment> m_server;
};

TEST_F(ServerArchiveShelfTest, ADownloadIsKeptInTheSharedArchiveAndOpenedFromIt)
{
    // Without a server the test is skipped rather than failed, so the rest can run on any
    // computer.
    if (testServer().isEmpty())
        GTEST_SKIP() << "no test server: run through withserver.sh";
    {
        // Each run starts from an empty server.
        archive::Archive server(testServer());
        // This connection is only for clearing up, and the block closes it before the window opens
        // its own.
        ASSERT_TRUE(server.isOpen()) << server.error().toStdString();
        std::vector<qint64> ids;
        for (const archive::ArchiveEntry &entry : server.list().entries)
            ids.push_back(entry.id);
        // remove() takes a reason here too and returns an error text, empty when it worked.
        // Entries left from an earlier run would upset the count of 2 further down.
        ASSERT_TRUE(server.remove(ids, QStringLiteral("Recorded in error")).isEmpty());
    }
    pointAt(testServer());
    m_bus->raw = {328, 336, -52};
    const auto window = open();
    download(*window);
    // The status says "shared archive", unlike the plain "archive" of a local file, so it shows
    // which way the download went.
    EXPECT_EQ(status(*window), QStringLiteral("3 samples, kept in the shared archive"));
    const log::TemperatureLog kept = shownLog(*window);
    ASSERT_EQ(kept.size(), 3);
    m_bus->raw = {100};
    download(*window);
    ASSERT_EQ(shownLog(*window).size(), 1);

    int listed = -1;
    QString device;
    WhenModal<ArchiveDialog> choose([&](ArchiveDialog &dialog) {
        auto *list = dialog.findChild<QTableView *>(QStringLiteral("lstArchive"));
        listed = list->model()->rowCount();
        // Column 0 shows the device address; row 1 is the older download, as in a local archive.
        device = list->model()->index(1, 0).data().toString();
        list->setCurrentIndex(list->model()->index(1, 0));
        // Return is pressed in the list this time; the local test presses it in the filter.
        QTest::keyClick(list, Qt::Key_Return);
    });
    pressCtrlO(*window);
    EXPECT_TRUE(choose.seen());
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(device, kept.deviceAddress());
    EXPECT_TRUE(sameLog(shownLog(*window), kept));
    // Nothing went the local way.
    EXPECT_TRUE(archive::Archive(archive::localArchivePath()).list().entries.empty());
}

TEST_F(ServerArchiveShelfTest, AServerAwayKeepsTheDownloadHereToSendAndTheLogStays)
{
    // A port where nothing listens.
    pointAt(QStringLiteral("postgresql://lab@127.0.0.1:9/archive"));
    m_bus->raw = {328, 336};
    const auto window = open();
    testsupport::StandardErrorCapture errors;
    download(*window);
    // Being kept here is a success with a promise, so the status differs both from a download in
    // the shared archive and from one not kept at all.
    EXPECT_EQ(status(*window), QStringLiteral("2 samples, kept on this computer; will be sent to the server"));
    EXPECT_EQ(shownLog(*window).size(), 2);
    // Why the server did not take it, for whoever reads the program's output.
    EXPECT_TRUE(errors.text().contains(QStringLiteral("postgresql://lab@127.0.0.1:9/archive")))
            << errors.text().toStdString();

    // Opened apart from the window, under the home set by the fixture, to see what really waits on
    // disk.
    archive::Archive local(archive::localArchivePath());
    QString error;
    const std::vector<archive::Archive::Waiting> waiting = local.waiting(error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(waiting.size(), 1u);
    // A waiting record only points to an entry; the log itself is read back through that id, and
    // must be whole for a later sending.
    const archive::Archive::Opened opened = local.read(waiting.front().entryId);
    ASSERT_TRUE(opened.log) << opened.error.toStdString();
    EXPECT_TRUE(sameLog(*opened.log, shownLog(*window)));
}

} // namespace
} // namespace orvandel::app
