/*
 * Checks the archive's audit trail, the numbered events in which each digest is computed over the
 * event and the digest before it. A fixed sequence of saves and one export produces five events;
 * the tests then read them back, recompute the chain, and alter rows with raw SQL to see verify()
 * name the first fault. Most tests run twice, on an SQLite file and on a PostgreSQL server, and
 * the server runs are skipped when none is named. The sequence counts on ids and event numbers
 * starting at 1, so start() must have provided an empty archive first. The last test pins the
 * digest's byte layout without any database.
 */
#include "archive/archive.h"
#include "archive/eventchain.h"
#include "rawdatabase.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace orvandel::archive {
namespace {

using testsupport::RawDatabase;

enum class Backend { Local, Server };

// The order of the members is workstation, then user. The two people differ in both, so an event
// credited to the wrong one fails on either field.
const Downloader kFrontDesk{QStringLiteral("front-desk"), QStringLiteral("anna")};
const Downloader kColdRoom{QStringLiteral("cold-room"), QStringLiteral("bernd")};

log::TemperatureLog sampleLog(std::vector<double> celsius, qint64 first = 1'760'000'000)
{
    // Start and device are the same for all logs of this kind, so the temperatures alone decide
    // whether two of them are one recording.
    return log::TemperatureLog(first, 600, std::move(celsius), QStringLiteral("6A00000012345621"));
}

// The audit trail on an SQLite file and on a PostgreSQL server (the one
// ORVANDEL_TEST_SERVER names; withserver.sh starts a throwaway one).
class AuditTrailTest : public ::testing::Test
{
protected:
    void start(Backend backend)
    {
        // May be called again within a test. On a server it empties the archive by dropping its
        // tables; for a file it only sets the path, so a caller that wants a fresh file has to
        // delete the old one itself. The skip and the ASSERT leave this function alone, not the
        // test that called it.
        m_backend = backend;
        if (backend == Backend::Local) {
            m_location = m_dir.filePath(QStringLiteral("archive.sqlite"));
            return;
        }
        m_location = qEnvironmentVariable("ORVANDEL_TEST_SERVER");
        if (m_location.isEmpty())
            GTEST_SKIP() << "no test server: run through withserver.sh";
        RawDatabase raw(m_location);
        ASSERT_TRUE(raw.dropArchiveTables());
    }

    bool isServer() const { return m_backend == Backend::Server; }

    // Five events: entries 1 and 2 kept, an export, entry 1 downloaded
    // again, entry 3 kept.
    void keepFiveEvents()
    {
        // Must run on an empty archive, as the ids 1, 2 and 3 are asserted. The second Archive is
        // opened while the first still exists, so one chain is continued by two connections. A
        // failing ASSERT here ends only this helper.
        Archive front(m_location, kFrontDesk);
        ASSERT_TRUE(front.isOpen()) << front.error().toStdString();
        ASSERT_EQ(front.save(sampleLog({1.0, 2.0}), QStringLiteral("1.0"), 100).id, 1);
        ASSERT_EQ(front.save(sampleLog({3.0, 4.0}), QStringLiteral("1.0"), 200).id, 2);
        ASSERT_EQ(front.record(QString(eventkind::kExported), 2,
                               {{QStringLiteral("format"), QStringLiteral("csv")},
                                {QStringLiteral("file"), QStringLiteral("/tmp/log.csv")}}),
                  QString());
        Archive cold(m_location, kColdRoom);
        const Archive::Saved again = cold.save(sampleLog({1.0, 2.0}), QStringLiteral("1.0"), 300);
        ASSERT_TRUE(again.alreadyKept);
        ASSERT_EQ(cold.save(sampleLog({5.0}), QStringLiteral("1.0"), 400).id, 3);
    }

    QTemporaryDir m_dir;
    QString m_location;
    Backend m_backend = Backend::Local;
};

// Calling start() from SetUp() matters for the skip: GoogleTest does not run the test's body after
// SetUp() was skipped or failed fatally.
class AuditTrailBackendTest : public AuditTrailTest, public ::testing::WithParamInterface<Backend>
{
protected:
    void SetUp() override { start(GetParam()); }
};

TEST_P(AuditTrailBackendTest, EachActIsAnEventOfWhoDidItChainedToTheOneBefore)
{
    keepFiveEvents();
    Archive archive(m_location, kFrontDesk);
    const Archive::Events trail = archive.events();
    ASSERT_TRUE(trail.error.isEmpty()) << trail.error.toStdString();
    ASSERT_EQ(trail.events.size(), 5u);
    const struct
    {
        const char *kind;
        qint64 entry;
        const Downloader &who;
    } expected[] = {{"download kept", 1, kFrontDesk},
                    {"download kept", 2, kFrontDesk},
                    {"exported", 2, kFrontDesk},
                    {"downloaded again", 1, kColdRoom},
                    {"download kept", 3, kColdRoom}};
    // The first event has no predecessor, so the chain starts from a fixed value. After that each
    // event's own digest becomes the input for the next.
    QByteArray previous = firstChainPrevious();
    qint64 previousTime = 0;
    for (size_t i = 0; i < trail.events.size(); ++i) {
        SCOPED_TRACE(i);
        const AuditEvent &event = trail.events[i];
        EXPECT_EQ(event.sequence, qint64(i + 1));
        EXPECT_EQ(event.kind, QLatin1String(expected[i].kind));
        EXPECT_EQ(event.entryId, expected[i].entry);
        EXPECT_EQ(event.account, expected[i].who.user);
        EXPECT_EQ(event.workstation, expected[i].who.workstation);
        // Recomputed from the event as it was read back. A field that storage had altered even
        // slightly, such as a time cut to milliseconds, would give another digest.
        EXPECT_EQ(event.chain, eventChainDigest(previous, event));
        // Equal times are allowed, since two events can fall within one microsecond; the order
        // comes from the sequence number.
        EXPECT_GE(event.timeUsecsSinceEpoch, previousTime);
        // The role is the server's own word for who connected; a file has none.
        EXPECT_EQ(event.role.isEmpty(), !isServer());
        previous = event.chain;
        previousTime = event.timeUsecsSinceEpoch;
    }
    const QJsonObject exported = QJsonDocument::fromJson(trail.events[2].details.toUtf8()).object();
    EXPECT_EQ(exported.value(QStringLiteral("file")).toString(), QStringLiteral("/tmp/log.csv"));
    const QJsonObject again = QJsonDocument::fromJson(trail.events[3].details.toUtf8()).object();
    // The download time handed to save() was 300, in milliseconds since 1970, and the trail writes
    // it out as UTC text with the milliseconds kept.
    EXPECT_EQ(again.value(QStringLiteral("downloaded")).toString(), QStringLiteral("1970-01-01T00:00:00.300Z"));

    const Archive::Verification verification = archive.verify();
    EXPECT_EQ(verification.failure, QString());
    EXPECT_EQ(verification.entries, 3);
    EXPECT_EQ(verification.events, 5);
    EXPECT_EQ(verification.signatures, 0);

    // A deletion needs a reason; none deletes nothing and records nothing.
    for (const QString &none : {QString(), QStringLiteral(" \t ")}) {
        // Blanks and tabs count as no reason, the same as an empty text.
        EXPECT_EQ(archive.remove({2}, none),
                  QStringLiteral("Nothing was deleted from the archive %1: a deletion needs a reason")
                          .arg(archive.path()));
    }
    ASSERT_EQ(archive.list().entries.size(), 3u);
    // The refused attempts leave no trace among the events either, so the count is still the five
    // from the start.
    ASSERT_EQ(archive.events().events.size(), 5u);

    // A deleted entry's events stay, and its deletion says what it was and why.
    ASSERT_EQ(archive.remove({2}, QStringLiteral("  Logger sent back: \"wrong probe\" ")), QString());
    const Archive::Events after = archive.events();
    ASSERT_EQ(after.events.size(), 6u) << after.error.toStdString();
    EXPECT_EQ(after.events.back().kind, QLatin1String("entry deleted"));
    EXPECT_EQ(after.events.back().entryId, 2);
    // The sample data is gone, so the event has to say what was deleted. The digest is text here,
    // 32 bytes as 64 hexadecimal digits. The reason loses its outer spaces but keeps its inner
    // quotes, which must survive being written as JSON.
    const QJsonObject deleted = QJsonDocument::fromJson(after.events.back().details.toUtf8()).object();
    EXPECT_EQ(deleted.value(QStringLiteral("device")).toString(), QStringLiteral("6A00000012345621"));
    EXPECT_EQ(deleted.value(QStringLiteral("samples")).toInt(), 2);
    EXPECT_EQ(deleted.value(QStringLiteral("digest")).toString().size(), 64);
    EXPECT_EQ(deleted.value(QStringLiteral("reason")).toString(),
              QStringLiteral("Logger sent back: \"wrong probe\""));
    // One entry fewer and one event more. Events 2 and 3 still refer to the deleted entry 2, and
    // verify() does not take that for a fault.
    const Archive::Verification afterDeletion = archive.verify();
    EXPECT_EQ(afterDeletion.failure, QString());
    EXPECT_EQ(afterDeletion.entries, 2);
    EXPECT_EQ(afterDeletion.events, 6);
}

// Tamperings as a careless hand or a broken tool would make them, each
// found by verify() and named.
TEST_P(AuditTrailBackendTest, EachTamperingIsFoundAndNamed)
{
    // The swap parks event 2 at -2, because setting 3 to 2 directly would leave two rows numbered
    // 2 that the last statement could not tell apart. With the last event removed, the four before
    // it still form an unbroken chain, so the loss has to show from something other than their
    // digests.
    const struct
    {
        const char *name;
        std::vector<const char *> statements;
        const char *failure;
    } cases[] = {
        {"detail changed",
         {"UPDATE events SET details = '{\"file\":\"/tmp/other.csv\",\"format\":\"csv\"}' WHERE seq = 3"},
         "Event 3 was changed, removed or reordered"},
        {"one removed from the middle", {"DELETE FROM events WHERE seq = 3"},
         "Event 3 was changed, removed or reordered"},
        {"two swapped",
         {"UPDATE events SET seq = -2 WHERE seq = 2", "UPDATE events SET seq = 2 WHERE seq = 3",
          "UPDATE events SET seq = 3 WHERE seq = -2"},
         "Event 2 was changed, removed or reordered"},
        {"the last removed", {"DELETE FROM events WHERE seq = 5"},
         "Event 5 was changed, removed or reordered"},
        {"another desk named", {"UPDATE events SET workstation = 'elsewhere' WHERE seq = 4"},
         "Event 4 was changed, removed or reordered"},
        {"an entry's sample flipped", {}, "The archived download 2 is damaged"},
    };
    for (const auto &tampering : cases) {
        SCOPED_TRACE(tampering.name);
        // SetUp() has already called this once; each further case needs an archive without the
        // previous case's tampering, with ids and events starting at 1 again.
        start(GetParam());
        keepFiveEvents();
        {
            RawDatabase raw(m_location);
            for (const char *statement : tampering.statements)
                ASSERT_TRUE(raw.exec(QString::fromUtf8(statement))) << statement;
            // An empty list marks the case that needs a bound blob and cannot be written as plain
            // SQL text. Two samples are 16 bytes, and byte 9 lies in the second one.
            if (tampering.statements.empty()) {
                QByteArray samples =
                        raw.value(QStringLiteral("SELECT samples FROM entries WHERE id = 2")).toByteArray();
                ASSERT_EQ(samples.size(), 16);
                samples[9] = char(samples[9] ^ 0x10);
                ASSERT_TRUE(raw.exec(QStringLiteral("UPDATE entries SET samples = ? WHERE id = 2"),
                                     {samples}));
            }
        }
        EXPECT_EQ(Archive(m_location).verify().failure, QLatin1String(tampering.failure));
        // start() does not clear a file, so it is deleted here. Its companions may be gone
        // already, so those results are ignored, but one left behind would belong to a database
        // that no longer exists.
        if (!isServer()) {
            ASSERT_TRUE(QFile::remove(m_location));
            QFile::remove(m_location + QStringLiteral("-wal"));
            QFile::remove(m_location + QStringLiteral("-shm"));
        }
    }
}

// An archive of the format before the trail's is brought to the new one,
// and that change is the trail's first event, by whoever opened it.
TEST_P(AuditTrailBackendTest, BringingAnArchiveToTheNewFormatIsItsFirstEvent)
{
    // Kept by the cold room, while the front desk opens the archive after the downgrade. The
    // account in the event thus shows who brought the format up to date and not who saved the
    // entry.
    ASSERT_EQ(Archive(m_location, kColdRoom).save(sampleLog({7.0}), QStringLiteral("1.0"), 1).id, 1);
    {
        RawDatabase raw(m_location);
        // Undoes the step from format 6 by hand. On the server the table goes before the
        // functions, as PostgreSQL will not drop a function that a trigger still uses, and a table
        // takes its triggers along. The version is kept in a table there and in user_version in a
        // file.
        const QStringList downgrade = isServer()
                ? QStringList{QStringLiteral("DROP TABLE events"),
                              QStringLiteral("DROP FUNCTION orvandel_event_chain()"),
                              QStringLiteral("DROP FUNCTION orvandel_event_text(TEXT)"),
                              QStringLiteral("ALTER TABLE downloads DROP COLUMN event_seq"),
                              QStringLiteral("UPDATE orvandel_schema_version SET version = 6")}
                : QStringList{QStringLiteral("DROP TABLE events"),
                              QStringLiteral("ALTER TABLE downloads DROP COLUMN event_seq"),
                              QStringLiteral("PRAGMA user_version = 6")};
        for (const QString &statement : downgrade)
            ASSERT_TRUE(raw.exec(statement)) << statement.toStdString();
    }
    Archive archive(m_location, kFrontDesk);
    ASSERT_TRUE(archive.isOpen()) << archive.error().toStdString();
    const Archive::Events trail = archive.events();
    ASSERT_EQ(trail.events.size(), 1u) << trail.error.toStdString();
    const AuditEvent &changed = trail.events.front();
    EXPECT_EQ(changed.kind, QLatin1String("format changed"));
    EXPECT_EQ(changed.account, kFrontDesk.user);
    // The change concerns the archive as a whole, so the event names no entry; 0 is not an id that
    // these entries get.
    EXPECT_EQ(changed.entryId, 0);
    EXPECT_EQ(changed.details, QStringLiteral("{\"from\":6,\"to\":%1}").arg(Archive::kSchemaVersion));
    // The download kept before has no event of its own, and is no gap.
    const Archive::Verification verification = archive.verify();
    EXPECT_EQ(verification.failure, QString());
    EXPECT_EQ(verification.entries, 1);
    EXPECT_EQ(verification.events, 1);
}

// The function at the end supplies the suffix of each test's name, so a filter can pick the runs
// on one backend by "Local" or "Server".
INSTANTIATE_TEST_SUITE_P(Backends, AuditTrailBackendTest,
                         ::testing::Values(Backend::Local, Backend::Server),
                         [](const ::testing::TestParamInfo<Backend> &info) {
                             return info.param == Backend::Local ? "Local" : "Server";
                         });

// The server stamps every event itself: a client's claim to another role,
// time or place in the chain is overwritten, and the chain still holds.
TEST_F(AuditTrailTest, OnAServerTheTimeRoleAndChainAreTheServers)
{
    // This fixture has no SetUp() of its own, so the test calls start() itself. A skip inside
    // start() returns only from there, and without the check that follows the test would carry on
    // with no server.
    start(Backend::Server);
    if (IsSkipped())
        return;
    keepFiveEvents();
    RawDatabase raw(m_location);
    // Each claimed value is one the server would not produce here: number 99 after five events, a
    // time in 2001, another role and a one-byte chain. The doubled backslash reaches PostgreSQL as
    // \x00, its notation for bytes in hexadecimal.
    ASSERT_TRUE(raw.exec(QStringLiteral(
            "INSERT INTO events (seq, happened_at, account, workstation, role_name, kind, entry_id, "
            "details, chain) VALUES (99, '2001-01-01 00:00:00+00', 'anna', 'front-desk', 'mallory', "
            "'exported', 1, '{}', '\\x00')")));
    // session_user is the role that logged in, and it stays the same even if the connection
    // switches roles later. The event has to carry this name in place of the claimed one.
    const QString sessionRole = raw.value(QStringLiteral("SELECT session_user")).toString();
    const Archive::Events trail = Archive(m_location).events();
    ASSERT_EQ(trail.events.size(), 6u) << trail.error.toStdString();
    const AuditEvent &claimed = trail.events.back();
    // The number continues from the five events before it, so 99 leaves no gap in the chain.
    EXPECT_EQ(claimed.sequence, 6);
    EXPECT_EQ(claimed.role, sessionRole);
    EXPECT_GE(claimed.timeUsecsSinceEpoch, trail.events[4].timeUsecsSinceEpoch);
    EXPECT_EQ(Archive(m_location).verify().failure, QString());
}

// The byte layout the README documents, built here by hand.
TEST(EventChainTest, DigestIsOverTheDocumentedBytes)
{
    AuditEvent event;
    event.sequence = 2;
    // The odd last microsecond would be lost if the time passed through milliseconds on its way
    // into the digest.
    event.timeUsecsSinceEpoch = 1'765'705'108'000'001;
    event.account = QStringLiteral("anna");
    event.workstation = QStringLiteral("front-desk");
    event.role = QStringLiteral("");
    event.kind = QStringLiteral("exported");
    event.entryId = 4;
    // The ü takes two bytes in UTF-8, so this text has 23 characters but 24 bytes. A length
    // counted in characters would give a different digest.
    event.details = QStringLiteral("{\"file\":\"Kühlraum.csv\"}");
    const QByteArray previous(32, '\x5a');
    // Eight bytes, highest first, whatever the machine's own order: 2 becomes seven zero bytes and
    // then 0x02.
    const auto number = [](qint64 value) {
        QByteArray bytes(8, '\0');
        qToBigEndian(value, bytes.data());
        return bytes;
    };
    // The length in front keeps neighbouring texts apart. Without it, "ab" followed by "c" would
    // give the same bytes as "a" followed by "bc". An empty text, such as the role here, still
    // adds its eight-byte length.
    const auto text = [&](const QString &value) {
        return number(value.toUtf8().size()) + value.toUtf8();
    };
    // The leading label and the previous digest carry no length, since their sizes are fixed. Any
    // change to this order or to a field's form would make the chains of existing archives fail to
    // verify.
    const QByteArray bytes = QByteArray("orvandel-archive-event-1") + previous + number(2)
            + number(1'765'705'108'000'001) + text(event.account) + text(event.workstation)
            + text(event.role) + text(event.kind) + number(4) + text(event.details);
    EXPECT_EQ(eventChainDigest(previous, event),
              QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
    EXPECT_EQ(firstChainPrevious(), QByteArray(32, '\0'));
}

} // namespace
} // namespace orvandel::archive
