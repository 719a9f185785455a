/*
 * Saves temperature logs through Archive, reads or lists them again, and checks what came back.
 * Many cases use a second Archive on the same location, so that what is compared has gone through
 * the database and not just through one object. RawDatabase goes underneath with plain SQL, to
 * count rows, damage an entry, raise the schema version or install a trigger, which Archive must
 * then notice. The last cases start separate writer processes to bring about real contention. The
 * fixture empties the store before the body runs, so the expected counts are exact.
 */
#include "archive/archive.h"
#include "rawdatabase.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace orvandel::archive {
namespace {

using testsupport::RawDatabase;

// The test parameter. It picks the location in SetUp, and in some bodies the SQL dialect as well.
enum class Backend { Local, Server };

// The same cases against an SQLite file and a PostgreSQL server. The server
// is the one ORVANDEL_TEST_SERVER names (withserver.sh starts a throwaway
// one); without it the server's cases are skipped, never run elsewhere.
class ArchiveBackendTest : public ::testing::TestWithParam<Backend>
{
protected:
    // A skip or a failed ASSERT in here keeps the test body from running, so no case starts with
    // an empty location or with tables left over from the one before.
    void SetUp() override
    {
        // A new fixture object is built for each case, so the temporary folder is new and the file
        // does not exist until something in the case opens it.
        if (GetParam() == Backend::Local) {
            m_location = m_dir.filePath(QStringLiteral("archive.sqlite"));
            return;
        }
        m_location = qEnvironmentVariable("ORVANDEL_TEST_SERVER");
        if (m_location.isEmpty())
            GTEST_SKIP() << "no test server: run through withserver.sh";
        // Each case starts from an empty server.
        RawDatabase raw(m_location);
        // The server cases share one database, and this drops what the previous case left. Two
        // runs against the same server at the same time would therefore pull the tables from under
        // each other.
        ASSERT_TRUE(raw.dropArchiveTables());
    }

    const QString &location() const { return m_location; }

    // Start and device have fixed defaults, so two calls that pass just different samples give
    // recordings that differ in nothing else. The cases about telling recordings apart rest on
    // that.
    static log::TemperatureLog sampleLog(std::vector<double> celsius, qint64 first = 1'760'000'000,
                                         const QString &device = QStringLiteral("6A00000012345621"))
    {
        return log::TemperatureLog(first, 600, std::move(celsius), device);
    }

