#include "archive/archive.h"
#include "rawdatabase.h"
#include "tests/support/scopedenvironment.h"

#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace orvandel::archive {
namespace {

using testsupport::RawDatabase;
using testsupport::ScopedEnvironment;

// Login roles of the test's own, with passwords of its own; the server's
// superuser (the test server's address) stands for its administrator.
struct Role
{
    const char *name;
    const char *password;
};
constexpr Role kOwner{"archive_owner", "owner-pw-5d1c"};
constexpr Role kMember{"archive_member", "member-pw-93ae"};
// A login role outside the group.
constexpr Role kOutsider{"archive_outsider", "outsider-pw-27f0"};
const QString kDatabase = QStringLiteral("orvandel_roles");
const QString kGroup = QStringLiteral("orvandel_user");
const QStringList kFunctions{QStringLiteral("orvandel_set_digest(bigint, bytea)"),
                             QStringLiteral("orvandel_note_download(bigint, bigint)"),
                             QStringLiteral("orvandel_delete_entry(bigint, text)"),
                             QStringLiteral("orvandel_sign(bigint, text, text, text, text, text)"),
                             QStringLiteral("orvandel_name_logger(text, text, text)")};

log::TemperatureLog recording(double celsius = 4.5)
{
    return log::TemperatureLog(1'760'000'000, 600, {celsius, 5.0, -0.0},
                               QStringLiteral("6A00000012345620"));
}

// An archive on the test's server whose tables an owner role makes and
// whose users are members of the group: what an administrator sets up.
class ServerRolesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_server = QUrl(qEnvironmentVariable("ORVANDEL_TEST_SERVER"));
        if (m_server.isEmpty())
            GTEST_SKIP() << "no test server: run through withserver.sh";
        RawDatabase admin(m_server.toString());
        for (const Role &role : {kOwner, kMember, kOutsider}) {
            ASSERT_TRUE(admin.exec(QStringLiteral(
                    "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') "
                    "THEN CREATE ROLE %1 LOGIN; END IF; END $$").arg(QLatin1String(role.name))));
            ASSERT_TRUE(admin.exec(QStringLiteral("ALTER ROLE %1 PASSWORD '%2'")
                                           .arg(QLatin1String(role.name), QLatin1String(role.password))));
        }
        makeGroup(admin);
        if (admin.value(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {kDatabase})
                    .toInt()
            == 0) {
            ASSERT_TRUE(admin.exec(QStringLiteral("CREATE DATABASE %1 OWNER %2")
                                           .arg(kDatabase, QLatin1String(kOwner.name))));
        }
        RawDatabase archiveAdmin(location(nullptr));
        ASSERT_TRUE(archiveAdmin.dropArchiveTables());
        for (const QString &function : kFunctions)
            ASSERT_TRUE(archiveAdmin.exec(QStringLiteral("DROP FUNCTION IF EXISTS ") + function));
        ASSERT_TRUE(archiveAdmin.exec(QStringLiteral("DROP FUNCTION IF EXISTS orvandel_delete_entry(bigint)")));
    }

    static void makeGroup(RawDatabase &admin)
    {
        ASSERT_TRUE(admin.exec(QStringLiteral(
                "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'orvandel_user') "
                "THEN CREATE ROLE orvandel_user NOLOGIN; END IF; END $$")));
        ASSERT_TRUE(admin.exec(QStringLiteral("GRANT orvandel_user TO %1").arg(QLatin1String(kMember.name))));
    }

    // The archive's database as `role`, or as the administrator.
    QString location(const Role *role) const
    {
        QUrl url = m_server;
        if (role)
            url.setUserName(QLatin1String(role->name));
        url.setPath(QLatin1Char('/') + kDatabase);
        return url.toString();
    }

    std::unique_ptr<Archive> open(const Role &role) const
    {
        const ScopedEnvironment password("PGPASSWORD", role.password);
        return std::make_unique<Archive>(location(&role));
    }

    // `statement` run by psql as `role`: its exit code, and what it said on
    // standard error.
    int psql(const Role &role, const QString &statement, QString *said = nullptr) const
    {
        QProcess process;
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        environment.insert(QStringLiteral("PGPASSWORD"), QLatin1String(role.password));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("psql"),
                      {QStringLiteral("-XAtq"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                       QStringLiteral("-h"), m_server.host(), QStringLiteral("-p"),
                       QString::number(m_server.port()), QStringLiteral("-U"),
                       QLatin1String(role.name), QStringLiteral("-d"), kDatabase,
                       QStringLiteral("-c"), statement});
        if (!process.waitForFinished(30000))
            return -1;
        if (said)
            *said = QString::fromUtf8(process.readAllStandardError());
        return process.exitCode();
    }

    // Every table in the archive's schema, as the server lists them.
    QStringList tables() const
    {
        RawDatabase admin(location(nullptr));
        const QString all = admin.value(QStringLiteral(
                "SELECT string_agg(tablename, ',' ORDER BY tablename) FROM pg_tables "
                "WHERE schemaname = 'public'")).toString();
        return all.split(QLatin1Char(','), Qt::SkipEmptyParts);
    }

    // Every sequence in the archive's schema.
    QStringList sequences() const
    {
        RawDatabase admin(location(nullptr));
        const QString all = admin.value(QStringLiteral(
                "SELECT string_agg(sequencename, ',' ORDER BY sequencename) FROM pg_sequences "
                "WHERE schemaname = 'public'")).toString();
        return all.split(QLatin1Char(','), Qt::SkipEmptyParts);
    }

    QUrl m_server;
};

