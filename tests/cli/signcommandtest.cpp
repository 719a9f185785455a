// orvandel-export --sign as a person runs it, the password on standard input.

#include "archive/archive.h"
#include "cli/exitcode.h"
#include "tests/archive/rawdatabase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace orvandel::cli {
namespace {

using testsupport::RawDatabase;

// Starts the built export program as a child process and compares its exit code and both output
// streams with fixed texts. A local archive gets refusals; the server fixture then prepares login
// roles and a fresh database holding one download, which the larger test signs. Its cases run in
// order against that one database, since an approval depends on the review stored before it. The
// audit counts, listing, JSON summary and PDF text are read last and show what those cases left
// behind.
struct Finished
{
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// The program with `archive` as its archive, `input` on its standard input,
// and neither the user's zone, home nor password.
// `archivePassword`: the archive's own connection's, from libpq's environment
// as a workstation's ~/.pgpass would give it; never the signer's.
Finished runProgram(const QStringList &arguments, const QString &archive, const QByteArray &input,
                    const QString &home, const QByteArray &archivePassword = {})
{
    // Starts empty instead of copying the caller's environment, so a PGPASSWORD or
    // ORVANDEL_ARCHIVE set in the developer's shell can't change a result.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    // An empty location leaves the variable unset, which is how the first test gets a local
    // archive.
    if (!archive.isEmpty())
        env.insert(QStringLiteral("ORVANDEL_ARCHIVE"), archive);
    if (!archivePassword.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), QString::fromUtf8(archivePassword));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ORVANDEL_EXPORT_PROGRAM), arguments);
    // EXPECT and not ASSERT, because the fatal macros return without a value and don't compile in
    // a function that returns one.
    EXPECT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
    process.write(input);
    // Sends end of file once the buffered input is written. The cases with empty input or a
    // password without a newline depend on it: a program still waiting for more input would run
    // into the timeout below.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// The id is text and goes through unchecked, so a case can ask for an entry that doesn't exist.
// `more` lands at the end, after --password-stdin.
QStringList signArguments(const char *id, const char *meaning, QStringList more = {})
{
    return QStringList{QStringLiteral("--sign"), QLatin1String(id), QStringLiteral("--meaning"),
                       QLatin1String(meaning), QStringLiteral("--password-stdin")}
            + more;
}

// A local archive has no server to say who signs: refused before a
// password is read, and wrong usage is refused before anything.
TEST(SignCommandTest, LocalArchiveAndWrongUsageAreRefused)
{
    QTemporaryDir home;
    const Finished local = runProgram(signArguments("1", "reviewed"), QString(), "pw\n", home.path());
    EXPECT_EQ(local.exitCode, ExitCode::Failed);
    // The whole error stream is compared, so one extra warning line from the program fails the
    // test as well.
    EXPECT_EQ(local.errors, QByteArray("Signing needs the shared archive on a PostgreSQL server, where the "
                                       "server confirms who signs\n"));
    EXPECT_TRUE(local.output.isEmpty());
    // The archive is local here too, yet the expected code is Usage and not Failed: the missing
    // options must be noticed before the archive is considered.
    const Finished usage = runProgram(signArguments("1", "assessed"), QString(), "pw\n", home.path());
    EXPECT_EQ(usage.exitCode, ExitCode::Usage);
    EXPECT_TRUE(usage.errors.startsWith("--meaning assessed needs --cause, --action and --disposition."))
            << usage.errors.toStdString();
}

struct Person
{
    // Pasted unquoted into SQL and also compared with pg_roles, so it must be lower case:
    // PostgreSQL folds unquoted names, and a capital would make the existence check miss the role.
    // The other two strings stand between single quotes and must contain none.
    const char *role;
    const char *password;
    const char *printedName;
};
constexpr Person kAlice{"cli_alice", "alice-pw-0d91", "Alice Meyer"};
constexpr Person kBob{"cli_bob", "bob-pw-7f22", "Bob Brandt"};
// Lower case for the same reason, since the connection URL must name exactly what the unquoted
// CREATE DATABASE made. The name is fixed, so runs sharing a server have to take turns.
const QString kDatabase = QStringLiteral("orvandel_cli_signing");

