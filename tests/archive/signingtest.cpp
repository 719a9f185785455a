#include "archive/archive.h"
#include "archive/postgresstore.h"
#include "archive/signer.h"
#include "rawdatabase.h"
#include "tests/support/qtprinters.h"
#include "tests/support/scopedenvironment.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace orvandel::archive {
namespace {

using testsupport::RawDatabase;
using testsupport::ScopedEnvironment;

// The test's own people, with passwords of the test's own; the server's
// superuser (the test server's address) stands for the administrator, who
// gives each a printed name, Carol none.
struct Person
{
    // Goes into SQL both unquoted (CREATE ROLE %1) and as a quoted literal (rolname = '%1').
    // PostgreSQL folds unquoted names to lower case, so a role with capitals would be created
    // under one name and looked up under another.
    const char *role;
    const char *password;
    // nullptr makes SetUp clear the role's comment instead of setting one.
    const char *printedName;
};
constexpr Person kOwner{"signing_owner", "owner-pw-81c2", "Owen Owner"};
constexpr Person kAlice{"signing_alice", "alice-pw-4e7a", "Alice Meyer"};
constexpr Person kBob{"signing_bob", "bob-pw-c019", "Bob Brandt"};
constexpr Person kCarol{"signing_carol", "carol-pw-6b3d", nullptr};
// Also used unquoted in SQL and verbatim in the connection URL and psql's arguments, so it has to
// stay a plain lower-case identifier for all of them to mean the same database.
const QString kDatabase = QStringLiteral("orvandel_signing");

// Only the first sample varies: recording() holds 4.5, 5.0, 6.5 and recording(9.0) holds 9.0, 5.0,
// 6.5, which gives a test a second log that differs from the one SetUp saves.
log::TemperatureLog recording(double celsius = 4.5)
{
    return log::TemperatureLog(1'760'000'000, 600, {celsius, 5.0, 6.5},
                               QStringLiteral("6A00000012345620"));
}

// Leaves the comment and the assessment at their defaults; a test that needs them fills them in on
// the returned request.
SignatureRequest request(qint64 id, Meaning meaning)
{
    SignatureRequest wanted;
    wanted.entryId = id;
    wanted.meaning = meaning;
    return wanted;
}

// Whether `condition` came to hold within `millis`, asked again and again.
bool cameAbout(const std::function<bool()> &condition, int millis = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.hasExpired(millis))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Gives each test its own newly created database with one unsigned entry in it, so signature
// counts start at 0. The roles belong to the whole server and outlive the database, which is why
// SetUp has to cope with finding them already there.
class SigningServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An unset variable gives an empty URL, and the skip then leaves SetUp at once. GoogleTest
        // still calls TearDown after a skip, so that has to check the URL again.
        m_server = QUrl(qEnvironmentVariable("ORVANDEL_TEST_SERVER"));
        if (m_server.isEmpty())
            GTEST_SKIP() << "no test server: run through withserver.sh";
        RawDatabase admin(m_server.toString());
        // CREATE ROLE has no IF NOT EXISTS form, so the block looks in pg_roles first. The group
        // itself cannot log in; it only carries the rights of its members.
        ASSERT_TRUE(admin.exec(QStringLiteral(
                "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'orvandel_user') "
                "THEN CREATE ROLE orvandel_user NOLOGIN; END IF; END $$")));
        for (const Person &person : {kOwner, kAlice, kBob, kCarol}) {
            const QString role = QLatin1String(person.role);
            ASSERT_TRUE(admin.exec(QStringLiteral(
                    "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') "
                    "THEN CREATE ROLE %1 LOGIN; END IF; END $$").arg(role)));
            // Set on every run, so that a role left over from an earlier one has the password the
            // tests expect. ALTER ROLE takes no bound parameters, so the text is spliced in and
            // must not contain a single quote.
            ASSERT_TRUE(admin.exec(QStringLiteral("ALTER ROLE %1 PASSWORD '%2'")
                                           .arg(role, QLatin1String(person.password))));
            // The printed name is kept as the comment on the role. The NULL branch matters for a
            // role that already exists: it removes a comment left there, without which Carol might
            // be able to sign.
            ASSERT_TRUE(admin.exec(person.printedName
                                           ? QStringLiteral("COMMENT ON ROLE %1 IS '%2'")
                                                     .arg(role, QLatin1String(person.printedName))
                                           : QStringLiteral("COMMENT ON ROLE %1 IS NULL").arg(role)));
            // The owner stays outside the group, so his access comes from owning the database and
            // the others' from their membership.
            if (role != QLatin1String(kOwner.role)) {
                ASSERT_TRUE(admin.exec(QStringLiteral("GRANT orvandel_user TO %1").arg(role)));
            }
        }
        // FORCE ends connections still open to a database left by an interrupted run; a plain DROP
        // would fail while there are any. Dropping and creating are separate exec calls because
        // PostgreSQL runs neither inside a transaction block.
        ASSERT_TRUE(admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kDatabase)));
        ASSERT_TRUE(admin.exec(QStringLiteral("CREATE DATABASE %1 OWNER %2")
                                       .arg(kDatabase, QLatin1String(kOwner.role))));
        // The database is brand new here, and the owner opens it before any member does. A failed
        // ASSERT in SetUp keeps the test body from running on a half-prepared server.
        const std::unique_ptr<Archive> owners = open(kOwner);
        ASSERT_TRUE(owners->isOpen()) << owners->error().toStdString();
        const Archive::Saved saved = open(kAlice)->save(recording(), QStringLiteral("1.0"), 1000);
        ASSERT_TRUE(saved.error.isEmpty()) << saved.error.toStdString();
        // The entry belongs to Alice, so her review below is of her own recording, and Bob's
        // approval is by someone who did not save it.
        m_id = saved.id;
    }

    // The group's grants in the test's database go with it, so that a test
    // that drops the group can.
    void TearDown() override
    {
        if (!m_server.isEmpty())
            RawDatabase(m_server.toString())
                    .exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kDatabase));
    }

    // The archive's database as `person`, or as the administrator.
    QString location(const Person *person) const
    {
        // Works on a copy and replaces just the user name and the path, so host and port stay
        // those of the test server. With a null person the administrator's user name stays too.
        QUrl url = m_server;
        if (person)
            url.setUserName(QLatin1String(person->role));
        url.setPath(QLatin1Char('/') + kDatabase);
        return url.toString();
    }

    // PGPASSWORD is set only while the Archive is constructed. libpq reads it when a connection is
    // made, so this relies on the constructor connecting; the Archive returned is used after the
    // variable's scope has ended.
    std::unique_ptr<Archive> open(const Person &person) const
    {
        const ScopedEnvironment password("PGPASSWORD", person.password);
        return std::make_unique<Archive>(location(&person));
    }

    // With no password in the environment: the signer's alone counts.
    Signer::Outcome sign(const Person &person, const SignatureRequest &wanted,
                         const QString &password) const
    {
        const ScopedEnvironment noPassword("PGPASSWORD", QByteArray());
        return Signer(location(&person)).sign(wanted, password);
    }

    // The usual case: the fixture's entry, signed with the person's right password and without a
    // comment or assessment.
    Signer::Outcome sign(const Person &person, Meaning meaning) const
    {
        return sign(person, request(m_id, meaning), QLatin1String(person.password));
    }

    // Counts as administrator over the whole table, whatever entry or role a signature belongs to.
    int signatureCount() const
    {
        return RawDatabase(location(nullptr)).value(QStringLiteral("SELECT COUNT(*) FROM signatures")).toInt();
    }

    // `statement` run by psql as `person`: its exit code, and what it said on
    // standard error.
    int psql(const Person &person, const QString &statement, QString *said) const
    {
        QProcess process;
        // Starts empty instead of from the test's own environment, so psql sees just PATH and this
        // person's password; other libpq variables set by the caller cannot change whom or what it
        // connects to.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        environment.insert(QStringLiteral("PGPASSWORD"), QLatin1String(person.password));
        process.setProcessEnvironment(environment);
        // -X keeps a personal psqlrc from altering the outcome. QUrl::port() is -1 when the URL
        // names no port, so the server's address must give one explicitly.
        process.start(QStringLiteral("psql"),
                      {QStringLiteral("-XAtq"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                       QStringLiteral("-h"), m_server.host(), QStringLiteral("-p"),
                       QString::number(m_server.port()), QStringLiteral("-U"),
                       QLatin1String(person.role), QStringLiteral("-d"), kDatabase,
                       QStringLiteral("-c"), statement});
        // False when psql cannot be started or is still running after 30 seconds. The result is
        // then -1, and *said keeps whatever an earlier call put there.
        if (!process.waitForFinished(30000))
            return -1;
        *said = QString::fromUtf8(process.readAllStandardError());
        return process.exitCode();
    }

    // The administrator's address; empty means that the test is skipped.
    QUrl m_server;
    qint64 m_id = 0;
};