// The owner's first start makes its functions and grants the group reading
// everything and adding entries and their downloads, nothing else; the
// functions run as their owner with a fixed search path, and only the
// owner and the group may call them.
TEST_F(ServerRolesTest, OwnersFirstStartGrantsTheGroupAddingAndReadingAlone)
{
    const std::unique_ptr<Archive> archive = open(kOwner);
    ASSERT_TRUE(archive->isOpen()) << archive->error().toStdString();
    RawDatabase admin(location(nullptr));
    const QStringList names = tables();
    ASSERT_TRUE(names.contains(QStringLiteral("entries")) && names.contains(QStringLiteral("downloads")))
            << names.join(QLatin1Char(',')).toStdString();
    const QStringList added{QStringLiteral("entries"), QStringLiteral("downloads"), QStringLiteral("events")};
    for (const QString &table : names) {
        SCOPED_TRACE(table.toStdString());
        const auto has = [&](const char *privilege) {
            return admin.value(QStringLiteral("SELECT has_table_privilege(?, ?, ?)"),
                               {kGroup, table, QLatin1String(privilege)})
                    .toBool();
        };
        EXPECT_EQ(admin.value(QStringLiteral("SELECT tableowner FROM pg_tables WHERE tablename = ?"),
                              {table}).toString(),
                  QLatin1String(kOwner.name));
        EXPECT_TRUE(has("SELECT"));
        EXPECT_EQ(has("INSERT"), added.contains(table));
        for (const char *privilege : {"UPDATE", "DELETE", "TRUNCATE", "REFERENCES", "TRIGGER"})
            EXPECT_FALSE(has(privilege)) << privilege;
    }
    EXPECT_TRUE(admin.value(QStringLiteral("SELECT has_sequence_privilege(?, 'entries_id_seq', 'USAGE')"),
                            {kGroup}).toBool());
    const QStringList allSequences = sequences();
    ASSERT_TRUE(allSequences.contains(QStringLiteral("entries_id_seq"))) << allSequences.join(QLatin1Char(',')).toStdString();
    for (const QString &sequence : allSequences) {
        SCOPED_TRACE(sequence.toStdString());
        EXPECT_FALSE(admin.value(QStringLiteral("SELECT has_sequence_privilege(?, ?, 'UPDATE')"),
                                 {kGroup, sequence}).toBool());
    }
    for (const QString &function : kFunctions) {
        SCOPED_TRACE(function.toStdString());
        EXPECT_TRUE(admin.value(QStringLiteral("SELECT has_function_privilege(?, ?, 'EXECUTE')"),
                                {kGroup, function}).toBool());
        EXPECT_FALSE(admin.value(QStringLiteral("SELECT has_function_privilege(?, ?, 'EXECUTE')"),
                                 {QLatin1String(kOutsider.name), function}).toBool());
        EXPECT_EQ(admin.value(QStringLiteral("SELECT pg_get_userbyid(proowner)::text || ' ' || "
                                             "prosecdef::text || ' ' || array_to_string(proconfig, ';') "
                                             "FROM pg_proc WHERE oid = to_regprocedure(?)"),
                              {function}).toString(),
                  QStringLiteral("archive_owner true search_path=public, pg_temp"));
    }
}

