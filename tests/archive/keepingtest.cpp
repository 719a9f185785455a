#include "archive/keeping.h"
#include "archive/postgresstore.h"
#include "archive/serveraddress.h"
#include "rawdatabase.h"
#include "tests/support/scopedenvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <random>

namespace orvandel::archive {
namespace {

using testsupport::RawDatabase;

// Nothing listens there: the server is away.
const QString kAwayServer = QStringLiteral("postgresql://lab@127.0.0.1:9/archive");
const Downloader kDesk{QStringLiteral("front-desk"), QStringLiteral("anna")};

log::TemperatureLog recording(int k, qint64 samples = 3)
{
    std::vector<double> celsius(size_t(samples), 4.0 + k);
    celsius.front() = -0.0;
    return log::TemperatureLog(1'760'000'000 + k * 3600, 600, std::move(celsius),
                               QStringLiteral("6A0000001234562%1").arg(k));
}

class KeepingTest : public ::testing::Test
{
protected:
    QString local() const { return m_dir.filePath(QStringLiteral("archive.sqlite")); }

    // The test's server, emptied; skips the test without one.
    QString server()
    {
        const QString location = qEnvironmentVariable("ORVANDEL_TEST_SERVER");
        if (!location.isEmpty()) {
            RawDatabase raw(location);
            EXPECT_TRUE(raw.dropArchiveTables());
        }
        return location;
    }

    static bool cluster(const char *action)
    {
        const QStringList cluster = qEnvironmentVariable("ORVANDEL_TEST_CLUSTER").split(u' ');
        QStringList arguments{cluster.value(0), cluster.value(1), QString::fromLatin1(action)};
        if (QByteArray(action) == "stop")
            arguments << QStringLiteral("-m") << QStringLiteral("immediate");
        return QProcess::execute(QStringLiteral("pg_ctlcluster"), arguments) == 0;
    }