// A wrong password, or none, records nothing, even with the right one in
// libpq's environment: the signer's own is the only one used.
TEST_F(SigningServerTest, WrongPasswordRecordsNothing)
{
    for (const QString &password : {QStringLiteral("not-alices"), QString()}) {
        SCOPED_TRACE(password.toStdString());
        // Signer is called directly here because the fixture's sign() would blank PGPASSWORD, and
        // the point is that a right password found there must not rescue a wrong or null argument.
        const ScopedEnvironment rightOne("PGPASSWORD", kAlice.password);
        const Signer::Outcome outcome =
                Signer(location(&kAlice)).sign(request(m_id, Meaning::Reviewed), password);
        EXPECT_FALSE(outcome.isSigned);
        EXPECT_TRUE(outcome.passwordRefused);
        EXPECT_EQ(outcome.error, QStringLiteral("The password was not accepted"));
    }
    EXPECT_EQ(signatureCount(), 0);
}

// The server refuses an approval with no one else's review, through the
// program and through plain SQL as the member; a member adds no signature
// but through the owner's function, and changes none.
TEST_F(SigningServerTest, SelfApprovalIsRefusedByTheServerEvenThroughSql)
{
    const QString approvalRefused = QStringLiteral("Approval needs a review by someone else first");
    EXPECT_EQ(sign(kAlice, Meaning::Approved).error, approvalRefused);
    ASSERT_TRUE(sign(kAlice, Meaning::Reviewed).isSigned);
    const Signer::Outcome self = sign(kAlice, Meaning::Approved);
    EXPECT_FALSE(self.isSigned);
    EXPECT_FALSE(self.passwordRefused);
    EXPECT_EQ(self.error, approvalRefused);

    QString said;
    EXPECT_NE(psql(kAlice, QStringLiteral("SELECT orvandel_sign(%1, 'approved', NULL, NULL, NULL, '')").arg(m_id),
                   &said),
              0);
    EXPECT_TRUE(said.contains(approvalRefused)) << said.toStdString();
    for (const QString &statement :
         {QStringLiteral("INSERT INTO signatures (entry_id, entry_digest, meaning, printed_name, role) "
                         "SELECT id, hash, 'reviewed', 'Bob Brandt', 'signing_bob' FROM entries"),
          QStringLiteral("UPDATE signatures SET role = 'signing_bob'"),
          QStringLiteral("DELETE FROM signatures")}) {
        SCOPED_TRACE(statement.toStdString());
        EXPECT_NE(psql(kAlice, statement, &said), 0);
        EXPECT_TRUE(said.contains(QStringLiteral("permission denied"))) << said.toStdString();
    }
    // Through SQL too, a signature goes only with its event, which says
    // what it signs, and one event goes with one signature alone.
    const QString review = QStringLiteral("SELECT orvandel_sign(%1, 'reviewed', NULL, NULL, NULL, '')").arg(m_id);
    const auto signedEvent = [&](const char *details) {
        return QStringLiteral("INSERT INTO events (account, workstation, kind, entry_id, details) VALUES "
                              "('a', 'b', 'signed', %1, '%2'); ")
                .arg(m_id)
                .arg(QLatin1String(details));
    };
    const struct
    {
        const char *what;
        QString statements;
    } unrecorded[] = {
        {"no event", review},
        {"another meaning in the event", signedEvent("{\"meaning\": \"approved\"}") + review},
        {"a comment the event does not give",
         signedEvent("{\"meaning\": \"reviewed\"}")
                 + QStringLiteral("SELECT orvandel_sign(%1, 'reviewed', NULL, NULL, NULL, 'fine')").arg(m_id)},
        {"an event of another act after it",
         signedEvent("{\"meaning\": \"reviewed\"}")
                 + QStringLiteral("INSERT INTO events (account, workstation, kind, details) VALUES "
                                  "('a', 'b', 'exported', '{}'); ")
                 + review},
        {"two signatures for one event", signedEvent("{\"meaning\": \"reviewed\"}") + review + u';' + review},
    };
    for (const auto &c : unrecorded) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(psql(kAlice, c.statements, &said), 0);
        EXPECT_TRUE(said.contains(QStringLiteral("The signature of the archived download %1 is not in the "
                                                 "audit trail")
                                          .arg(m_id)))
                << said.toStdString();
    }
    EXPECT_EQ(signatureCount(), 1);
    EXPECT_EQ(psql(kBob, signedEvent("{\"meaning\": \"reviewed\"}") + review, &said), 0) << said.toStdString();
    EXPECT_EQ(signatureCount(), 2);
    // The assessment's three parts come together or not at all.
    EXPECT_NE(psql(kAlice, QStringLiteral("SELECT orvandel_sign(%1, 'assessed', 'door open', NULL, NULL, '')")
                                   .arg(m_id),
                   &said),
              0);
    EXPECT_EQ(signatureCount(), 2);
}

