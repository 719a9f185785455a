#include "archive/archive.h"
#include "rawdatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <random>

namespace orvandel::archive {
namespace {

// A writer saving long entries in a loop, killed without warning at random
// moments: whatever it was doing, the archive stays whole and every entry
// it lists opens with its digest intact.
TEST(ArchiveCrashTest, WriterKilledAtRandomMomentsLeavesEveryEntryWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
    std::random_device device;
    const unsigned seed = device();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMs(0, 400);

    qsizetype lastCount = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        QProcess writer;
        writer.start(QStringLiteral(ARCHIVE_WRITER),
                     {path, QStringLiteral("1000"), QStringLiteral("200000"), QString::number(round)});
        ASSERT_TRUE(writer.waitForStarted());
        // The first round lets a whole entry be kept whatever this machine's
        // speed, so the checks below always have entries to open.
        if (round == 0) {
            ASSERT_TRUE(writer.waitForReadyRead(120000)) << "no entry kept within two minutes";
        }
        // The moment of the kill is what the test varies; there is no event to wait for.
        QThread::msleep(delayMs(random));
        ::kill(pid_t(writer.processId()), SIGKILL);
        ASSERT_TRUE(writer.waitForFinished());
        ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit);

        {
            testsupport::RawDatabase raw(path);
            EXPECT_EQ(raw.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        }
        Archive archive(path);
        ASSERT_TRUE(archive.isOpen()) << archive.error().toStdString();
        const Archive::Listing listing = archive.list();
        ASSERT_TRUE(listing.error.isEmpty()) << listing.error.toStdString();
        EXPECT_GE(qsizetype(listing.entries.size()), lastCount);
        lastCount = qsizetype(listing.entries.size());
        for (const ArchiveEntry &entry : listing.entries) {
            const Archive::Opened opened = archive.read(entry.id);
            ASSERT_TRUE(opened.log) << opened.error.toStdString();
            EXPECT_EQ(opened.log->size(), 200000);
        }
    }
    // The first round's entry, at least, was listed and opened above.
    EXPECT_GT(lastCount, 0);
}

} // namespace
} // namespace orvandel::archive
