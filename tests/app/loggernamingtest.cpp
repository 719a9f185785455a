// Loggers' names in the window: File > Name… after a download, Name… in
// Open from Archive, and the name wherever the logger is shown.

#include "app/archivedialog.h"
#include "app/archiveshelf.h"
#include "app/loggernamedialog.h"
#include "app/loggernaming.h"
#include "app/logjudgement.h"
#include "app/mainwindow.h"
#include "app/statisticswindow.h"
#include "archive/archive.h"
#include "log/displaytexts.h"
#include "tests/archive/rawdatabase.h"

#include "tests/support/scopedtimezone.h"
#include "modalwatcher.h"
#include "whenmodal.h"
#include "windowfixture.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace orvandel::app {
namespace {

using test::WhenModal;

// Noon UTC on the day given, in milliseconds.
qint64 noon(int year, int month, int day)
{
    // Noon in UTC is 13:00 or 14:00 in Berlin, the same calendar day, so the date filters below do
    // not hang on what happens near midnight.
    return QDateTime(QDate(year, month, day), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
}

// Sample count and interval are the same for all entries, as the tests here look at the logger,
// the names and the dates.
archive::ArchiveEntry entry(qint64 id, const char *address, const char *name, const char *location,
                            qint64 firstSampleMs)
{
    archive::ArchiveEntry made;
    made.id = id;
    made.deviceAddress = QLatin1String(address);
    made.loggerName = QString::fromUtf8(name);
    made.loggerLocation = QString::fromUtf8(location);
    made.firstSampleMsecsSinceEpoch = firstSampleMs;
    made.sampleCount = 5;
    made.intervalSecs = 600;
    return made;
}

// Gives the ids in the order of the rows, after filtering. The id is kept in the first column
// under Qt::UserRole + 1, apart from the text shown there.
std::vector<qint64> shownIds(const QTableView &list)
{
    std::vector<qint64> ids;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        ids.push_back(list.model()->index(row, 0).data(Qt::UserRole + 1).toLongLong());
    return ids;
}

TEST(ArchiveDialogNames, TheFilterMatchesAddressNameOrLocationWithinTheDates)
{
    // The days typed into the filter are local days, so the zone is fixed before the dialog is
    // made. Summer time begins on 29 March 2026, between the third entry and the fourth.
    const testsupport::ScopedTimeZone berlin("Europe/Berlin");
    const std::vector<archive::ArchiveEntry> entries{
        entry(1, "1B00000B0D500021", "Vaccine fridge 1", "Back room", noon(2026, 3, 1)),
        entry(2, "1B00000B0D500022", "Freezer", "Cellar", noon(2026, 3, 10)),
        entry(3, "1B00000B0D500023", "", "", noon(2026, 3, 20)),
        entry(4, "1B00000B0D500021", "Vaccine fridge 1", "Back room", noon(2026, 4, 2)),
    };
    // An unset date leaves its field as the dialog made it. In the last case "fridge" alone would
    // find 1 and 4, and starting on 2 March drops entry 1, which is from the day before.
    const struct
    {
        const char *what;
        const char *text;
        std::optional<QDate> from;
        std::optional<QDate> to;
        std::vector<qint64> shown;
    } cases[] = {
        {"nothing typed", "", std::nullopt, std::nullopt, {1, 2, 3, 4}},
        {"part of a name, in another case", "FRIDGE", std::nullopt, std::nullopt, {1, 4}},
        {"a location", "cellar", std::nullopt, std::nullopt, {2}},
        {"an address", "500023", std::nullopt, std::nullopt, {3}},
        {"nowhere", "kitchen", std::nullopt, std::nullopt, {}},
        {"from a day on, that day included", "", QDate(2026, 3, 10), std::nullopt, {2, 3, 4}},
        {"up to a day, that day included", "", std::nullopt, QDate(2026, 3, 20), {1, 2, 3}},
        {"a name within the dates", "fridge", QDate(2026, 3, 2), QDate(2026, 4, 30), {4}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new dialog for each case, so that no text or date of the case before still filters.
        ArchiveDialog dialog(entries);
        auto *list = dialog.findChild<QTableView *>(QStringLiteral("lstArchive"));
        auto *from = dialog.findChild<QDateEdit *>(QStringLiteral("dateFrom"));
        auto *to = dialog.findChild<QDateEdit *>(QStringLiteral("dateTo"));
        ASSERT_TRUE(list && from && to);
        QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("txtFilter")), QLatin1String(c.text));
        if (c.from)
            from->setDate(*c.from);
        if (c.to)
            to->setDate(*c.to);
        // Compares order as well as content: filtering must leave the rows in the order of the
        // entries.
        EXPECT_EQ(shownIds(*list), c.shown);
    }
    // The columns beside the device.
    ArchiveDialog dialog(entries);
    const QAbstractItemModel &shown = *dialog.findChild<QTableView *>(QStringLiteral("lstArchive"))->model();
    EXPECT_EQ(shown.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(shown.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Location"));
    // Row 1 is the entry with id 2, as rows count from 0 and nothing is filtered here.
    EXPECT_EQ(shown.index(1, 1).data().toString(), QStringLiteral("Freezer"));
    EXPECT_EQ(shown.index(1, 2).data().toString(), QStringLiteral("Cellar"));
}

// Name… asks for the current entry's logger; once named, every entry of
// that logger shows the name, and the filter finds them by it.
TEST(ArchiveDialogNames, NameAsksForTheCurrentLoggerAndItsRowsTakeTheNewName)
{
    // Entries 1 and 3 are downloads of one logger, still without a name; entry 2 is another logger
    // that has one.
    const std::vector<archive::ArchiveEntry> entries{
        entry(1, "1B00000B0D500021", "", "", noon(2026, 3, 1)),
        entry(2, "1B00000B0D500022", "Freezer", "Cellar", noon(2026, 3, 10)),
        entry(3, "1B00000B0D500021", "", "", noon(2026, 3, 20)),
    };
    ArchiveDialog dialog(entries);
    auto *list = dialog.findChild<QTableView *>(QStringLiteral("lstArchive"));
    std::optional<archive::LoggerName> asked;
    // The dialog asks for a name by signal and learns the answer through setLoggerName. Here the
    // test stands at the other end and just records the request.
    QObject::connect(&dialog, &ArchiveDialog::nameRequested,
                     [&](const archive::LoggerName &logger) { asked = logger; });
    list->setCurrentIndex(list->model()->index(1, 0));
    dialog.findChild<QPushButton *>(QStringLiteral("cmdName"))->click();
    EXPECT_EQ(asked, (archive::LoggerName{QStringLiteral("1B00000B0D500022"), QStringLiteral("Freezer"),
                                          QStringLiteral("Cellar")}));

    // The logger is found by its address, not by the current row, which is still that of the
    // freezer.
    dialog.setLoggerName({QStringLiteral("1B00000B0D500021"), QStringLiteral("Fridge"), QStringLiteral("Lab")});
    QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("txtFilter")), QStringLiteral("fridge"));
    // Typing "fridge" finds both rows by a name they did not have when the dialog was made.
    // "Freezer" does not contain it and drops out, so row 1 below is entry 3.
    EXPECT_EQ(shownIds(*list), (std::vector<qint64>{1, 3}));
    EXPECT_EQ(list->model()->index(1, 2).data().toString(), QStringLiteral("Lab"));
}

class LoggerNamingTest : public test::WindowFixture
{
protected:
    // Hides the fixture's own download, so the downloads in these tests also wait for the save in
    // the archive.
    static void download(MainWindow &window)
    {
        WindowFixture::download(window);
        // The outcome is delivered as an event after the save.
        QTest::qWait(50);
    }

