// File > Sign… and the signatures listed in the window: the dialog's
// checks, signing the shown download beside the window, on a local archive
// and on a throwaway server with people and passwords of the test's own.

#include "app/archivedialog.h"
#include "app/archiveshelf.h"
#include "app/mainwindow.h"
#include "app/openfilerun.h"
#include "app/signdialog.h"
#include "app/signing.h"
#include "app/statisticswindow.h"
#include "archive/archive.h"
#include "archive/signer.h"
#include "export/logwriter.h"
#include "tests/archive/rawdatabase.h"

#include "tests/support/scopedenvironment.h"
#include "whenmodal.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace orvandel::app {
namespace {

using archive::Disposition;
using archive::Meaning;
using test::WhenModal;
using testsupport::ScopedEnvironment;

// What a person enters in the Sign dialog; a null text leaves its field alone.
struct Entered
{
    Meaning meaning = Meaning::Reviewed;
    const char *cause = nullptr;
    const char *action = nullptr;
    // Empty leaves the combo box at whatever the dialog starts with, which must not count as a
    // choice made.
    std::optional<Disposition> disposition;
    const char *comment = nullptr;
    const char *password = nullptr;
};

// Works through the widgets, found by object name, so the dialog's own handling of changes runs as
// it would for a person. The meaning goes first, since it decides whether the assessment's fields
// are visible.
void enter(SignDialog &dialog, const Entered &entered)
{
    auto *meaning = dialog.findChild<QComboBox *>(QStringLiteral("signMeaning"));
    // Looked up by the enum's value stored with the item, so the order of the list does not matter
    // here.
    meaning->setCurrentIndex(meaning->findData(int(entered.meaning)));
    // Keys add to what a field already holds, so the texts come out as given only in a freshly
    // made dialog.
    const auto type = [&](const char *name, const char *text) {
        if (text)
            QTest::keyClicks(dialog.findChild<QLineEdit *>(QLatin1String(name)), QString::fromUtf8(text));
    };
    type("signCause", entered.cause);
    type("signAction", entered.action);
    type("signComment", entered.comment);
    type("signPassword", entered.password);
    if (entered.disposition) {
        auto *disposition = dialog.findChild<QComboBox *>(QStringLiteral("signDisposition"));
        disposition->setCurrentIndex(disposition->findData(int(*entered.disposition)));
    }
}

// Each case gets a dialog of its own, and four answers must agree on it: problem(), the Sign
// button, the label's text and whether request() holds a value. An empty problem stands for an
// entry that can be signed.
TEST(SignDialog, OffersSigningOnlyForWhatCanBeSigned)
{
    const struct
    {
        const char *what;
        Entered entered;
        QString problem;
    } cases[] = {
        {"a review", {Meaning::Reviewed, nullptr, nullptr, {}, nullptr, "pw"}, {}},
        {"no password", {Meaning::Approved, nullptr, nullptr, {}, "Looked at", nullptr},
         QStringLiteral("Signing needs your password.")},
        {"an assessment without its cause",
         {Meaning::Assessed, nullptr, "Moved", Disposition::Released, nullptr, "pw"},
         QStringLiteral("An excursion's assessment needs its cause.")},
        {"a cause of blanks", {Meaning::Assessed, "   ", "Moved", Disposition::Released, nullptr, "pw"},
         QStringLiteral("An excursion's assessment needs its cause.")},
        {"an assessment without the action",
         {Meaning::Assessed, "Door open", nullptr, Disposition::Released, nullptr, "pw"},
         QStringLiteral("An excursion's assessment needs the action taken.")},
        {"an assessment without the disposition",
         {Meaning::Assessed, "Door open", "Moved", std::nullopt, nullptr, "pw"},
         QStringLiteral("An excursion's assessment needs the product's disposition.")},
        {"a whole assessment",
         {Meaning::Assessed, " Door open ", "Moved", Disposition::Quarantined, " Checked twice ", "pw"},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SignDialog dialog(7, QStringLiteral("the archived download 7"));
        dialog.show();
        enter(dialog, c.entered);
        auto *sign = dialog.findChild<QPushButton *>(QStringLiteral("cmdSign"));
        EXPECT_EQ(dialog.problem(), c.problem);
        EXPECT_EQ(sign->isEnabled(), c.problem.isEmpty());
        EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("signProblem"))->text(), c.problem);
        const std::optional<archive::SignatureRequest> request = dialog.request();
        // An assertion rather than an expectation, because the lines below read through the
        // optional.
        ASSERT_EQ(request.has_value(), c.problem.isEmpty());
        if (!request)
            continue;
        EXPECT_EQ(request->entryId, 7);
        EXPECT_EQ(request->meaning, c.entered.meaning);
        // The password is asked of the dialog and not found in the request. Both cases that get
        // this far entered the same one.
        EXPECT_EQ(dialog.password(), QStringLiteral("pw"));
        EXPECT_EQ(request->assessment.has_value(), c.entered.meaning == Meaning::Assessed);
        // Of the cases that get this far only the whole assessment enters here, so its values can
        // be written out. Blanks around a text are cut: " Door open " arrives as "Door open", and
        // the comment likewise. By the same rule a cause of three blanks counts as none.
        if (request->assessment) {
            EXPECT_EQ(request->assessment->cause, QStringLiteral("Door open"));
            EXPECT_EQ(request->assessment->action, QStringLiteral("Moved"));
            EXPECT_EQ(request->assessment->disposition, Disposition::Quarantined);
            EXPECT_EQ(request->comment, QStringLiteral("Checked twice"));
        }
    }

