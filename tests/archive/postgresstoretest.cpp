#include "archive/archive.h"
#include "archive/postgresstore.h"
#include "rawdatabase.h"
#include "tests/support/scopedenvironment.h"

#include <QElapsedTimer>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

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

// Another session holding the writers' lock, or the table a save reads
// (as the owner's maintenance may): the save gives up once its timeout has
// passed, saying that it waited for a lock, and keeps nothing.
TEST_F(PostgresStoreServerTest, SaveGivesUpWhenAnotherSessionHoldsTheLock)
{
    const struct
    {
        const char *what;
        std::vector<const char *> statements;
        const char *said;
    } holds[] = {
        {"the writers' lock", {"SELECT pg_advisory_lock(%1)"},
         "held the archive's lock for longer than a save waits"},
        // Met where a statement is prepared, which the server does at once.
        {"the entries table", {"BEGIN", "LOCK TABLE entries IN ACCESS EXCLUSIVE MODE"}, "lock timeout"},
    };
    for (const auto &hold : holds) {
        SCOPED_TRACE(hold.what);
        const ScopedEnvironment options("PGOPTIONS", "-c lock_timeout=300");
        Archive archive(m_location);
        ASSERT_TRUE(archive.isOpen()) << archive.error().toStdString();
        {
            RawDatabase holder(m_location);
            for (const char *statement : hold.statements)
                ASSERT_TRUE(holder.exec(QString::fromLatin1(statement).replace(
                        QLatin1String("%1"), QString::number(PostgresStore::kWriteLockKey))))
                        << statement;
            QElapsedTimer waited;
            waited.start();
            const Archive::Saved saved = archive.save(log::TemperatureLog(1'760'000'000, 600, {1.0}),
                                                      QStringLiteral("1.0"), 1);
            EXPECT_LT(waited.elapsed(), 10000);
            EXPECT_EQ(saved.id, 0);
            EXPECT_TRUE(saved.error.contains(QLatin1String(hold.said))) << saved.error.toStdString();
        }
        EXPECT_EQ(RawDatabase(m_location).value(QStringLiteral("SELECT COUNT(*) FROM entries")).toInt(), 0);
    }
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