// On the test's server, whose superuser stands for the archive's owner and
// its administrator.
class SignServerTest : public ::testing::Test
{
protected:
    // Skipping or a failed ASSERT here keeps the test body from running, but GoogleTest still
    // calls TearDown.
    void SetUp() override
    {
        m_server = QUrl(qEnvironmentVariable("ORVANDEL_TEST_SERVER"));
        if (m_server.isEmpty())
            GTEST_SKIP() << "no test server: run through withserver.sh";
        RawDatabase admin(m_server.toString());
        // Roles belong to the whole server and outlive the dropped database, so an earlier run may
        // have left them. CREATE ROLE has no IF NOT EXISTS, hence the DO block.
        ASSERT_TRUE(admin.exec(QStringLiteral(
                "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'orvandel_user') "
                "THEN CREATE ROLE orvandel_user NOLOGIN; END IF; END $$")));
        for (const Person &person : {kAlice, kBob}) {
            const QString role = QLatin1String(person.role);
            ASSERT_TRUE(admin.exec(QStringLiteral(
                    "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') "
                    "THEN CREATE ROLE %1 LOGIN IN ROLE orvandel_user; END IF; END $$").arg(role)));
            // Set on every run, so a role left by an earlier run takes the password the cases use
            // now.
            ASSERT_TRUE(admin.exec(QStringLiteral("ALTER ROLE %1 PASSWORD '%2'")
                                           .arg(role, QLatin1String(person.password))));
            ASSERT_TRUE(admin.exec(QStringLiteral("COMMENT ON ROLE %1 IS '%2'")
                                           .arg(role, QLatin1String(person.printedName))));
        }
        // Clears what an interrupted run left; FORCE ends connections still open to it, which
        // would otherwise block the drop.
        ASSERT_TRUE(admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kDatabase)));
        ASSERT_TRUE(admin.exec(QStringLiteral("CREATE DATABASE %1").arg(kDatabase)));
        archive::Archive owners(location(nullptr));
        ASSERT_TRUE(owners.isOpen()) << owners.error().toStdString();
        const archive::Archive::Saved saved = owners.save(
                log::TemperatureLog(1'760'000'000, 600, {4.5, 9.5, 6.0}, QStringLiteral("6A00000012345620")),
                QStringLiteral("1.0"), 1000);
        ASSERT_EQ(saved.error, QString());
        // The signing cases name entry 1 literally, and rely on entry 9 being absent.
        ASSERT_EQ(saved.id, 1);
    }

    // The group's grants in the test's database go with it.
    void TearDown() override
    {
        // Also reached after a skip, when there is no server to connect to.
        if (!m_server.isEmpty())
            RawDatabase(m_server.toString())
                    .exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kDatabase));
    }

    // Without a person the URL keeps the server's own user, the superuser; with one, that role
    // connects instead. The path is replaced either way, so the result points at the test's
    // database.
    QString location(const Person *person) const
    {
        QUrl url = m_server;
        if (person)
            url.setUserName(QLatin1String(person->role));
        url.setPath(QLatin1Char('/') + kDatabase);
        return url.toString();
    }

    QUrl m_server;
    QTemporaryDir m_home;
};

