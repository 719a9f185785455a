#include "postgresstore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUrlQuery>

#include <atomic>

namespace orvandel::archive {

namespace {

// Long enough for a slow network, short enough that an unknown or silent
// server is said soon; a connect_timeout in the URI wins.
constexpr int kConnectTimeoutSecs = 10;
// The key of the advisory lock every writer of the archive holds: "Orvandel".
constexpr qint64 kWriteLockKey = 0x4f7276616e64656c;

QString uniqueConnectionName()
{
    static std::atomic<quint64> next{0};
    return QStringLiteral("orvandel-server-archive-%1").arg(next.fetch_add(1));
}

QString errorText(const QSqlError &error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.trimmed().isEmpty() ? PostgresStore::tr("unknown database error") : text.trimmed();
}

} // namespace

PostgresStore::PostgresStore(const QString &uri)
    : m_url(uri, QUrl::StrictMode), m_connectionName(uniqueConnectionName())
{
    m_database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
}

PostgresStore::~PostgresStore()
{
    m_database.close();
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString PostgresStore::location() const
{
    QUrl shown = m_url;
    QUrlQuery query(shown);
    query.removeAllQueryItems(QStringLiteral("password"));
    shown.setQuery(query);
    return shown.toString(QUrl::RemovePassword);
}

bool PostgresStore::exec(const QString &statement, QString &error)
{
    QSqlQuery query(m_database);
    if (query.exec(statement))
        return true;
    error = errorText(query.lastError());
    return false;
}

int PostgresStore::open(QString &error)
{
    if (!m_url.isValid()) {
        error = tr("this is not a server address of the form "
                   "postgresql://user@host:port/database");
        return -1;
    }
    if (!m_url.password().isEmpty()) {
        error = tr("the address carries a password; give it through PGPASSWORD or a .pgpass "
                   "file instead");
        return -1;
    }
    if (!m_database.isValid()) {
        error = tr("Qt's PostgreSQL driver is missing");
        return -1;
    }
    m_database.setHostName(m_url.host());
    if (m_url.port() > 0)
        m_database.setPort(m_url.port());
    m_database.setUserName(m_url.userName());
    const QString database = m_url.path().mid(1);
    if (!database.isEmpty())
        m_database.setDatabaseName(database);
    // The URI's parameters (sslmode, connect_timeout, ...) go to libpq as given.
    QStringList options;
    bool timeoutGiven = false;
    for (const auto &[key, value] : QUrlQuery(m_url).queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("password")) {
            error = tr("the address carries a password; give it through PGPASSWORD or a .pgpass "
                       "file instead");
            return -1;
        }
        timeoutGiven = timeoutGiven || key == QLatin1String("connect_timeout");
        options << key + QLatin1Char('=') + value;
    }
    if (!timeoutGiven)
        options << QStringLiteral("connect_timeout=%1").arg(kConnectTimeoutSecs);
    m_database.setConnectOptions(options.join(QLatin1Char(';')));
    if (!m_database.open()) {
        error = errorText(m_database.lastError());
        return -1;
    }
    const int version = schemaVersion(error);
    if (version < 0)
        m_database.close();
    return version;
}

int PostgresStore::schemaVersion(QString &error)
{
    QSqlQuery query(m_database);
    // A plain read of the catalog, not to_regclass(): that may answer from a
    // cache older than the write lock, missing a table another desk just made.
    if (!query.exec(QStringLiteral("SELECT COUNT(*) > 0 FROM pg_catalog.pg_tables WHERE "
                                   "schemaname = current_schema() AND "
                                   "tablename = 'orvandel_schema_version'"))
        || !query.next()) {
        error = errorText(query.lastError());
        return -1;
    }
    if (!query.value(0).toBool())
        return 0;
    if (!query.exec(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM orvandel_schema_version"))
        || !query.next()) {
        error = errorText(query.lastError());
        return -1;
    }
    return query.value(0).toInt();
}

bool PostgresStore::makeDurable(QString &error)
{
    // A commit is on the server's disk before it returns, whatever the
    // server's default for other programs.
    return exec(QStringLiteral("SET synchronous_commit TO on"), error);
}

bool PostgresStore::setSchemaVersion(int version, QString &error)
{
    if (!exec(QStringLiteral("CREATE TABLE IF NOT EXISTS orvandel_schema_version "
                             "(version INTEGER NOT NULL)"),
              error)
        || !exec(QStringLiteral("DELETE FROM orvandel_schema_version"), error))
        return false;
    QSqlQuery query(m_database);
    query.prepare(QStringLiteral("INSERT INTO orvandel_schema_version (version) VALUES (?)"));
    query.addBindValue(version);
    if (query.exec())
        return true;
    error = errorText(query.lastError());
    return false;
}

std::vector<QStringList> PostgresStore::schemaSteps() const
{
    return {{
        QStringLiteral("CREATE TABLE IF NOT EXISTS entries ("
                       " id BIGSERIAL PRIMARY KEY,"
                       " device TEXT NOT NULL,"
                       " first_sample_ms BIGINT NOT NULL,"
                       " interval_secs BIGINT NOT NULL,"
                       " sample_count BIGINT NOT NULL,"
                       " samples BYTEA NOT NULL,"
                       " downloaded_ms BIGINT NOT NULL,"
                       " last_downloaded_ms BIGINT NOT NULL,"
                       " program_version TEXT NOT NULL,"
                       " hash BYTEA NOT NULL)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS entries_by_recording"
                       " ON entries (device, first_sample_ms, interval_secs, sample_count)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS entries_by_last_download"
                       " ON entries (last_downloaded_ms DESC, id DESC)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS downloads ("
                       " entry_id BIGINT NOT NULL REFERENCES entries (id),"
                       " downloaded_ms BIGINT NOT NULL,"
                       " program_version TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS downloads_by_entry ON downloads (entry_id)"),
    }, {
        QStringLiteral("ALTER TABLE entries ADD COLUMN workstation TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE entries ADD COLUMN user_name TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE downloads ADD COLUMN workstation TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE downloads ADD COLUMN user_name TEXT NOT NULL DEFAULT ''"),
    }, {
        // Downloads kept here while the server could not be reached.
        QStringLiteral("CREATE TABLE IF NOT EXISTS outbox ("
                       " entry_id BIGINT NOT NULL REFERENCES entries (id),"
                       " downloaded_ms BIGINT NOT NULL,"
                       " program_version TEXT NOT NULL,"
                       " workstation TEXT NOT NULL,"
                       " user_name TEXT NOT NULL)"),
    }, {
        // Nothing: the server keeps long values apart from their rows, so
        // its listing reads no samples as it is.
    }};
}

bool PostgresStore::beginWrite(QString &error)
{
    if (!exec(QStringLiteral("BEGIN"), error))
        return false;
    // Held to the transaction's end: two first starts make the tables one
    // after the other, and two saves of one recording never both insert it.
    if (exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kWriteLockKey), error))
        return true;
    rollback();
    return false;
}

bool PostgresStore::commit(QString &error)
{
    return exec(QStringLiteral("COMMIT"), error);
}

void PostgresStore::rollback()
{
    QString ignored;
    exec(QStringLiteral("ROLLBACK"), ignored);
}

} // namespace orvandel::archive
