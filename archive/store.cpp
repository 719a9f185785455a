#include "store.h"

#include "eventchain.h"
#include "postgresstore.h"
#include "sqlitestore.h"

#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <chrono>
#include <cstring>

namespace orvandel::archive {

QString queryErrorText(const QSqlError &error)
{
    // The database's own words come first, Qt's wording only when there are none. A text of
    // nothing but spaces passes the first test and is trimmed to nothing, hence the second test.
    const QString text = (error.databaseText().isEmpty() ? error.text() : error.databaseText()).trimmed();
    return text.isEmpty() ? Store::tr("unknown database error") : text;
}

bool execPrepared(QSqlQuery &query)
{
    // prepare() clears the query's error, and sets it only when it fails.
    return !query.lastError().isValid() && query.exec();
}

Store::Store(const QString &driver, const QString &connectionPrefix)
{
    // One counter for all stores and threads, whatever their prefix: the first store gets
    // "prefix-0", the next "prefix-1". Names must differ because addDatabase replaces a connection
    // that already has the name.
    static std::atomic<quint64> next{0};
    m_connectionName = QStringLiteral("%1-%2").arg(connectionPrefix).arg(next.fetch_add(1));
    m_database = QSqlDatabase::addDatabase(driver, m_connectionName);
}

Store::~Store()
{
    m_database.close();
    // The member must let go of the connection before removeDatabase, which otherwise finds it
    // still in use and warns.
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

int Store::openConnection(QString &error)
{
    if (!m_database.open()) {
        error = queryErrorText(m_database.lastError());
        return -1;
    }
    const int version = schemaVersion(error);
    // Version 0 is a good answer and leaves the connection open; only a negative one closes it.
    // `error` then holds what schemaVersion put there.
    if (version < 0)
        m_database.close();
    return version;
}

bool Store::exec(const QString &statement, QString &error)
{
    QSqlQuery query(m_database);
    if (query.exec(statement))
        return true;
    error = queryErrorText(query.lastError());
    return false;
}

bool Store::commit(QString &error)
{
    return exec(QStringLiteral("COMMIT"), error);
}

void Store::rollback()
{
    // The error is dropped so that the caller's `error` still tells of the failure that led to the
    // rollback.
    QString ignored;
    exec(QStringLiteral("ROLLBACK"), ignored);
}

// A NOT NULL column can join a table that already has rows only with a default, which those rows
// then take.
QStringList Store::whoDownloadedStep()
{
    // Entries kept before are known to no desk.
    return {
        QStringLiteral("ALTER TABLE entries ADD COLUMN workstation TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE entries ADD COLUMN user_name TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE downloads ADD COLUMN workstation TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE downloads ADD COLUMN user_name TEXT NOT NULL DEFAULT ''"),
    };
}

QString Store::loggersTable()
{
    // The primary key on `address` is what the ON CONFLICT clause in setLoggerName relies on.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS loggers ("
                          " address TEXT PRIMARY KEY,"
                          " name TEXT NOT NULL,"
                          " location TEXT NOT NULL)");
}

bool Store::setLoggerName(const LoggerName &logger, QString &error)
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("INSERT INTO loggers (address, name, location) VALUES (?, ?, ?) "
                                 "ON CONFLICT (address) DO UPDATE SET name = excluded.name, "
                                 "location = excluded.location"));
    query.addBindValue(logger.address);
    query.addBindValue(logger.name);
    query.addBindValue(logger.location);
    if (execPrepared(query))
        return true;
    error = queryErrorText(query.lastError());
    return false;
}

bool Store::checkpoint(QString &)
{
    return true;
}

bool Store::beginRead(QString &error)
{
    if (database().transaction())
        return true;
    error = queryErrorText(database().lastError());
    return false;
}

void Store::endRead()
{
    // A read has nothing to keep, so COMMIT merely ends its snapshot and a failure is not
    // reported.
    QString ignored;
    commit(ignored);
}

bool Store::readSamples(qint64 id, char *into, qint64 size, QString &error)
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT samples FROM entries WHERE id = ?"));
    query.addBindValue(id);
    if (!execPrepared(query) || !query.next()) {
        const QSqlError why = query.lastError();
        error = why.isValid() ? why.text() : tr("there are no samples for entry %1").arg(id);
        return false;
    }
    const QByteArray bytes = query.value(0).toByteArray();
    if (bytes.size() != size) {
        error = tr("the samples of entry %1 are %2 bytes, not %3").arg(id).arg(bytes.size()).arg(size);
        return false;
    }
    if (size > 0)
        std::memcpy(into, bytes.constData(), size_t(size));
    return true;
}

bool Store::setDigest(qint64 id, const QByteArray &digest, QString &error)
{
    QSqlQuery update(database());
    update.prepare(QStringLiteral("UPDATE entries SET hash = ? WHERE id = ?"));
    update.addBindValue(digest);
    update.addBindValue(id);
    if (!execPrepared(update)) {
        error = queryErrorText(update.lastError());
        return false;
    }
    if (update.numRowsAffected() != 1) {
        error = tr("there is no entry %1 to take its digest").arg(id);
        return false;
    }
    return true;
}

bool Store::noteLastDownload(qint64 id, qint64 downloadedMsecsSinceEpoch, QString &error)
{
    QSqlQuery update(database());
    update.prepare(QStringLiteral("UPDATE entries SET last_downloaded_ms = ? "
                                  "WHERE id = ? AND last_downloaded_ms < ?"));
    update.addBindValue(downloadedMsecsSinceEpoch);
    update.addBindValue(id);
    update.addBindValue(downloadedMsecsSinceEpoch);
    if (execPrepared(update))
        return true;
    error = queryErrorText(update.lastError());
    return false;
}