    // Removes the folder and the SQLite file in it when the fixture goes. Server cases get a
    // folder too but do not use it.
    QTemporaryDir m_dir;
    QString m_location;
};

// Compares the bytes because == is too lenient and too strict at once: it takes -0.0 for 0.0, and
// a NaN differs from itself. The empty case is settled first, as data() of an empty vector may be
// null and memcmp must not be given that.
bool sameBits(const std::vector<double> &a, const std::vector<double> &b)
{
    return a.size() == b.size()
            && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// The two desks differ in both workstation and user, so a mix-up of either field shows.
const Downloader kFrontDesk{QStringLiteral("front-desk"), QStringLiteral("anna")};
const Downloader kColdRoom{QStringLiteral("cold-room"), QStringLiteral("bernd")};

TEST_P(ArchiveBackendTest, EntryReadsBackBitForBitWithWhoDownloadedIt)
{
    using limits = std::numeric_limits<double>;
    // Values that a detour through text or a narrower type would change: the sign of -0.0,
    // subnormal numbers, both ends of the range, and 0.1 + 0.2, which is not the double nearest to
    // 0.3 and needs 17 digits to survive as text.
    const std::vector<double> celsius{-0.0, limits::denorm_min(), -limits::denorm_min(),
                                      limits::min() / 3, limits::max(), -limits::max(),
                                      0.1 + 0.2, -40.0625, limits::epsilon()};
    // Declared outside the block so that it outlives the first Archive, which is gone before the
    // second one opens.
    qint64 id = 0;
    {
        Archive archive(location(), kFrontDesk);
        ASSERT_TRUE(archive.isOpen()) << archive.error().toStdString();
        const Archive::Saved saved = archive.save(sampleLog(celsius), QStringLiteral("1.0"),
                                                  1'765'000'000'123);
        ASSERT_TRUE(saved.error.isEmpty()) << saved.error.toStdString();
        id = saved.id;
    }
    // Read back at another desk, as a colleague would.
    Archive again(location(), kColdRoom);
    const Archive::Opened opened = again.read(id);
    ASSERT_TRUE(opened.log) << opened.error.toStdString();
    EXPECT_TRUE(sameBits(opened.log->celsius(), celsius));
    EXPECT_EQ(opened.log->deviceAddress(), QStringLiteral("6A00000012345621"));
    EXPECT_EQ(opened.log->firstSampleSecsSinceEpoch(), 1'760'000'000);
    // What the digest does not cover is read back too.
    EXPECT_EQ(opened.entry.workstation, kFrontDesk.workstation);
    EXPECT_EQ(opened.entry.user, kFrontDesk.user);
    // There has been one download so far, so the last download's time is the first one's. The odd
    // 123 milliseconds would be lost if the time were cut to seconds.
    EXPECT_EQ(opened.entry.lastDownloadedMsecsSinceEpoch, 1'765'000'000'123);

    const Archive::Listing listing = again.list();
    // Has to be an ASSERT: front() on an empty list is undefined, and a failed listing would
    // otherwise hide its error text behind a crash.
    ASSERT_EQ(listing.entries.size(), 1u) << listing.error.toStdString();
    const ArchiveEntry &entry = listing.entries.front();
    EXPECT_EQ(entry.id, id);
    EXPECT_EQ(entry.sampleCount, qint64(celsius.size()));
    EXPECT_EQ(entry.downloadedMsecsSinceEpoch, 1'765'000'000'123);
    EXPECT_EQ(entry.workstation, kFrontDesk.workstation);
    EXPECT_EQ(entry.user, kFrontDesk.user);
}

TEST_P(ArchiveBackendTest, EmptyLogIsKept)
{
    Archive archive(location());
    const Archive::Saved saved = archive.save(sampleLog({}), QStringLiteral("1.0"), 5);
    ASSERT_TRUE(saved.error.isEmpty()) << saved.error.toStdString();
    const Archive::Opened opened = archive.read(saved.id);
    // A log without samples must still come back as a log. It is told from a failed read by
    // opened.log being set, not by its size.
    ASSERT_TRUE(opened.log) << opened.error.toStdString();
    EXPECT_EQ(opened.log->size(), 0);
}

TEST_P(ArchiveBackendTest, SameRecordingAtTwoDesksIsOneEntryWithTwoDownloads)
{
    // Each save runs through a temporary Archive that is destroyed at the end of its statement, so
    // the second desk can recognise the recording only from what is stored.
    const Archive::Saved first =
            Archive(location(), kFrontDesk).save(sampleLog({1.0, 2.0}), QStringLiteral("1.0"), 100);
    const Archive::Saved second =
            Archive(location(), kColdRoom).save(sampleLog({1.0, 2.0}), QStringLiteral("1.0"), 200);
    // Another recording of the same device and start is another entry.
    const Archive::Saved other =
            Archive(location(), kColdRoom).save(sampleLog({1.0, 2.5}), QStringLiteral("1.0"), 300);
    ASSERT_TRUE(first.error.isEmpty() && second.error.isEmpty() && other.error.isEmpty())
            << first.error.toStdString() << second.error.toStdString() << other.error.toStdString();
    EXPECT_FALSE(first.alreadyKept);
    EXPECT_TRUE(second.alreadyKept);
    EXPECT_EQ(second.id, first.id);
    EXPECT_NE(other.id, first.id);

    const Archive::Listing listing = Archive(location()).list();
    ASSERT_EQ(listing.entries.size(), 2u);
    // The list has the newest at the front: the entry saved at 300 comes before this one, saved at
    // 100 and again at 200. The second save moved the last download's time to 200 without making a
    // new entry.
    EXPECT_EQ(listing.entries.back().id, first.id);
    EXPECT_EQ(listing.entries.back().lastDownloadedMsecsSinceEpoch, 200);
    // The first download's desk stays the entry's; both downloads are noted.
    EXPECT_EQ(listing.entries.back().workstation, kFrontDesk.workstation);
    RawDatabase raw(location());
    EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM downloads WHERE entry_id = ?"),
                        {first.id}).toInt(), 2);
    // The download at 200 carries the second desk's name in its own row, while the entry still
    // names the desk of the download at 100.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT workstation FROM downloads WHERE entry_id = ? "
                                       "AND downloaded_ms = 200"), {first.id}).toString(),
              kColdRoom.workstation);
}