    // The assessment's fields are there for an assessment alone; the
    // password is never shown.
    SignDialog dialog(7, QStringLiteral("the archived download 7"));
    dialog.show();
    auto *cause = dialog.findChild<QLineEdit *>(QStringLiteral("signCause"));
    auto *password = dialog.findChild<QLineEdit *>(QStringLiteral("signPassword"));
    EXPECT_FALSE(cause->isVisible());
    // The entry is not complete, with cause, action and disposition all left out; the meaning
    // alone is enough to bring the fields up.
    enter(dialog, {Meaning::Assessed, nullptr, nullptr, {}, nullptr, "secret"});
    EXPECT_TRUE(cause->isVisible());
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
}

// Works the main window through its menu actions, for a local archive and a server's alike. The
// helpers wait for conditions instead of reading at once, because signing and the lists of
// signatures may finish only after the action has been triggered.
class SigningWindowTest : public test::WindowFixture
{
protected:
    // Found by type and dereferenced unchecked, so the window must already own a Signing object.
    static Signing &signing(const MainWindow &window) { return *window.findChild<Signing *>(); }
    static QAction *signAction(const MainWindow &window)
    {
        return window.findChild<QAction *>(QStringLiteral("mnuFileSign"));
    }

    // File > Sign…, `entered` in its dialog and Sign pressed; what the
    // message box said, if one came.
    static QString sign(MainWindow &window, const Entered &entered)
    {
        // Both watchers have to be in place before trigger(): the modal dialog has been filled in
        // and closed again by the time that call returns.
        WhenModal<SignDialog> fill([&](SignDialog &dialog) {
            enter(dialog, entered);
            dialog.findChild<QPushButton *>(QStringLiteral("cmdSign"))->click();
        });
        // Stays a null string when no message box comes, which compares equal to the QString() a
        // successful signing is expected to give.
        QString said;
        WhenModal<QMessageBox> message([&](QMessageBox &box) {
            said = box.text();
            box.accept();
        });
        EXPECT_TRUE(signAction(window)->isEnabled());
        signAction(window)->trigger();
        EXPECT_TRUE(fill.seen());
        // Signing may go on after the dialog has closed. The wait ends as soon as it is over, and
        // 30 seconds is only its upper limit.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !signing(window).isSigning(); }, 30000));
        // A refusal's message comes once the outcome has arrived.
        QTest::qWait(100);
        return said;
    }