// Each refusal exits 1 with the server's reason; each signature exits 0,
// and the listing and the summary show them.
TEST_F(SignServerTest, SignsRefusesAndShowsTheSignatures)
{
    const QStringList assessment{QStringLiteral("--cause"), QStringLiteral("Door left open"),
                                 QStringLiteral("--action"), QStringLiteral("Moved to cold room"),
                                 QStringLiteral("--disposition"), QStringLiteral("released")};
    // The order matters. The second signer's approval is refused while no review exists, the first
    // signer's review then succeeds, her own approval is refused, and the second signer's passes.
    // The inputs also vary the line ending: "\n", "\r\n" and none at all must give the same
    // password.
    const struct
    {
        const char *what;
        const Person *signer;
        QStringList arguments;
        QByteArray input;
        int exitCode;
        const char *errors;
    } cases[] = {
        {"wrong password", &kAlice, signArguments("1", "reviewed"), "guess\n", ExitCode::Failed,
         "The password was not accepted\n"},
        {"no password", &kAlice, signArguments("1", "reviewed"), "", ExitCode::Failed,
         "The password was not accepted\n"},
        {"approval first", &kBob, signArguments("1", "approved"), QByteArray(kBob.password) + "\n",
         ExitCode::Failed, "Approval needs a review by someone else first\n"},
        {"review", &kAlice, signArguments("1", "reviewed"), QByteArray(kAlice.password) + "\r\n",
         ExitCode::Written, ""},
        {"self-approval", &kAlice, signArguments("1", "approved"), QByteArray(kAlice.password) + "\n",
         ExitCode::Failed, "Approval needs a review by someone else first\n"},
        {"approval", &kBob, signArguments("1", "approved"), QByteArray(kBob.password) + "\n",
         ExitCode::Written, ""},
        {"assessment", &kBob, signArguments("1", "assessed", assessment), QByteArray(kBob.password),
         ExitCode::Written, ""},
        {"no such entry", &kAlice, signArguments("9", "reviewed"), QByteArray(kAlice.password) + "\n",
         ExitCode::Failed, "There is no archived download 9\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The connection gets the signer's right password even where the input is wrong or empty,
        // so those refusals come from the signing step and not from a failed connection.
        const Finished finished =
                runProgram(c.arguments, location(c.signer), c.input, m_home.path(), c.signer->password);
        EXPECT_EQ(finished.exitCode, c.exitCode);
        EXPECT_EQ(finished.errors, QByteArray(c.errors));
        EXPECT_TRUE(finished.output.isEmpty());
    }
    EXPECT_EQ(RawDatabase(location(nullptr)).value(QStringLiteral("SELECT COUNT(*) FROM signatures")).toInt(), 3);
    // Every attempt is in the audit trail, each refusal too.
    const auto events = [&](const char *kind) {
        return RawDatabase(location(nullptr))
                .value(QStringLiteral("SELECT COUNT(*) FROM events WHERE kind = ?"), {QLatin1String(kind)})
                .toInt();
    };
    // Three signatures and five refusals account for the eight cases, the missing entry included.
    // A new case changes one of these counts.
    EXPECT_EQ(events("signed"), 3);
    EXPECT_EQ(events("signing refused"), 5);

    // Reading takes the archive's own password, from libpq's environment.
    const auto reading = [&](const QStringList &arguments) {
        QProcess process;
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
        env.insert(QStringLiteral("PGPASSWORD"), QLatin1String(kAlice.password));
        // Reads as an ordinary signer and not as the superuser, so the group's own rights must
        // suffice for the listing, summary and report.
        env.insert(QStringLiteral("ORVANDEL_ARCHIVE"), location(&kAlice));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(ORVANDEL_EXPORT_PROGRAM), arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), ExitCode::Written) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    };
    const QByteArray listing = reading({QStringLiteral("--list")});
    // The signatures before the logger's name and location, here none.
    EXPECT_TRUE(listing.endsWith(",reviewed:cli_alice;approved:cli_bob;assessed:cli_bob,,\r\n"))
            << listing.toStdString();

    // Output that isn't JSON ends up as an empty array through this chain, and the size check
    // below then stops the test.
    const QJsonArray signatures =
            QJsonDocument::fromJson(reading({QStringLiteral("--from"), QStringLiteral("1"), QStringLiteral("-f"),
                                             QStringLiteral("summary")}))
                    .object()
                    .value(QStringLiteral("signatures"))
                    .toArray();
    ASSERT_EQ(signatures.size(), 3);
    const QJsonObject review = signatures.at(0).toObject();
    EXPECT_EQ(review.value(QStringLiteral("meaning")).toString(), QStringLiteral("reviewed"));
    EXPECT_EQ(review.value(QStringLiteral("role")).toString(), QStringLiteral("cli_alice"));
    EXPECT_EQ(review.value(QStringLiteral("name")).toString(), QStringLiteral("Alice Meyer"));
    EXPECT_TRUE(review.value(QStringLiteral("valid")).toBool());
    // The key must be absent, not merely empty, for a signature that is no assessment.
    EXPECT_FALSE(review.contains(QStringLiteral("cause")));
    // Local time with its offset, as every time the summary gives.
    const QString time = review.value(QStringLiteral("time")).toString();
    // The signing time is the moment of the run, so Berlin's winter and summer offsets are both
    // accepted.
    EXPECT_TRUE(time.endsWith(QStringLiteral("+01:00")) || time.endsWith(QStringLiteral("+02:00")))
            << time.toStdString();
    const QJsonObject assessed = signatures.at(2).toObject();
    EXPECT_EQ(assessed.value(QStringLiteral("meaning")).toString(), QStringLiteral("assessed"));
    EXPECT_EQ(assessed.value(QStringLiteral("name")).toString(), QStringLiteral("Bob Brandt"));
    EXPECT_EQ(assessed.value(QStringLiteral("cause")).toString(), QStringLiteral("Door left open"));
    EXPECT_EQ(assessed.value(QStringLiteral("action")).toString(), QStringLiteral("Moved to cold room"));
    // The summary keeps the word as given on the command line; the report checked below
    // capitalises it.
    EXPECT_EQ(assessed.value(QStringLiteral("disposition")).toString(), QStringLiteral("released"));

    // The report's first page, read back as its reader sees it.
    const QString pdf = m_home.filePath(QStringLiteral("report.pdf"));
    reading({QStringLiteral("--from"), QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("report"),
             QStringLiteral("-o"), pdf});
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-l"), QStringLiteral("1"), pdf,
                                                  QStringLiteral("-")});
    // A pdftotext that isn't installed also lands here, because waiting on a process that failed
    // to start returns false.
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        GTEST_SKIP() << "pdftotext is needed to read the report back";
    // Collapses line breaks and runs of spaces, so a phrase wrapped on the page still matches. The
    // expected texts stop before the digest and the times, which aren't fixed here.
    const QString firstPage = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    for (const char *text : {"Signatures", "Archived download 1, digest ",
                             "Reviewed by Alice Meyer (cli_alice) on ", "Approved by Bob Brandt (cli_bob) on ",
                             "Excursion assessed by Bob Brandt (cli_bob) on ",
                             "Cause: Door left open; action taken: Moved to cold room; disposition: Released"}) {
        EXPECT_TRUE(firstPage.contains(QLatin1String(text))) << text << "\n" << firstPage.toStdString();
    }
}

} // namespace
} // namespace orvandel::cli