    QTemporaryDir m_dir;
};

TEST_F(KeepingTest, ServerAwayKeepsTheDownloadLocallyWaitingToBeSent)
{
    Keeping keeping(kAwayServer, local(), kDesk);
    const Archive::Saved saved = keeping.keep(recording(1), QStringLiteral("1.0"), 1000);
    EXPECT_TRUE(saved.waitingToSend);
    EXPECT_FALSE(saved.shared);
    EXPECT_TRUE(saved.error.contains(kAwayServer)) << saved.error.toStdString();
    EXPECT_EQ(Keeping::outcomeText(saved), QStringLiteral("Kept on this computer; will be sent to the server"));

    Archive archive(local());
    QString error;
    const std::vector<Archive::Waiting> waiting = archive.waiting(error);
    ASSERT_EQ(waiting.size(), 1u) << error.toStdString();
    EXPECT_EQ(waiting.front().downloader.workstation, kDesk.workstation);
    EXPECT_EQ(waiting.front().server, QStringLiteral("postgresql://127.0.0.1:9/archive"));
    ASSERT_TRUE(archive.read(saved.id).log);

    const Keeping::Sending sending = keeping.sendWaiting();
    EXPECT_EQ(sending.sent, 0);
    EXPECT_EQ(sending.left, 1);
    EXPECT_TRUE(sending.error.contains(kAwayServer)) << sending.error.toStdString();
}

// A download kept for one server never goes to another: set to another
// server, sending leaves it and says which server it waits for.
TEST_F(KeepingTest, WaitingDownloadIsNotSentToAnotherServer)
{
    ASSERT_TRUE(Keeping(kAwayServer, local(), kDesk).keep(recording(1), QStringLiteral("1.0"), 1000)
                        .waitingToSend);
    const Keeping::Sending sending =
            Keeping(QStringLiteral("postgresql://lab@127.0.0.1:9/other"), local(), kDesk).sendWaiting();
    EXPECT_EQ(sending.sent, 0);
    EXPECT_EQ(sending.left, 1);
    EXPECT_EQ(sending.error, QStringLiteral("1 download(s) kept on this computer wait for the server "
                                            "postgresql://127.0.0.1:9/archive, not for the archive set now"));
    QString error;
    EXPECT_EQ(Archive(local()).waiting(error).size(), 1u) << error.toStdString();
}

TEST_F(KeepingTest, LocalArchiveSaysKeptInTheArchive)
{
    const Archive::Saved saved = Keeping(local(), QString(), kDesk).keep(recording(1), QStringLiteral("1.0"), 1);
    ASSERT_TRUE(saved.error.isEmpty()) << saved.error.toStdString();
    EXPECT_EQ(Keeping::outcomeText(saved), QStringLiteral("Kept in the archive"));
}

// The window's Keeping holds its archive open from save to save. Long logs
// (more than SQLite's page cache holds by default) read back exactly; a save
// another program made in between is seen; and once the user moves the file
// away, the next save goes to a new file where the archive is looked for,
// while the moved one keeps all it had.
TEST_F(KeepingTest, KeptOpenForManySavesSeesOtherWritersAndFollowsAMovedFile)
{
    const auto longLog = [](int k) {
        std::vector<double> celsius(400'000);
        for (size_t i = 0; i < celsius.size(); ++i)
            celsius[i] = double(k) + double(i % 1000) / 8.0;
        return log::TemperatureLog(1'760'000'000 + k * 3600, 60, std::move(celsius),
                                   QStringLiteral("6A00000012345600"));
    };
    Keeping keeping(local(), QString(), kDesk, Keeping::Saves::Many);
    const Archive::Saved first = keeping.keep(longLog(1), QStringLiteral("1.0"), 1);
    const Archive::Saved second = keeping.keep(longLog(2), QStringLiteral("1.0"), 2);
    ASSERT_TRUE(first.error.isEmpty() && second.error.isEmpty()) << second.error.toStdString();
    EXPECT_TRUE(keeping.checkpoint().isEmpty());

    const Archive::Saved elsewhere = Archive(local(), kDesk).save(longLog(3), QStringLiteral("1.0"), 3);
    ASSERT_TRUE(elsewhere.error.isEmpty()) << elsewhere.error.toStdString();
    const Archive::Saved again = keeping.keep(longLog(3), QStringLiteral("1.0"), 4);
    EXPECT_TRUE(again.alreadyKept);
    EXPECT_EQ(again.id, elsewhere.id);

    {
        Archive archive(local());
        for (const auto &[id, k] : {std::pair{first.id, 1}, {second.id, 2}, {elsewhere.id, 3}}) {
            const Archive::Opened opened = archive.read(id);
            ASSERT_TRUE(opened.log) << opened.error.toStdString();
            EXPECT_TRUE(opened.log->celsius() == longLog(k).celsius()) << "entry " << id;
        }
    }

    const QString moved = m_dir.filePath(QStringLiteral("moved.sqlite"));
    ASSERT_TRUE(QFile::rename(local(), moved));
    const Archive::Saved afterMove = keeping.keep(longLog(4), QStringLiteral("1.0"), 5);
    ASSERT_TRUE(afterMove.error.isEmpty()) << afterMove.error.toStdString();
    EXPECT_FALSE(afterMove.alreadyKept);

    const Archive::Listing there = Archive(local()).list();
    ASSERT_EQ(there.entries.size(), 1u) << there.error.toStdString();
    EXPECT_EQ(there.entries.front().firstSampleMsecsSinceEpoch, longLog(4).firstSampleSecsSinceEpoch() * 1000);
    EXPECT_EQ(Archive(moved).list().entries.size(), 3u);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Copies `from` over `to` as `cp` does: into the same file, its inode kept.
bool copyInPlace(const QString &from, const QString &to)
{
    const QByteArray bytes = fileBytes(from);
    QFile file(to);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(bytes) == bytes.size();
}

log::TemperatureLog longLog(int k, qint64 samples = 100'000)
{
    std::vector<double> celsius(static_cast<size_t>(samples));
    for (size_t i = 0; i < celsius.size(); ++i)
        celsius[i] = double(k) + double(i % 1000) / 8.0;
    return log::TemperatureLog(1'760'000'000 + k * 3600, 60, std::move(celsius),
                               QStringLiteral("6A00000012345600"));
}

// Every entry of the archive at `path` opens and is the recording its start names.
void expectWholeAndOnly(const QString &path, const std::vector<int> &ks)
{
    EXPECT_EQ(RawDatabase(path).value(QStringLiteral("PRAGMA integrity_check")).toString(),
              QStringLiteral("ok"));
    Archive archive(path);
    const Archive::Listing listing = archive.list();
    ASSERT_EQ(listing.entries.size(), ks.size()) << listing.error.toStdString();
    std::vector<int> found;
    for (const ArchiveEntry &entry : listing.entries) {
        const Archive::Opened opened = archive.read(entry.id);
        ASSERT_TRUE(opened.log) << opened.error.toStdString();
        const int k = int((opened.log->firstSampleSecsSinceEpoch() - 1'760'000'000) / 3600);
        EXPECT_TRUE(opened.log->celsius() == longLog(k, opened.log->size()).celsius()) << "k " << k;
        found.push_back(k);
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, ks);
}

// A backup copied over the archive while the window keeps it open, as users
// restore a file: the next save opens the restored file anew and adds to it,
// rather than writing the old file's pages over it, and the log of the old
// file, still beside it, is not laid over the restored one.
TEST_F(KeepingTest, BackupCopiedOverTheOpenArchiveKeepsEveryRestoredEntry)
{
    const QString backup = m_dir.filePath(QStringLiteral("backup.sqlite"));
    {
        // Larger than the archive it replaces, as in a restore after a clean-up.
        Keeping elsewhere(backup, QString(), kDesk);
        for (const int k : {1, 2, 3, 4})
            ASSERT_TRUE(elsewhere.keep(longLog(k), QStringLiteral("1.0"), k).error.isEmpty());
    }
    Keeping keeping(local(), QString(), kDesk, Keeping::Saves::Many);
    for (const int k : {10, 11}) {
        ASSERT_TRUE(keeping.keep(longLog(k), QStringLiteral("1.0"), k).error.isEmpty());
        // As the window's keeper does once the outcome is told.
        ASSERT_TRUE(keeping.checkpoint().isEmpty());
    }
    ASSERT_GT(QFileInfo(local() + QStringLiteral("-wal")).size(), 0);

    ASSERT_TRUE(copyInPlace(backup, local()));
    const Archive::Saved saved = keeping.keep(longLog(12), QStringLiteral("1.0"), 12);
    ASSERT_TRUE(saved.error.isEmpty()) << saved.error.toStdString();
    EXPECT_TRUE(keeping.checkpoint().isEmpty());
    expectWholeAndOnly(local(), {1, 2, 3, 4, 12});
}

// An archive made newer by another program while the window keeps it open:
// the next save is refused with the message any opening gives, and leaves
// the file and the log beside it as they were, checkpoint included.
TEST_F(KeepingTest, ArchiveMadeNewerWhileOpenIsRefusedAndLeftByteIdentical)
{
    Keeping keeping(local(), QString(), kDesk, Keeping::Saves::Many);
    ASSERT_TRUE(keeping.keep(recording(1), QStringLiteral("1.0"), 1).error.isEmpty());
    ASSERT_TRUE(RawDatabase(local()).exec(QStringLiteral("PRAGMA user_version = 99")));
    const QByteArray file = fileBytes(local());
    const QByteArray log = fileBytes(local() + QStringLiteral("-wal"));

    const Archive::Saved refused = keeping.keep(recording(2), QStringLiteral("1.0"), 2);
    EXPECT_EQ(refused.id, 0);
    EXPECT_EQ(refused.error, Archive(local()).error());
    EXPECT_TRUE(refused.error.contains(QStringLiteral("newer version"))) << refused.error.toStdString();
    EXPECT_TRUE(keeping.checkpoint().isEmpty());
    EXPECT_EQ(fileBytes(local()), file);
    EXPECT_EQ(fileBytes(local() + QStringLiteral("-wal")), log);
}

// Once the file is moved away, what the kept connection wrote goes with it,
// and no log of it is left beside the old path for the new archive there to
// take as its own.
TEST_F(KeepingTest, MovedArchiveLeavesNoLogWhereTheNewOneIsMade)
{
    const QString moved = m_dir.filePath(QStringLiteral("moved.sqlite"));
    {
        Keeping keeping(local(), QString(), kDesk, Keeping::Saves::Many);
        ASSERT_TRUE(keeping.keep(longLog(1), QStringLiteral("1.0"), 1).error.isEmpty());
        // The second save's log not copied into the file when it is moved.
        ASSERT_TRUE(keeping.keep(longLog(2), QStringLiteral("1.0"), 2).error.isEmpty());
        ASSERT_TRUE(QFile::rename(local(), moved));
        ASSERT_TRUE(keeping.keep(longLog(3), QStringLiteral("1.0"), 3).error.isEmpty());
        expectWholeAndOnly(local(), {3});
    }
    for (const char *suffix : {"-wal", "-shm"}) {
        EXPECT_FALSE(QFile::exists(local() + QLatin1String(suffix))) << suffix;
        EXPECT_FALSE(QFile::exists(moved + QLatin1String(suffix))) << suffix;
    }
    expectWholeAndOnly(moved, {1, 2});
    expectWholeAndOnly(local(), {3});
}

// The server stopped: downloads wait on this computer; once it is back, the
// next save sends them, each once, with the desk and time they were made.
TEST_F(KeepingTest, ServerStoppedThenBackGetsWhatWaitedOnce)
{
    const QString location = server();
    if (location.isEmpty())
        GTEST_SKIP() << "no test server: run through withserver.sh";
    Keeping keeping(location, local(), kDesk);
    ASSERT_TRUE(keeping.keep(recording(0), QStringLiteral("1.0"), 500).shared);

    ASSERT_TRUE(cluster("stop"));
    const Archive::Saved first = keeping.keep(recording(1), QStringLiteral("1.0"), 1000);
    const Archive::Saved second = keeping.keep(recording(2), QStringLiteral("1.0"), 2000);
    const bool restarted = cluster("start");
    ASSERT_TRUE(restarted);
    EXPECT_TRUE(first.waitingToSend) << first.error.toStdString();
    EXPECT_TRUE(second.waitingToSend) << second.error.toStdString();

    const Archive::Saved third = keeping.keep(recording(3), QStringLiteral("1.0"), 3000);
    EXPECT_TRUE(third.shared) << third.error.toStdString();
    EXPECT_EQ(Keeping::outcomeText(third), QStringLiteral("Kept in the shared archive"));

    Archive shared(location);
    const Archive::Listing listing = shared.list();
    ASSERT_EQ(listing.entries.size(), 4u) << listing.error.toStdString();
    for (const ArchiveEntry &entry : listing.entries) {
        EXPECT_TRUE(shared.read(entry.id).log) << entry.id;
        EXPECT_EQ(entry.workstation, kDesk.workstation);
    }
    EXPECT_EQ(listing.entries.at(1).downloadedMsecsSinceEpoch, 2000);
    QString error;
    EXPECT_TRUE(Archive(local()).waiting(error).empty()) << error.toStdString();
    // Nothing waits: sending again sends nothing.
    EXPECT_EQ(keeping.sendWaiting().sent, 0);
    EXPECT_EQ(RawDatabase(location).value(QStringLiteral("SELECT COUNT(*) FROM downloads")).toInt(), 4);
}

// What waits for this server goes to it, and so does what was kept before
// the outbox noted a server; what waits for another stays waiting.
TEST_F(KeepingTest, SendsWhatWaitsForThisServerAndForNoServerInParticular)
{
    const QString location = server();
    if (location.isEmpty())
        GTEST_SKIP() << "no test server: run through withserver.sh";
    {
        Archive archive(local(), kDesk);
        const QString here = ServerAddress(location).archiveName();
        const QString away = ServerAddress(kAwayServer).archiveName();
        for (const auto &[k, server] : {std::pair{1, here}, {2, away}, {3, away}})
            ASSERT_TRUE(archive.saveToSend(recording(k), QStringLiteral("1.0"), 1000 + k, server)
                                .error.isEmpty());
        // As a version that did not note the server kept it.
        ASSERT_TRUE(RawDatabase(local()).exec(
                QStringLiteral("UPDATE outbox SET server = '' WHERE downloaded_ms = 1003")));
    }
    const Downloader sender{QStringLiteral("office"), QStringLiteral("carla")};
    const Keeping::Sending sending = Keeping(location, local(), sender).sendWaiting();
    EXPECT_EQ(sending.sent, 2);
    EXPECT_EQ(sending.left, 1);
    EXPECT_TRUE(sending.error.contains(QStringLiteral("wait for the server postgresql://127.0.0.1:9/archive")))
            << sending.error.toStdString();

    const Archive::Listing listing = Archive(location).list();
    ASSERT_EQ(listing.entries.size(), 2u) << listing.error.toStdString();
    EXPECT_EQ(listing.entries.at(0).downloadedMsecsSinceEpoch, 1003);
    EXPECT_EQ(listing.entries.at(1).downloadedMsecsSinceEpoch, 1001);
    QString error;
    const std::vector<Archive::Waiting> left = Archive(local()).waiting(error);
    ASSERT_EQ(left.size(), 1u) << error.toStdString();
    EXPECT_EQ(left.front().downloadedMsecsSinceEpoch, 1002);

    // Each arrives in the server's trail as sent, by whoever sent it,
    // naming who downloaded it.
    const Archive::Events trail = Archive(location).events();
    ASSERT_EQ(trail.events.size(), 2u) << trail.error.toStdString();
    for (const AuditEvent &event : trail.events) {
        EXPECT_EQ(event.kind, QLatin1String("download sent"));
        EXPECT_EQ(event.account, sender.user);
        EXPECT_TRUE(event.details.contains(QStringLiteral("\"downloaded_by\":\"anna\"")))
                << event.details.toStdString();
    }
    EXPECT_EQ(Archive(location).verify().failure, QString());
}

// Another session holding the server's lock past the save's timeout: the
// download is kept on this computer as when the server is away, and sent
// once the lock is free.
TEST_F(KeepingTest, ServerLockedTooLongKeepsTheDownloadLocallyWaitingToBeSent)
{
    const QString location = server();
    if (location.isEmpty())
        GTEST_SKIP() << "no test server: run through withserver.sh";
    ASSERT_TRUE(Archive(location).isOpen());
    RawDatabase holder(location);
    ASSERT_TRUE(holder.exec(QStringLiteral("SELECT pg_advisory_lock(?)"),
                            {PostgresStore::kWriteLockKey}));
    const testsupport::ScopedEnvironment options("PGOPTIONS", "-c lock_timeout=300");

    Keeping keeping(location, local(), kDesk);
    const Archive::Saved saved = keeping.keep(recording(1), QStringLiteral("1.0"), 1000);
    EXPECT_TRUE(saved.waitingToSend) << saved.error.toStdString();
    EXPECT_TRUE(saved.error.contains(QStringLiteral("lock"))) << saved.error.toStdString();
    EXPECT_EQ(keeping.sendWaiting().left, 1);

    ASSERT_TRUE(holder.exec(QStringLiteral("SELECT pg_advisory_unlock_all()")));
    const Keeping::Sending sending = keeping.sendWaiting();
    EXPECT_EQ(sending.sent, 1) << sending.error.toStdString();
    const Archive::Listing listing = Archive(location).list();
    ASSERT_EQ(listing.entries.size(), 1u) << listing.error.toStdString();
    EXPECT_EQ(listing.entries.front().downloadedMsecsSinceEpoch, 1000);
}

// The sender killed at random moments, whatever it was doing: the server
// ends with every download once, whole, and nothing waits.
TEST_F(KeepingTest, SenderKilledAtRandomMomentsNeverDuplicatesOrHalvesAnEntry)
{
    const QString location = server();
    if (location.isEmpty())
        GTEST_SKIP() << "no test server: run through withserver.sh";
    constexpr int kWaiting = 12;
    {
        // Kept while this server was away.
        Archive waiting(local(), kDesk);
        const QString meantFor = ServerAddress(location).archiveName();
        for (int k = 0; k < kWaiting; ++k)
            ASSERT_TRUE(waiting.saveToSend(recording(k, 100000), QStringLiteral("1.0"), 1000 + k, meantFor)
                                .error.isEmpty());
    }
    std::random_device device;
    const unsigned seed = device();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMs(0, 300);
    for (int round = 0; round < 8; ++round) {
        QProcess sender;
        sender.start(QStringLiteral(ARCHIVE_WRITER), {QStringLiteral("--sync"), location, local()});
        ASSERT_TRUE(sender.waitForStarted());
        // The moment of the kill is what the test varies; there is no event to wait for.
        QThread::msleep(delayMs(random));
        ::kill(pid_t(sender.processId()), SIGKILL);
        sender.waitForFinished();
    }
    QProcess last;
    last.start(QStringLiteral(ARCHIVE_WRITER), {QStringLiteral("--sync"), location, local()});
    ASSERT_TRUE(last.waitForFinished(120000));
    EXPECT_EQ(last.exitCode(), 0) << last.readAllStandardError().toStdString();

    Archive shared(location);
    const Archive::Listing listing = shared.list();
    ASSERT_EQ(listing.entries.size(), size_t(kWaiting)) << listing.error.toStdString();
    for (const ArchiveEntry &entry : listing.entries) {
        const Archive::Opened opened = shared.read(entry.id);
        ASSERT_TRUE(opened.log) << opened.error.toStdString();
        EXPECT_EQ(opened.log->size(), 100000);
    }
    EXPECT_EQ(RawDatabase(location).value(QStringLiteral("SELECT COUNT(*) FROM downloads")).toInt(),
              kWaiting);
}

} // namespace
} // namespace orvandel::archive