// Another person's approval after a review is kept with the names the
// administrator gave, the roles that logged in and the server's time; an
// assessment keeps its three parts.
TEST_F(SigningServerTest, ApprovalAfterAnothersReviewIsKeptWithTheServersNamesAndTime)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // A null QString equals an empty one, so this holds exactly when no error was reported.
    ASSERT_EQ(sign(kAlice, Meaning::Reviewed).error, QString());
    const Signer::Outcome approval = sign(kBob, Meaning::Approved);
    ASSERT_TRUE(approval.isSigned) << approval.error.toStdString();
    // Needs the three-argument sign(), since the shorter one builds a request with neither
    // assessment nor comment.
    SignatureRequest assessment = request(m_id, Meaning::Assessed);
    assessment.assessment = Assessment{QStringLiteral("Door left open"), QStringLiteral("Moved to cold room"),
                                       Disposition::NotAffected};
    assessment.comment = QStringLiteral("checked with the driver");
    ASSERT_EQ(sign(kBob, assessment, QLatin1String(kBob.password)).error, QString());
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    // Carol reads although she has no printed name: that is needed for signing, not for looking at
    // signatures.
    const Archive::Signatures found = open(kCarol)->signatures(m_id);
    ASSERT_EQ(found.error, QString());
    ASSERT_EQ(found.signatures.size(), 3u);
    // The checks by index rely on signatures coming back in the order they were made: review at 0,
    // approval at 1, assessment at 2.
    const Signature &review = found.signatures.at(0);
    EXPECT_EQ(review.meaning, Meaning::Reviewed);
    EXPECT_EQ(review.role, QLatin1String(kAlice.role));
    EXPECT_EQ(review.printedName, QLatin1String(kAlice.printedName));
    EXPECT_FALSE(review.assessment);
    // The same machine's clock, to the second a connection may take.
    EXPECT_GE(review.signedMsecsSinceEpoch, before - 1000);
    EXPECT_LE(review.signedMsecsSinceEpoch, after + 1000);
    EXPECT_EQ(found.signatures.at(1).role, QLatin1String(kBob.role));
    EXPECT_EQ(found.signatures.at(1).meaning, Meaning::Approved);
    const Signature &assessed = found.signatures.at(2);
    // Fatal, because the lines below dereference the optional assessment.
    ASSERT_TRUE(assessed.assessment);
    EXPECT_EQ(assessed.assessment->cause, QStringLiteral("Door left open"));
    EXPECT_EQ(assessed.assessment->action, QStringLiteral("Moved to cold room"));
    EXPECT_EQ(assessed.assessment->disposition, Disposition::NotAffected);
    EXPECT_EQ(assessed.comment, QStringLiteral("checked with the driver"));
    for (const Signature &signature : found.signatures) {
        EXPECT_TRUE(signature.valid);
        EXPECT_EQ(signature.entryId, m_id);
    }
    // Compares only the beginning, as the rest is the time of signing, which differs from run to
    // run.
    EXPECT_TRUE(SignatureText::shown(review).startsWith(QStringLiteral("Reviewed by Alice Meyer (signing_alice) on ")))
            << SignatureText::shown(review).toStdString();
}

