#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <atomic>

namespace orvandel::testsupport {

// A connection of the test's own to an archive file, for looking beneath the
// archive's interface: damaging a row, reading a pragma.
class RawDatabase final
{
public:
    // An SQLite file at `location`, or a server at a postgresql:// URI
    // (whose password, as the archive's, comes from libpq's environment).
    explicit RawDatabase(const QString &location)
        : m_name(QStringLiteral("raw-%1").arg(s_next.fetch_add(1)))
    {
        const QUrl url(location);
        if (url.scheme() == QLatin1String("postgresql")) {
            m_database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
            m_database.setHostName(url.host());
            m_database.setPort(url.port(5432));
            m_database.setUserName(url.userName());
            m_database.setDatabaseName(url.path().mid(1));
        } else {
            m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
            m_database.setDatabaseName(location);
        }
        m_database.open();
    }
    ~RawDatabase()
    {
        m_database.close();
        m_database = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    RawDatabase(const RawDatabase &) = delete;
    RawDatabase &operator=(const RawDatabase &) = delete;

    // The first column of the first row, or an invalid value on failure.
    QVariant value(const QString &statement, const QVariantList &bound = {})
    {
        QSqlQuery query(m_database);
        query.prepare(statement);
        for (const QVariant &value : bound)
            query.addBindValue(value);
        if (!query.exec() || !query.next())
            return {};
        return query.value(0);
    }
    // Every table of the archive gone, so the next open makes it anew.
    bool dropArchiveTables()
    {
        return exec(QStringLiteral("DROP TABLE IF EXISTS loggers, signatures, events, outbox, downloads, entries, "
                                   "orvandel_schema_version CASCADE"));
    }

    // The tables of an archive of the first format, without a row: what an
    // older program left, for the upgrade to find.
    bool makeFormatOne()
    {
        for (const char *statement :
             {"CREATE TABLE entries (id INTEGER PRIMARY KEY, device TEXT NOT NULL, first_sample_ms "
              "INTEGER NOT NULL, interval_secs INTEGER NOT NULL, sample_count INTEGER NOT NULL, "
              "samples BLOB NOT NULL, downloaded_ms INTEGER NOT NULL, last_downloaded_ms INTEGER "
              "NOT NULL, program_version TEXT NOT NULL, hash BLOB NOT NULL)",
              "CREATE TABLE downloads (entry_id INTEGER NOT NULL REFERENCES entries (id), "
              "downloaded_ms INTEGER NOT NULL, program_version TEXT NOT NULL)",
              "PRAGMA user_version = 1"}) {
            if (!exec(QString::fromLatin1(statement)))
                return false;
        }
        return true;
    }

    bool exec(const QString &statement, const QVariantList &bound = {})
    {
        QSqlQuery query(m_database);
        // A server cannot prepare every statement (DROP, ...); those take no values.
        if (bound.isEmpty())
            return query.exec(statement);
        query.prepare(statement);
        for (const QVariant &value : bound)
            query.addBindValue(value);
        return query.exec();
    }

private:
    static inline std::atomic<int> s_next{0};
    QString m_name;
    QSqlDatabase m_database;
};

} // namespace orvandel::testsupport
