#include "archive/archive.h"
#include "archive/postgresstore.h"
#include "rawdatabase.h"
#include "tests/support/scopedenvironment.h"

#include <QElapsedTimer>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <cstring>

namespace orvandel::archive {
namespace {

using testsupport::RawDatabase;
using testsupport::ScopedEnvironment;

// What the server store does beneath the archive, on the test's server.
class PostgresStoreServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_location = qEnvironmentVariable("ORVANDEL_TEST_SERVER");
        if (m_location.isEmpty())
            GTEST_SKIP() << "no test server: run through withserver.sh";
        RawDatabase raw(m_location);
        ASSERT_TRUE(raw.dropArchiveTables());
        ASSERT_TRUE(Archive(m_location).isOpen());
    }

    static QString lockTimeout(PostgresStore &store)
    {
        QSqlQuery query(store.database());
        if (!query.exec(QStringLiteral("SELECT setting FROM pg_settings WHERE name = 'lock_timeout'"))
            || !query.next())
            return QStringLiteral("(unread)");
        return query.value(0).toString();
    }

    QString m_location;
};

// A save waits for the lock as long as a local one waits for its file, or
// less when the server says so; the rest of the session is left as it was.
TEST_F(PostgresStoreServerTest, WriteWaitsForTheLockAsLongAsALocalSaveOrLessWhenTheServerSays)
{
    struct Case
    {
        const char *sessionMs;
        QString duringWrite;
    };
    for (const Case &c : {Case{nullptr, QString::number(kLockTimeoutMs)},
                          Case{"600000", QString::number(kLockTimeoutMs)},
                          Case{"200", QStringLiteral("200")}}) {
        SCOPED_TRACE(c.sessionMs ? c.sessionMs : "none");
        const ScopedEnvironment options(
                "PGOPTIONS", c.sessionMs ? QByteArray("-c lock_timeout=") + c.sessionMs : QByteArray());
        PostgresStore store(m_location);
        QString error;
        ASSERT_GE(store.openOrCreate(error), 0) << error.toStdString();
        const QString before = lockTimeout(store);
        ASSERT_TRUE(store.beginWrite(error)) << error.toStdString();
        EXPECT_EQ(lockTimeout(store), c.duringWrite);
        store.rollback();
        EXPECT_EQ(lockTimeout(store), before);
    }
}

// Another session holding the writers' lock: the save gives up once its
// timeout has passed, saying why, and keeps nothing.
TEST_F(PostgresStoreServerTest, SaveGivesUpWhenAnotherSessionHoldsTheLock)
{
    RawDatabase holder(m_location);
    ASSERT_TRUE(holder.exec(QStringLiteral("SELECT pg_advisory_lock(?)"),
                            {PostgresStore::kWriteLockKey}));
    const ScopedEnvironment options("PGOPTIONS", "-c lock_timeout=300");
    Archive archive(m_location);
    ASSERT_TRUE(archive.isOpen()) << archive.error().toStdString();
    QElapsedTimer waited;
    waited.start();
    const Archive::Saved saved =
            archive.save(log::TemperatureLog(1'760'000'000, 600, {1.0}), QStringLiteral("1.0"), 1);
    EXPECT_LT(waited.elapsed(), 10000);
    EXPECT_EQ(saved.id, 0);
    EXPECT_TRUE(saved.error.contains(QStringLiteral("held the archive's lock for longer than a save waits")))
            << saved.error.toStdString();
    EXPECT_EQ(holder.value(QStringLiteral("SELECT COUNT(*) FROM entries")).toInt(), 0);
}

// An entry's row and its samples are read in one snapshot, the samples
// through libpq on the same connection: samples another desk changes in
// between are not read.
TEST_F(PostgresStoreServerTest, RowAndSamplesAreReadInOneSnapshot)
{
    const Archive::Saved saved =
            Archive(m_location).save(log::TemperatureLog(1'760'000'000, 600, {1.0, 2.0}),
                                     QStringLiteral("1.0"), 1);
    ASSERT_TRUE(saved.error.isEmpty()) << saved.error.toStdString();
    PostgresStore store(m_location);
    QString error;
    ASSERT_GE(store.openOrCreate(error), 0) << error.toStdString();
    ASSERT_TRUE(store.beginRead(error)) << error.toStdString();
    QSqlQuery row(store.database());
    row.prepare(QStringLiteral("SELECT samples FROM entries WHERE id = ?"));
    row.addBindValue(saved.id);
    ASSERT_TRUE(row.exec() && row.next());
    const QByteArray first = row.value(0).toByteArray();
    row.finish();
    ASSERT_EQ(first.size(), 16);

    ASSERT_TRUE(RawDatabase(m_location).exec(QStringLiteral("UPDATE entries SET samples = ? WHERE id = ?"),
                                             {QByteArray(24, '\x7f'), saved.id}));
    QByteArray samples(16, '\0');
    ASSERT_TRUE(store.readSamples(saved.id, samples.data(), samples.size(), error)) << error.toStdString();
    EXPECT_EQ(samples, first);
    store.endRead();
}

} // namespace
} // namespace orvandel::archive