// A role the administrator gave no printed name cannot sign, and is told how.
TEST_F(SigningServerTest, RoleWithoutPrintedNameCannotSign)
{
    // Carol gives her right password and belongs to the group, which leaves the missing name as
    // the reason for the refusal.
    const Signer::Outcome outcome = sign(kCarol, Meaning::Reviewed);
    EXPECT_FALSE(outcome.isSigned);
    EXPECT_TRUE(outcome.error.contains(QStringLiteral("signing_carol has no printed name")))
            << outcome.error.toStdString();
    // The message has to name the SQL command with which an administrator can supply the name.
    EXPECT_TRUE(outcome.error.contains(QStringLiteral("COMMENT ON ROLE"))) << outcome.error.toStdString();
    EXPECT_EQ(signatureCount(), 0);
}

// Signatures hold while the entry is as signed, and show as invalid once a
// superuser changes its samples, or its digest to match.
TEST_F(SigningServerTest, SignaturesTurnInvalidWhenASuperuserChangesTheEntry)
{
    ASSERT_TRUE(sign(kAlice, Meaning::Reviewed).isSigned);
    ASSERT_TRUE(open(kBob)->signatures(m_id).signatures.at(0).valid);
    RawDatabase admin(location(nullptr));
    const QByteArray samples = admin.value(QStringLiteral("SELECT samples FROM entries")).toByteArray();
    QByteArray changed = samples;
    // Flips the lowest bit of the first byte: the smallest change possible, with the length kept,
    // must already be enough to break the signature.
    changed[0] = char(changed.at(0) ^ 1);
    // No WHERE is needed, as the one entry from SetUp is the only row.
    ASSERT_TRUE(admin.exec(QStringLiteral("UPDATE entries SET samples = ?"), {changed}));
    {
        const Archive::Signatures found = open(kBob)->signatures(m_id);
        ASSERT_EQ(found.signatures.size(), 1u) << found.error.toStdString();
        EXPECT_FALSE(found.signatures.at(0).valid);
        EXPECT_EQ(SignatureText::shown(found.signatures.at(0)),
                  QStringLiteral("Invalid: the record changed after it was signed"));
    }
    // Putting the old bytes back makes the signature valid again, so an earlier invalid result
    // does not stick. It also leaves the hash as the only thing changed in the next step.
    ASSERT_TRUE(admin.exec(QStringLiteral("UPDATE entries SET samples = ?"), {samples}));
    ASSERT_TRUE(open(kBob)->signatures(m_id).signatures.at(0).valid);
    // Now the samples are the original ones and the stored hash alone differs, replaced by the
    // digest of itself. Reading one entry's signatures and reading all of them must both notice.
    ASSERT_TRUE(admin.exec(QStringLiteral("UPDATE entries SET hash = sha256(hash)")));
    for (const Archive::Signatures &found : {open(kBob)->signatures(m_id), open(kBob)->allSignatures()}) {
        ASSERT_EQ(found.signatures.size(), 1u) << found.error.toStdString();
        EXPECT_FALSE(found.signatures.at(0).valid);
    }
}