    // The signatures the Statistics view lists for the shown download, once
    // read.
    static QStringList statisticsSignatures(MainWindow &window, const QString &awaited)
    {
        window.findChild<QAction *>(QStringLiteral("mnuViewStatistics"))->trigger();
        // Looked up after the action has been triggered, so the window need not exist before.
        auto *statistics = window.findChild<StatisticsWindow *>();
        QStringList listed;
        EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    // Emptied on each poll, so the result is the last reading and not several laid
                    // end to end. Asking for a first row that starts with `awaited` passes over
                    // whatever the list shows until then.
                    listed.clear();
                    for (int row = 0; row < statistics->signatures()->count(); ++row)
                        listed.append(statistics->signatures()->item(row)->text());
                    return !listed.isEmpty() && listed.front().startsWith(awaited);
                },
                30000));
        statistics->close();
        return listed;
    }

    // The signatures the archive dialog lists for its first entry, once read.
    static QStringList dialogSignatures(MainWindow &window, const QString &awaited)
    {
        QStringList listed;
        // All of this runs inside the modal dialog while trigger() below has not yet returned.
        // qWaitFor keeps events going meanwhile, so the list can fill; the rows are copied out
        // before reject() closes the dialog, and without that call the dialog would stay open.
        WhenModal<ArchiveDialog> look([&](ArchiveDialog &dialog) {
            auto *list = dialog.findChild<QListWidget *>(QStringLiteral("lstSignatures"));
            EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return list->count() > 0 && list->item(0)->text().startsWith(awaited); },
                    30000));
            for (int row = 0; row < list->count(); ++row)
                listed.append(list->item(row)->text());
            dialog.reject();
        });
        window.findChild<QAction *>(QStringLiteral("mnuFileOpenArchive"))->trigger();
        EXPECT_TRUE(look.seen());
        return listed;
    }
};

// Sign… is offered while the table shows an archived download: one kept,
// or one opened from the archive, and not a log read from a file.
TEST_F(SigningWindowTest, SignIsOfferedForAnArchivedDownloadAlone)
{
    const log::TemperatureLog fromFile(1'782'900'000, 600, {21.5, 22.0});
    const QString path = m_dir.filePath(QStringLiteral("log.csv"));
    {
        // The inner block ends the file's life here, so it is flushed and closed before the window
        // reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(exporting::LogWriter(exporting::Format::MachineCsv).write(fromFile, file));
    }
    const auto window = open();
    // Nothing has been downloaded or opened yet.
    EXPECT_FALSE(signAction(*window)->isEnabled());
    m_bus->raw = {328, 336};
    download(*window);
    // Waited for, since the action may turn on some time after download() returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return signAction(*window)->isEnabled(); }, 10000));

    OpenFileRun &openFile = *window->findChild<OpenFileRun *>(QStringLiteral("openFileRun"));
    openFile.start(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !openFile.isRunning(); }, 10000));
    ASSERT_EQ(shownLog(*window).size(), 2);
    // The download is still in the archive, but the table now shows a log from a file, and what is
    // shown decides.
    EXPECT_FALSE(signAction(*window)->isEnabled());

    // The test opens the archive for itself. One entry means that the download was kept and that
    // opening the file added nothing; the check also makes front() valid below.
    const std::vector<archive::ArchiveEntry> entries = archive::Archive(m_archivePath).list().entries;
    ASSERT_EQ(entries.size(), 1u);
    window->findChild<ArchiveShelf *>()->openEntry(entries.front().id);
    // Read without a wait, so openEntry must have the entry on show when it returns.
    EXPECT_TRUE(signAction(*window)->isEnabled());
}

// A local archive keeps downloads but no signatures: Sign… says why it
// cannot sign.
TEST_F(SigningWindowTest, ALocalArchiveSaysSigningNeedsTheServer)
{
    const auto window = open();
    EXPECT_FALSE(signAction(*window)->isEnabled());
    EXPECT_EQ(signAction(*window)->text(), QStringLiteral("&Sign…"));
    m_bus->raw = {328, 336};
    download(*window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return signAction(*window)->isEnabled(); }, 10000));
    // The action is enabled for a local archive too, and the dialog takes the entry; the reason
    // comes afterwards in a message box, whose text sign() returns.
    EXPECT_EQ(sign(*window, {Meaning::Reviewed, nullptr, nullptr, {}, nullptr, "pw"}),
              QStringLiteral("Signing needs the shared archive on a PostgreSQL server, where the "
                             "server confirms who signs"));
    // The refused attempt leaves the download listed as it was.
    EXPECT_EQ(statisticsSignatures(*window, QStringLiteral("Not signed")), QStringList{QStringLiteral("Not signed")});
}

// People of the test's own on the throwaway server (withserver.sh), whose
// superuser stands for the administrator.
struct Person
{
    const char *role;
    const char *password;
};
// Owns the test's database and opens the archive in it first; the window does not work under this
// role.
constexpr Person kOwner{"window_owner", "owner-pw-3b71"};
// The member of orvandel_user as whom the window works and the signatures are counted.
constexpr Person kAlice{"window_alice", "alice-pw-90d2"};
// Dropped and created anew by each SetUp, so this must not be the name of a database with anything
// to keep.
const QString kDatabase = QStringLiteral("orvandel_window_signing");