    // The dialog's fields filled in and accepted by keyboard.
    static void answer(LoggerNameDialog &dialog, const QString &name, const QString &location)
    {
        // Selecting first makes the typed name replace the old one. The location is not selected
        // here, so a caller who expects text in that field clears it before, as the renaming below
        // does.
        dialog.nameEdit()->selectAll();
        QTest::keyClicks(dialog.nameEdit(), name);
        QTest::keyClick(dialog.nameEdit(), Qt::Key_Tab);
        QTest::keyClicks(dialog.locationEdit(), location);
        // Return in the last field accepts the dialog, which lets the trigger or click that opened
        // it return.
        QTest::keyClick(dialog.locationEdit(), Qt::Key_Return);
    }
};

TEST_F(LoggerNamingTest, ALoggerNamedAfterADownloadIsShownByItsNameEverywhere)
{
    const QString address = QStringLiteral("5A0000000123A421");
    m_bus->raw = {328, 336, -52};
    const auto window = open();
    auto *name = window->findChild<QAction *>(QStringLiteral("mnuFileName"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QStringLiteral("&Name…"));
    EXPECT_FALSE(name->isEnabled());
    download(*window);
    ASSERT_TRUE(name->isEnabled());
    EXPECT_EQ(status(*window), QStringLiteral("3 samples, kept in the archive"));

    QString shownAddress;
    WhenModal<LoggerNameDialog> naming([&](LoggerNameDialog &dialog) {
        shownAddress = dialog.logger().address;
        answer(dialog, QStringLiteral("Vaccine fridge 1"), QStringLiteral("Back room"));
    });
    name->trigger();
    ASSERT_TRUE(naming.seen());
    EXPECT_EQ(shownAddress, address);
    // What the status said of the download now names the logger too.
    EXPECT_EQ(status(*window),
              QStringLiteral("Vaccine fridge 1, Back room (%1): 3 samples, kept in the archive").arg(address));
    QString error;
    EXPECT_EQ(archive::Archive(m_archivePath).logger(address, error),
              (archive::LoggerName{address, QStringLiteral("Vaccine fridge 1"), QStringLiteral("Back room")}));
    // The report and the Statistics view name it too.
    const auto *judgement = window->findChild<LogJudgement *>();
    ASSERT_TRUE(judgement);
    const ReportRun::Request request = judgement->reportRequest(QStringLiteral("r.pdf"), false);
    EXPECT_EQ(request.settings.loggerName, QStringLiteral("Vaccine fridge 1"));
    EXPECT_EQ(request.settings.loggerLocation, QStringLiteral("Back room"));
    QSignalSpy made(judgement, &LogJudgement::statisticsMade);
    judgement->statisticsAction()->trigger();
    if (!judgement->statistics()) {
        ASSERT_TRUE(made.wait(30000));
    }
    const QTableWidget &figures = *judgement->statisticsWindow()->figures();
    const auto said = [&](const QString &figure) {
        const QList<QTableWidgetItem *> found = figures.findItems(figure, Qt::MatchExactly);
        return found.isEmpty() ? QString() : figures.item(found[0]->row(), 1)->text();
    };
    EXPECT_EQ(said(QStringLiteral("Device address")), address);
    EXPECT_EQ(said(QStringLiteral("Name")), QStringLiteral("Vaccine fridge 1"));
    EXPECT_EQ(said(QStringLiteral("Location")), QStringLiteral("Back room"));
    judgement->statisticsAction()->trigger();

    // The next download says the name with what it says, once the name is
    // read beside the window, whether before or after the save has ended.
    m_bus->raw = {100, 101};
    download(*window);
    const QString kept =
            QStringLiteral("Vaccine fridge 1, Back room (%1): 2 samples, kept in the archive").arg(address);
    EXPECT_TRUE(QTest::qWaitFor([&] { return status(*window) == kept; }, 10000)) << status(*window).toStdString();

    // Renamed in Open from Archive, and the older download opened there.
    WhenModal<ArchiveDialog> choose([&](ArchiveDialog &dialog) {
        auto *list = dialog.findChild<QTableView *>(QStringLiteral("lstArchive"));
        EXPECT_EQ(list->model()->index(0, 1).data().toString(), QStringLiteral("Vaccine fridge 1"));
        list->setCurrentIndex(list->model()->index(1, 0));
        WhenModal<LoggerNameDialog> renaming([&](LoggerNameDialog &named) {
            EXPECT_EQ(named.nameEdit()->text(), QStringLiteral("Vaccine fridge 1"));
            named.locationEdit()->clear();
            answer(named, QStringLiteral("Fridge 2"), QStringLiteral("Lab"));
        });
        dialog.findChild<QPushButton *>(QStringLiteral("cmdName"))->click();
        EXPECT_TRUE(renaming.seen());
        EXPECT_EQ(list->model()->index(0, 1).data().toString(), QStringLiteral("Fridge 2"));
        EXPECT_EQ(list->model()->index(1, 2).data().toString(), QStringLiteral("Lab"));
        QTest::keyClick(dialog.findChild<QLineEdit *>(QStringLiteral("txtFilter")), Qt::Key_Return);
    });
    window->findChild<QAction *>(QStringLiteral("mnuFileOpenArchive"))->trigger();
    ASSERT_TRUE(choose.seen());
    const QString firstSample = log::generalDateText(shownLog(*window).localTimeAt(0), QLocale());
    EXPECT_EQ(status(*window),
              QStringLiteral("Archived: Fridge 2, Lab (%1) from %2").arg(address, firstSample));
    EXPECT_EQ(judgement->reportRequest(QString(), false).settings.loggerName, QStringLiteral("Fridge 2"));

    int named = 0;
    for (const archive::AuditEvent &event : archive::Archive(m_archivePath).events().events)
        named += event.kind == archive::eventkind::kLoggerNamed;
    EXPECT_EQ(named, 2);
}

// An archive of an older format met when the logger is named (put in place
// after the window started, whose keeper brings the archive up to date as it
// starts): the window's thread does not copy it into the new format, which
// takes as long as the file is large. It says to try again in a moment, and
// the file is left as it was.
TEST_F(LoggerNamingTest, NamingLeavesAnOlderArchiveAsItIsToTheKeeper)
{
    m_bus->raw = {328, 336};
    const auto window = open();
    download(*window);
    auto *name = window->findChild<QAction *>(QStringLiteral("mnuFileName"));
    ASSERT_TRUE(name->isEnabled());
    const ArchiveShelf &shelf = *window->findChild<ArchiveShelf *>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shelf.isKeeping(); }, 10000));
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(m_archivePath + QLatin1String(suffix));
    {
        testsupport::RawDatabase raw(m_archivePath);
        ASSERT_TRUE(raw.makeFormatOne());
    }
    QFile file(m_archivePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    bool dialogShown = false;
    WhenModal<LoggerNameDialog> naming([&](LoggerNameDialog &dialog) {
        dialogShown = true;
        dialog.reject();
    });
    test::ModalWatcher watcher;
    name->trigger();
    EXPECT_FALSE(dialogShown);
    ASSERT_EQ(watcher.seen().size(), 1u);
    EXPECT_EQ(watcher.seen().front().text,
              QStringLiteral("The archive %1 is being brought up to date; try again in a moment.")
                      .arg(QDir::toNativeSeparators(m_archivePath)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_FALSE(QFile::exists(m_archivePath + QStringLiteral("-wal")));
}

// A name read or given after the status was said says it again; a save that
// ends after that still counts the panel as showing its download.
TEST_F(LoggerNamingTest, ANameThatArrivesLaterSaysTheStatusAgain)
{
    const QString address = QStringLiteral("5A0000000123A421");
    QWidget window;
    LoggerNaming naming(window);
    QSignalSpy again(&naming, &LoggerNaming::sayAgain);
    naming.setAddress(address);
    const QString unnamed = naming.said(QStringLiteral("3 samples"));
    EXPECT_EQ(unnamed, QStringLiteral("3 samples"));

    naming.takeName({address, QStringLiteral("Freezer"), QString()});
    const QString named = QStringLiteral("Freezer (%1): 3 samples").arg(address);
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0][0].toString(), unnamed);
    EXPECT_EQ(again[0][1].toString(), named);
    EXPECT_TRUE(naming.stillSays(named, unnamed));
    EXPECT_TRUE(naming.stillSays(unnamed, unnamed));
    EXPECT_FALSE(naming.stillSays(named, QStringLiteral("2 samples")));
    EXPECT_FALSE(naming.stillSays(QStringLiteral("Saved"), unnamed));

    // Another logger's name, or the same name again, says nothing more.
    naming.takeName({QStringLiteral("1B00000B0D500021"), QStringLiteral("Fridge"), QString()});
    naming.takeName({address, QStringLiteral("Freezer"), QString()});
    EXPECT_EQ(again.size(), 1);
    // A new log forgets what was said of the one before.
    naming.setAddress(address);
    EXPECT_FALSE(naming.stillSays(named, unnamed));
}

} // namespace
} // namespace orvandel::app