// Every attempt is in the audit trail, refused ones too, and --verify holds
// each signature to the entry it covers.
TEST_F(SigningServerTest, AttemptsAreInTheAuditTrailAndVerifyChecksEachSignaturesLink)
{
    {
        // The trail is written through the archive's own connection.
        const ScopedEnvironment archivePassword("PGPASSWORD", kAlice.password);
        // One Signer makes both attempts, so the refused one must leave nothing behind that
        // hinders the next. The fixture's sign() would not do here, because it blanks the password
        // that the trail's connection needs.
        Signer signer(location(&kAlice));
        const Signer::Outcome refused = signer.sign(request(m_id, Meaning::Reviewed), QStringLiteral("wrong"));
        ASSERT_TRUE(refused.passwordRefused);
        // notRecorded carries the reason when an attempt could not be written to the trail, so it
        // must be empty for the refusal as well as for the success.
        EXPECT_TRUE(refused.notRecorded.isEmpty()) << refused.notRecorded.toStdString();
        const Signer::Outcome done =
                signer.sign(request(m_id, Meaning::Reviewed), QLatin1String(kAlice.password));
        ASSERT_TRUE(done.isSigned) << done.error.toStdString();
        EXPECT_TRUE(done.notRecorded.isEmpty()) << done.notRecorded.toStdString();
    }
    const Archive::Events trail = open(kBob)->events();
    // At least two, because setting up may have written events of its own. The check also protects
    // size() - 2 below, which would wrap round for a shorter trail.
    ASSERT_GE(trail.events.size(), 2u) << trail.error.toStdString();
    // Counted from the end: with 5 events the refusal is at index 3 and the signature at 4. This
    // holds only if opening the archive as Bob adds no event before the trail is read.
    const AuditEvent &refused = trail.events.at(trail.events.size() - 2);
    const AuditEvent &signedEvent = trail.events.back();
    EXPECT_EQ(refused.kind, QStringLiteral("signing refused"));
    EXPECT_EQ(refused.role, QLatin1String(kAlice.role));
    EXPECT_EQ(refused.entryId, m_id);
    EXPECT_TRUE(refused.details.contains(QStringLiteral("The password was not accepted")))
            << refused.details.toStdString();
    EXPECT_EQ(signedEvent.kind, QStringLiteral("signed"));
    EXPECT_TRUE(signedEvent.details.contains(QStringLiteral("\"reviewed\""))) << signedEvent.details.toStdString();

    const Archive::Verification intact = open(kBob)->verify();
    EXPECT_TRUE(intact.failure.isEmpty()) << intact.failure.toStdString();
    // Only the successful attempt counts; the refused one left an event but no signature.
    EXPECT_EQ(intact.signatures, 1);
    // A signature moved onto another state of the record no longer holds.
    RawDatabase admin(location(nullptr));
    // A superuser is not held by the rights that stop members from updating this table. The digest
    // of the digest matches no state of the entry, while the entry itself is untouched.
    ASSERT_TRUE(admin.exec(QStringLiteral("UPDATE signatures SET entry_digest = sha256(entry_digest)")));
    EXPECT_EQ(open(kBob)->verify().failure,
              QStringLiteral("The archived download %1 changed after %2 signed it").arg(m_id).arg(QLatin1String(kAlice.role)));
}

