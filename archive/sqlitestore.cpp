#include "sqlitestore.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace orvandel::archive {

namespace {

constexpr int kSqliteBusy = 5;
constexpr int kSqliteProtocol = 15;

// The connection beneath Qt's driver, which shares the process's SQLite
// library; none when the driver gives another kind of handle.
sqlite3 *connectionHandle(const QSqlDatabase &database)
{
    const QVariant handle = database.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// Writes `bytes` over the start of column `column` of entry `id`, in place:
// the row keeps its length, and SQLite refuses a write past the value's end.
bool writeInPlace(sqlite3 *connection, const char *column, qint64 id, QByteArrayView bytes,
                  QString &error)
{
    sqlite3_blob *blob = nullptr;
    const bool written =
            sqlite3_blob_open(connection, "main", "entries", column, id, 1, &blob) == SQLITE_OK
            && (bytes.isEmpty()
                || sqlite3_blob_write(blob, bytes.data(), int(bytes.size()), 0) == SQLITE_OK);
    if (!written)
        error = QString::fromUtf8(sqlite3_errmsg(connection));
    sqlite3_blob_close(blob);
    return written;
}

// Entry `id`'s samples, opened for reading; null with `error` set when they
// cannot be.
sqlite3_blob *openSamples(sqlite3 *connection, qint64 id, QString &error)
{
    sqlite3_blob *blob = nullptr;
    if (sqlite3_blob_open(connection, "main", "entries", "samples", id, 0, &blob) == SQLITE_OK)
        return blob;
    error = QString::fromUtf8(sqlite3_errmsg(connection));
    sqlite3_blob_close(blob);
    return nullptr;
}

} // namespace

SqliteStore::SqliteStore(const QString &path)
    : Store(QStringLiteral("QSQLITE"), QStringLiteral("orvandel-archive")), m_path(path)
{
    database().setDatabaseName(path);
    database().setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kLockTimeoutMs));
}

bool SqliteStore::execWhileBusy(const QString &statement, QString &error)
{
    const QDeadlineTimer deadline(kLockTimeoutMs);
    for (;;) {
        QSqlQuery query(database());
        if (query.exec(statement))
            return true;
        const QSqlError failure = query.lastError();
        if (failure.nativeErrorCode().toInt() != kSqliteBusy || deadline.hasExpired()) {
            error = queryErrorText(failure);
            return false;
        }
        QThread::msleep(10);
    }
}