class ServerSigningWindowTest : public SigningWindowTest
{
protected:
    void SetUp() override
    {
        m_server = QUrl(qEnvironmentVariable("ORVANDEL_TEST_SERVER"));
        if (m_server.isEmpty())
            GTEST_SKIP() << "no test server: run through withserver.sh";
        testsupport::RawDatabase admin(m_server.toString());
        ASSERT_TRUE(admin.exec(QStringLiteral(
                "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'orvandel_user') "
                "THEN CREATE ROLE orvandel_user NOLOGIN; END IF; END $$")));
        for (const Person &person : {kOwner, kAlice}) {
            const QString role = QLatin1String(person.role);
            ASSERT_TRUE(admin.exec(QStringLiteral(
                    "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') "
                    "THEN CREATE ROLE %1 LOGIN; END IF; END $$").arg(role)));
            ASSERT_TRUE(admin.exec(QStringLiteral("ALTER ROLE %1 PASSWORD '%2'")
                                           .arg(role, QLatin1String(person.password))));
        }
        ASSERT_TRUE(admin.exec(QStringLiteral("COMMENT ON ROLE %1 IS 'Alice Meyer'").arg(QLatin1String(kAlice.role))));
        ASSERT_TRUE(admin.exec(QStringLiteral("GRANT orvandel_user TO %1").arg(QLatin1String(kAlice.role))));
        ASSERT_TRUE(admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kDatabase)));
        ASSERT_TRUE(admin.exec(QStringLiteral("CREATE DATABASE %1 OWNER %2")
                                       .arg(kDatabase, QLatin1String(kOwner.role))));
        {
            const ScopedEnvironment password("PGPASSWORD", kOwner.password);
            const archive::Archive owners(location(kOwner));
            ASSERT_TRUE(owners.isOpen()) << owners.error().toStdString();
        }
        m_administratorPassword = qgetenv("PGPASSWORD");
        // The window works as Alice, with her password where the archive's
        // own connection finds it; signing asks for it again.
        m_password.emplace("PGPASSWORD", kAlice.password);
        m_location.emplace("ORVANDEL_ARCHIVE", location(kAlice).toUtf8());
    }

    // The server's URL with another user and the test's database. No password is added, since the
    // PostgreSQL client library takes it from PGPASSWORD. The slash is needed: a URL with a host
    // is valid only if its path starts with one.
    QString location(const Person &person) const
    {
        QUrl url = m_server;
        url.setUserName(QLatin1String(person.role));
        url.setPath(QLatin1Char('/') + kDatabase);
        return url.toString();
    }

    // A connection to the archive's database as the server's superuser, the
    // administrator, with the administrator's password.
    std::unique_ptr<testsupport::RawDatabase> administrator() const
    {
        const ScopedEnvironment password("PGPASSWORD", m_administratorPassword);
        QUrl url = m_server;
        url.setPath(QLatin1Char('/') + kDatabase);
        return std::make_unique<testsupport::RawDatabase>(url.toString());
    }

    // How many signatures the archive holds, as Alice reads them.
    int signatureCount() const
    {
        // A connection apart from the window's, so the count is what the server holds and not what
        // the window takes to be there. It relies on PGPASSWORD being the member's, as SetUp
        // leaves it.
        const archive::Archive::Signatures all = archive::Archive(location(kAlice)).allSignatures();
        // Without this a failed reading could pass for an archive with no signatures, which is
        // just what the refusals expect.
        EXPECT_EQ(all.error, QString());
        return int(all.signatures.size());
    }

    QUrl m_server;
    QByteArray m_administratorPassword;
    // In force from construction, before SetUp runs. It can use m_dir because the base class's
    // members are built first.
    testsupport::ScopedEnvironment m_home{"HOME", QFile::encodeName(m_dir.path())};
    // Optional, because the value is given only in SetUp; a skipped test leaves it empty.
    std::optional<ScopedEnvironment> m_password;
    std::optional<ScopedEnvironment> m_location;
};