// A signature waiting for a lock that another session holds, the writers'
// lock as a save holds it or the entry's row as a deletion does, stops at
// once when cancelled, and the server keeps nothing of it: neither the
// signature nor its event, once that lock is let go. The holder's session
// ends on its own after 20 s, so that a signer that does not stop fails
// here rather than hangs.
TEST_F(SigningServerTest, CancelledWhileWaitingForALockKeepsNothing)
{
    const QString holds[] = {
        QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(PostgresStore::kWriteLockKey),
        QStringLiteral("SELECT id FROM entries WHERE id = %1 FOR UPDATE").arg(m_id),
    };
    RawDatabase watcher(location(nullptr));
    const auto aliceSessions = [&](const char *which) {
        return watcher
                .value(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE usename = ? %1")
                               .arg(QLatin1String(which)),
                       {QLatin1String(kAlice.role)})
                .toInt();
    };
    for (const QString &hold : holds) {
        SCOPED_TRACE(hold.toStdString());
        RawDatabase holder(location(nullptr));
        ASSERT_TRUE(holder.exec(QStringLiteral("SET idle_in_transaction_session_timeout = 20000")));
        ASSERT_TRUE(holder.exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(holder.value(hold).isValid());

        Signer signer(location(&kAlice));
        Signer::Outcome outcome;
        std::thread worker(
                [&] { outcome = signer.sign(request(m_id, Meaning::Reviewed), QLatin1String(kAlice.password)); });
        const bool waited = cameAbout([&] { return aliceSessions("AND wait_event_type = 'Lock'") == 1; });
        QElapsedTimer stopping;
        stopping.start();
        signer.cancel();
        worker.join();
        EXPECT_LT(stopping.elapsed(), 5000);
        ASSERT_TRUE(waited);
        EXPECT_TRUE(outcome.cancelled);
        EXPECT_FALSE(outcome.isSigned);
        EXPECT_EQ(outcome.error, Signer::cancelledText());
        // Stopped, not refused: no one waits for the trail's word on it.
        EXPECT_EQ(outcome.notRecorded, QString());

        ASSERT_TRUE(holder.exec(QStringLiteral("ROLLBACK")));
        EXPECT_TRUE(cameAbout([&] { return aliceSessions("") == 0; }));
        EXPECT_EQ(signatureCount(), 0);
        EXPECT_EQ(watcher.value(QStringLiteral("SELECT COUNT(*) FROM events WHERE kind LIKE 'sign%'")).toInt(), 0);
    }
    // Cancelled before it began, a signature does not begin.
    Signer cancelled(location(&kAlice));
    cancelled.cancel();
    EXPECT_TRUE(cancelled.sign(request(m_id, Meaning::Reviewed), QLatin1String(kAlice.password)).cancelled);
    EXPECT_EQ(signatureCount(), 0);
}

// A signature waits for a lock no longer than a save does, here the
// server's shorter lock_timeout, and then says so and keeps nothing.
TEST_F(SigningServerTest, SignatureGivesUpOnALockHeldLongerThanASaveWaits)
{
    RawDatabase holder(location(nullptr));
    ASSERT_TRUE(holder.exec(QStringLiteral("BEGIN")));
    ASSERT_TRUE(holder.value(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(PostgresStore::kWriteLockKey))
                        .isValid());
    const ScopedEnvironment options("PGOPTIONS", "-c lock_timeout=300");
    const Signer::Outcome outcome = sign(kAlice, Meaning::Reviewed);
    EXPECT_FALSE(outcome.isSigned);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_TRUE(outcome.error.startsWith(
            QStringLiteral("Another program held the archive's lock for longer than a signature waits (")))
            << outcome.error.toStdString();
    ASSERT_TRUE(holder.exec(QStringLiteral("ROLLBACK")));
    EXPECT_EQ(signatureCount(), 0);
}

// A signature and its event are one transaction on the signer's own
// connection: made with no password for the archive's own, the event is
// there all the same, by the signer's role, with this computer's account.
TEST_F(SigningServerTest, TheSignaturesEventGoesWithItOnTheSignersConnection)
{
    SignatureRequest assessment = request(m_id, Meaning::Assessed);
    assessment.assessment = Assessment{QStringLiteral("Door left open"), QStringLiteral("Moved to cold room"),
                                       Disposition::Quarantined};
    assessment.comment = QStringLiteral("second look");
    const Signer::Outcome done = sign(kBob, assessment, QLatin1String(kBob.password));
    ASSERT_TRUE(done.isSigned) << done.error.toStdString();
    EXPECT_EQ(done.notRecorded, QString());

    const Archive::Events trail = open(kCarol)->events();
    ASSERT_FALSE(trail.events.empty()) << trail.error.toStdString();
    const AuditEvent &event = trail.events.back();
    EXPECT_EQ(event.kind, QStringLiteral("signed"));
    EXPECT_EQ(event.role, QLatin1String(kBob.role));
    EXPECT_EQ(event.entryId, m_id);
    EXPECT_EQ(event.account, Downloader::current().user);
    EXPECT_EQ(event.workstation, Downloader::current().workstation);
    EXPECT_EQ(event.details, QStringLiteral("{\"action\":\"Moved to cold room\",\"cause\":\"Door left open\","
                                            "\"comment\":\"second look\",\"disposition\":\"quarantined\","
                                            "\"meaning\":\"assessed\"}"));
    const Archive::Verification intact = open(kCarol)->verify();
    EXPECT_EQ(intact.failure, QString());
    EXPECT_EQ(intact.signatures, 1);
}

// A signed entry stays, for its owner too; an unsigned one is deleted.
TEST_F(SigningServerTest, SignedEntryIsNeverDeletedAnUnsignedOneIs)
{
    // A second entry, never signed, for comparison with the fixture's signed one.
    const Archive::Saved other = open(kAlice)->save(recording(9.0), QStringLiteral("1.0"), 2000);
    ASSERT_EQ(other.error, QString());
    ASSERT_TRUE(sign(kAlice, Meaning::Reviewed).isSigned);
    // Neither owning the database nor having saved the entry gets round the signature.
    for (const Person &person : {kOwner, kAlice}) {
        const QString error = open(person)->remove({m_id}, QStringLiteral("Recorded in error"));
        EXPECT_TRUE(error.contains(QStringLiteral("is signed and cannot be deleted"))) << error.toStdString();
    }
    // Bob deletes what Alice saved, so an unsigned entry need not be removed by the person who
    // saved it. An empty result means success.
    EXPECT_EQ(open(kBob)->remove({other.id}, QStringLiteral("Recorded in error")), QString());
    const Archive::Listing listing = open(kBob)->list();
    // One entry left out of two confirms both outcomes in the data itself: the refused removals
    // took nothing away, and the allowed one did.
    ASSERT_EQ(listing.entries.size(), 1u);
    EXPECT_EQ(listing.entries.front().id, m_id);
}

// A local archive has no one to vouch for a signer.
TEST(SigningTest, LocalArchiveRefusesSigning)
{
    // Declared first and so destroyed last. The archives below are temporaries that end with their
    // statements, before the directory and its file are deleted.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
    const Archive::Saved saved = Archive(path).save(recording(), QStringLiteral("1.0"), 1000);
    ASSERT_EQ(saved.error, QString());
    // A file path in place of a server URL is what makes the archive local; the message below
    // shows that the refusal is about this and not about the password.
    const Signer::Outcome outcome = Signer(path).sign(request(saved.id, Meaning::Reviewed), QStringLiteral("pw"));
    EXPECT_FALSE(outcome.isSigned);
    EXPECT_EQ(outcome.error, QStringLiteral("Signing needs the shared archive on a PostgreSQL server, where the "
                                            "server confirms who signs"));
    EXPECT_TRUE(Archive(path).signatures(saved.id).signatures.empty());
}

// Checks the wording alone, on a hand-filled Signature. The expected texts need a local time zone
// one hour ahead of UTC in December and two in July, which the test does not set itself.
TEST(SigningTest, SignatureReadsWithNameRoleAndLocalTimeWithOffset)
{
    Signature signature;
    signature.meaning = Meaning::Reviewed;
    signature.role = QStringLiteral("alice");
    signature.printedName = QStringLiteral("Alice Meyer");
    // 09:38:28 UTC in winter becomes 10:38:28 +01:00.
    signature.signedMsecsSinceEpoch = QDateTime(QDate(2026, 12, 14), QTime(9, 38, 28), Qt::UTC).toMSecsSinceEpoch();
    signature.valid = true;
    EXPECT_EQ(SignatureText::shown(signature),
              QStringLiteral("Reviewed by Alice Meyer (alice) on 14 Dec 2026 10:38:28 +01:00"));
    // The wording follows the meaning: no assessment is filled in, and the text still says that
    // the excursion was assessed.
    signature.meaning = Meaning::Assessed;
    // Chosen to cross midnight: 22:05 UTC on 1 July is 00:05 +02:00 on 2 July, so the date has to
    // be converted along with the time.
    signature.signedMsecsSinceEpoch = QDateTime(QDate(2026, 7, 1), QTime(22, 5, 0), Qt::UTC).toMSecsSinceEpoch();
    EXPECT_EQ(SignatureText::shown(signature),
              QStringLiteral("Excursion assessed by Alice Meyer (alice) on 2 Jul 2026 00:05:00 +02:00"));
    // An invalid signature shows neither name nor time, although both are still set in the object.
    signature.valid = false;
    EXPECT_EQ(SignatureText::shown(signature), QStringLiteral("Invalid: the record changed after it was signed"));
}

} // namespace
} // namespace orvandel::archive
