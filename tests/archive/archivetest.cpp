/*
 * Checks Archive against real SQLite files, each test in a temporary folder of its own. Most tests
 * save through an Archive, then go round it, with RawDatabase or with the file's plain bytes, to
 * see what reached the disk or to alter it, and open another Archive to see what it makes of the
 * result. Blocks in braces close one connection before the next step reads or rewrites the file,
 * so their extent is part of the test. Where the write-ahead log matters, an Archive is held open
 * on purpose, as closing the last connection would fold the log into the main file. Damage, a
 * newer format and unusable places must come back as error texts and flags in the results, with
 * the files unchanged where that is promised.
 */
#include "archive/archive.h"
#include "archive/archivelocation.h"
#include "archive/keeping.h"
#include "archive/entrydigest.h"
#include "archive/samplebytes.h"
#include "rawdatabase.h"
#include "tests/support/scopedenvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace orvandel::archive {
namespace {

using testsupport::RawDatabase;

// GoogleTest makes a new fixture object for each test, so no archive carries over from one test to
// another.
class ArchiveTest : public ::testing::Test
{
protected:
    // Gives the name alone; no file is there until something opens or writes it. Several Archive
    // and RawDatabase objects in one test meet in the same file through it.
    QString path() const { return m_dir.filePath(QStringLiteral("archive.sqlite")); }

    // With the defaults, two calls with equal samples describe the same recording, which the
    // archive keeps as one entry. A test that needs separate entries must vary the samples, the
    // first instant or the device.
    static log::TemperatureLog sampleLog(std::vector<double> celsius, qint64 first = 1'760'000'000,
                                         const QString &device = QStringLiteral("6A00000012345621"))
    {
        return log::TemperatureLog(first, 600, std::move(celsius), device);
    }