// A member reads and adds, but psql, as the member, changes and removes no
// row of any table of the archive, nor an entry's digest through the
// owner's function; the rows stay as they were.
TEST_F(ServerRolesTest, GroupMemberIsRefusedEveryChangeOfAKeptRow)
{
    qint64 id = 0;
    {
        const std::unique_ptr<Archive> archive = open(kOwner);
        const Archive::Saved saved = archive->save(recording(), QStringLiteral("1.0"), 1000);
        ASSERT_TRUE(saved.error.isEmpty()) << saved.error.toStdString();
        id = saved.id;
    }
    RawDatabase admin(location(nullptr));
    const QString hash = admin.value(QStringLiteral("SELECT encode(hash, 'hex') FROM entries")).toString();
    ASSERT_EQ(psql(kMember, QStringLiteral("SELECT COUNT(*) FROM entries, downloads")), 0);
    const QStringList names = tables();
    ASSERT_GE(names.size(), 4);
    for (const QString &table : names) {
        const QString column = admin.value(QStringLiteral(
                "SELECT attname FROM pg_attribute WHERE attrelid = to_regclass(?) AND attnum = 1"),
                {table}).toString();
        for (const QString &statement : {QStringLiteral("UPDATE %1 SET %2 = %2").arg(table, column),
                                         QStringLiteral("DELETE FROM %1").arg(table),
                                         QStringLiteral("TRUNCATE %1").arg(table)}) {
            SCOPED_TRACE(statement.toStdString());
            QString said;
            EXPECT_NE(psql(kMember, statement, &said), 0);
            EXPECT_TRUE(said.contains(QStringLiteral("permission denied"))) << said.toStdString();
        }
    }
    QString said;
    EXPECT_NE(psql(kMember, QStringLiteral("SELECT orvandel_set_digest(%1, '\\x%2')")
                                    .arg(id)
                                    .arg(QString(64, QLatin1Char('0'))),
                   &said),
              0);
    EXPECT_TRUE(said.contains(QStringLiteral("is not one this transaction added"))) << said.toStdString();
    for (const QString &sequence : sequences()) {
        SCOPED_TRACE(sequence.toStdString());
        EXPECT_NE(psql(kMember, QStringLiteral("SELECT setval('%1', 1000)").arg(sequence), &said), 0);
        EXPECT_TRUE(said.contains(QStringLiteral("permission denied"))) << said.toStdString();
    }
    EXPECT_NE(psql(kOutsider, QStringLiteral("SELECT orvandel_delete_entry(%1, 'Recorded in error')").arg(id), &said), 0);
    EXPECT_TRUE(said.contains(QStringLiteral("permission denied"))) << said.toStdString();
    EXPECT_EQ(admin.value(QStringLiteral("SELECT encode(hash, 'hex') FROM entries")).toString(), hash);
    EXPECT_EQ(admin.value(QStringLiteral("SELECT COUNT(*) FROM downloads")).toInt(), 1);
}

// All a member does goes through the archive as for the owner: keeping a
// download, the same recording again, listing, opening and deleting it.
TEST_F(ServerRolesTest, GroupMemberKeepsListsOpensAndDeletesThroughTheArchive)
{
    ASSERT_TRUE(open(kOwner)->isOpen());
    const std::unique_ptr<Archive> archive = open(kMember);
    ASSERT_TRUE(archive->isOpen()) << archive->error().toStdString();
    const Archive::Saved first = archive->save(recording(), QStringLiteral("1.0"), 1000);
    ASSERT_TRUE(first.error.isEmpty()) << first.error.toStdString();
    const Archive::Saved again = archive->save(recording(), QStringLiteral("1.0"), 5000);
    ASSERT_TRUE(again.error.isEmpty()) << again.error.toStdString();
    EXPECT_TRUE(again.alreadyKept);
    EXPECT_EQ(again.id, first.id);

    const Archive::Listing listing = archive->list();
    ASSERT_TRUE(listing.error.isEmpty()) << listing.error.toStdString();
    ASSERT_EQ(listing.entries.size(), 1u);
    EXPECT_EQ(listing.entries.front().lastDownloadedMsecsSinceEpoch, 5000);
    EXPECT_EQ(listing.entries.front().downloadedMsecsSinceEpoch, 1000);
    const Archive::Opened opened = archive->read(first.id);
    ASSERT_TRUE(opened.log) << opened.error.toStdString();
    EXPECT_EQ(opened.log->celsius(), recording().celsius());

    EXPECT_EQ(archive->remove({first.id}, QStringLiteral("Recorded in error")), QString());
    EXPECT_TRUE(archive->list().entries.empty());
    EXPECT_EQ(RawDatabase(location(nullptr)).value(QStringLiteral("SELECT COUNT(*) FROM downloads")).toInt(),
              0);
}