// A member signs the download just kept: refused for a wrong password and
// for an approval before anyone's review, each saying why and signing
// nothing; then signed with the right one, and listed in the Statistics
// view and the archive dialog as it reads.
TEST_F(ServerSigningWindowTest, AMemberSignsTheShownDownloadAndSeesItListed)
{
    m_bus->raw = {328, 336, -52};
    const auto window = open();
    download(*window);
    ASSERT_EQ(status(*window), QStringLiteral("3 samples, kept in the shared archive"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return signAction(*window)->isEnabled(); }, 10000));
    EXPECT_EQ(statisticsSignatures(*window, QStringLiteral("Not signed")), QStringList{QStringLiteral("Not signed")});

    const struct
    {
        const char *what;
        Entered entered;
        QString said;
    } refused[] = {
        {"a wrong password", {Meaning::Reviewed, nullptr, nullptr, {}, nullptr, "not-her-password"},
         QStringLiteral("The password was not accepted")},
        {"an approval first", {Meaning::Approved, nullptr, nullptr, {}, nullptr, kAlice.password},
         QStringLiteral("Approval needs a review by someone else first")},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sign(*window, c.entered), c.said);
        EXPECT_EQ(signatureCount(), 0);
    }

    EXPECT_EQ(sign(*window, {Meaning::Reviewed, nullptr, nullptr, {}, "Looked at", kAlice.password}),
              QString());
    EXPECT_EQ(signatureCount(), 1);
    const qint64 id = archive::Archive(location(kAlice)).list().entries.front().id;
    EXPECT_EQ(status(*window), QStringLiteral("The archived download %1 is signed: Reviewed").arg(id));
    const QString byAlice = QStringLiteral("Reviewed by Alice Meyer (window_alice) on ");
    const QStringList listed = statisticsSignatures(*window, byAlice);
    ASSERT_EQ(listed.size(), 1) << listed.join(u'\n').toStdString();
    EXPECT_TRUE(listed.front().startsWith(byAlice)) << listed.front().toStdString();
    EXPECT_EQ(dialogSignatures(*window, byAlice), listed);

    // The window's report of it names its record and who signed it.
    const QString pdf = m_dir.filePath(QStringLiteral("signed.pdf"));
    saveReportAs(*window, pdf, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 60000)) << status(*window).toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString read = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(read.contains(QStringLiteral("Archived download %1, digest ").arg(id))) << read.toStdString();
    EXPECT_TRUE(read.contains(byAlice)) << read.toStdString();
}

// The window closed while its signature waits for the entry's row, which
// another session holds as a deletion would: it closes at once, without
// waiting for the lock, and the server keeps nothing of the signature. The
// holder's session ends on its own after 20 s, so that a window that waits
// fails here rather than hangs.
TEST_F(ServerSigningWindowTest, ClosingTheWindowDoesNotWaitForASignaturesLock)
{
    m_bus->raw = {328, 336};
    auto window = open();
    download(*window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return signAction(*window)->isEnabled(); }, 10000));
    const qint64 id = archive::Archive(location(kAlice)).list().entries.front().id;

    const std::unique_ptr<testsupport::RawDatabase> watcher = administrator();
    const auto aliceSessions = [&](const char *which) {
        return watcher
                ->value(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE usename = ? %1")
                               .arg(QLatin1String(which)),
                       {QLatin1String(kAlice.role)})
                .toInt();
    };
    const std::unique_ptr<testsupport::RawDatabase> holder = administrator();
    ASSERT_TRUE(holder->exec(QStringLiteral("SET idle_in_transaction_session_timeout = 20000")));
    ASSERT_TRUE(holder->exec(QStringLiteral("BEGIN")));
    ASSERT_TRUE(holder->value(QStringLiteral("SELECT id FROM entries WHERE id = ? FOR UPDATE"), {id}).isValid());

    WhenModal<SignDialog> fill([&](SignDialog &dialog) {
        enter(dialog, {Meaning::Reviewed, nullptr, nullptr, {}, nullptr, kAlice.password});
        dialog.findChild<QPushButton *>(QStringLiteral("cmdSign"))->click();
    });
    signAction(*window)->trigger();
    ASSERT_TRUE(fill.seen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return aliceSessions("AND wait_event_type = 'Lock'") == 1; }, 30000));
    ASSERT_TRUE(signing(*window).isSigning());

    QElapsedTimer closing;
    closing.start();
    window->close();
    window.reset();
    EXPECT_LT(closing.elapsed(), 5000);

    ASSERT_TRUE(holder->exec(QStringLiteral("ROLLBACK")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return aliceSessions("") == 0; }, 30000));
    EXPECT_EQ(signatureCount(), 0);
    EXPECT_EQ(watcher->value(QStringLiteral("SELECT COUNT(*) FROM events WHERE kind LIKE 'sign%'")).toInt(), 0);
}

} // namespace
} // namespace orvandel::app