int SqliteStore::openOrCreate(QString &error)
{
    if (!database().isValid()) {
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
    // Reading the version is the first read: a file that is not SQLite fails there.
    return openConnection(error);
}

int SqliteStore::schemaVersion(QString &error)
{
    // Read between saves, outside a write, it may meet other programs
    // copying their logs into the file: SQLite then answers busy, or
    // "locking protocol" once its own retries run out, without waiting.
    const QDeadlineTimer deadline(kLockTimeoutMs);
    for (;;) {
        QSqlQuery query(database());
        if (query.exec(QStringLiteral("PRAGMA user_version")) && query.next())
            return query.value(0).toInt();
        const QSqlError failure = query.lastError();
        const int code = failure.nativeErrorCode().toInt();
        if ((code != kSqliteBusy && code != kSqliteProtocol) || deadline.hasExpired()) {
            error = queryErrorText(failure);
            return -1;
        }
        QThread::msleep(10);
    }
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
    // it "busy" without waiting: it waits here instead. No automatic
    // checkpoint: it would copy the samples a second time inside the commit,
    // while the caller waits; the archive asks for one once the save has been
    // told (checkpoint()).
    return exec(QStringLiteral("PRAGMA page_size=65536"), error)
            && execWhileBusy(QStringLiteral("PRAGMA journal_mode=WAL"), error)
            && exec(QStringLiteral("PRAGMA synchronous=FULL"), error)
            && exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"), error)
            // What a statement would have to undo stays in memory: with
            // large pages it would otherwise spill into a new temporary file.
            && exec(QStringLiteral("PRAGMA temp_store=MEMORY"), error);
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
    }, whoDownloadedStep(), {
        // Downloads kept here while the server could not be reached.
        QStringLiteral("CREATE TABLE IF NOT EXISTS outbox ("
                       " entry_id INTEGER NOT NULL REFERENCES entries (id),"
                       " downloaded_ms INTEGER NOT NULL,"
                       " program_version TEXT NOT NULL,"
                       " workstation TEXT NOT NULL,"
                       " user_name TEXT NOT NULL)"),
    }, {
        // The listing from this index alone: a row holds its samples, and
        // the columns after them are reached only across their bytes.
        QStringLiteral("CREATE INDEX IF NOT EXISTS entries_listed ON entries (last_downloaded_ms DESC,"
                       " id DESC, device, first_sample_ms, interval_secs, sample_count, downloaded_ms,"
                       " program_version, workstation, user_name)"),
        QStringLiteral("DROP INDEX IF EXISTS entries_by_last_download"),
    }, {
        // Which algorithm an entry's digest was made with (those kept before are BLAKE2b),
        // and the samples moved to the end of the row, where a save can
        // write them straight into its pages (insertEntry) and the other
        // columns are read without crossing them. SQLite adds a column only
        // at the end, so the table is made anew and the rows copied over.
        QStringLiteral("CREATE TABLE entries_5 ("
                       " id INTEGER PRIMARY KEY,"
                       " device TEXT NOT NULL,"
                       " first_sample_ms INTEGER NOT NULL,"
                       " interval_secs INTEGER NOT NULL,"
                       " sample_count INTEGER NOT NULL,"
                       " downloaded_ms INTEGER NOT NULL,"
                       " last_downloaded_ms INTEGER NOT NULL,"
                       " program_version TEXT NOT NULL,"
                       " workstation TEXT NOT NULL DEFAULT '',"
                       " user_name TEXT NOT NULL DEFAULT '',"
                       " hash BLOB NOT NULL,"
                       " digest TEXT NOT NULL DEFAULT 'blake2b-256',"
                       " samples BLOB NOT NULL)"),
        QStringLiteral("INSERT INTO entries_5 (id, device, first_sample_ms, interval_secs, sample_count,"
                       " downloaded_ms, last_downloaded_ms, program_version, workstation, user_name,"
                       " hash, samples) SELECT id, device, first_sample_ms, interval_secs,"
                       " sample_count, downloaded_ms, last_downloaded_ms, program_version,"
                       " workstation, user_name, hash, samples FROM entries"),
        QStringLiteral("DROP TABLE entries"),
        QStringLiteral("ALTER TABLE entries_5 RENAME TO entries"),
        QStringLiteral("CREATE INDEX entries_by_recording"
                       " ON entries (device, first_sample_ms, interval_secs, sample_count)"),
        QStringLiteral("CREATE INDEX entries_listed ON entries (last_downloaded_ms DESC,"
                       " id DESC, device, first_sample_ms, interval_secs, sample_count, downloaded_ms,"
                       " program_version, workstation, user_name)"),
    }, {
        // The server archive each waiting download is meant for; those kept
        // before go to whichever server is set.
        QStringLiteral("ALTER TABLE outbox ADD COLUMN server TEXT NOT NULL DEFAULT ''"),
    }, eventsStep(), {
        // Nothing: signatures are kept only where a server confirms who signs.
    }, {loggersTable()}};
}

QStringList SqliteStore::eventsStep()
{
    return {
        QStringLiteral("CREATE TABLE events ("
                       " seq INTEGER PRIMARY KEY,"
                       " time_us INTEGER NOT NULL,"
                       " account TEXT NOT NULL,"
                       " workstation TEXT NOT NULL,"
                       " role_name TEXT NOT NULL DEFAULT '',"
                       " kind TEXT NOT NULL,"
                       " entry_id INTEGER NOT NULL DEFAULT 0,"
                       " details TEXT NOT NULL,"
                       " chain BLOB NOT NULL)"),
        // The event that recorded each download; 0 for those kept before.
        QStringLiteral("ALTER TABLE downloads ADD COLUMN event_seq INTEGER NOT NULL DEFAULT 0"),
    };
}

bool SqliteStore::beginWrite(QString &error)
{
    // A write of a long log may make a value longer than the file was.
    if (sqlite3 *connection = connectionHandle(database()))
        sqlite3_limit(connection, SQLITE_LIMIT_LENGTH, INT_MAX);
    return exec(QStringLiteral("BEGIN IMMEDIATE"), error);
}

bool SqliteStore::checkpoint(QString &error)
{
    return exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"), error);
}