// A member names and renames loggers through the archive, the change and
// its event together; the table itself takes no row from the member
// directly, and the owner's function takes no address that is none.
TEST_F(ServerRolesTest, GroupMemberNamesLoggersOnlyThroughTheArchive)
{
    ASSERT_TRUE(open(kOwner)->isOpen());
    const std::unique_ptr<Archive> archive = open(kMember);
    ASSERT_TRUE(archive->isOpen()) << archive->error().toStdString();
    const QString address = QStringLiteral("6A00000012345620");
    EXPECT_EQ(archive->nameLogger(address, QStringLiteral("Fridge"), QStringLiteral("Lab")), QString());
    EXPECT_EQ(archive->nameLogger(address, QStringLiteral("Vaccine fridge 1")), QString());
    QString error;
    EXPECT_EQ(archive->logger(address, error),
              (LoggerName{address, QStringLiteral("Vaccine fridge 1"), QStringLiteral("Lab")}));
    EXPECT_EQ(error, QString());

    for (const QString &statement :
         {QStringLiteral("INSERT INTO loggers VALUES ('6A00000012345621', 'x', 'y')"),
          QStringLiteral("UPDATE loggers SET name = 'x'"), QStringLiteral("DELETE FROM loggers"),
          QStringLiteral("TRUNCATE loggers")}) {
        SCOPED_TRACE(statement.toStdString());
        QString said;
        EXPECT_NE(psql(kMember, statement, &said), 0);
        EXPECT_TRUE(said.contains(QStringLiteral("permission denied"))) << said.toStdString();
    }
    QString said;
    EXPECT_NE(psql(kMember, QStringLiteral("SELECT orvandel_name_logger('nonsense', 'x', 'y')"), &said), 0);
    EXPECT_TRUE(said.contains(QStringLiteral("Not a logger's address: nonsense"))) << said.toStdString();
    EXPECT_NE(psql(kOutsider, QStringLiteral("SELECT orvandel_name_logger('%1', 'x', 'y')").arg(address),
                   &said),
              0);
    EXPECT_TRUE(said.contains(QStringLiteral("permission denied"))) << said.toStdString();

    // Through SQL too, a naming goes only with its event, the newest of the
    // trail, saying truly what it replaced and with what.
    const auto named = [&](const char *logger, const char *oldName, const char *name) {
        return QStringLiteral("INSERT INTO events (account, workstation, kind, details) VALUES ('a', "
                              "'b', 'logger named', '{\"address\": \"%1\", \"old_name\": \"%2\", "
                              "\"old_location\": \"Lab\", \"name\": \"%3\", \"location\": "
                              "\"Lab\"}'); ")
                .arg(QLatin1String(logger), QLatin1String(oldName), QLatin1String(name));
    };
    const QString rename = QStringLiteral("SELECT orvandel_name_logger('%1', 'Quietly', 'Lab')").arg(address);
    const struct
    {
        const char *what;
        QString statements;
    } unrecorded[] = {
        {"no event", rename},
        {"another logger's event", named("6A00000012345621", "Vaccine fridge 1", "Quietly") + rename},
        {"another name in the event", named("6A00000012345620", "Vaccine fridge 1", "Other") + rename},
        {"what it replaced hidden", named("6A00000012345620", "", "Quietly") + rename},
        {"an event of another act after it",
         named("6A00000012345620", "Vaccine fridge 1", "Quietly")
                 + QStringLiteral("INSERT INTO events (account, workstation, kind, details) VALUES "
                                  "('a', 'b', 'exported', '{}'); ")
                 + rename},
    };
    for (const auto &c : unrecorded) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(psql(kMember, c.statements, &said), 0);
        EXPECT_TRUE(said.contains(QStringLiteral("The naming of the logger 6A00000012345620 is not in the "
                                                 "audit trail")))
                << said.toStdString();
    }
    RawDatabase admin(location(nullptr));
    EXPECT_EQ(admin.value(QStringLiteral("SELECT name || '/' || location FROM loggers")).toString(),
              QStringLiteral("Vaccine fridge 1/Lab"));
    EXPECT_EQ(admin.value(QStringLiteral("SELECT COUNT(*) FROM events WHERE kind = 'logger named' "
                                         "AND role_name = ?"),
                          {QLatin1String(kMember.name)})
                      .toInt(),
              2);
    EXPECT_EQ(psql(kMember, named("6A00000012345620", "Vaccine fridge 1", "Quietly") + rename, &said), 0)
            << said.toStdString();
    EXPECT_EQ(admin.value(QStringLiteral("SELECT name FROM loggers")).toString(), QStringLiteral("Quietly"));
    EXPECT_EQ(open(kOwner)->verify().failure, QString());
}