bool Store::removeEntry(qint64 id, const QString &, QString &error)
{
    for (const QString &statement : {QStringLiteral("DELETE FROM outbox WHERE entry_id = ?"),
                                     QStringLiteral("DELETE FROM downloads WHERE entry_id = ?"),
                                     QStringLiteral("DELETE FROM entries WHERE id = ?")}) {
        QSqlQuery query(database());
        query.prepare(statement);
        query.addBindValue(id);
        if (!execPrepared(query)) {
            error = queryErrorText(query.lastError());
            return false;
        }
    }
    return true;
}

bool Store::readSignatures(std::optional<qint64>, std::vector<Signature> &signatures, QString &)
{
    // Emptied, so that signatures from an earlier call are not taken for this entry's.
    signatures.clear();
    return true;
}

bool Store::protectionOwed(bool &owed, QString &)
{
    owed = false;
    return true;
}

bool Store::protectRecords(QString &)
{
    return true;
}

void Store::makeRoomFor(qint64) {}

void Store::writeAhead() {}

qint64 Store::storedBytesAtMost()
{
    return std::numeric_limits<qint64>::max();
}

void Store::limitReadsToStoredBytes() {}

bool Store::hasMoved()
{
    return false;
}

void Store::noteFileState() {}

bool Store::isFileAsNoted()
{
    return true;
}

bool Store::compareSamples(qint64 id, QByteArrayView samples, bool &same, QString &error)
{
    // Left unfilled because readSamples either writes all of it or fails. An entry of another
    // length therefore gives false with `error` set, and `same` is not touched.
    QByteArray kept(samples.size(), Qt::Uninitialized);
    if (!readSamples(id, kept.data(), kept.size(), error))
        return false;
    same = QByteArrayView(kept) == samples;
    return true;
}

bool isServerLocation(const QString &location)
{
    // The "://" is part of the test, so a file named "postgres.sqlite" is still a path.
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
            || location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

qint64 Store::insertEntry(const ArchiveEntry &entry, const QByteArray &samples, QString &error)
{
    return insertRow(entry, QStringLiteral("?"), samples, error);
}

qint64 Store::insertRow(const ArchiveEntry &entry, const QString &samplesValue,
                        const QVariant &bound, QString &error)
{
    QSqlQuery insert(database());
    insert.prepare(QStringLiteral(
            "INSERT INTO entries (device, first_sample_ms, interval_secs, sample_count, "
            "downloaded_ms, last_downloaded_ms, program_version, workstation, user_name, hash, "
            "digest, samples) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, %1) RETURNING id")
                           .arg(samplesValue));
    insert.addBindValue(entry.deviceAddress);
    insert.addBindValue(entry.firstSampleMsecsSinceEpoch);
    insert.addBindValue(entry.intervalSecs);
    insert.addBindValue(entry.sampleCount);
    insert.addBindValue(entry.downloadedMsecsSinceEpoch);
    insert.addBindValue(entry.lastDownloadedMsecsSinceEpoch);
    insert.addBindValue(entry.programVersion);
    insert.addBindValue(entry.workstation);
    insert.addBindValue(entry.user);
    insert.addBindValue(entry.digest);
    insert.addBindValue(entry.digestAlgorithm);
    insert.addBindValue(bound);
    // RETURNING: the one way to learn the new id that every store shares.
    if (!execPrepared(insert) || !insert.next()) {
        error = queryErrorText(insert.lastError());
        return 0;
    }
    return insert.value(0).toLongLong();
}

bool Store::appendEvent(AuditEvent &event, QString &error)
{
    QByteArray previous = firstChainPrevious();
    {
        QSqlQuery last(database());
        last.setForwardOnly(true);
        if (!last.exec(QStringLiteral("SELECT seq, chain FROM events ORDER BY seq DESC LIMIT 1"))) {
            error = queryErrorText(last.lastError());
            return false;
        }
        event.sequence = 1;
        if (last.next()) {
            event.sequence = last.value(0).toLongLong() + 1;
            previous = last.value(1).toByteArray();
        }
    }
    event.timeUsecsSinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count();
    // No role on a local file; an empty text, as SQL's NULL would be refused.
    event.role = QStringLiteral("");
    event.chain = eventChainDigest(previous, event);
    QSqlQuery insert(database());
    insert.prepare(QStringLiteral("INSERT INTO events (seq, time_us, account, workstation, role_name, "
                                  "kind, entry_id, details, chain) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariant &value :
         {QVariant(event.sequence), QVariant(event.timeUsecsSinceEpoch), QVariant(event.account),
          QVariant(event.workstation), QVariant(event.role), QVariant(event.kind),
          QVariant(event.entryId), QVariant(event.details), QVariant(event.chain)})
        insert.addBindValue(value);
    if (execPrepared(insert))
        return true;
    error = queryErrorText(insert.lastError());
    return false;
}

QString Store::eventTimeExpression() const
{
    return QStringLiteral("time_us");
}

std::unique_ptr<Store> makeStore(const QString &location)
{
    if (isServerLocation(location))
        return std::make_unique<PostgresStore>(location);
    // Whatever is not a server's URI is taken as a file path, including one with an unknown
    // scheme.
    return std::make_unique<SqliteStore>(location);
}

} // namespace orvandel::archive