    // A file that cannot be opened gives the same empty array as an empty one, so a comparison of
    // before and after means something only for a file known to exist.
    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

// Compares memory because == takes -0.0 and 0.0 for equal and would miss a lost sign. The test for
// empty comes first since data() of an empty vector may be null, which memcmp must not be given
// even for a length of zero.
bool sameBits(const std::vector<double> &a, const std::vector<double> &b)
{
    return a.size() == b.size()
            && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

TEST_F(ArchiveTest, EntryReadsBackBitForBitWithEveryField)
{
    using limits = std::numeric_limits<double>;
    // Values that a detour through text or a narrower type would spoil: both zeros, subnormals,
    // the two ends of the range, and 0.1 + 0.2, which is not the double nearest to 0.3.
    const std::vector<double> celsius{-0.0,          0.0,           limits::denorm_min(),
                                      -limits::denorm_min(), limits::min() / 3, limits::min(),
                                      limits::max(), -limits::max(), 1e300,
                                      -1e-300,       21.5,          0.1 + 0.2,
                                      -40.0625,      limits::epsilon()};
    Archive archive(path());
    ASSERT_TRUE(archive.isOpen()) << archive.error().toStdString();
    // The odd 123 milliseconds would be lost if the download time were cut to whole seconds; the
    // listing below must still show them.
    const Archive::Saved saved = archive.save(sampleLog(celsius), QStringLiteral("1.0"), 1'765'000'000'123);
    ASSERT_TRUE(saved.error.isEmpty()) << saved.error.toStdString();
    EXPECT_FALSE(saved.alreadyKept);

    // Read back through another object, as the next start of the program would.
    Archive again(path());
    const Archive::Opened opened = again.read(saved.id);
    ASSERT_TRUE(opened.log) << opened.error.toStdString();
    EXPECT_TRUE(sameBits(opened.log->celsius(), celsius));
    EXPECT_TRUE(std::signbit(opened.log->celsiusAt(0)));
    EXPECT_EQ(opened.log->firstSampleSecsSinceEpoch(), 1'760'000'000);
    EXPECT_EQ(opened.log->intervalSecs(), 600);
    EXPECT_EQ(opened.log->deviceAddress(), QStringLiteral("6A00000012345621"));

    const Archive::Listing listing = again.list();
    ASSERT_EQ(listing.entries.size(), 1u);
    const ArchiveEntry &entry = listing.entries.front();
    EXPECT_EQ(entry.id, saved.id);
    // The log counts its first sample in seconds, the entry in milliseconds: 1'760'000'000 s
    // becomes 1'760'000'000'000 ms.
    EXPECT_EQ(entry.firstSampleMsecsSinceEpoch, 1'760'000'000'000);
    EXPECT_EQ(entry.sampleCount, qint64(celsius.size()));
    EXPECT_EQ(entry.downloadedMsecsSinceEpoch, 1'765'000'000'123);
    EXPECT_EQ(entry.programVersion, QStringLiteral("1.0"));
    EXPECT_EQ(opened.entry.digest.size(), 32);
}

TEST_F(ArchiveTest, EmptyLogIsKeptAsARecordOfNothing)
{
    // No samples is no error: the entry gets an id, keeps its device and lists a count of 0, and
    // reading it gives a log that is present but empty.
    Archive archive(path());
    const Archive::Saved saved = archive.save(sampleLog({}), QStringLiteral("1.0"), 1000);
    ASSERT_TRUE(saved.error.isEmpty()) << saved.error.toStdString();
    const Archive::Opened opened = archive.read(saved.id);
    ASSERT_TRUE(opened.log) << opened.error.toStdString();
    EXPECT_TRUE(opened.log->isEmpty());
    EXPECT_EQ(opened.log->deviceAddress(), QStringLiteral("6A00000012345621"));
    EXPECT_EQ(archive.list().entries.at(0).sampleCount, 0);
}

// A save is durable at its commit, in the log beside the archive; the copy
// into the main file comes later, but always comes: before the next save,
// on checkpoint(), or as the Keeping that saved ends.
TEST_F(ArchiveTest, EntriesReachTheMainFileAfterTheSaveNeverLost)
{
    // The main file alone, as a copy made without the log beside it would hold.
    const auto entriesInMainFile = [this] {
        // A new folder for each call, because QFile::copy does not overwrite. SQLite looks for a
        // log named after the copy and finds none there, so it sees just what the main file holds.
        // A failed copy gives -1, which no count can equal.
        QTemporaryDir copyDir;
        const QString copy = copyDir.filePath(QStringLiteral("copy.sqlite"));
        if (!QFile::copy(path(), copy))
            return -1;
        // No tables yet counts as no entries.
        return RawDatabase(copy).value(QStringLiteral("SELECT COUNT(*) FROM entries")).toInt();
    };
    const std::vector<double> celsius(5000, 4.5);
    // Must stay open to the end of the test. SQLite by default copies the log into the main file
    // when the last connection closes, so without this one the short-lived archive below would
    // move the entry by itself and the counts would prove nothing.
    Archive archive(path());
    const Archive::Saved first = archive.save(sampleLog(celsius, 1000), QStringLiteral("1.0"), 1);
    ASSERT_TRUE(first.error.isEmpty()) << first.error.toStdString();
    EXPECT_EQ(entriesInMainFile(), 0);
    // Kept all the same: another program opens it at once.
    const Archive::Opened opened = Archive(path()).read(first.id);
    ASSERT_TRUE(opened.log) << opened.error.toStdString();
    EXPECT_EQ(opened.log->size(), 5000);

    ASSERT_TRUE(archive.save(sampleLog(celsius, 2000), QStringLiteral("1.0"), 2).error.isEmpty());
    // The second save first moved the first entry over and then left its own in the log, hence 1
    // and not 2.
    EXPECT_EQ(entriesInMainFile(), 1);
    EXPECT_EQ(archive.checkpoint(), QString());
    EXPECT_EQ(entriesInMainFile(), 2);

    {
        // The braces decide the result: while this object lives the main file still holds 2
        // entries, and its end brings the third. As the outer archive is still open, that is not
        // the work of a last connection closing.
        Keeping keeping(path(), path());
        ASSERT_TRUE(keeping.keep(sampleLog(celsius, 3000), QStringLiteral("1.0"), 3).error.isEmpty());
        EXPECT_EQ(entriesInMainFile(), 2);
    }
    EXPECT_EQ(entriesInMainFile(), 3);
}

// Saving in a loop through one archive keeps the log beside it to about one
// entry: each save first copies the one before into the main file.
TEST_F(ArchiveTest, LogBesideTheArchiveStaysAboutOneEntryLong)
{
    constexpr qint64 kSamples = 400000;
    // 400,000 samples of 8 bytes make 3,200,000 bytes an entry, so six entries left in the log
    // would come to over 19 million.
    constexpr qint64 kEntryBytes = kSamples * qint64(sizeof(double));
    Archive archive(path());
    for (int k = 0; k < 6; ++k) {
        // Both the value and the first instant change with k, so no save is taken for a recording
        // already kept, which would write far less.
        const Archive::Saved saved = archive.save(
                sampleLog(std::vector<double>(size_t(kSamples), double(k)), 1000 * (k + 1)),
                QStringLiteral("1.0"), k);
        ASSERT_TRUE(saved.error.isEmpty()) << saved.error.toStdString();
    }
    // Measured while the archive is open, since SQLite normally deletes the log when the last
    // connection closes. Above one entry's bytes, the last save is still in it; below two, it
    // never had to hold two entries together.
    const qint64 logBytes = QFileInfo(path() + QStringLiteral("-wal")).size();
    EXPECT_GT(logBytes, kEntryBytes);
    EXPECT_LT(logBytes, 2 * kEntryBytes);
}

TEST_F(ArchiveTest, SameRecordingTwiceIsOneEntryWithTwoDownloads)
{
    Archive archive(path());
    const Archive::Saved first = archive.save(sampleLog({20.0, 20.5}), QStringLiteral("1.0"), 1000);
    // Differs from the first save in program version and download time alone, and neither makes it
    // another recording.
    const Archive::Saved second = archive.save(sampleLog({20.0, 20.5}), QStringLiteral("1.1"), 5000);
    ASSERT_TRUE(second.error.isEmpty()) << second.error.toStdString();
    EXPECT_TRUE(second.alreadyKept);
    EXPECT_EQ(second.id, first.id);

    // Any difference, however small, is another recording.
    const Archive::Saved other = archive.save(sampleLog({20.0, std::nextafter(20.5, 21.0)}),
                                              QStringLiteral("1.1"), 6000);
    // nextafter gives the very next double above 20.5, so a match is exact and allows no
    // tolerance.
    EXPECT_FALSE(other.alreadyKept);
    EXPECT_NE(other.id, first.id);
    const Archive::Saved otherDevice = archive.save(
            sampleLog({20.0, 20.5}, 1'760'000'000, QStringLiteral("7B00000012345621")),
            QStringLiteral("1.1"), 7000);
    EXPECT_FALSE(otherDevice.alreadyKept);

    const Archive::Listing listing = archive.list();
    ASSERT_EQ(listing.entries.size(), 3u);
    // Newest download first; the downloaded-again entry keeps its first
    // download, which its digest covers, and notes the latest.
    EXPECT_EQ(listing.entries.at(0).id, otherDevice.id);
    // The latest downloads are 7000, 6000 and 5000, which puts the first recording third of three.
    EXPECT_EQ(listing.entries.at(2).id, first.id);
    EXPECT_EQ(listing.entries.at(2).downloadedMsecsSinceEpoch, 1000);
    EXPECT_EQ(listing.entries.at(2).lastDownloadedMsecsSinceEpoch, 5000);
    // Noting the second download must not disturb what the digest covers, or the entry would now
    // read as damaged.
    EXPECT_TRUE(archive.read(first.id).log);

    RawDatabase raw(path());
    EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM downloads WHERE entry_id = ?"), {first.id})
                      .toInt(),
              2);
}

TEST_F(ArchiveTest, RemovedEntriesAreGoneAndTheOthersStay)
{
    Archive archive(path());
    const qint64 a = archive.save(sampleLog({1.0}, 100), QStringLiteral("1.0"), 1).id;
    const qint64 b = archive.save(sampleLog({2.0}, 200), QStringLiteral("1.0"), 2).id;
    const qint64 c = archive.save(sampleLog({3.0}, 300), QStringLiteral("1.0"), 3).id;
    // One call takes several ids and a reason, and returns an error text that is empty on success.
    EXPECT_TRUE(archive.remove({a, c}, QStringLiteral("Recorded in error")).isEmpty());
    const Archive::Listing listing = archive.list();
    ASSERT_EQ(listing.entries.size(), 1u);
    EXPECT_EQ(listing.entries.front().id, b);
    EXPECT_FALSE(archive.read(a).log);
    EXPECT_EQ(archive.read(a).error, QStringLiteral("There is no archived download %1").arg(a));
    RawDatabase raw(path());
    // Three saves noted three downloads; one row left shows that the removed entries took theirs
    // with them.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM downloads")).toInt(), 1);
}

TEST_F(ArchiveTest, DamagedBytesOrFieldsAreDetected)
{
    // Each statement spoils one thing and leaves the stored digest value alone. The cut to 20
    // bytes leaves two and a half samples of the three, a length that is no multiple of 8.
    const struct {
        const char *what;
        const char *statement;
    } damages[] = {
        {"a sample byte", "UPDATE entries SET samples = CAST(? AS BLOB)"},
        {"the device", "UPDATE entries SET device = 'forged'"},
        {"the first instant", "UPDATE entries SET first_sample_ms = first_sample_ms + 1000"},
        {"the sample count", "UPDATE entries SET sample_count = 2"},
        {"a half-copied sample", "UPDATE entries SET samples = substr(samples, 1, 20)"},
        {"the digest's name, to the other one known", "UPDATE entries SET digest = 'blake2b-256'"},
    };
    for (const auto &damage : damages) {
        SCOPED_TRACE(damage.what);
        // A folder for each case, so the damages do not add up and each must be found by itself.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.sqlite"));
        qint64 id = 0;
        QByteArray bytes;
        {
            Archive archive(file);
            id = archive.save(sampleLog({20.0, 21.0, 22.0}), QStringLiteral("1.0"), 1).id;
            bytes = RawDatabase(file).value(QStringLiteral("SELECT samples FROM entries")).toByteArray();
        }
        // Samples take 8 bytes each, so byte 9 lies in the second one, 21.0. One bit is flipped
        // and the length stays 24, which leaves only the digest to notice it.
        bytes[9] = char(bytes[9] ^ 0x01);
        {
            RawDatabase raw(file);
            const QString statement = QString::fromLatin1(damage.statement);
            // Just the statement with a placeholder is given the altered bytes; the others have
            // nothing to bind.
            ASSERT_TRUE(statement.contains(u'?') ? raw.exec(statement, {bytes}) : raw.exec(statement));
        }
        Archive archive(file);
        const Archive::Opened opened = archive.read(id);
        EXPECT_FALSE(opened.log);
        EXPECT_TRUE(opened.damaged);
        EXPECT_EQ(opened.error, QStringLiteral("The archived download %1 is damaged").arg(id));
    }
}

// SQLite's variable-length integer: seven bits a byte, most significant first.
QByteArray sqliteVarint(quint64 value)
{
    // The last byte has its high bit clear, and those put before it have it set. 300 gives 0x2c
    // from its low seven bits, then 2 is left and goes in front as 0x82: 82 2c. Zero still gives
    // one byte.
    QByteArray bytes(1, char(value & 0x7f));
    for (value >>= 7; value != 0; value >>= 7)
        bytes.prepend(char((value & 0x7f) | 0x80));
    return bytes;
}

// A row whose header claims 1 MiB of samples (and a sample count to match)
// in a file of 44 KiB, the row's size forged alike so SQLite takes the
// claim: found damaged from the claim alone, with no memory of that size
// taken nor a byte of it read.
TEST_F(ArchiveTest, SamplesLongerThanTheFileCanHoldAreDamagedUnread)
{
    constexpr qint64 kSamples = 2048;
    // 131,071 samples of 8 bytes. The header will hold 2 * 1,048,568 + 12 = 2,097,148, just below
    // 2^21, so it still fits in three bytes; a full 1 MiB would need a fourth and shift what
    // follows.
    constexpr qint64 kClaimedBytes = 1'048'568;
    qint64 id = 0;
    {
        Archive archive(path());
        id = archive.save(sampleLog(std::vector<double>(kSamples, 5.0)), QStringLiteral("1.0"), 1).id;
        ASSERT_NE(id, 0);
    }
    {
        // Small pages, so the file is far smaller than the claim.
        RawDatabase raw(path());
        // The order counts: SQLite does not change the page size of a database in WAL mode, and
        // the new size takes effect only at the VACUUM. Leaving WAL also puts the whole archive in
        // the one file patched below.
        for (const char *statement : {"PRAGMA journal_mode=DELETE", "PRAGMA page_size=4096", "VACUUM"})
            ASSERT_TRUE(raw.exec(QString::fromLatin1(statement))) << statement;
        ASSERT_TRUE(raw.exec(QStringLiteral("UPDATE entries SET sample_count = ?"), {kClaimedBytes / 8}));
        // Rebuilds the file without leftovers of the row as it was before the update, so the
        // search for its header finds one place.
        ASSERT_TRUE(raw.exec(QStringLiteral("VACUUM")));
    }
    QByteArray bytes = fileBytes(path());
    ASSERT_LT(bytes.size(), kClaimedBytes / 8);
    // In the record's header: the digest (32 bytes), its name (7 letters),
    // then the samples' length; before the record, its size and the row id.
    const QByteArray samplesType = QByteArray::fromHex("4c1b") + sqliteVarint(2 * kSamples * 8 + 12);
    // SQLite writes a blob of N bytes as 2N + 12 and a text as 2N + 13: 32 bytes give 0x4c, 7
    // letters 0x1b, and the 16,384 bytes of samples 32,780, which takes three bytes.
    const qsizetype header = bytes.indexOf(samplesType);
    ASSERT_GE(header, 0);
    // A second match would leave it open which bytes are the header, and the patch could spoil
    // something else.
    ASSERT_EQ(bytes.indexOf(samplesType, header + 1), -1);
    // The row's full size is not known beforehand, as the other columns add some bytes to the
    // samples' 16,384. Each size from there up is tried until its varint, followed by row id 1,
    // turns up before the header.
    qsizetype cell = -1;
    qint64 size = kSamples * 8;
    for (; cell < 0 && size < kSamples * 8 + 400; ++size)
        cell = bytes.lastIndexOf(sqliteVarint(quint64(size)) + '\x01', header);
    // The loop adds one more after the hit and before it stops, so this goes back to the size that
    // matched.
    --size;
    // The size stands shortly before the header; a match farther off would be chance.
    ASSERT_TRUE(cell >= 0 && header - cell < 60);
    const QByteArray forgedSize = sqliteVarint(quint64(size - kSamples * 8 + kClaimedBytes));
    const QByteArray forgedType = QByteArray::fromHex("4c1b") + sqliteVarint(2 * kClaimedBytes + 12);
    // The row's size grows by as much as the samples' claim does. From 16,384 to 2,097,151 a
    // varint takes three bytes, so old and new are equally long and the patch moves nothing else
    // in the file.
    ASSERT_EQ(forgedSize.size(), 3);
    ASSERT_EQ(forgedType.size(), samplesType.size());
    bytes.replace(header, samplesType.size(), forgedType);
    bytes.replace(cell, forgedSize.size(), forgedSize);
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    // Makes sure that SQLite itself believes the forged length; otherwise the refusal below could
    // come from a file it cannot read at all.
    EXPECT_EQ(RawDatabase(path()).value(QStringLiteral("SELECT length(samples) FROM entries")).toLongLong(),
              kClaimedBytes);

    Archive archive(path());
    const Archive::Opened opened = archive.read(id);
    EXPECT_FALSE(opened.log);
    EXPECT_TRUE(opened.damaged) << opened.error.toStdString();
    EXPECT_EQ(opened.error, Archive::damagedText(id));
}

TEST_F(ArchiveTest, AnEntryNamingAnUnknownDigestIsNotShown)
{
    qint64 id = 0;
    {
        Archive archive(path());
        id = archive.save(sampleLog({20.0}), QStringLiteral("1.0"), 1).id;
    }
    // The samples and the digest's bytes are as saved, but they cannot be checked under a name
    // that is not known. The entry counts as damaged, with a message of its own that gives the
    // name.
    ASSERT_TRUE(RawDatabase(path()).exec(QStringLiteral("UPDATE entries SET digest = 'md5'")));
    Archive archive(path());
    const Archive::Opened opened = archive.read(id);
    EXPECT_FALSE(opened.log);
    EXPECT_TRUE(opened.damaged);
    EXPECT_EQ(opened.error,
              QStringLiteral("The archived download %1 names a digest this version does not know: md5")
                      .arg(id));
}

TEST_F(ArchiveTest, NewerArchiveIsRefusedAndLeftUntouched)
{
    {
        Archive archive(path());
        archive.save(sampleLog({20.0}), QStringLiteral("1.0"), 1);
    }
    {
        RawDatabase raw(path());
        ASSERT_TRUE(raw.exec(QStringLiteral("PRAGMA user_version = %1").arg(Archive::kSchemaVersion + 1)));
        // Back to a single file, so any write would show in its bytes.
        ASSERT_TRUE(raw.exec(QStringLiteral("PRAGMA journal_mode = DELETE")));
    }
    // Taken after both blocks have closed their connections, so nothing of the preparation is
    // still to be written.
    const QByteArray before = fileBytes(path());
    Archive archive(path());
    EXPECT_FALSE(archive.isOpen());
    EXPECT_TRUE(archive.error().contains(QStringLiteral("newer version"))) << archive.error().toStdString();
    EXPECT_TRUE(archive.error().contains(QDir::toNativeSeparators(path())));
    const Archive::Saved saved = archive.save(sampleLog({1.0}), QStringLiteral("1.0"), 2);
    // An archive that did not open answers a save with the reason it gave at opening.
    EXPECT_EQ(saved.error, archive.error());
    EXPECT_EQ(fileBytes(path()), before);
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral("-wal")));
}

TEST_F(ArchiveTest, UnusablePlacesGiveAClearErrorAndChangeNothing)
{
    QFile notDatabase(m_dir.filePath(QStringLiteral("notes.sqlite")));
    ASSERT_TRUE(notDatabase.open(QIODevice::WriteOnly));
    // 18 bytes 300 times, 5,400 in all. The content is needed: SQLite takes an empty file for a
    // new database and would accept it.
    notDatabase.write(QByteArray("time,utc,celsius\r\n").repeated(300));
    notDatabase.close();
    // A file where the third place needs a folder, so the folder cannot be made.
    QFile plainFile(m_dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();

    const struct {
        const char *what;
        QString path;
        const char *reason;
    } places[] = {
        {"a file that is not SQLite", notDatabase.fileName(), "not a database"},
        {"a folder", m_dir.path(), "folder"},
        {"under a file", m_dir.filePath(QStringLiteral("plain/archive.sqlite")), "cannot make the folder"},
    };
    for (const auto &place : places) {
        SCOPED_TRACE(place.what);
        const QByteArray before = fileBytes(notDatabase.fileName());
        Archive archive(place.path);
        EXPECT_FALSE(archive.isOpen());
        EXPECT_TRUE(archive.error().startsWith(
                QStringLiteral("Cannot use the archive %1: ").arg(QDir::toNativeSeparators(place.path))))
                << archive.error().toStdString();
        EXPECT_TRUE(archive.error().contains(QString::fromLatin1(place.reason))) << archive.error().toStdString();
        EXPECT_FALSE(archive.save(sampleLog({1.0}), QStringLiteral("1.0"), 1).error.isEmpty());
        EXPECT_EQ(fileBytes(notDatabase.fileName()), before);
    }
}

TEST_F(ArchiveTest, MissingFolderIsMade)
{
    const QString deep = m_dir.filePath(QStringLiteral("a/b/archive.sqlite"));
    Archive archive(deep);
    ASSERT_TRUE(archive.isOpen()) << archive.error().toStdString();
    EXPECT_TRUE(archive.save(sampleLog({1.0}), QStringLiteral("1.0"), 1).error.isEmpty());
    RawDatabase raw(deep);
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), Archive::kSchemaVersion);
    // The journal mode is stored in the file, so another connection can read here what the archive
    // set.
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
}

TEST_F(ArchiveTest, LocationFollowsTheEnvironmentThenTheSettingElseTheDataFolder)
{
    QSettings settings(QStringLiteral("Orvandel"), QStringLiteral("Orvandel"));
    // The tests run in the standard paths' test mode, never the user's files.
    ASSERT_TRUE(settings.fileName().contains(QStringLiteral(".qttest"))) << settings.fileName().toStdString();
    settings.setValue(QStringLiteral("Settings/ArchiveLocation"),
                      QStringLiteral("postgresql://lab@db.example:5432/archive"));
    settings.sync();
    {
        // Both the variable and the setting are present inside these braces, which shows that the
        // variable wins.
        testsupport::ScopedEnvironment chosen("ORVANDEL_ARCHIVE", "/somewhere/else.sqlite");
        EXPECT_EQ(archiveLocation(), QStringLiteral("/somewhere/else.sqlite"));
    }
    testsupport::ScopedEnvironment unset("ORVANDEL_ARCHIVE", QByteArray());
    EXPECT_EQ(archiveLocation(), QStringLiteral("postgresql://lab@db.example:5432/archive"));
    settings.remove(QStringLiteral("Settings/ArchiveLocation"));
    settings.sync();
    EXPECT_TRUE(archiveLocation().endsWith(QStringLiteral("/Orvandel/Orvandel/archive.sqlite")));
    EXPECT_TRUE(archiveLocation().contains(QStringLiteral(".qttest"))) << archiveLocation().toStdString();
}

// An archive of the first format, as the program kept it before it noted
// who downloaded: brought up to date, every entry kept and still whole.
TEST_F(ArchiveTest, FirstFormatArchiveIsUpgradedKeepingEveryEntry)
{
    const std::vector<double> celsius{4.5, -0.0, 8.25};
    // The workstation is left unset, as this format has no place for it.
    ArchiveEntry old;
    old.deviceAddress = QStringLiteral("6A00000012345621");
    old.firstSampleMsecsSinceEpoch = 1'760'000'000'000;
    old.intervalSecs = 600;
    old.sampleCount = 3;
    old.downloadedMsecsSinceEpoch = 1'765'000'000'000;
    old.programVersion = QStringLiteral("0.9");
    old.digestAlgorithm = kBlake2b256Digest;
    const QByteArray samples = sampleBytes(celsius);
    {
        RawDatabase raw(path());
        ASSERT_TRUE(raw.makeFormatOne());
        // The id is 7 and not 1, so an upgrade that numbered the entries afresh would show. The
        // download time goes in twice, as the first and the latest download.
        ASSERT_TRUE(raw.exec(QStringLiteral("INSERT INTO entries VALUES (7, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             {old.deviceAddress, old.firstSampleMsecsSinceEpoch, old.intervalSecs,
                              old.sampleCount, samples, old.downloadedMsecsSinceEpoch,
                              old.downloadedMsecsSinceEpoch, old.programVersion,
                              entryDigest(old, samples)}));
        ASSERT_TRUE(raw.exec(QStringLiteral("INSERT INTO downloads VALUES (7, ?, ?)"),
                             {old.downloadedMsecsSinceEpoch, old.programVersion}));
    }

    Archive archive(path(), {QStringLiteral("front-desk"), QStringLiteral("anna")});
    ASSERT_TRUE(archive.isOpen()) << archive.error().toStdString();
    const Archive::Opened opened = archive.read(7);
    ASSERT_TRUE(opened.log) << opened.error.toStdString();
    EXPECT_TRUE(sameBits(opened.log->celsius(), celsius));
    EXPECT_TRUE(opened.entry.workstation.isEmpty());
    // The same recording again is noted on the old entry, with its desk.
    const Archive::Saved again = archive.save(*opened.log, QStringLiteral("1.0"), 1'766'000'000'000);
    // The old entry is recognised although its digest is of another kind than the one new entries
    // take.
    EXPECT_TRUE(again.alreadyKept);
    EXPECT_EQ(again.id, 7);
    RawDatabase raw(path());
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), Archive::kSchemaVersion);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM downloads WHERE workstation = 'front-desk'"))
                      .toInt(), 1);
    // A new entry beside it takes the new digest; both open whole.
    const log::TemperatureLog later(opened.log->firstSampleSecsSinceEpoch() + 3600, 600, celsius,
                                    opened.log->deviceAddress());
    const Archive::Saved added = archive.save(later, QStringLiteral("1.0"), 1'766'000'000'000);
    ASSERT_TRUE(added.error.isEmpty()) << added.error.toStdString();
    // The upgrade leaves the old entry its digest and the name of it; the two kinds stand side by
    // side in one archive.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT digest FROM entries WHERE id = 7")).toString(),
              kBlake2b256Digest);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT digest FROM entries WHERE id = ?"), {added.id}).toString(),
              kNewEntryDigest);
    EXPECT_TRUE(archive.read(7).log);
    EXPECT_TRUE(archive.read(added.id).log);
    const Archive::Listing listing = archive.list();
    ASSERT_EQ(listing.entries.size(), 2u) << listing.error.toStdString();
    // Both were last downloaded at the same millisecond, 1'766'000'000'000, and the newly added
    // entry still comes first.
    EXPECT_EQ(listing.entries.at(0).id, added.id);
    EXPECT_EQ(listing.entries.at(1).id, 7);
    // Still the version of the first download, though 1.0 has downloaded the recording since.
    EXPECT_EQ(listing.entries.at(1).programVersion, QStringLiteral("0.9"));
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// The window reads an archive without copying it into a new format, which
// takes as long as the archive is large; its keeper does that first, on its
// own thread, and the window reads it after.
TEST_F(ArchiveTest, AnOlderArchiveIsLeftAsItIsByAReaderThatMustNotUpgradeIt)
{
    {
        RawDatabase raw(path());
        ASSERT_TRUE(raw.makeFormatOne());
    }
    const QByteArray before = fileBytes(path());
    const auto reader = [this] { return Archive(path(), Downloader::current(), Archive::Upgrade::Never); };
    {
        const Archive archive = reader();
        EXPECT_FALSE(archive.isOpen());
        EXPECT_EQ(archive.error(),
                  QStringLiteral("The archive %1 is being brought up to date; try again in a moment.")
                          .arg(QDir::toNativeSeparators(path())));
    }
    // Compared once the reader is gone, so a write made as it closes would show too.
    EXPECT_EQ(fileBytes(path()), before);
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral("-wal")));

    Keeping keeping(path(), QString(), Downloader::current(), Keeping::Saves::Many);
    // Nothing is saved here: prepare() by itself brings the file up to date, and an empty text
    // means that it succeeded.
    EXPECT_EQ(keeping.prepare(), QString());
    EXPECT_EQ(RawDatabase(path()).value(QStringLiteral("PRAGMA user_version")).toInt(),
              Archive::kSchemaVersion);
    const Archive archive = reader();
    EXPECT_TRUE(archive.isOpen()) << archive.error().toStdString();
}

TEST_F(ArchiveTest, TwoProgramsSavingAtOnceBothSucceed)
{
    constexpr int kEach = 25;
    QProcess writers[2];
    // The seeds 1 and 2 give the two writers different devices, first instants and samples, so no
    // save of one is a repeat of the other's.
    for (int w = 0; w < 2; ++w)
        writers[w].start(QStringLiteral(ARCHIVE_WRITER),
                         {path(), QString::number(kEach), QStringLiteral("20000"), QString::number(w + 1)});
    for (QProcess &writer : writers) {
        ASSERT_TRUE(writer.waitForFinished(120000));
        EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
        // The writer prints one line for each entry kept, so 25 lines mean that none of its saves
        // was given up while the other held the file.
        EXPECT_EQ(writer.readAllStandardOutput().count('\n'), kEach);
    }
    Archive archive(path());
    const Archive::Listing listing = archive.list();
    ASSERT_EQ(listing.entries.size(), size_t(2 * kEach));
    for (const ArchiveEntry &entry : listing.entries)
        EXPECT_TRUE(archive.read(entry.id).log) << entry.id;
}

} // namespace
} // namespace orvandel::archive