// The trigger that chains events runs as the member who inserts one; a
// temporary table of the member's own named like the trail is not what
// it reads the last link from, so the event still follows the one before.
TEST_F(ServerRolesTest, GroupMemberCannotStandInForTheTrailsLastLink)
{
    ASSERT_TRUE(open(kOwner)->isOpen());
    ASSERT_EQ(open(kMember)->nameLogger(QStringLiteral("6A00000012345620"), QStringLiteral("Fridge")), QString());
    QString said;
    EXPECT_EQ(psql(kMember,
                   QStringLiteral("CREATE TEMP TABLE events (seq BIGINT, chain BYTEA); "
                                  "INSERT INTO events VALUES (1000, '\\x0102'); "
                                  "INSERT INTO public.events (account, workstation, kind, details) "
                                  "VALUES ('a', 'b', 'exported', '{}')"),
                   &said),
              0)
            << said.toStdString();
    RawDatabase admin(location(nullptr));
    EXPECT_EQ(admin.value(QStringLiteral("SELECT string_agg(seq::text, ',' ORDER BY seq) FROM events"))
                      .toString(),
              QStringLiteral("1,2"));
    const Archive::Verification verification = open(kOwner)->verify();
    EXPECT_EQ(verification.failure, QString());
    EXPECT_EQ(verification.events, 2);
}

// Functions an earlier version made (here the naming without its event,
// and the trail's trigger on the caller's search_path) are made as this
// version makes them at the owner's next start.
TEST_F(ServerRolesTest, FunctionsAnEarlierVersionMadeAreRemadeAtTheOwnersNextStart)
{
    ASSERT_TRUE(open(kOwner)->isOpen());
    {
        RawDatabase admin(location(nullptr));
        ASSERT_TRUE(admin.exec(QStringLiteral(
                "CREATE OR REPLACE FUNCTION orvandel_name_logger(wanted_address TEXT, wanted_name TEXT, "
                "wanted_location TEXT) RETURNS VOID LANGUAGE plpgsql SECURITY DEFINER "
                "SET search_path = public, pg_temp AS $body$ BEGIN "
                "INSERT INTO loggers (address, name, location) VALUES (wanted_address, "
                "wanted_name, wanted_location) ON CONFLICT (address) DO UPDATE SET "
                "name = excluded.name, location = excluded.location; END $body$")));
        ASSERT_TRUE(admin.exec(QStringLiteral("ALTER FUNCTION orvandel_event_chain() RESET search_path")));
    }
    const QString quietly = QStringLiteral("SELECT orvandel_name_logger('6A00000012345620', 'Quietly', '')");
    QString said;
    EXPECT_EQ(psql(kMember, quietly, &said), 0) << said.toStdString();

    ASSERT_TRUE(open(kOwner)->isOpen());
    EXPECT_NE(psql(kMember, quietly, &said), 0);
    EXPECT_TRUE(said.contains(QStringLiteral("is not in the audit trail"))) << said.toStdString();
    EXPECT_EQ(RawDatabase(location(nullptr))
                      .value(QStringLiteral("SELECT array_to_string(proconfig, ';') FROM pg_proc "
                                            "WHERE oid = to_regprocedure('orvandel_event_chain()')"))
                      .toString(),
              QStringLiteral("search_path=public, pg_temp"));
    EXPECT_EQ(open(kMember)->nameLogger(QStringLiteral("6A00000012345620"), QStringLiteral("Fridge")), QString());
}

