#include "sqlitestore.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>

namespace orvandel::archive {

namespace {

// How long a save waits for another program's save to end.
constexpr int kBusyTimeoutMs = 30000;

QString uniqueConnectionName()
{
    static std::atomic<quint64> next{0};
    return QStringLiteral("orvandel-archive-%1").arg(next.fetch_add(1));
}

constexpr int kSqliteBusy = 5;

QString errorText(const QSqlError &error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.isEmpty() ? SqliteStore::tr("unknown database error") : text;
}

} // namespace

SqliteStore::SqliteStore(const QString &path)
    : m_path(path), m_connectionName(uniqueConnectionName())
{
    m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_database.setDatabaseName(path);
    m_database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
}

SqliteStore::~SqliteStore()
{
    m_database.close();
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool SqliteStore::exec(const QString &statement, QString &error)
{
    QSqlQuery query(m_database);
    if (query.exec(statement))
        return true;
    error = errorText(query.lastError());
    return false;
}

bool SqliteStore::execWhileBusy(const QString &statement, QString &error)
{
    const QDeadlineTimer deadline(kBusyTimeoutMs);
    for (;;) {
        QSqlQuery query(m_database);
        if (query.exec(statement))
            return true;
        const QSqlError failure = query.lastError();
        if (failure.nativeErrorCode().toInt() != kSqliteBusy || deadline.hasExpired()) {
            error = errorText(failure);
            return false;
        }
        QThread::msleep(10);
    }
}

int SqliteStore::open(QString &error)
{
    if (!m_database.isValid()) {
        error = tr("Qt's SQLite driver is missing");
        return -1;
    }
    const QFileInfo file(m_path);
    if (file.isDir()) {
        error = tr("it is a folder");
        return -1;
    }
    if (!QDir().mkpath(file.absolutePath())) {
        error = tr("cannot make the folder %1").arg(QDir::toNativeSeparators(file.absolutePath()));
        return -1;
    }
    if (!m_database.open()) {
        error = errorText(m_database.lastError());
        return -1;
    }
    // Reading the version is the first read: a file that is not SQLite fails here.
    const int version = schemaVersion(error);
    if (version < 0)
        m_database.close();
    return version;
}

int SqliteStore::schemaVersion(QString &error)
{
    QSqlQuery query(m_database);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        error = errorText(query.lastError());
        return -1;
    }
    return query.value(0).toInt();
}

QString SqliteStore::location() const
{
    return QDir::toNativeSeparators(m_path);
}

bool SqliteStore::makeDurable(QString &error)
{
    // Large pages: a long log's samples span few of them. It takes effect
    // only on a new file, before WAL. WAL: readers never block the writer;
    // FULL: a commit is on the disk before it returns, so no power loss
    // undoes a kept download. Two programs opening a new file at once both
    // switch it to WAL, and SQLite answers the one that finds the other doing
    // it "busy" without waiting: it waits here instead.
    return exec(QStringLiteral("PRAGMA page_size=65536"), error)
            && execWhileBusy(QStringLiteral("PRAGMA journal_mode=WAL"), error)
            && exec(QStringLiteral("PRAGMA synchronous=FULL"), error);
}

bool SqliteStore::setSchemaVersion(int version, QString &error)
{
    // PRAGMA takes no bound values; the number is the program's own.
    return exec(QStringLiteral("PRAGMA user_version=%1").arg(version), error);
}

std::vector<QStringList> SqliteStore::schemaSteps() const
{
    return {{
        QStringLiteral("CREATE TABLE IF NOT EXISTS entries ("
                       " id INTEGER PRIMARY KEY,"
                       " device TEXT NOT NULL,"
                       " first_sample_ms INTEGER NOT NULL,"
                       " interval_secs INTEGER NOT NULL,"
                       " sample_count INTEGER NOT NULL,"
                       " samples BLOB NOT NULL,"
                       " downloaded_ms INTEGER NOT NULL,"
                       " last_downloaded_ms INTEGER NOT NULL,"
                       " program_version TEXT NOT NULL,"
                       " hash BLOB NOT NULL)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS entries_by_recording"
                       " ON entries (device, first_sample_ms, interval_secs, sample_count)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS entries_by_last_download"
                       " ON entries (last_downloaded_ms DESC, id DESC)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS downloads ("
                       " entry_id INTEGER NOT NULL REFERENCES entries (id),"
                       " downloaded_ms INTEGER NOT NULL,"
                       " program_version TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS downloads_by_entry ON downloads (entry_id)"),
    }, {
        // Who downloaded; entries kept before are known to no desk.
        QStringLiteral("ALTER TABLE entries ADD COLUMN workstation TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE entries ADD COLUMN user_name TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE downloads ADD COLUMN workstation TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE downloads ADD COLUMN user_name TEXT NOT NULL DEFAULT ''"),
    }, {
        // Downloads kept here while the server could not be reached.
        QStringLiteral("CREATE TABLE IF NOT EXISTS outbox ("
                       " entry_id INTEGER NOT NULL REFERENCES entries (id),"
                       " downloaded_ms INTEGER NOT NULL,"
                       " program_version TEXT NOT NULL,"
                       " workstation TEXT NOT NULL,"
                       " user_name TEXT NOT NULL)"),
    }};
}

bool SqliteStore::beginWrite(QString &error)
{
    return exec(QStringLiteral("BEGIN IMMEDIATE"), error);
}

bool SqliteStore::commit(QString &error)
{
    return exec(QStringLiteral("COMMIT"), error);
}

void SqliteStore::rollback()
{
    QString ignored;
    exec(QStringLiteral("ROLLBACK"), ignored);
}

} // namespace orvandel::archive