// Long logs are compared piece by piece: a difference in the last sample,
// far past the first piece, still makes another recording.
TEST_P(ArchiveBackendTest, LongRecordingsDifferingOnlyInTheLastSampleAreTwo)
{
    std::vector<double> celsius(40'000);
    // Steps of 0.0625 are exact in binary. The last index, 39999, leaves 35 modulo 97, so the last
    // sample is 2.1875.
    for (size_t i = 0; i < celsius.size(); ++i)
        celsius[i] = double(i % 97) * 0.0625;
    std::vector<double> lastDiffers = celsius;
    // The next double above 2.1875, the smallest difference there can be. Comparing rounded values
    // or with a tolerance would take the two logs for one.
    lastDiffers.back() = std::nextafter(lastDiffers.back(), 100.0);

    Archive archive(location(), kFrontDesk);
    const Archive::Saved first = archive.save(sampleLog(celsius), QStringLiteral("1.0"), 100);
    const Archive::Saved other = archive.save(sampleLog(lastDiffers), QStringLiteral("1.0"), 200);
    // By now two entries share device, start and length. This save must find the older one and the
    // save at 400 the newer one, so taking simply the first or the latest candidate would fail one
    // of them.
    const Archive::Saved again = archive.save(sampleLog(celsius), QStringLiteral("1.0"), 300);
    ASSERT_TRUE(first.error.isEmpty() && other.error.isEmpty() && again.error.isEmpty())
            << first.error.toStdString() << other.error.toStdString() << again.error.toStdString();
    EXPECT_FALSE(other.alreadyKept);
    EXPECT_NE(other.id, first.id);
    EXPECT_TRUE(again.alreadyKept);
    EXPECT_EQ(again.id, first.id);
    const Archive::Saved otherAgain = archive.save(sampleLog(lastDiffers), QStringLiteral("1.0"), 400);
    EXPECT_TRUE(otherAgain.alreadyKept);
    EXPECT_EQ(otherAgain.id, other.id);
}

TEST_P(ArchiveBackendTest, DamagedSampleByteIsDetected)
{
    const Archive::Saved saved = Archive(location()).save(sampleLog({20.0, 21.0}), QStringLiteral("1.0"), 1);
    ASSERT_TRUE(saved.error.isEmpty()) << saved.error.toStdString();
    {
        RawDatabase raw(location());
        QByteArray samples = raw.value(QStringLiteral("SELECT samples FROM entries WHERE id = ?"),
                                       {saved.id}).toByteArray();
        // Two samples of eight bytes each. It also makes sure that the index below lies inside the
        // array, as a failed query would give an empty one.
        ASSERT_EQ(samples.size(), 16);
        // Flips one bit within the first sample's mantissa, whichever the byte order. The value
        // stays a finite number very close to 20, so nothing but the digest can give the damage
        // away.
        samples[3] = char(samples[3] ^ 0x01);
        ASSERT_TRUE(raw.exec(QStringLiteral("UPDATE entries SET samples = ? WHERE id = ?"),
                             {samples, saved.id}));
    }
    const Archive::Opened opened = Archive(location()).read(saved.id);
    EXPECT_FALSE(opened.log);
    EXPECT_TRUE(opened.damaged);
}

// An entry whose digest matches but whose samples are no temperatures, as a
// program other than this one could write it: refused, saying which sample.
TEST_P(ArchiveBackendTest, AnEntryThatIsNoPlausibleLogIsRefusedNamingTheSample)
{
    // The save accepts the NaN and stores it with a matching digest, so the refusal has to come
    // from reading. The message counts samples from one: index 1 is "sample 2".
    const Archive::Saved saved = Archive(location()).save(
            sampleLog({20.0, std::numeric_limits<double>::quiet_NaN()}), QStringLiteral("1.0"), 1);
    ASSERT_TRUE(saved.error.isEmpty()) << saved.error.toStdString();
    const Archive::Opened opened = Archive(location()).read(saved.id);
    EXPECT_FALSE(opened.log);
    EXPECT_EQ(opened.error, QStringLiteral("The archived download %1 cannot be shown: sample 2 is not a "
                                           "finite temperature: nan").arg(saved.id));
}

// An entry of the same recording whose digest or fields were damaged is no
// record of it: the download is kept anew, the damaged entry stays refused,
// and the save names it. Damaged twice over, both are named.
TEST_P(ArchiveBackendTest, DamagedEntryOfTheSameRecordingDoesNotSwallowANewDownload)
{
    // Both statements write 32 zero bytes; the two databases merely have different functions for
    // it.
    const QString zeroHash = GetParam() == Backend::Local
            ? QStringLiteral("UPDATE entries SET hash = zeroblob(32) WHERE id = ?")
            : QStringLiteral("UPDATE entries SET hash = decode(repeat('00', 32), 'hex') WHERE id = ?");
    // The last two rows leave the digest alone and change a field beside the samples, from 100 to
    // 7 and from '1.0' to 'x'. That they must count as damage too means the digest has to cover
    // these fields.
    const struct
    {
        const char *what;
        QString statement;
    } damages[] = {
        {"digest zeroed", zeroHash},
        {"first download's time changed", QStringLiteral("UPDATE entries SET downloaded_ms = 7 WHERE id = ?")},
        {"program version changed", QStringLiteral("UPDATE entries SET program_version = 'x' WHERE id = ?")},
    };
    for (const auto &damage : damages) {
        SCOPED_TRACE(damage.what);
        // The rounds share one database, so each empties it first, downloads before the entries
        // they point to. The results are not asserted because in the first round no Archive has
        // made the tables yet.
        RawDatabase(location()).exec(QStringLiteral("DELETE FROM downloads"));
        RawDatabase(location()).exec(QStringLiteral("DELETE FROM entries"));
        Archive archive(location(), kFrontDesk);
        const Archive::Saved first = archive.save(sampleLog({1.0, 2.0}), QStringLiteral("1.0"), 100);
        ASSERT_TRUE(first.error.isEmpty()) << first.error.toStdString();
        // Changed over another connection while `archive` stays open, so the following save has to
        // look at the stored rows and cannot rely on what it remembers of its own.
        ASSERT_TRUE(RawDatabase(location()).exec(damage.statement, {first.id}));

        const Archive::Saved again = archive.save(sampleLog({1.0, 2.0}), QStringLiteral("1.0"), 200);
        ASSERT_TRUE(again.error.isEmpty()) << again.error.toStdString();
        EXPECT_FALSE(again.alreadyKept);
        EXPECT_NE(again.id, first.id);
        // With A for the first id and B for the second, this save returns B, not already kept, and
        // names A. The third save below returns B as already kept and still names A.
        EXPECT_EQ(again.damagedIds, std::vector<qint64>{first.id});
        EXPECT_TRUE(archive.read(first.id).damaged);
        const Archive::Opened opened = archive.read(again.id);
        ASSERT_TRUE(opened.log) << opened.error.toStdString();
        EXPECT_TRUE(sameBits(opened.log->celsius(), {1.0, 2.0}));

        // The new entry is the recording from now on; the damaged one is still named.
        const Archive::Saved third = archive.save(sampleLog({1.0, 2.0}), QStringLiteral("1.0"), 300);
        EXPECT_TRUE(third.alreadyKept);
        EXPECT_EQ(third.id, again.id);
        EXPECT_EQ(third.damagedIds, std::vector<qint64>{first.id});
        // Three saves, two entries: the list goes on showing the damaged one beside its
        // replacement.
        EXPECT_EQ(archive.list().entries.size(), 2u);
    }
}

TEST_P(ArchiveBackendTest, NewerSchemaIsRefusedUntouched)
{
    // Makes the tables and leaves one entry, so that there is a version to raise and something to
    // find unharmed afterwards.
    ASSERT_TRUE(Archive(location()).save(sampleLog({1.0}), QStringLiteral("1.0"), 1).error.isEmpty());
    const QString bump = GetParam() == Backend::Local
            ? QStringLiteral("PRAGMA user_version = 99")
            : QStringLiteral("UPDATE orvandel_schema_version SET version = 99");
    ASSERT_TRUE(RawDatabase(location()).exec(bump));

    Archive archive(location());
    EXPECT_FALSE(archive.isOpen());
    EXPECT_TRUE(archive.error().contains(QStringLiteral("newer version"))) << archive.error().toStdString();
    // Saving on an archive that did not open must return the same reason as an error. The count of
    // 1 below shows that nothing was written.
    EXPECT_TRUE(archive.save(sampleLog({2.0}), QStringLiteral("1.0"), 2).error.contains(
            QStringLiteral("newer version")));
    RawDatabase raw(location());
    EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM entries")).toInt(), 1);
}

// The database refusing an entry: the save says why, naming the archive, keeps
// nothing of it, and the next save on the same connection goes through with
// its texts as given, quotes and letters beyond ASCII alike.
TEST_P(ArchiveBackendTest, RefusedEntryIsSaidAndTheNextSaveGoesThrough)
{
    // Opened before the trigger is made, since the trigger needs the entries table to exist.
    Archive archive(location());
    ASSERT_TRUE(archive.isOpen()) << archive.error().toStdString();
    // SQLite takes the trigger's body inline, while PostgreSQL wants a function first and then a
    // trigger calling it, hence a list run in order. On the server a function is not dropped along
    // with the table, so OR REPLACE accepts one left by an earlier run.
    const QStringList refuse = GetParam() == Backend::Local
            ? QStringList{QStringLiteral(
                      "CREATE TRIGGER refuse BEFORE INSERT ON entries WHEN NEW.device = 'REFUSED' "
                      "BEGIN SELECT RAISE(ABORT, 'no entries of REFUSED here'); END")}
            : QStringList{QStringLiteral(
                                  "CREATE OR REPLACE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                                  "$$BEGIN IF NEW.device = 'REFUSED' THEN "
                                  "RAISE EXCEPTION 'no entries of REFUSED here'; END IF; "
                                  "RETURN NEW; END$$"),
                          QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON entries "
                                         "FOR EACH ROW EXECUTE FUNCTION refuse()")};
    {
        RawDatabase raw(location());
        for (const QString &statement : refuse)
            ASSERT_TRUE(raw.exec(statement)) << statement.toStdString();
    }

    // Only this device name sets off the trigger; the later saves pass through it untouched.
    const Archive::Saved refused = archive.save(sampleLog({1.0, 2.0}, 1'760'000'000,
                                                          QStringLiteral("REFUSED")),
                                                QStringLiteral("1.0"), 10);
    EXPECT_EQ(refused.id, 0);
    EXPECT_TRUE(refused.error.contains(archive.path())) << refused.error.toStdString();
    EXPECT_TRUE(refused.error.contains(QStringLiteral("no entries of REFUSED here")))
            << refused.error.toStdString();

    const Downloader abroad{QStringLiteral("Kühlraum 'Süd'"), QStringLiteral("Åsa Ødegård")};
    // Ends in an apostrophe, which would close the string early in a statement pasted together
    // from text.
    const QString device = QStringLiteral("6A0000001234562\'");
    const Archive::Saved saved =
            Archive(location(), abroad).save(sampleLog({3.0}, 1'760'000'000, device),
                                             QStringLiteral("1.0 β"), 20);
    ASSERT_TRUE(saved.error.isEmpty()) << saved.error.toStdString();
    // Goes over the connection that was refused. PostgreSQL rejects further statements in a
    // transaction after an error until it is rolled back, so this fails if the refused save left
    // its transaction open.
    const Archive::Saved again = archive.save(sampleLog({4.0}), QStringLiteral("1.0"), 30);
    ASSERT_TRUE(again.error.isEmpty()) << again.error.toStdString();

    const Archive::Listing listing = archive.list();
    ASSERT_EQ(listing.entries.size(), 2u);
    const ArchiveEntry &entry = listing.entries.back();
    EXPECT_EQ(entry.id, saved.id);
    EXPECT_EQ(entry.deviceAddress, device);
    EXPECT_EQ(entry.workstation, abroad.workstation);
    EXPECT_EQ(entry.user, abroad.user);
    EXPECT_EQ(entry.programVersion, QStringLiteral("1.0 β"));
    const Archive::Opened opened = archive.read(saved.id);
    ASSERT_TRUE(opened.log) << opened.error.toStdString();
    EXPECT_TRUE(sameBits(opened.log->celsius(), {3.0}));
    EXPECT_EQ(opened.entry.deviceAddress, device);
    EXPECT_EQ(opened.entry.workstation, abroad.workstation);
    EXPECT_EQ(opened.entry.user, abroad.user);
    RawDatabase raw(location());
    // One row for each of the two saves that went through. A third would mean that the refused
    // save had left its download behind.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM downloads")).toInt(), 2);
}

// Four desks saving fifty downloads each at the same moment: every one is
// an entry of its own, none lost, none merged, each digest intact.
TEST_P(ArchiveBackendTest, FourWritersSavingAtOnceKeepEveryEntryOnce)
{
    constexpr int kWriters = 4;
    constexpr int kEach = 50;
    // Made once before the writers start, as a first start at a desk would.
    ASSERT_TRUE(Archive(location()).isOpen());
    QProcess writers[kWriters];
    // start() does not wait, so the four processes overlap. They are told the location, the number
    // of saves, the samples per log and a number from 1 to 4 that differs for each.
    for (int w = 0; w < kWriters; ++w)
        writers[w].start(QStringLiteral(ARCHIVE_WRITER),
                         {location(), QString::number(kEach), QStringLiteral("2000"),
                          QString::number(w + 1)});
    for (QProcess &writer : writers) {
        // Allows five minutes. If it fails, the test returns and the QProcess destructors kill the
        // writers still running.
        ASSERT_TRUE(writer.waitForFinished(300000));
        EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
        // The writer prints one line per save, so a save dropped without an error exit shows here.
        EXPECT_EQ(writer.readAllStandardOutput().count('\n'), kEach);
    }
    Archive archive(location());
    const Archive::Listing listing = archive.list();
    // 4 times 50 is 200: fewer means entries lost or merged, more means some stored twice.
    ASSERT_EQ(listing.entries.size(), size_t(kWriters * kEach)) << listing.error.toStdString();
    for (const ArchiveEntry &entry : listing.entries) {
        const Archive::Opened opened = archive.read(entry.id);
        ASSERT_TRUE(opened.log) << opened.error.toStdString();
        EXPECT_EQ(opened.log->size(), 2000);
    }
}

// Two desks starting at once on a server without tables: both make them or
// find them made, neither fails.
TEST_P(ArchiveBackendTest, TwoFirstStartsAtOnceBothSucceed)
{
    // No Archive is opened beforehand, unlike in the case above, so making the tables is itself
    // part of the race. Each process saves one log of ten samples, which gives two entries.
    QProcess writers[2];
    for (int w = 0; w < 2; ++w)
        writers[w].start(QStringLiteral(ARCHIVE_WRITER),
                         {location(), QStringLiteral("1"), QStringLiteral("10"), QString::number(w + 1)});
    for (QProcess &writer : writers) {
        ASSERT_TRUE(writer.waitForFinished(60000));
        EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    }
    EXPECT_EQ(Archive(location()).list().entries.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Backends, ArchiveBackendTest,
                         ::testing::Values(Backend::Local, Backend::Server),
                         [](const auto &info) {
                             // Becomes the end of the test's name, as in
                             // Backends/ArchiveBackendTest.EmptyLogIsKept/Local, so a filter can
                             // pick one backend.
                             return info.param == Backend::Local ? "Local" : "Server";
                         });

} // namespace
} // namespace orvandel::archive