// Without the group the owner keeps, reopens and deletes as before, and
// no one else may call its functions; once the administrator makes the
// group, the owner's next start grants it its part.
TEST_F(ServerRolesTest, WithoutTheGroupTheOwnerWorksAsBeforeAndGrantsOnceItExists)
{
    {
        // The group's grants in every database, made by any test, go with it.
        RawDatabase serverAdmin(m_server.toString());
        RawDatabase archiveAdmin(location(nullptr));
        ASSERT_TRUE(serverAdmin.exec(QStringLiteral("DROP OWNED BY orvandel_user")));
        ASSERT_TRUE(archiveAdmin.exec(QStringLiteral("DROP OWNED BY orvandel_user")));
        ASSERT_TRUE(serverAdmin.exec(QStringLiteral("DROP ROLE orvandel_user")));
    }
    {
        const std::unique_ptr<Archive> archive = open(kOwner);
        ASSERT_TRUE(archive->isOpen()) << archive->error().toStdString();
        const Archive::Saved saved = archive->save(recording(), QStringLiteral("1.0"), 1000);
        ASSERT_TRUE(saved.error.isEmpty()) << saved.error.toStdString();
        const Archive::Saved again = archive->save(recording(), QStringLiteral("1.0"), 2000);
        ASSERT_TRUE(again.alreadyKept) << again.error.toStdString();
        const Archive::Saved other = archive->save(recording(9.5), QStringLiteral("1.0"), 3000);
        ASSERT_TRUE(other.error.isEmpty()) << other.error.toStdString();
        ASSERT_TRUE(archive->read(saved.id).log);
        EXPECT_EQ(archive->remove({other.id}, QStringLiteral("Recorded in error")), QString());
        ASSERT_EQ(archive->list().entries.size(), 1u);
        EXPECT_EQ(archive->list().entries.front().lastDownloadedMsecsSinceEpoch, 2000);
    }
    for (const Role &role : {kMember, kOutsider}) {
        QString said;
        EXPECT_NE(psql(role, QStringLiteral("SELECT orvandel_delete_entry(1, 'Recorded in error')"), &said), 0);
        EXPECT_TRUE(said.contains(QStringLiteral("permission denied"))) << said.toStdString();
    }
    {
        RawDatabase serverAdmin(m_server.toString());
        makeGroup(serverAdmin);
    }
    EXPECT_FALSE(open(kMember)->save(recording(7.0), QStringLiteral("1.0"), 4000).error.isEmpty());
    ASSERT_TRUE(open(kOwner)->isOpen());
    const Archive::Saved saved = open(kMember)->save(recording(7.0), QStringLiteral("1.0"), 4000);
    EXPECT_TRUE(saved.error.isEmpty()) << saved.error.toStdString();
}

// An archive of this format made before its owner's start made the
// functions and grants (by an earlier version) gets them at that start.
TEST_F(ServerRolesTest, ArchiveMadeBeforeItsProtectionIsProtectedAtItsOwnersNextStart)
{
    ASSERT_TRUE(open(kOwner)->isOpen());
    {
        RawDatabase admin(location(nullptr));
        for (const QString &function : kFunctions)
            ASSERT_TRUE(admin.exec(QStringLiteral("DROP FUNCTION ") + function));
        ASSERT_TRUE(admin.exec(QStringLiteral(
                "REVOKE ALL ON ALL TABLES IN SCHEMA public FROM orvandel_user")));
    }
    EXPECT_FALSE(open(kMember)->save(recording(), QStringLiteral("1.0"), 1000).error.isEmpty());
    ASSERT_TRUE(open(kOwner)->isOpen());
    const std::unique_ptr<Archive> archive = open(kMember);
    const Archive::Saved saved = archive->save(recording(), QStringLiteral("1.0"), 1000);
    ASSERT_TRUE(saved.error.isEmpty()) << saved.error.toStdString();
    EXPECT_EQ(archive->remove({saved.id}, QStringLiteral("Recorded in error")), QString());
}