bool SqliteStore::readSamples(qint64 id, char *into, qint64 size, QString &error)
{
    sqlite3 *connection = connectionHandle(database());
    if (!connection || size > INT_MAX)
        return Store::readSamples(id, into, size, error);
    sqlite3_blob *blob = openSamples(connection, id, error);
    if (!blob)
        return false;
    const int stored = sqlite3_blob_bytes(blob);
    bool read = stored == size;
    if (!read)
        error = tr("the samples of entry %1 are %2 bytes, not %3").arg(id).arg(stored).arg(size);
    else if (size > 0 && sqlite3_blob_read(blob, into, int(size), 0) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(connection));
        read = false;
    }
    sqlite3_blob_close(blob);
    return read;
}

bool SqliteStore::compareSamples(qint64 id, QByteArrayView samples, bool &same, QString &error)
{
    sqlite3 *connection = connectionHandle(database());
    if (!connection || samples.size() > INT_MAX)
        return Store::compareSamples(id, samples, same, error);
    sqlite3_blob *blob = openSamples(connection, id, error);
    if (!blob)
        return false;
    constexpr int kPiece = 65536;
    std::vector<char> piece(kPiece);
    const int size = int(samples.size());
    same = sqlite3_blob_bytes(blob) == size;
    for (int offset = 0; same && offset < size; offset += kPiece) {
        const int length = std::min(kPiece, size - offset);
        if (sqlite3_blob_read(blob, piece.data(), length, offset) != SQLITE_OK) {
            error = QString::fromUtf8(sqlite3_errmsg(connection));
            sqlite3_blob_close(blob);
            return false;
        }
        same = std::memcmp(piece.data(), samples.data() + offset, size_t(length)) == 0;
    }
    sqlite3_blob_close(blob);
    return true;
}

qint64 SqliteStore::insertEntry(const ArchiveEntry &entry, const QByteArray &samples,
                               QString &error)
{
    sqlite3 *connection = connectionHandle(database());
    if (!connection || samples.size() > INT_MAX)
        return Store::insertEntry(entry, samples, error);
    const qint64 id = insertRow(entry, QStringLiteral("zeroblob(?)"), qint64(samples.size()), error);
    if (id == 0 || samples.isEmpty())
        return id;
    return writeInPlace(connection, "samples", id, samples, error) ? id : 0;
}

bool SqliteStore::setDigest(qint64 id, const QByteArray &digest, QString &error)
{
    sqlite3 *connection = connectionHandle(database());
    if (!connection)
        return Store::setDigest(id, digest, error);
    return writeInPlace(connection, "hash", id, digest, error);
}

void SqliteStore::makeRoomFor(qint64 bytes)
{
    // A page takes a little more than its bytes in the cache: a thousand
    // bytes a KiB leaves room for that, and SQLite's default for the rest.
    const qint64 kib = 2000 + bytes / 1000;
    if (kib <= m_cacheKiB)
        return;
    // PRAGMA takes no bound values; the number is the program's own.
    QString ignored;
    if (exec(QStringLiteral("PRAGMA cache_size=-%1").arg(kib), ignored))
        m_cacheKiB = kib;
}

void SqliteStore::writeAhead()
{
    if (sqlite3 *connection = connectionHandle(database()))
        sqlite3_db_cacheflush(connection);
}

bool SqliteStore::hasMoved()
{
    sqlite3 *connection = connectionHandle(database());
    int moved = 0;
    return connection
            && sqlite3_file_control(connection, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK
            && moved != 0;
}

qint64 SqliteStore::storedBytesAtMost()
{
    return QFileInfo(m_path).size() + QFileInfo(m_path + QStringLiteral("-wal")).size();
}

void SqliteStore::limitReadsToStoredBytes()
{
    sqlite3 *connection = connectionHandle(database());
    if (!connection)
        return;
    // SQLite refuses a limit of nothing as no limit at all.
    const qint64 bytes = std::clamp<qint64>(storedBytesAtMost(), 1, INT_MAX);
    sqlite3_limit(connection, SQLITE_LIMIT_LENGTH, int(bytes));
}

std::optional<SqliteStore::FileState> SqliteStore::fileState() const
{
    struct stat status;
    if (::stat(QFile::encodeName(m_path).constData(), &status) != 0)
        return std::nullopt;
    const auto nsecs = [](const timespec &time) {
        return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    return FileState{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
                     nsecs(status.st_mtim), nsecs(status.st_ctim)};
}

void SqliteStore::noteFileState()
{
    m_noted = fileState();
}

bool SqliteStore::isFileAsNoted()
{
    return m_noted && fileState() == m_noted;
}

} // namespace orvandel::archive