// An archive whose functions an earlier version made, before deleting took a
// reason, still deletes, the reason in the event; its owner's next start
// puts the function that takes the reason in place of the old one, and that
// one deletes only what the same transaction's event gives that reason for,
// whoever calls it.
TEST_F(ServerRolesTest, EveryDeletionKeepsItsReasonWithEitherVersionsFunction)
{
    ASSERT_TRUE(open(kOwner)->isOpen());
    RawDatabase admin(location(nullptr));
    ASSERT_TRUE(admin.exec(QStringLiteral("DROP FUNCTION orvandel_delete_entry(bigint, text)")));
    ASSERT_TRUE(admin.exec(QStringLiteral(
            "CREATE FUNCTION orvandel_delete_entry(wanted_id BIGINT) RETURNS VOID LANGUAGE plpgsql "
            "SECURITY DEFINER SET search_path = public, pg_temp AS $body$ BEGIN "
            "DELETE FROM outbox WHERE entry_id = wanted_id; "
            "DELETE FROM downloads WHERE entry_id = wanted_id; "
            "DELETE FROM entries WHERE id = wanted_id; END $body$")));
    ASSERT_TRUE(admin.exec(QStringLiteral("ALTER FUNCTION orvandel_delete_entry(bigint) OWNER TO %1")
                                   .arg(QLatin1String(kOwner.name))));
    ASSERT_TRUE(admin.exec(QStringLiteral("GRANT EXECUTE ON FUNCTION orvandel_delete_entry(bigint) TO %1")
                                   .arg(kGroup)));
    const auto reasonOfDeletion = [&](qint64 id) {
        return admin.value(QStringLiteral("SELECT string_agg(details::jsonb ->> 'reason', ';') FROM events "
                                          "WHERE kind = 'entry deleted' AND entry_id = ?"),
                           {id})
                .toString();
    };
    const auto keep = [&](double celsius) {
        const Archive::Saved saved = open(kMember)->save(recording(celsius), QStringLiteral("1.0"), 1000);
        EXPECT_EQ(saved.error, QString());
        return saved.id;
    };

    const qint64 before = keep(1.0);
    EXPECT_EQ(open(kMember)->remove({before}, QStringLiteral("Wrong logger")), QString());
    EXPECT_EQ(reasonOfDeletion(before), QStringLiteral("Wrong logger"));

    ASSERT_TRUE(open(kOwner)->isOpen());
    EXPECT_FALSE(admin.value(QStringLiteral("SELECT to_regprocedure('orvandel_delete_entry(bigint)') "
                                            "IS NOT NULL")).toBool());
    const qint64 after = keep(2.0);
    EXPECT_EQ(open(kMember)->remove({after}, QStringLiteral("Test run")), QString());
    EXPECT_EQ(reasonOfDeletion(after), QStringLiteral("Test run"));

    const qint64 kept = keep(3.0);
    const QString event = QStringLiteral("INSERT INTO events (account, workstation, kind, entry_id, "
                                         "details) VALUES ('a', 'b', 'entry deleted', %1, '%2'); ")
                                  .arg(kept);
    const struct
    {
        const char *what;
        QString statements;
        const char *said;
    } refused[] = {
        {"no reason", QStringLiteral("SELECT orvandel_delete_entry(%1, ' ')").arg(kept),
         "cannot be deleted without a reason"},
        {"no event", QStringLiteral("SELECT orvandel_delete_entry(%1, 'Test run')").arg(kept),
         "are not in the audit trail"},
        {"another reason in the event",
         event.arg(QStringLiteral("{\"reason\": \"Other\"}"))
                 + QStringLiteral("SELECT orvandel_delete_entry(%1, 'Test run')").arg(kept),
         "are not in the audit trail"},
        {"no function without a reason", QStringLiteral("SELECT orvandel_delete_entry(%1)").arg(kept),
         "does not exist"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        QString said;
        EXPECT_NE(psql(kMember, c.statements, &said), 0);
        EXPECT_TRUE(said.contains(QLatin1String(c.said))) << said.toStdString();
    }
    EXPECT_EQ(admin.value(QStringLiteral("SELECT COUNT(*) FROM entries WHERE id = ?"), {kept}).toInt(), 1);
    // A member who records the deletion with its reason may delete from psql too.
    QString said;
    EXPECT_EQ(psql(kMember,
                   event.arg(QStringLiteral("{\"reason\": \"Test run\"}"))
                           + QStringLiteral("SELECT orvandel_delete_entry(%1, 'Test run')").arg(kept),
                   &said),
              0)
            << said.toStdString();
    EXPECT_EQ(admin.value(QStringLiteral("SELECT COUNT(*) FROM entries WHERE id = ?"), {kept}).toInt(), 0);
}

} // namespace
} // namespace orvandel::archive
